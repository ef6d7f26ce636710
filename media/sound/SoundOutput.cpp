#include "media/SoundOutput.h"

#include "media/SoundClip.h"
#include "media/SoundMixer.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <algorithm>

#include <pthread.h>
#include <sched.h>

namespace brindova {

using namespace std::chrono_literals;

namespace {

constexpr std::size_t frameBytes = sizeof(std::int16_t) * SoundClip::channelCount;
// A server that neither answers nor refuses must not hold the game's sound thread for ever.
constexpr std::chrono::milliseconds answerTimeout = 5s;
constexpr std::chrono::milliseconds timingInterval = 1s;

std::size_t framesIn(std::chrono::milliseconds length)
{
    return static_cast<std::size_t>(SoundClip::sampleRate * length.count() / 1000);
}

// `request` is how much the server asks for at a time.
pa_buffer_attr bufferAttributes(std::chrono::milliseconds length, std::chrono::milliseconds request)
{
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.tlength = static_cast<std::uint32_t>(framesIn(length) * frameBytes);
    // Playback starts, and after an underrun starts again, as soon as any data is there: late
    // data is played late rather than dropped, and nothing is held back waiting for more.
    buffer.prebuf = static_cast<std::uint32_t>(frameBytes);
    buffer.minreq = static_cast<std::uint32_t>(framesIn(request) * frameBytes);
    buffer.fragsize = static_cast<std::uint32_t>(-1);
    return buffer;
}

// A late piece of the mix delays the rest of the sound, so the thread that renders it asks for
// real-time scheduling; without the right to it (an RLIMIT_RTPRIO of 0, as most users have) it
// runs at normal priority.
void requestRealTimePriority()
{
    sched_param parameter{};
    parameter.sched_priority = sched_get_priority_min(SCHED_RR);
    pthread_setschedparam(pthread_self(), SCHED_RR, &parameter);
}

void release(pa_operation* operation)
{
    if (operation)
        pa_operation_unref(operation);
}

} // namespace

class SoundOutput::MainloopLock {
public:
    explicit MainloopLock(pa_threaded_mainloop* mainloop) : m_mainloop(mainloop)
    {
        pa_threaded_mainloop_lock(m_mainloop);
    }
    ~MainloopLock() { pa_threaded_mainloop_unlock(m_mainloop); }
    MainloopLock(const MainloopLock&) = delete;
    MainloopLock& operator=(const MainloopLock&) = delete;

private:
    pa_threaded_mainloop* m_mainloop;
};

SoundBufferPolicy::Settings SoundOutput::bufferPolicyFor(std::chrono::milliseconds base)
{
    SoundBufferPolicy::Settings settings;
    settings.base = base;
    settings.cap = std::max(base, settings.cap);
    return settings;
}

SoundOutput::SoundOutput(SoundMixer& mixer, std::ostream& warnings, std::chrono::milliseconds bufferLength)
    : SoundOutput(mixer, warnings, bufferPolicyFor(bufferLength))
{
}

SoundOutput::SoundOutput(SoundMixer& mixer, std::ostream& warnings, SoundBufferPolicy::Settings buffer)
    : m_mixer(mixer), m_warnings(warnings), m_bufferPolicy(std::chrono::steady_clock::now(), buffer)
{
    m_mainloop = pa_threaded_mainloop_new();
    if (m_mainloop && pa_threaded_mainloop_start(m_mainloop) < 0) {
        pa_threaded_mainloop_free(m_mainloop);
        m_mainloop = nullptr;
    }
    if (!m_mainloop) {
        m_warnings << "brindova: cannot start the sound thread: the game plays without sound"
                   << std::endl;
        return;
    }
    {
        const MainloopLock lock(m_mainloop);
        // The stream is made now, corked, so that the first sound does not wait for it.
        if (prepareStream()) {
            m_connected = true;
        } else {
            m_warnings << "brindova: no sound server (" << pa_strerror(m_lastError)
                       << "): the game plays without sound" << std::endl;
            m_playsAtLoss = m_mixer.plays();
        }
    }
    m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
}

SoundOutput::~SoundOutput()
{
    if (!m_mainloop)
        return;
    if (m_thread.joinable()) {
        m_thread.request_stop();
        {
            // Wakes the thread should it wait on the stream; a wait on the mix ends by the stop.
            const MainloopLock lock(m_mainloop);
            pa_threaded_mainloop_signal(m_mainloop, 0);
        }
        m_thread.join();
    }
    {
        const MainloopLock lock(m_mainloop);
        disconnect();
    }
    pa_threaded_mainloop_stop(m_mainloop);
    pa_threaded_mainloop_free(m_mainloop);
}

void SoundOutput::setUnderrunObserver(UnderrunObserver observer)
{
    if (!m_mainloop) {
        m_underrunObserver = std::move(observer);
        return;
    }
    const MainloopLock lock(m_mainloop);
    m_underrunObserver = std::move(observer);
}

void SoundOutput::setBufferObserver(BufferObserver observer)
{
    if (!m_mainloop) {
        m_bufferObserver = std::move(observer);
        return;
    }
    const MainloopLock lock(m_mainloop);
    m_bufferObserver = std::move(observer);
}

// Rests until a sound plays, plays the mix until it has been silent for a while, and rests
// again. After the server is lost it waits for a new sound to try again.
void SoundOutput::run(std::stop_token stop)
{
    for (;;) {
        const bool sound = m_connected ? m_mixer.waitForSound(stop) : m_mixer.waitForPlay(stop, m_playsAtLoss);
        if (!sound)
            return;
        const MainloopLock lock(m_mainloop);
        if (stop.stop_requested())
            return;
        if (!prepareStream()) {
            lose();
            continue;
        }
        m_connected = true;
        startPlaying();
        while (m_playing && streamHealthy() && !stop.stop_requested())
            pa_threaded_mainloop_wait(m_mainloop);
        if (!streamHealthy())
            lose();
    }
}

bool SoundOutput::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    struct Alarm {
        pa_threaded_mainloop* mainloop;
        bool rang = false;
    } alarm{m_mainloop};
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(m_mainloop);
    timeval when{};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, static_cast<pa_usec_t>(std::chrono::microseconds(timeout).count()));
    pa_time_event* event = api->time_new(
        api, &when,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
            auto* ringing = static_cast<Alarm*>(data);
            ringing->rang = true;
            pa_threaded_mainloop_signal(ringing->mainloop, 0);
        },
        &alarm);
    while (!done() && !alarm.rang)
        pa_threaded_mainloop_wait(m_mainloop);
    api->time_free(event);
    return done();
}

