#pragma once

#include "media/SoundBufferPolicy.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <stop_token>
#include <thread>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace brindova {

class SoundMixer;

// Plays the mix on the default PulseAudio sink (PipeWire serves the same protocol). The mix is
// rendered on the client library's own thread whenever the server asks for more, and the stream
// asks for a total latency of `bufferLength`, so a sound is heard about that long after it is
// played. At rest, while nothing sounds, the stream is corked and empty: it costs neither us nor
// the server any processor time, and the next sound is written before the stream is uncorked, so
// its first frame is played.
//
// Data that comes late (the server ran dry: an underrun) is not dropped: the server waits for it
// and plays the rest of the sound that much later. Underruns are counted, and each busy spell
// that makes one doubles the buffer (SoundBufferPolicy), so that the next one like it is
// bridged; after a calm spell the buffer halves, spell by spell, back to its base length. The
// server takes the new length while the stream plays, without a gap.
//
// Without a sound server the game is silent, with one note on `warnings`; a server that goes
// away gets one warning too. Each new sound played after that tries to reach a server again.
class SoundOutput {
public:
    SoundOutput(SoundMixer& mixer, std::ostream& warnings,
                std::chrono::milliseconds bufferLength = defaultBufferLength);
    // With a buffer policy of its own; `buffer.base` is the length the stream starts with.
    SoundOutput(SoundMixer& mixer, std::ostream& warnings, SoundBufferPolicy::Settings buffer);
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    static constexpr std::chrono::milliseconds defaultBufferLength{40};
    // The policy for a stream that starts at `base`: steps of 20 ms up to 100 ms (or `base`, if
    // that is longer). A sound played while the stream plays waits for what is queued: 100 ms
    // of buffer, with the server's own few milliseconds, keeps it below the 125 ms by which a
    // sound may lag the sight of its cause unnoticed (ITU-R BT.1359).
    static SoundBufferPolicy::Settings bufferPolicyFor(std::chrono::milliseconds base);

    // How long after it is written the mix is heard, as the sound server last reported it:
    // what a sound that starts in the next piece of the mix waits to be heard.
    std::chrono::microseconds latency() const { return std::chrono::microseconds(m_latency.load()); }

    // Whether a server is connected; false from a failed start or a lost server until a new
    // sound finds one again. A warning about the loss is written before this turns false.
    bool connected() const { return m_connected.load(); }
    // Whether the stream is playing the mix; false while it rests corked, or without a server.
    bool playing() const { return m_playing.load(); }
    // How many times the server has run out of the mix to play since the output was made.
    std::int64_t underruns() const { return m_underruns.load(); }
    // The buffer's length (the stream's total latency) the server last took.
    std::chrono::microseconds bufferLength() const { return std::chrono::microseconds(m_grantedBuffer.load()); }

    // Told on the client library's thread at each underrun, with the count so far.
    using UnderrunObserver = std::function<void(std::int64_t count)>;
    void setUnderrunObserver(UnderrunObserver observer);
    // Told on the client library's thread each time the server has taken a new buffer length.
    using BufferObserver = std::function<void(std::chrono::microseconds length)>;
    void setBufferObserver(BufferObserver observer);

private:
    class MainloopLock;

    void run(std::stop_token stop);
    // With the main loop locked: connects the context and makes the corked stream if there are
    // none yet; returns whether the stream is ready.
    bool prepareStream();
    bool connectContext();
    bool makeStream();
    void disconnect();
    // Drops a failed connection, with one warning if it had been working.
    void lose();
    bool streamHealthy() const;
    // Waits on the main loop (locked) until `done` holds or `timeout` has passed.
    bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    void startPlaying();
    void writeMix(std::size_t bytes);
    void requestTiming();
    void rest();
    // Asks the server for the policy's length, if the stream does not have it already.
    void applyBufferLength();
    std::chrono::milliseconds requestLength() const;
    void takeGrantedBuffer();

    static void onContextState(pa_context* context, void* self);
    static void onStreamState(pa_stream* stream, void* self);
    static void onWritable(pa_stream* stream, std::size_t bytes, void* self);
    static void onUnderflow(pa_stream* stream, void* self);
    static void onTimingInfo(pa_stream* stream, int success, void* self);
    static void onBufferAttr(pa_stream* stream, int success, void* self);

    SoundMixer& m_mixer;
    std::ostream& m_warnings;
    std::size_t m_silentFramesBeforeRest = 0;

    // Everything below up to m_thread is touched only with the main loop locked.
    SoundBufferPolicy m_bufferPolicy;
    // The length the stream was last given or asked for.
    std::chrono::milliseconds m_streamBuffer{0};
    pa_threaded_mainloop* m_mainloop = nullptr;
    pa_context* m_context = nullptr;
    pa_stream* m_stream = nullptr;
    std::size_t m_silentFrames = 0;
    int m_lastError = 0;
    // The mixer's count of plays when the server was last found missing.
    std::uint64_t m_playsAtLoss = 0;
    bool m_priorityRequested = false;
    bool m_timingRequested = false;
    std::chrono::steady_clock::time_point m_timingAskedAt;
    UnderrunObserver m_underrunObserver;
    BufferObserver m_bufferObserver;

    std::atomic<std::int64_t> m_latency{0};
    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_playing{false};
    std::atomic<std::int64_t> m_underruns{0};
    std::atomic<std::int64_t> m_grantedBuffer{0};
    // Last, so that it has stopped before what it uses goes.
    std::jthread m_thread;
};

} // namespace brindova
