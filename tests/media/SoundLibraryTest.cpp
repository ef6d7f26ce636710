#include "media/SoundLibrary.h"

#include "TemporaryFolder.h"
#include "WarningLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace brindova {
namespace {

using test::TemporaryFolder;
using test::gameMediaFile;
using test::linesNaming;

class SoundLibraryTest : public ::testing::Test {
protected:
    TemporaryFolder folder;
    std::ostringstream warnings;
    SoundLibrary library{MediaFileLocator({folder.path()}), warnings};
};

TEST_F(SoundLibraryTest, MissingAndCorruptSoundsAreSilentWithOneWarningEach)
{
    folder.writeGarbage("incorrect.mp3");
    folder.copyIn(gameMediaFile("start.mp3"), "start.mp3");

    library.preload({"start.mp3", "correct.mp3", "incorrect.mp3"});
    for (int play = 0; play < 3; ++play) {
        EXPECT_EQ(library.clip("correct.mp3"), nullptr);
        EXPECT_EQ(library.clip("incorrect.mp3"), nullptr);
        EXPECT_NE(library.clip("start.mp3"), nullptr);
    }

    const std::string text = warnings.str();
    EXPECT_EQ(linesNaming(text, "correct.mp3"), 1) << text;
    EXPECT_EQ(linesNaming(text, "incorrect.mp3"), 1) << text;
    EXPECT_EQ(linesNaming(text, "start.mp3"), 0) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
}

TEST_F(SoundLibraryTest, SoundIsDecodedOnceAndKept)
{
    folder.copyIn(gameMediaFile("correct.mp3"), "correct.mp3");
    const auto first = library.clip("correct.mp3");
    std::filesystem::remove(folder.path() / "correct.mp3");
    EXPECT_EQ(library.clip("correct.mp3"), first);
    EXPECT_TRUE(warnings.str().empty()) << warnings.str();
}

// The heartbeat loops in memory: one cycle of exactly 0.9 s that starts and ends in silence,
// so the encoder's padding must be gone and the seam must not click.
TEST_F(SoundLibraryTest, HeartbeatDecodesToOneWholeCycleThatStartsAndEndsInSilence)
{
    folder.copyIn(gameMediaFile("heart.mp3"), "heart.mp3");
    const auto heart = library.clip("heart.mp3");
    ASSERT_NE(heart, nullptr);
    EXPECT_EQ(heart->frameCount(), 39690u);
    const auto& samples = heart->samples;
    for (const std::size_t index : {std::size_t{0}, std::size_t{1}, samples.size() - 2, samples.size() - 1}) {
        SCOPED_TRACE(index);
        EXPECT_LT(std::abs(samples[index]), 200);
    }
}

TEST_F(SoundLibraryTest, EveryGameSoundDecodesToStereoAt44100)
{
    for (const std::string name : {"start.mp3", "correct.mp3", "incorrect.mp3", "heart.mp3",
                                   "timeout.mp3"}) {
        SCOPED_TRACE(name);
        folder.copyIn(gameMediaFile(name), name);
        const auto clip = library.clip(name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->samples.size(), clip->frameCount() * SoundClip::channelCount);
        // Between a quarter and a second and a half at 44.1 kHz.
        EXPECT_GT(clip->frameCount(), 11025u);
        EXPECT_LT(clip->frameCount(), 66150u);
    }
    EXPECT_TRUE(warnings.str().empty()) << warnings.str();
}

} // namespace
} // namespace brindova