bool SoundOutput::streamHealthy() const
{
    return m_context && m_stream && pa_context_get_state(m_context) == PA_CONTEXT_READY
        && pa_stream_get_state(m_stream) == PA_STREAM_READY;
}

bool SoundOutput::prepareStream()
{
    if (streamHealthy())
        return true;
    disconnect();
    return connectContext() && makeStream();
}

bool SoundOutput::connectContext()
{
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_mainloop), "Brindova");
    if (!m_context) {
        m_lastError = PA_ERR_INTERNAL;
        return false;
    }
    pa_context_set_state_callback(m_context, &SoundOutput::onContextState, this);
    // A game does not start a sound server of its own; it uses the one that runs.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        m_lastError = pa_context_errno(m_context);
        return false;
    }
    const bool ready = waitFor([this] {
        const pa_context_state_t state = pa_context_get_state(m_context);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    }, answerTimeout) && pa_context_get_state(m_context) == PA_CONTEXT_READY;
    if (!ready)
        m_lastError = pa_context_get_state(m_context) == PA_CONTEXT_FAILED ? pa_context_errno(m_context) : PA_ERR_TIMEOUT;
    return ready;
}

bool SoundOutput::makeStream()
{
    pa_sample_spec format{};
    format.format = PA_SAMPLE_S16LE;
    format.rate = SoundClip::sampleRate;
    format.channels = SoundClip::channelCount;
    m_stream = pa_stream_new(m_context, "game sounds", &format, nullptr);
    if (!m_stream) {
        m_lastError = pa_context_errno(m_context);
        return false;
    }
    pa_stream_set_state_callback(m_stream, &SoundOutput::onStreamState, this);
    pa_stream_set_write_callback(m_stream, &SoundOutput::onWritable, this);
    pa_stream_set_underflow_callback(m_stream, &SoundOutput::onUnderflow, this);

    // A stream made again after a lost server keeps the length the last one had grown to.
    m_streamBuffer = m_bufferPolicy.length();
    const pa_buffer_attr buffer = bufferAttributes(m_streamBuffer, requestLength());
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY
                                                      | PA_STREAM_INTERPOLATE_TIMING);
    if (pa_stream_connect_playback(m_stream, nullptr, &buffer, flags, nullptr, nullptr) < 0) {
        m_lastError = pa_context_errno(m_context);
        return false;
    }
    const bool ready = waitFor([this] {
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
    }, answerTimeout) && pa_stream_get_state(m_stream) == PA_STREAM_READY;
    if (!ready) {
        m_lastError = pa_stream_get_state(m_stream) == PA_STREAM_FAILED ? pa_context_errno(m_context) : PA_ERR_TIMEOUT;
        return false;
    }
    takeGrantedBuffer();
    return true;
}

