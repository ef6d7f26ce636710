#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindova::resultcoder {

// Reads lines ending in '\n' from a source of bytes in pieces of a fixed size, holding at most
// `keep` bytes of a line: the rest of a longer line is read and dropped, so that its length
// shows (it comes out `keep` bytes long) while memory stays flat whatever the input.
class LineReader {
public:
    // Reads up to `size` bytes into `buffer`: how many, 0 at the end of the input, or -1 with
    // errno set.
    using Source = std::function<long(char* buffer, std::size_t size)>;

    LineReader(Source source, std::size_t keep);

    // The next line without its '\n' (the last line may lack one), valid until the next call; or
    // none at the end of the input or after a read error.
    std::optional<std::string_view> next();

    // The errno of the read that failed, or 0.
    int error() const { return m_error; }
    // The lines read so far.
    std::size_t lines() const { return m_lines; }

private:
    bool refill();

    Source m_source;
    std::size_t m_keep;
    std::vector<char> m_buffer;
    std::size_t m_start = 0;
    std::size_t m_end = 0;
    std::string m_line;
    bool m_atEnd = false;
    int m_error = 0;
    std::size_t m_lines = 0;
};

// A source that reads a file descriptor, a read interrupted by a signal tried again.
LineReader::Source fileDescriptorSource(int fd);

} // namespace brindova::resultcoder
