// The sound output against a real sound server: run through with-private-sound-server, which
// gives it a server of its own with the null sink "brindova_test", whose monitor the tests record.
// Every wait is for a condition, with a deadline far beyond what it takes on a loaded machine.
#include "media/SoundOutput.h"

#include "media/SoundMixer.h"

#include "testsupport/CountingClip.h"
#include "testsupport/Eventually.h"

#include <pulse/simple.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace brindova {
namespace {

using namespace std::chrono_literals;
using test::countingClip;
using test::eventually;

constexpr auto deadline = 10s;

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

    std::size_t frames() const
    {
        const std::lock_guard lock(m_mutex);
        return m_left.size();
    }

    std::vector<std::int16_t> samples() const
    {
        const std::lock_guard lock(m_mutex);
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
            const std::lock_guard lock(m_mutex);
            for (std::size_t i = 0; i < chunk.size(); i += SoundClip::channelCount)
                m_left.push_back(chunk[i]);
        }
    }

    std::unique_ptr<pa_simple, Closer> m_stream;
    mutable std::mutex m_mutex;
    std::vector<std::int16_t> m_left;
    std::jthread m_reader;
};

struct Heard {
    // The clip's frames as heard, in order, as offsets from its first frame.
    std::vector<int> frames;
    // Frames of anything else heard between its first and its last frame.
    std::size_t gapFrames = 0;
};

Heard heardOf(const std::vector<std::int16_t>& samples, std::int16_t first, std::size_t frames)
{
    Heard heard;
    std::size_t between = 0;
    for (const std::int16_t sample : samples) {
        const int offset = sample - first;
        if (offset >= 0 && offset < static_cast<int>(frames)) {
            heard.gapFrames += heard.frames.empty() ? 0 : between;
            between = 0;
            heard.frames.push_back(offset);
        } else {
            ++between;
        }
    }
    return heard;
}

std::vector<int> wholeClip(std::size_t frames)
{
    std::vector<int> offsets(frames);
    for (std::size_t i = 0; i < frames; ++i)
        offsets[i] = static_cast<int>(i);
    return offsets;
}

std::string commandOutput(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    for (int c = 0; pipe && (c = std::fgetc(pipe.get())) != EOF;)
        text += static_cast<char>(c);
    return text;
}

int countOf(const std::string& text, const std::string& part)
{
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// How many streams play into the server now, and how many of them are corked.
int streams() { return countOf(commandOutput("pactl list sink-inputs"), "Corked:"); }
int corkedStreams() { return countOf(commandOutput("pactl list sink-inputs"), "Corked: yes"); }

// The server's number for the game's connection, as `pactl list clients` shows it.
std::optional<std::string> gameClient()
{
    const std::string clients = commandOutput("pactl list clients");
    const auto name = clients.find("application.name = \"Brindova\"");
    if (name == std::string::npos)
        return std::nullopt;
    const auto header = clients.rfind("Client #", name);
    if (header == std::string::npos)
        return std::nullopt;
    const auto number = header + std::string("Client #").size();
    return clients.substr(number, clients.find('\n', number) - number);
}

// Runs one command of the server's command line (as pacmd would, which needs a session daemon),
// through a command socket the server is asked to open in the test's runtime folder.
bool serverCommand(const std::string& command)
{
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (!folder)
        return false;
    const std::string path = std::string(folder) + "/brindova-cli";
    if (access(path.c_str(), F_OK) != 0
        && std::system(("pactl load-module module-cli-protocol-unix socket=" + path + " >/dev/null").c_str()) != 0)
        return false;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    bool done = socket >= 0 && connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    const std::string line = command + "\n";
    done = done && write(socket, line.data(), line.size()) == static_cast<ssize_t>(line.size())
        && shutdown(socket, SHUT_WR) == 0;
    // The server closes the connection once it has run what came before the end: reading to the
    // end waits for the command.
    char reply[256];
    while (done && read(socket, reply, sizeof reply) > 0) {
    }
    if (socket >= 0)
        close(socket);
    return done;
}

// The output of a mixer, with the sink recorded from before the output starts.
class SoundOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(eventually("the recording of the sink", [&] { return recording.frames() > 0; }, 5s))
            << "no sound server: run through with-private-sound-server";
        output = std::make_unique<SoundOutput>(mixer, warnings);
        ASSERT_EQ(warnings.str(), "");
    }

    // Plays the clip counting from `first` and waits until all of it has been heard, or until
    // the deadline; returns what was heard of it.
    Heard playAndHear(std::int16_t first, std::size_t frames)
    {
        mixer.play(Player::mp, countingClip(first, frames));
        eventually("the whole clip in the recording", [&] { return heardOf(recording.samples(), first, frames).frames.size() >= frames; }, deadline);
        return heardOf(recording.samples(), first, frames);
    }

    ::testing::AssertionResult restsWithin(std::chrono::milliseconds within = deadline)
    {
        return eventually("the output to rest", [&] { return !output->playing(); }, within);
    }

    SinkRecording recording;
    SoundMixer mixer{1.0};
    std::ostringstream warnings;
    std::unique_ptr<SoundOutput> output;
};