// The server asks for more when half the base length has played, half as often as by its default
// of a quarter: each request wakes this thread and the server, and that is most of what a playing
// stream costs. A grown buffer keeps the same requests, so all it adds is reserve: a stall as long
// as the growth is bridged, where half a buffer's requests would have spent half of it on waking
// less often. A new sound still waits only for what is queued, at most the buffer.
std::chrono::milliseconds SoundOutput::requestLength() const
{
    return m_bufferPolicy.baseLength() / 2;
}

void SoundOutput::takeGrantedBuffer()
{
    // Rest once the last sound has surely left the server's buffer: after more silence than
    // the buffer holds.
    const pa_buffer_attr* granted = pa_stream_get_buffer_attr(m_stream);
    const std::size_t heldFrames = std::max<std::size_t>(granted ? granted->tlength / frameBytes : 0,
                                                         framesIn(m_streamBuffer));
    m_silentFramesBeforeRest = 2 * heldFrames;
    // The stream asks for a total latency: the server splits it between the stream's queue,
    // which it reports, and the sink's own buffer, which it does not.
    m_grantedBuffer = std::chrono::microseconds(m_streamBuffer).count();
    if (m_bufferObserver)
        m_bufferObserver(m_streamBuffer);
}

// The server takes new buffer attributes while the stream plays: a longer buffer is filled up at
// its next request, a shorter one by asking for less until what is queued has played down to it.
// Neither drops nor repeats a frame.
void SoundOutput::applyBufferLength()
{
    if (!m_stream || m_bufferPolicy.length() == m_streamBuffer)
        return;
    m_streamBuffer = m_bufferPolicy.length();
    const pa_buffer_attr buffer = bufferAttributes(m_streamBuffer, requestLength());
    release(pa_stream_set_buffer_attr(m_stream, &buffer, &SoundOutput::onBufferAttr, this));
}

void SoundOutput::disconnect()
{
    if (m_stream) {
        pa_stream_set_state_callback(m_stream, nullptr, nullptr);
        pa_stream_set_write_callback(m_stream, nullptr, nullptr);
        pa_stream_set_underflow_callback(m_stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream);
        pa_stream_unref(m_stream);
        m_stream = nullptr;
    }
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    m_playing = false;
    m_timingRequested = false;
}

void SoundOutput::lose()
{
    if (m_context && !PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)))
        m_lastError = pa_context_errno(m_context);
    disconnect();
    // Only a sound played from now on tries again: the sounds that go on playing in the mix,
    // the endless heartbeat above all, would otherwise retry without pause.
    m_playsAtLoss = m_mixer.plays();
    if (m_connected) {
        m_warnings << "brindova: the sound server has gone (" << pa_strerror(m_lastError)
                   << "): the game goes on without sound" << std::endl;
        m_connected = false;
    }
}

// The sound's first piece goes into the corked stream before it is uncorked, so the server
// plays it from its first frame; the rest is written as the server asks for it.
void SoundOutput::startPlaying()
{
    m_silentFrames = 0;
    m_playing = true;
    const std::size_t writable = pa_stream_writable_size(m_stream);
    if (writable != static_cast<std::size_t>(-1))
        writeMix(writable);
    if (m_playing) {
        release(pa_stream_cork(m_stream, 0, nullptr, nullptr));
        requestTiming();
    }
}

