/*
 * Splits a byte source into lines through one fixed buffer. refill loads the next piece; next
 * copies at most keep bytes of the current line into m_line and scans past the rest.
 * fileDescriptorSource feeds the pieces from read(2).
 */
#include "LineReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace brindova::resultcoder {

namespace {

// 65536 bytes per read; the buffer never grows.
constexpr std::size_t pieceSize = std::size_t{1} << 16;

} // namespace

LineReader::LineReader(Source source, std::size_t keep)
    : m_source(std::move(source)), m_keep(keep), m_buffer(pieceSize)
{
}

bool LineReader::refill()
{
    if (m_atEnd)
        return false;
    const long count = m_source(m_buffer.data(), m_buffer.size());
    if (count <= 0) {
        m_atEnd = true;
        // A failed read with errno left at 0 still records EIO, so error() is nonzero after any
        // failure.
        if (count < 0)
            m_error = errno != 0 ? errno : EIO;
        return false;
    }
    // A refill always replaces the whole buffer, because next only calls it once every byte has
    // been consumed.
    m_start = 0;
    m_end = static_cast<std::size_t>(count);
    return true;
}

std::optional<std::string_view> LineReader::next()
{
    m_line.clear();
    bool started = false;
    for (;;) {
        if (m_start == m_end && !refill()) {
            // A read error loses the line it broke off; the end of the input ends the last line.
            if (m_error != 0 || !started)
                return std::nullopt;
            // A last line without '\n' still counts, so lines() stays the number of the line just
            // returned.
            ++m_lines;
            return std::string_view(m_line);
        }
        started = true;
        const char* begin = m_buffer.data() + m_start;
        const char* end = m_buffer.data() + m_end;
        const char* newline = static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
        const char* stop = newline != nullptr ? newline : end;
        // Once m_line holds keep bytes, room is 0 and the rest of the line is scanned but dropped.
        // With keep 5, an 8-byte line comes out 5 bytes long.
        const std::size_t room = m_keep - std::min(m_keep, m_line.size());
        m_line.append(begin, std::min(room, static_cast<std::size_t>(stop - begin)));
        m_start = static_cast<std::size_t>(stop - m_buffer.data());
        if (newline != nullptr) {
            // Steps past the '\n', so it appears in neither this line nor the next.
            ++m_start;
            ++m_lines;
            return std::string_view(m_line);
        }
    }
}

LineReader::Source fileDescriptorSource(int fd)
{
    return [fd](char* buffer, std::size_t size) -> long {
        for (;;) {
            errno = 0;
            const ssize_t count = ::read(fd, buffer, size);
            // Only a read cut off by a signal is retried; data, end of input and other errors go
            // straight back to refill.
            if (count >= 0 || errno != EINTR)
                return static_cast<long>(count);
        }
    };
}

} // namespace brindova::resultcoder