// A sound that starts a stretch of sound must be heard from its first frame however long the
// stream rested before it; the stream's own start, its rest and a long rest are the cases that
// once lost the start.
TEST_F(SoundOutputTest, EverySoundIsHeardWholeFromItsFirstFrameAfterARest)
{
    constexpr std::size_t frames = 4410;
    struct Case {
        const char* rest;
        bool rested;
        std::chrono::milliseconds length;
        std::int16_t first;
    };
    const Case cases[] = {
        {"the first sound of the stream", true, 0ms, 1000},
        {"the stream has just rested", true, 0ms, 6000},
        {"a rest of half a second", true, 500ms, 11000},
        {"a long rest", true, 3000ms, 16000},
        {"no rest: the stream plays silence", false, 0ms, 21000},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.rest);
        ASSERT_TRUE(restsWithin()) << "the stream rests once nothing sounds";
        if (!each.rested) {
            // Silence looping on the other player keeps the stream playing.
            mixer.play(Player::mp2, countingClip(0, 1));
            mixer.setPlayCount(Player::mp2, 0);
            ASSERT_TRUE(eventually("the output to play", [&] { return output->playing(); }, deadline));
        }
        // Measured on the server's clock: the recording grows as the sink plays.
        const std::size_t restEnds = recording.frames() + SoundClip::sampleRate * each.length.count() / 1000;
        ASSERT_TRUE(eventually("the recording past the rest", [&] { return recording.frames() >= restEnds; }, each.length + deadline));
        const Heard heard = playAndHear(each.first, frames);
        mixer.stop(Player::mp2);
        EXPECT_EQ(heard.frames, wholeClip(frames)) << "every frame heard once, in order, the first one too";
        // A hole in the middle of a sound comes only from a machine too busy to feed the stream
        // in time, so it is reported here and measured by the media bench, not failed on.
        RecordProperty(std::string("frames between the first and last frame, ") + each.rest,
                       static_cast<int>(heard.gapFrames));
    }
}

// Two sounds in a row, the second played while the first still sounds: the first is heard up to
// where the second replaced it, and the second from its first frame.
TEST_F(SoundOutputTest, ASoundThatReplacesAPlayingOneIsHeardFromItsFirstFrame)
{
    constexpr std::size_t frames = 22050;
    mixer.play(Player::mp, countingClip(1000, frames));
    ASSERT_TRUE(eventually("the clip in the recording", [&] { return !heardOf(recording.samples(), 1000, frames).frames.empty(); }, deadline));
    const Heard second = playAndHear(30000 - static_cast<std::int16_t>(frames) / 10, frames / 10);
    EXPECT_EQ(second.frames, wholeClip(frames / 10));
    const Heard first = heardOf(recording.samples(), 1000, frames);
    ASSERT_FALSE(first.frames.empty());
    EXPECT_LT(first.frames.size(), frames) << "the first sound was cut off by the second";
    EXPECT_EQ(first.frames, wholeClip(first.frames.size())) << "and heard from its start up to there";
}