void SoundOutput::writeMix(std::size_t bytes)
{
    while (m_playing && bytes >= frameBytes) {
        void* data = nullptr;
        std::size_t length = bytes - bytes % frameBytes;
        if (pa_stream_begin_write(m_stream, &data, &length) < 0 || !data)
            return;
        length = std::min(length, bytes);
        length -= length % frameBytes;
        if (length == 0) {
            pa_stream_cancel_write(m_stream);
            return;
        }
        const std::size_t frames = length / frameBytes;
        const bool sounded = m_mixer.render(static_cast<std::int16_t*>(data), frames);
        if (pa_stream_write(m_stream, data, length, nullptr, 0, PA_SEEK_RELATIVE) < 0)
            return;
        bytes -= length;
        m_silentFrames = sounded ? 0 : m_silentFrames + frames;
        if (m_silentFrames >= m_silentFramesBeforeRest)
            rest();
    }
    const auto now = std::chrono::steady_clock::now();
    if (m_playing && now - m_timingAskedAt >= timingInterval)
        requestTiming();
    if (m_bufferPolicy.check(now))
        applyBufferLength();
}

// The latency is the server's last report: one as the stream rests, one as a sound starts and
// one a second while it plays are plenty, where one after every write would double the
// messages of a playing stream.
void SoundOutput::requestTiming()
{
    if (m_timingRequested || !m_stream)
        return;
    m_timingRequested = true;
    m_timingAskedAt = std::chrono::steady_clock::now();
    release(pa_stream_update_timing_info(m_stream, &SoundOutput::onTimingInfo, this));
}

// All that is left in the stream is silence: it is dropped, so that the next sound is the
// first thing played after the stream is uncorked.
void SoundOutput::rest()
{
    m_playing = false;
    m_silentFrames = 0;
    release(pa_stream_cork(m_stream, 1, nullptr, nullptr));
    release(pa_stream_flush(m_stream, nullptr, nullptr));
    // The next sound is written into the empty stream: what it waits for is the server's own
    // latency, which this report gives.
    m_timingRequested = false;
    requestTiming();
    pa_threaded_mainloop_signal(m_mainloop, 0);
}

void SoundOutput::onContextState(pa_context*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<SoundOutput*>(self)->m_mainloop, 0);
}

void SoundOutput::onStreamState(pa_stream*, void* self)
{
    pa_threaded_mainloop_signal(static_cast<SoundOutput*>(self)->m_mainloop, 0);
}

void SoundOutput::onWritable(pa_stream*, std::size_t bytes, void* self)
{
    auto* output = static_cast<SoundOutput*>(self);
    if (!output->m_priorityRequested) {
        output->m_priorityRequested = true;
        requestRealTimePriority();
    }
    // At rest the server's requests are left unanswered: what was asked for is written when
    // the next sound starts.
    output->writeMix(bytes);
}

void SoundOutput::onUnderflow(pa_stream*, void* self)
{
    auto* output = static_cast<SoundOutput*>(self);
    const std::int64_t count = ++output->m_underruns;
    if (output->m_underrunObserver)
        output->m_underrunObserver(count);
    if (output->m_bufferPolicy.underrun(std::chrono::steady_clock::now()))
        output->applyBufferLength();
}

void SoundOutput::onBufferAttr(pa_stream* stream, int success, void* self)
{
    auto* output = static_cast<SoundOutput*>(self);
    // A reply for a stream since replaced or dropped is left alone.
    if (success && stream == output->m_stream)
        output->takeGrantedBuffer();
}

void SoundOutput::onTimingInfo(pa_stream* stream, int success, void* self)
{
    auto* output = static_cast<SoundOutput*>(self);
    output->m_timingRequested = false;
    pa_usec_t latency = 0;
    int negative = 0;
    if (success && pa_stream_get_latency(stream, &latency, &negative) == 0)
        output->m_latency = negative ? 0 : static_cast<std::int64_t>(latency);
}

} // namespace brindova
