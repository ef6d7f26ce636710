#include "media/AviHeader.h"

#include <algorithm>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindova {

namespace {

// "RIFF" size "AVI " "LIST" size "hdrl" "avih" size, then the main header's data.
constexpr std::size_t dataStart = 32;
constexpr std::size_t dataLength = 40; // up to and with the frame's height
// A header that has lost its frame time is taken at 25 frames a second, as players commonly do.
constexpr std::uint64_t assumedMicrosecondsPerFrame = 40'000;

constexpr std::size_t largestRead = 64 * 1024;

std::uint32_t littleEndianAt(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t index = 4; index-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + index]);
    return value;
}

// Where the chunk after the one at `at` begins: RIFF chunks are padded to an even length.
std::uint64_t nextChunk(std::string_view bytes, std::uint64_t at)
{
    const std::uint64_t size = littleEndianAt(bytes, static_cast<std::size_t>(at + 4));
    return at + 8 + size + (size & 1);
}

// A stored height is negative for frames stored top down; its size is the same.
std::uint32_t magnitude(std::uint32_t stored)
{
    return (stored & 0x8000'0000u) != 0 ? 0u - stored : stored;
}

// Widens `header`'s frame to the size the video stream of the stream list at `list` claims in its
// format ('strf': a bitmap header, the width and height at bytes 4 and 8), within `end`.
void widenByStream(std::string_view bytes, std::uint64_t list, std::uint64_t end, AviMainHeader& header)
{
    end = std::min(end, nextChunk(bytes, list));
    bool video = false;
    for (std::uint64_t at = list + 12; at + 8 <= end; at = nextChunk(bytes, at)) {
        const std::string_view id = bytes.substr(static_cast<std::size_t>(at), 4);
        if (id == "strh" && at + 12 <= end) {
            video = bytes.substr(static_cast<std::size_t>(at + 8), 4) == "vids";
        } else if (id == "strf" && video && at + 20 <= end) {
            header.width = std::max(header.width, littleEndianAt(bytes, static_cast<std::size_t>(at + 12)));
            header.height = std::max(header.height, magnitude(littleEndianAt(bytes, static_cast<std::size_t>(at + 16))));
        }
    }
}

} // namespace

std::optional<AviMainHeader> parseAviMainHeader(std::string_view bytes)
{
    if (bytes.size() < dataStart + dataLength || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "AVI "
        || bytes.substr(12, 4) != "LIST" || bytes.substr(20, 4) != "hdrl" || bytes.substr(24, 4) != "avih"
        || littleEndianAt(bytes, 28) < dataLength)
        return std::nullopt;
    std::uint64_t microsecondsPerFrame = littleEndianAt(bytes, dataStart);
    if (microsecondsPerFrame == 0)
        microsecondsPerFrame = assumedMicrosecondsPerFrame;
    const std::uint64_t frames = littleEndianAt(bytes, dataStart + 16);
    AviMainHeader header;
    // At most 2^64 microseconds: no overflow, and far within the milliseconds' range.
    header.length = std::chrono::milliseconds(static_cast<std::int64_t>(microsecondsPerFrame * frames / 1000));
    header.width = littleEndianAt(bytes, dataStart + 32);
    header.height = littleEndianAt(bytes, dataStart + 36);
    // The stream lists follow the main header inside the header list.
    const std::uint64_t listEnd = std::min<std::uint64_t>(bytes.size(), nextChunk(bytes, 12));
    for (std::uint64_t at = nextChunk(bytes, 24); at + 12 <= listEnd; at = nextChunk(bytes, at)) {
        if (bytes.substr(static_cast<std::size_t>(at), 4) == "LIST" && bytes.substr(static_cast<std::size_t>(at + 8), 4) == "strl")
            widenByStream(bytes, at, listEnd, header);
    }
    return header;
}

std::optional<AviMainHeader> readAviMainHeader(const std::filesystem::path& file)
{
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    std::vector<char> bytes(largestRead);
    std::size_t read = 0;
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        while (read < bytes.size()) {
            const ssize_t count = ::read(descriptor, bytes.data() + read, bytes.size() - read);
            if (count <= 0)
                break;
            read += static_cast<std::size_t>(count);
        }
    }
    ::close(descriptor);
    return parseAviMainHeader(std::string_view(bytes.data(), read));
}

} // namespace brindova
