#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace brindova {

// What an AVI file's header list ('hdrl') states about the video, read before the file is handed
// to the player: its main header ('avih', the list's first chunk) and each video stream's format.
struct AviMainHeader {
    // How many frames, times how long each lasts (25 frames a second when the header has lost
    // its frame time, which GStreamer then plays at one frame a second); 0 without frames.
    std::chrono::milliseconds length{0};
    // The largest frame any of the headers claims: the decoder sizes its frames by the stream's
    // format, whatever the main header says.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The headers at the start of these bytes; nothing for bytes that do not begin as an AVI does, or
// that end before its main header does. Stream headers past the bytes' end are not read.
std::optional<AviMainHeader> parseAviMainHeader(std::string_view bytes);

// The main header of the file; nothing for anything but a regular file that begins as an AVI.
// Opens without waiting, so a FIFO put in the file's place is not waited on, and reads at most
// the first 64 KiB, far more than a header list takes.
std::optional<AviMainHeader> readAviMainHeader(const std::filesystem::path& file);

} // namespace brindova
