#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <stop_token>
#include <thread>

struct pa_simple;

namespace brindova {

class SoundMixer;

// Plays the mix on the default PulseAudio sink (PipeWire serves the same protocol) from a
// thread of its own. The stream asks the server for a total latency of `bufferLength`, so a
// sound is heard at most that long after it is played. The stream is open only while something
// sounds: a game left silent, on the result panel, costs neither us nor the server any
// processor time. Without a sound server the game is silent.
class SoundOutput {
public:
    SoundOutput(SoundMixer& mixer, std::ostream& warnings,
                std::chrono::milliseconds bufferLength = defaultBufferLength);
    ~SoundOutput();
    SoundOutput(const SoundOutput&) = delete;
    SoundOutput& operator=(const SoundOutput&) = delete;

    static constexpr std::chrono::milliseconds defaultBufferLength{40};

    // How long after it is written the mix is heard, as the sound server last reported it:
    // what a sound that starts in the next piece of the mix waits to be heard.
    std::chrono::microseconds latency() const { return std::chrono::microseconds(m_latency.load()); }

private:
    struct StreamDeleter {
        void operator()(pa_simple* stream) const;
    };

    // Opens the stream; returns 0, or the server's error code.
    int open();
    void play(std::stop_token stop);
    bool writeLeadIn();
    bool playUntilSilent(std::stop_token stop);
    bool write(const void* data, std::size_t length);
    void readLatency();

    SoundMixer& m_mixer;
    const std::chrono::milliseconds m_bufferLength;
    std::unique_ptr<pa_simple, StreamDeleter> m_stream;
    std::atomic<std::int64_t> m_latency{0};
    // Last, so that it has stopped before the stream it writes to is closed.
    std::jthread m_thread;
};

} // namespace brindova
