#pragma once

#include "media/SoundClip.h"
#include "media/SoundMixer.h"

#include <chrono>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace brindova::test {

// Pulls `duration` of the mix, as the sound server does while it plays: the test's own clock of
// the sound. A test that needs a clip to have played for a while neither waits for the wall clock
// nor depends on a sound server being there (without one, nothing else pulls the mix); a server
// that pulls too only moves the clips further on.
inline void pullTheMix(SoundMixer& mixer, std::chrono::milliseconds duration)
{
    constexpr std::size_t piece = 1024;
    std::vector<std::int16_t> buffer(piece * SoundClip::channelCount);
    auto frames = static_cast<std::size_t>(duration.count()) * SoundClip::sampleRate / 1000;
    for (; frames > 0; frames -= std::min(frames, piece))
        mixer.render(buffer.data(), std::min(frames, piece));
}

} // namespace brindova::test
