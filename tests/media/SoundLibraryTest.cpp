#include "media/SoundLibrary.h"

#include "media/Mp3Decoder.h"

#include "GameMediaFiles.h"
#include "testsupport/ScratchFolder.h"
#include "WarningLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <cstdlib>
#include <sstream>
#include <string>

#include <sys/stat.h>

namespace brindova {
namespace {

using test::ScratchFolder;
using test::gameMediaFile;
using test::linesNaming;

class SoundLibraryTest : public ::testing::Test {
protected:
    ScratchFolder folder;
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

// The sound frames of one of the game's MP3 files (MPEG-1 Layer III, constant bit rate), without
// its ID3 tag and without its first frame, which states the length of the file it came from.
std::string soundFrames(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    if (bytes.compare(0, 3, "ID3") == 0) {
        const auto size = [&](std::size_t i) { return static_cast<std::size_t>(bytes[i] & 0x7f); };
        at = 10 + (size(6) << 21 | size(7) << 14 | size(8) << 7 | size(9));
    }
    static constexpr int kilobitsPerSecond[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr int sampleRates[] = {44100, 48000, 32000};
    const auto header = static_cast<unsigned char>(bytes.at(at + 2));
    const std::size_t frameSize = 144 * 1000 * kilobitsPerSecond[header >> 4] / sampleRates[(header >> 2) & 3]
                                  + ((header >> 1) & 1);
    return bytes.substr(at + frameSize);
}

// A file of the game's sound frames repeated to last about `seconds`, with nothing stating its
// length but its size.
std::filesystem::path writeLongSound(const ScratchFolder& folder, const std::string& name, int seconds)
{
    const std::string frames = soundFrames(gameMediaFile("correct.mp3"));
    // 96 kbit/s: 12,000 bytes a second.
    std::string sound;
    while (sound.size() < static_cast<std::size_t>(seconds) * 12000)
        sound += frames;
    return folder.write(name, sound);
}

// A long file in place of a sound is refused before it is decoded whole; a long one within the
// limit still plays.
TEST_F(SoundLibraryTest, ASoundLongerThanTheLimitIsSilentWithOneWarning)
{
    static_assert(SoundLibrary::longestSound == std::chrono::seconds(30));
    writeLongSound(folder, "heart.mp3", 40);
    writeLongSound(folder, "start.mp3", 25);
    library.preload({"heart.mp3", "start.mp3"});

    EXPECT_EQ(library.clip("heart.mp3"), nullptr);
    const auto start = library.clip("start.mp3");
    ASSERT_NE(start, nullptr);
    EXPECT_GT(start->frameCount(), 24u * SoundClip::sampleRate);

    const std::string text = warnings.str();
    EXPECT_EQ(linesNaming(text, "heart.mp3"), 1) << text;
    EXPECT_NE(text.find("longer than 30 s"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

// See issue 21. A directory or a FIFO in a sound's place is no missing file: the warning says
// what it is, and the FIFO is never opened, so nothing waits for a writer.
TEST_F(SoundLibraryTest, ASoundThatIsNotARegularFileIsSaidToBeOne)
{
    std::filesystem::create_directory(folder.path() / "heart.mp3");
    ASSERT_EQ(mkfifo((folder.path() / "start.mp3").c_str(), 0600), 0);
    library.preload({"heart.mp3", "start.mp3"});
    EXPECT_EQ(library.clip("heart.mp3"), nullptr);
    EXPECT_EQ(library.clip("start.mp3"), nullptr);

    const std::string text = warnings.str();
    EXPECT_EQ(linesNaming(text, "heart.mp3"), 1) << text;
    EXPECT_EQ(linesNaming(text, "start.mp3"), 1) << text;
    EXPECT_NE(text.find("not a regular file (a directory)"), std::string::npos) << text;
    EXPECT_NE(text.find("not a regular file (a FIFO)"), std::string::npos) << text;
    EXPECT_EQ(text.find("no such file"), std::string::npos) << text;
}

TEST(Mp3DecoderTest, ASoundIsRefusedByTheLengthItsSizeGives)
{
    // The file states no length: its size at its bit rate tells it lasts 2 s.
    const ScratchFolder folder;
    const auto file = writeLongSound(folder, "long.mp3", 2);
    EXPECT_THROW(decodeMp3(file, std::chrono::seconds(1)), SoundFileError);
    EXPECT_GT(decodeMp3(file, std::chrono::seconds(3)).frameCount(), 1u * SoundClip::sampleRate);
}

TEST(Mp3DecoderTest, OnlyARegularFileIsRead)
{
    // A named pipe would keep the decoding thread waiting for a writer for ever.
    const ScratchFolder folder;
    const auto pipe = folder.path() / "heart.mp3";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_THROW(decodeMp3(pipe, SoundLibrary::longestSound), SoundFileError);
    EXPECT_THROW(decodeMp3(folder.path(), SoundLibrary::longestSound), SoundFileError);
}

// The window does not wait for the sounds: preloading returns while they are still being
// decoded, and asking for a sound waits for its decoding.
TEST(SoundLibraryPreloadTest, PreloadReturnsBeforeTheSoundsAreDecoded)
{
    using namespace std::chrono_literals;
    const ScratchFolder folder;
    folder.copyIn(gameMediaFile("correct.mp3"), "correct.mp3");
    std::ostringstream warnings;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> decoded{0};
    SoundLibrary library(MediaFileLocator({folder.path()}), warnings,
                         [&](const std::filesystem::path& file, std::chrono::seconds longest) {
                             released.wait();
                             ++decoded;
                             return decodeMp3(file, longest);
                         });

    // Should preload decode on this thread, it would wait for the release, which comes only
    // after it: the test fails on the deadline instead of hanging.
    auto preloading = std::async(std::launch::async, [&] { library.preload({"correct.mp3"}); });
    const bool returned = preloading.wait_for(10s) == std::future_status::ready;
    // Counted before the release: after it the decoding thread may count at any moment.
    const int decodedWhileHeld = decoded;
    release.set_value();
    ASSERT_TRUE(returned) << "preload waited for the decoding";
    EXPECT_EQ(decodedWhileHeld, 0);
    EXPECT_NE(library.clip("correct.mp3"), nullptr);
    EXPECT_EQ(decoded, 1);
    EXPECT_NE(library.clip("correct.mp3"), nullptr);
    EXPECT_EQ(decoded, 1) << "decoded once";
}

} // namespace
} // namespace brindova
