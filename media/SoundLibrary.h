#pragma once

#include "media/MediaFileLocator.h"
#include "media/SoundClip.h"

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace brindova {

// The decoded sounds of the game. Each file is decoded once, the first time it is asked for
// (or at start-up, by preload), so playing it later costs nothing. A file that is missing or
// cannot be decoded is reported once on `warnings` and then stays silent.
class SoundLibrary {
public:
    SoundLibrary(MediaFileLocator locator, std::ostream& warnings);

    void preload(const std::vector<std::string>& bareNames);
    // The decoded sound, or null for a silent one.
    std::shared_ptr<const SoundClip> clip(const std::string& bareName);

private:
    std::shared_ptr<const SoundClip> load(const std::string& bareName);

    MediaFileLocator m_locator;
    std::ostream& m_warnings;
    std::map<std::string, std::shared_ptr<const SoundClip>> m_clips;
};

} // namespace brindova
