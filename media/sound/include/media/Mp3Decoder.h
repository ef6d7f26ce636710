#pragma once

#include "media/SoundClip.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace brindova {

// A sound file that cannot be read or holds no playable sound.
class SoundFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decodes a whole MP3 file into the output format. The encoder's delay and padding recorded in
// the file's LAME header are dropped, so a sound made to loop loops without a gap. A file that
// lasts longer than `longest` is refused: by its length as the file states it before anything is
// decoded, and otherwise as soon as the decoded sound passes that length, so it never takes more
// than that much memory. Throws SoundFileError.
SoundClip decodeMp3(const std::filesystem::path& file, std::chrono::seconds longest);

} // namespace brindova
