// What the intro's own header states, read before the player sees the file.
#include "media/AviHeader.h"

#include "testsupport/HostileIntro.h"
#include "GameMediaFiles.h"
#include "testsupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace brindova {
namespace {

using namespace std::chrono_literals;
using test::HostileIntro;
using test::ScratchFolder;
using test::gameMediaFile;

TEST(AviHeaderTest, TheIntrosHeaderStatesItsLengthAndFrameSize)
{
    const auto header = readAviMainHeader(gameMediaFile("intro.avi"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->length, 6399ms) << "96 frames of 66666 µs";
    EXPECT_EQ(header->width, 743u);
    EXPECT_EQ(header->height, 575u);
}

// See issue 21.
TEST(AviHeaderTest, AHeaderThatHasLostItsFrameTimeIsTakenAtTwentyFiveFramesASecond)
{
    HostileIntro intro(gameMediaFile("intro.avi"));
    intro.mainHeaderFrameTime(0).claimMainHeaderFrameSize(30000, 30000);
    const auto header = parseAviMainHeader(intro.bytes());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->length, 3840ms);
    EXPECT_EQ(header->width, 30000u);
    EXPECT_EQ(header->height, 30000u);
}

// See issue 21. The decoder sizes its frames by the video stream's format, so a frame size claimed
// there alone is as good as claimed; the frame is the largest any header claims, a top-down
// height (stored negative) by its size, and a file cut before its stream lists by its main header.
TEST(AviHeaderTest, TheFrameIsTheLargestAnyHeaderClaims)
{
    const std::string intro = HostileIntro(gameMediaFile("intro.avi")).bytes();
    const std::size_t streamFormat = intro.find("strf");
    ASSERT_NE(streamFormat, std::string::npos);
    struct Case {
        const char* name;
        std::string bytes;
        std::uint32_t width;
        std::uint32_t height;
    };
    const Case cases[] = {
        {"the stream's format", HostileIntro(gameMediaFile("intro.avi")).claimStreamFrameSize(30000, 30000).bytes(), 30000, 30000},
        {"the stream's format, top down", HostileIntro(gameMediaFile("intro.avi")).claimStreamFrameSize(743, static_cast<std::uint32_t>(-30000)).bytes(), 743, 30000},
        {"the main header", HostileIntro(gameMediaFile("intro.avi")).claimMainHeaderFrameSize(16000, 20).bytes(), 16000, 575},
        {"cut before the stream's format", intro.substr(0, streamFormat), 743, 575},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto header = parseAviMainHeader(c.bytes);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->width, c.width);
        EXPECT_EQ(header->height, c.height);
    }
    const ScratchFolder folder;
    HostileIntro(gameMediaFile("intro.avi")).claimStreamFrameSize(30000, 30000).writeTo(folder.path() / "intro.avi");
    const auto header = readAviMainHeader(folder.path() / "intro.avi");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 30000u) << "the file is read far enough for its stream lists";
}

TEST(AviHeaderTest, AnythingElseStatesNothing)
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
TEST(AviHeaderTest, OnlyARegularFileIsRead)
{
    const ScratchFolder folder;
    ASSERT_EQ(mkfifo((folder.path() / "intro.avi").c_str(), 0600), 0);
    EXPECT_FALSE(readAviMainHeader(folder.path() / "intro.avi"));
    EXPECT_FALSE(readAviMainHeader(folder.path()));
    EXPECT_FALSE(readAviMainHeader(folder.path() / "missing.avi"));
}

} // namespace
} // namespace brindova
