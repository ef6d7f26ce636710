#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <thread>

struct pa_simple;

namespace brindova {

class SoundMixer;

// Plays the mix on the default PulseAudio sink (PipeWire serves the same protocol) from a
// thread of its own, silence included, from start-up to the end. The stream asks the server
// for a total latency of `bufferLength`, so a sound is heard at most that long after it is
// played. Without a sound server the game is silent.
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

    void play();

    SoundMixer& m_mixer;
    std::unique_ptr<pa_simple, StreamDeleter> m_stream;
    std::atomic<bool> m_running{false};
    std::atomic<std::int64_t> m_latency{0};
    std::thread m_thread;
};

} // namespace brindova
