#pragma once

#include "media/MediaFileLocator.h"
#include "media/Mp3Decoder.h"
#include "media/SoundClip.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace brindova {

// The decoded sounds of the game. Each file is decoded once, the first time it is asked for, or
// ahead of time by preload, on a thread of its own so that the window does not wait for it;
// playing it later costs nothing. A file that is missing, cannot be decoded or lasts longer than
// `longestSound` is silent, with one warning on `warnings`. Warnings are written only on the
// thread that owns the library, which shares the stream with the other players: when the sound
// is first asked for, or when the library goes for a sound never asked for.
class SoundLibrary {
public:
    // Far beyond the game's own sounds, and little memory: about 5 MB decoded.
    static constexpr std::chrono::seconds longestSound{30};

    // Decodes one file, refusing one longer than the given length; throws SoundFileError.
    using Decoder = std::function<SoundClip(const std::filesystem::path&, std::chrono::seconds)>;

    SoundLibrary(MediaFileLocator locator, std::ostream& warnings, Decoder decoder = decodeMp3);
    // Waits for the preloading to end.
    ~SoundLibrary();
    SoundLibrary(const SoundLibrary&) = delete;
    SoundLibrary& operator=(const SoundLibrary&) = delete;

    // Starts decoding the sounds in the background and returns at once. Call it at most once.
    void preload(const std::vector<std::string>& bareNames);
    // The decoded sound, or null for a silent one; waits for a sound still being preloaded.
    std::shared_ptr<const SoundClip> clip(const std::string& bareName);

private:
    struct Loaded {
        std::shared_ptr<const SoundClip> clip;
        // Why the sound is silent, for a null clip.
        std::string warning;
    };
    struct Entry {
        std::shared_future<Loaded> loaded;
        bool reported = false;
    };

    Loaded load(const std::string& bareName) const;
    void report(Entry& entry);

    MediaFileLocator m_locator;
    const Decoder m_decoder;
    std::ostream& m_warnings;
    // Touched only on the owner's thread; the preloading thread fills in the promised sounds.
    std::map<std::string, Entry> m_sounds;
    std::jthread m_preloading;
};

} // namespace brindova
