// What the intro's own header states, read before the player sees the file.
#include "media/AviHeader.h"

#include "testsupport/HostileIntro.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace brindova {
namespace {

using namespace std::chrono_literals;
using test::HostileIntro;
using test::TemporaryFolder;
using test::gameMediaFile;

TEST(AviHeader, TheIntrosHeaderStatesItsLengthAndFrameSize)
{
    const auto header = readAviMainHeader(gameMediaFile("intro.avi"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->length, 6399ms) << "96 frames of 66666 µs";
    EXPECT_EQ(header->width, 743u);
    EXPECT_EQ(header->height, 575u);
}

// See issue 21.
TEST(AviHeader, AHeaderThatHasLostItsFrameTimeIsTakenAtTwentyFiveFramesASecond)
{
    HostileIntro intro(gameMediaFile("intro.avi"));
    intro.mainHeaderFrameTime(0).claimMainHeaderFrameSize(30000, 30000);
    const auto header = parseAviMainHeader(intro.bytes());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->length, 3840ms);
    EXPECT_EQ(header->width, 30000u);
    EXPECT_EQ(header->height, 30000u);
}

TEST(AviHeader, AnythingElseStatesNothing)
{
    const std::string intro = HostileIntro(gameMediaFile("intro.avi")).bytes();
    std::string otherChunkFirst = intro;
    otherChunkFirst.replace(24, 4, "strh");
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"cut inside the main header", intro.substr(0, 60)},
        {"a WAVE file", "RIFF\x24\0\0\0WAVEfmt " + std::string(60, '\0')},
        {"no main header first", otherChunkFirst},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(parseAviMainHeader(bytes));
    }
    EXPECT_TRUE(parseAviMainHeader(intro.substr(0, 72))) << "the header's end is enough";
}

// A FIFO is not waited on: the call returns at once without a writer.
TEST(AviHeader, OnlyARegularFileIsRead)
{
    const TemporaryFolder folder;
    ASSERT_EQ(mkfifo((folder.path() / "intro.avi").c_str(), 0600), 0);
    EXPECT_FALSE(readAviMainHeader(folder.path() / "intro.avi"));
    EXPECT_FALSE(readAviMainHeader(folder.path()));
    EXPECT_FALSE(readAviMainHeader(folder.path() / "missing.avi"));
}

} // namespace
} // namespace brindova
