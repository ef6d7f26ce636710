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

namespace {

// The mix is written in pieces of 5 ms; the write blocks while the stream's buffer is full.
constexpr std::size_t framesPerPiece = SoundClip::sampleRate / 200;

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
    : m_mixer(mixer)
{
    pa_sample_spec format{};
    format.format = PA_SAMPLE_S16LE;
    format.rate = SoundClip::sampleRate;
    format.channels = SoundClip::channelCount;

    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(
        static_cast<pa_usec_t>(std::chrono::microseconds(bufferLength).count()), &format));
    // Playback never waits to refill after the mix came late: the sound goes on in time, and
    // what came too late is dropped, so a late piece cannot push the heartbeat out of step.
    buffer.prebuf = 0;
    buffer.minreq = static_cast<std::uint32_t>(-1);
    buffer.fragsize = static_cast<std::uint32_t>(-1);

    std::promise<int> connection;
    auto connected = connection.get_future();
    m_running = true;
    m_thread = std::thread([this, format, buffer, &connection] {
        // The connection's own thread starts from this one and takes its priority with it.
        requestRealTimePriority();
        int error = 0;
        m_stream.reset(pa_simple_new(nullptr, "Brindova", PA_STREAM_PLAYBACK, nullptr,
                                     "game sounds", &format, nullptr, &buffer, &error));
        connection.set_value(m_stream ? 0 : error);
        if (m_stream)
            play();
    });
    if (const int error = connected.get(); error != 0) {
        m_running = false;
        m_thread.join();
        warnings << "brindova: no sound server (" << pa_strerror(error)
                 << "): the game plays without sound" << std::endl;
    }
}

SoundOutput::~SoundOutput()
{
    m_running = false;
    if (m_thread.joinable())
        m_thread.join();
}

void SoundOutput::play()
{
    std::array<std::int16_t, framesPerPiece * SoundClip::channelCount> piece{};
    while (m_running) {
        m_mixer.render(piece.data(), framesPerPiece);
        int error = 0;
        if (pa_simple_write(m_stream.get(), piece.data(), sizeof piece, &error) < 0) {
            // The server has gone; the game goes on without sound.
            m_running = false;
        }
        const pa_usec_t latency = pa_simple_get_latency(m_stream.get(), &error);
        if (latency != static_cast<pa_usec_t>(-1))
            m_latency = static_cast<std::int64_t>(latency);
    }
}

} // namespace brindova