// At rest the stream is corked: neither the game nor the server spends time on it.
TEST_F(SoundOutputTest, StreamIsCorkedWhileNothingSounds)
{
    EXPECT_TRUE(eventually("one corked stream", [] { return streams() == 1 && corkedStreams() == 1; }, deadline)) << "silent from the start";

    mixer.play(Player::mp2, countingClip(1000, 4410));
    mixer.setPlayCount(Player::mp2, 0);
    EXPECT_TRUE(eventually("an uncorked stream that plays", [&] { return output->playing() && corkedStreams() == 0; }, deadline)) << "while a sound loops";

    mixer.stop(Player::mp2);
    EXPECT_TRUE(eventually("the stream corked again", [&] { return !output->playing() && corkedStreams() == 1; }, deadline)) << "silent again";
    EXPECT_EQ(streams(), 1) << "one stream, kept for the next sound";
}

// The game may end with the heartbeat looping; the output must still stop and close its stream.
// Should it never stop, CTest's time limit fails the test.
TEST_F(SoundOutputTest, EndsWhileASoundLoops)
{
    mixer.play(Player::mp2, countingClip(1000, 4410));
    mixer.setPlayCount(Player::mp2, 0);
    ASSERT_TRUE(eventually("the output to play", [&] { return output->playing(); }, deadline));
    output.reset();
    EXPECT_TRUE(eventually("no stream", [] { return streams() == 0; }, deadline));
}

// The server drops the game's connection in the middle of a looping sound, as when it is
// restarted: one warning, no retry for the sound still looping, and the next new sound finds the
// server again and is heard whole.
TEST_F(SoundOutputTest, AServerThatGoesAwayIsFoundAgainByTheNextSound)
{
    mixer.play(Player::mp2, countingClip(1000, 4410));
    mixer.setPlayCount(Player::mp2, 0);
    ASSERT_TRUE(eventually("the output to play", [&] { return output->playing(); }, deadline));
    const auto client = gameClient();
    ASSERT_TRUE(client);
    ASSERT_TRUE(serverCommand("kill-client " + *client));
    ASSERT_TRUE(eventually("the output to lose its server", [&] { return !output->connected(); }, deadline));
    EXPECT_EQ(countOf(warnings.str(), "\n"), 1) << warnings.str();
    EXPECT_NE(warnings.str().find("the sound server has gone"), std::string::npos) << warnings.str();
    EXPECT_FALSE(gameClient()) << "the looping sound does not bring the connection back";

    mixer.stop(Player::mp2);
    constexpr std::size_t frames = 4410;
    const Heard heard = playAndHear(20000, frames);
    EXPECT_TRUE(output->connected());
    EXPECT_EQ(heard.frames, wholeClip(frames));
    EXPECT_EQ(countOf(warnings.str(), "\n"), 1) << warnings.str();
}

