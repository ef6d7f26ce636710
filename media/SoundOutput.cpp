#include "media/SoundOutput.h"

#include "media/SoundClip.h"
#include "media/SoundMixer.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <array>
#include <future>

#include <pthread.h>
#include <sched.h>

namespace brindova {

using namespace std::chrono_literals;

namespace {

// The mix is written in pieces of 5 ms; the write blocks while the stream's buffer is full.
constexpr std::chrono::milliseconds pieceLength{5};
constexpr std::size_t framesPerPiece = SoundClip::sampleRate * pieceLength.count() / 1000;
using Piece = std::array<std::int16_t, framesPerPiece * SoundClip::channelCount>;
constexpr std::chrono::milliseconds leadInLength{10};

// A late piece of the mix is heard as a hole in the sound, so the mixing thread asks for
// real-time scheduling; without the right to it (an RLIMIT_RTPRIO of 0, as most users have) it
// runs at normal priority.
void requestRealTimePriority()
{
    sched_param parameter{};
    parameter.sched_priority = sched_get_priority_min(SCHED_RR);
    pthread_setschedparam(pthread_self(), SCHED_RR, &parameter);
}

} // namespace

void SoundOutput::StreamDeleter::operator()(pa_simple* stream) const
{
    pa_simple_free(stream);
}

SoundOutput::SoundOutput(SoundMixer& mixer, std::ostream& warnings,
                         std::chrono::milliseconds bufferLength)
    : m_mixer(mixer), m_bufferLength(bufferLength)
{
    std::promise<int> connection;
    auto connected = connection.get_future();
    m_thread = std::jthread([this, &connection](std::stop_token stop) {
        // The connection's own thread starts from this one and takes its priority with it.
        requestRealTimePriority();
        // A first stream tells whether there is a server at all. It is closed at once: left
        // unfed until the first sound, it would have played on ahead of it.
        const int error = open();
        m_stream.reset();
        connection.set_value(error);
        if (error == 0)
            play(stop);
    });
    if (const int error = connected.get(); error != 0) {
        m_thread.join();
        warnings << "brindova: no sound server (" << pa_strerror(error)
                 << "): the game plays without sound" << std::endl;
    }
}

SoundOutput::~SoundOutput() = default;

int SoundOutput::open()
{
    pa_sample_spec format{};
    format.format = PA_SAMPLE_S16LE;
    format.rate = SoundClip::sampleRate;
    format.channels = SoundClip::channelCount;

    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(
        static_cast<pa_usec_t>(std::chrono::microseconds(m_bufferLength).count()), &format));
    // Playback never waits to refill after the mix came late: the sound goes on in time, and
    // what came too late is dropped, so a late piece cannot push the heartbeat out of step.
    buffer.prebuf = 0;
    buffer.minreq = static_cast<std::uint32_t>(-1);
    buffer.fragsize = static_cast<std::uint32_t>(-1);

    int error = 0;
    m_stream.reset(pa_simple_new(nullptr, "Brindova", PA_STREAM_PLAYBACK, nullptr, "game sounds",
                                 &format, nullptr, &buffer, &error));
    if (!m_stream)
        return error == 0 ? PA_ERR_UNKNOWN : error;
    return 0;
}

// A new stream plays from the moment it is made, before anything written reaches it, and the
// first few milliseconds written are lost (up to 5 ms on the development machine); silence ahead
// of the sound is lost instead.
bool SoundOutput::writeLeadIn()
{
    const Piece silence{};
    for (auto written = 0ms; written < leadInLength; written += pieceLength) {
        if (!write(silence.data(), sizeof silence))
            return false;
    }
    return true;
}

void SoundOutput::play(std::stop_token stop)
{
    while (m_mixer.waitForSound(stop)) {
        // Opening takes a couple of milliseconds, once for each stretch of sound.
        if (open() != 0 || !writeLeadIn())
            return; // The server has gone; the game goes on without sound.
        if (!playUntilSilent(stop))
            return;
        // A stream that is not fed runs dry and plays on without us, so that what is written
        // next would land behind the playing position; a new stream starts where it plays.
        m_stream.reset();
    }
}

// Writes the mix until a buffer's length of silence has followed the last sound, so that the
// stream holds nothing else; returns false if the server has gone.
bool SoundOutput::playUntilSilent(std::stop_token stop)
{
    const std::int64_t silentPiecesAtEnd = m_bufferLength / pieceLength + 1;
    std::int64_t silentPieces = 0;
    Piece piece{};
    while (silentPieces < silentPiecesAtEnd && !stop.stop_requested()) {
        silentPieces = m_mixer.render(piece.data(), framesPerPiece) ? 0 : silentPieces + 1;
        if (!write(piece.data(), sizeof piece))
            return false;
    }
    return true;
}

bool SoundOutput::write(const void* data, std::size_t length)
{
    int error = 0;
    if (pa_simple_write(m_stream.get(), data, length, &error) < 0)
        return false;
    readLatency();
    return true;
}

void SoundOutput::readLatency()
{
    int error = 0;
    const pa_usec_t latency = pa_simple_get_latency(m_stream.get(), &error);
    if (latency != static_cast<pa_usec_t>(-1))
        m_latency = static_cast<std::int64_t>(latency);
}

} // namespace brindova
