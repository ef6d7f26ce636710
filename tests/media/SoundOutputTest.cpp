// The sound output against a real sound server: run through with-private-sound-server, which
// gives it a server of its own with the null sink "brindova_test", whose monitor the tests record.
#include "media/SoundOutput.h"

#include "media/SoundMixer.h"

#include <pulse/simple.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace brindova {
namespace {

using namespace std::chrono_literals;

// Everything the null sink plays, as left-channel samples, from the moment it is made. It asks
// for pieces of 5 ms, which keeps the null sink playing in step with the clock as a sound card
// does. Left alone, an idle null sink plays two seconds ahead at a time, and a new stream waits
// for that to run out; so the tests start once the recording receives.
class SinkRecording {
public:
    SinkRecording()
    {
        pa_sample_spec format{PA_SAMPLE_S16LE, SoundClip::sampleRate, SoundClip::channelCount};
        pa_buffer_attr buffer{};
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        buffer.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(5000, &format));
        int error = 0;
        m_stream.reset(pa_simple_new(nullptr, "sound output test", PA_STREAM_RECORD, "brindova_test.monitor",
                                     "recording", &format, nullptr, &buffer, &error));
        if (m_stream)
            m_reader = std::jthread([this](std::stop_token stop) { read(stop); });
    }

    bool receiving(std::chrono::milliseconds within) const
    {
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (m_stream && !m_receiving && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
        return m_receiving;
    }

    std::vector<std::int16_t> stop()
    {
        m_reader = {};
        return m_left;
    }

private:
    struct Closer {
        void operator()(pa_simple* stream) const { pa_simple_free(stream); }
    };

    void read(std::stop_token stop)
    {
        std::vector<std::int16_t> chunk(441 * SoundClip::channelCount);
        int error = 0;
        while (!stop.stop_requested()
               && pa_simple_read(m_stream.get(), chunk.data(), chunk.size() * sizeof chunk[0], &error) == 0) {
            for (std::size_t i = 0; i < chunk.size(); i += SoundClip::channelCount)
                m_left.push_back(chunk[i]);
            m_receiving = true;
        }
    }

    std::unique_ptr<pa_simple, Closer> m_stream;
    std::vector<std::int16_t> m_left;
    std::atomic<bool> m_receiving{false};
    std::jthread m_reader;
};

// A clip of one constant level, so that every one of its frames can be found in the recording.
std::shared_ptr<const SoundClip> levelClip(std::int16_t level, std::size_t frames)
{
    auto clip = std::make_shared<SoundClip>();
    clip->name = "level " + std::to_string(level);
    clip->samples.assign(frames * SoundClip::channelCount, level);
    return clip;
}

// How many streams play into the server now.
int playingStreams()
{
    std::unique_ptr<FILE, int (*)(FILE*)> list(popen("pactl list short sink-inputs", "r"), pclose);
    int lines = 0;
    for (int c = 0; list && (c = std::fgetc(list.get())) != EOF;)
        lines += c == '\n';
    return lines;
}

// The output of a mixer, with the sink recorded from before the output starts.
class SoundOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(recording.receiving(5s)) << "no sound server: run through with-private-sound-server";
        output = std::make_unique<SoundOutput>(mixer, warnings);
        ASSERT_EQ(warnings.str(), "");
    }

    SinkRecording recording;
    SoundMixer mixer{1.0};
    std::ostringstream warnings;
    std::unique_ptr<SoundOutput> output;
};

TEST_F(SoundOutputTest, EverySoundIsHeardWholeAlsoAfterTheStreamRested)
{
    // Rests of a second: far longer than the stream's buffer, so each sound finds it closed.
    constexpr std::size_t frames = 4410;
    const std::vector<std::int16_t> levels{1000, 2000, 3000};
    for (const std::int16_t level : levels) {
        std::this_thread::sleep_for(1s);
        mixer.play(Player::mp, levelClip(level, frames));
    }
    std::this_thread::sleep_for(500ms);
    const auto heard = recording.stop();

    std::map<std::int16_t, std::size_t> framesAtLevel;
    for (const std::int16_t sample : heard)
        ++framesAtLevel[sample];
    for (const std::int16_t level : levels)
        EXPECT_EQ(framesAtLevel[level], frames) << "the sound at level " << level;
}

TEST_F(SoundOutputTest, StreamIsOpenOnlyWhileSomethingSounds)
{
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(playingStreams(), 0) << "silent from the start";

    mixer.play(Player::mp2, levelClip(1000, 4410));
    mixer.setPlayCount(Player::mp2, 0);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(playingStreams(), 1) << "while a sound loops";

    mixer.stop(Player::mp2);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(playingStreams(), 0) << "silent again";
}

// The game may end with the heartbeat looping; the output must still stop and close its stream.
// Should it never stop, CTest's time limit fails the test.
TEST_F(SoundOutputTest, EndsWhileASoundLoops)
{
    mixer.play(Player::mp2, levelClip(1000, 4410));
    mixer.setPlayCount(Player::mp2, 0);
    std::this_thread::sleep_for(200ms);
    output.reset();
    EXPECT_EQ(playingStreams(), 0);
}

} // namespace
} // namespace brindova
