#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brindova {

// A decoded sound: 16-bit stereo at 44.1 kHz, the one format the sound output plays.
struct SoundClip {
    static constexpr int sampleRate = 44100;
    static constexpr int channelCount = 2;

    std::string name;
    // Interleaved left and right samples.
    std::vector<std::int16_t> samples;

    std::size_t frameCount() const { return samples.size() / channelCount; }
};

} // namespace brindova
