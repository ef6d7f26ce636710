#pragma once

#include "media/SoundClip.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace brindova::test {

// A clip whose frames count up from `first`, the same in both channels, so that a recording of
// the sink shows which of its frames were heard, in which order, and what came between them.
inline std::shared_ptr<const SoundClip> countingClip(std::int16_t first, std::size_t frames)
{
    auto clip = std::make_shared<SoundClip>();
    clip->name = "counting from " + std::to_string(first);
    for (std::size_t frame = 0; frame < frames; ++frame)
        clip->samples.insert(clip->samples.end(), SoundClip::channelCount,
                             static_cast<std::int16_t>(first + static_cast<std::int16_t>(frame)));
    return clip;
}

} // namespace brindova::test