// A busy spell that stalls the sound thread long enough for the server to run dry doubles the
// buffer; the server takes it while the stream plays, the stalled sound is still heard
// whole, late, and a sound after a calm spell finds the buffer back at its base length. The stall
// lasts until the sink has played 0.3 s on, far beyond what is queued, so it always makes an
// underrun; the policy here is capped at one doubling, so that underruns a loaded machine adds
// cannot take the buffer further. See issue 26.
TEST_F(SoundOutputTest, AnUnderrunGrowsTheBufferAndACalmSpellShrinksItBack)
{
    output.reset();
    SoundBufferPolicy::Settings settings = SoundOutput::bufferPolicyFor(40ms);
    settings.cap = 2 * settings.base;
    settings.calmSpell = 1000ms;
    output = std::make_unique<SoundOutput>(mixer, warnings, settings);
    const auto base = output->bufferLength();
    ASSERT_GT(base, 0us);
    std::vector<std::chrono::microseconds> granted;
    std::mutex grantedMutex;
    output->setBufferObserver([&](std::chrono::microseconds length) {
        const std::lock_guard lock(grantedMutex);
        granted.push_back(length);
    });
    const auto grants = [&] {
        const std::lock_guard lock(grantedMutex);
        return granted;
    };

    // Silence looping keeps the stream playing, so the stall below falls in the middle of play.
    mixer.play(Player::mp2, countingClip(0, 1));
    mixer.setPlayCount(Player::mp2, 0);
    ASSERT_TRUE(eventually("the output to play", [&] { return output->playing(); }, deadline));
    const std::string stalled = countingClip(20000, 1)->name;
    std::atomic<bool> stalledOnce{false};
    mixer.setStartObserver([&](Player, const std::string& name) {
        if (name != stalled || stalledOnce.exchange(true))
            return;
        const std::size_t until = recording.frames() + SoundClip::sampleRate * 3 / 10;
        eventually("three tenths of a second in the recording", [&] { return recording.frames() >= until; }, deadline);
    });
    constexpr std::size_t frames = 4410;
    const Heard heard = playAndHear(20000, frames);
    EXPECT_TRUE(stalledOnce);
    EXPECT_EQ(heard.frames, wholeClip(frames)) << "late, but whole";
    ASSERT_TRUE(eventually("an underrun and a grown buffer", [&] { return output->underruns() > 0 && !grants().empty(); }, deadline));
    EXPECT_EQ(grants().front(), 2 * base) << "doubled";

    // At rest the stream cannot run dry: once it has rested for a calm spell, the next sound
    // shrinks the buffer back before it is uncorked, unless a calm spell in play did so before.
    // A loaded machine may make the buffer grow again after that, so what counts is that the
    // base length came back after the growth.
    mixer.stop(Player::mp2);
    ASSERT_TRUE(restsWithin());
    const auto calmFrom = std::chrono::steady_clock::now();
    ASSERT_TRUE(eventually("a calm spell", [&] { return std::chrono::steady_clock::now() - calmFrom > settings.calmSpell; }, deadline));
    EXPECT_EQ(playAndHear(25000, frames).frames, wholeClip(frames));
    EXPECT_TRUE(eventually("the buffer back at its base length", [&] {
        const auto all = grants();
        return std::find(all.begin() + 1, all.end(), base) != all.end();
    }, deadline));
    EXPECT_EQ(warnings.str(), "");
}

// Without a server the game is silent with one note; a server that comes later is found by the
// next sound.
TEST_F(SoundOutputTest, WithoutAServerPlaysSilentlyUntilOneIsThere)
{
    output.reset();
    const std::string server = std::getenv("PULSE_SERVER") ? std::getenv("PULSE_SERVER") : "";
    ::setenv("PULSE_SERVER", "unix:/nonexistent/brindova-no-server", 1);
    output = std::make_unique<SoundOutput>(mixer, warnings);
    EXPECT_FALSE(output->connected());
    EXPECT_EQ(countOf(warnings.str(), "\n"), 1) << warnings.str();
    EXPECT_NE(warnings.str().find("no sound server"), std::string::npos) << warnings.str();

    // Only a sound played reaches for the server, so the output's threads read no setting now.
    ::setenv("PULSE_SERVER", server.c_str(), 1);
    constexpr std::size_t frames = 4410;
    const Heard heard = playAndHear(20000, frames);
    EXPECT_TRUE(output->connected());
    EXPECT_EQ(heard.frames, wholeClip(frames));
    EXPECT_EQ(countOf(warnings.str(), "\n"), 1) << "no more warnings: " << warnings.str();
}

} // namespace
} // namespace brindova
