#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace brindova::test {

// The game's intro with its headers changed, as a damaged or hostile file would have them. Only
// header fields change; the frames are the intro's own (743 × 575 Motion JPEG, 15 a second).
//
// Offsets in an AVI: the main header 'avih' holds the time a frame lasts in microseconds at byte
// 0 of its data and the frame's width and height at 32 and 36; the video stream's header 'strh'
// (the one whose type is "vids") holds the scale at 20 and the rate at 24 (frames a second =
// rate / scale); the stream's format 'strf' that follows it holds the width and height at 4 and 8.
class HostileIntro {
public:
    explicit HostileIntro(const std::filesystem::path& intro)
    {
        std::ifstream in(intro, std::ios::binary);
        m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        m_mainHeader = find("avih", 0);
        m_videoHeader = find("strh", 0);
        while (m_bytes.compare(m_videoHeader + 8, 4, "vids") != 0)
            m_videoHeader = find("strh", m_videoHeader + 4);
        m_videoFormat = find("strf", m_videoHeader);
    }

    // Every header claims frames of this size.
    HostileIntro& claimFrameSize(std::uint32_t width, std::uint32_t height)
    {
        claimMainHeaderFrameSize(width, height);
        return claimStreamFrameSize(width, height);
    }
    // Only the video stream's format claims it; the main header keeps the true size.
    HostileIntro& claimStreamFrameSize(std::uint32_t width, std::uint32_t height)
    {
        put(m_videoFormat + 8 + 4, width);
        put(m_videoFormat + 8 + 8, height);
        return *this;
    }
    HostileIntro& claimMainHeaderFrameSize(std::uint32_t width, std::uint32_t height)
    {
        put(m_mainHeader + 8 + 32, width);
        put(m_mainHeader + 8 + 36, height);
        return *this;
    }
    // Every frame's own JPEG header (its start-of-frame marker: height and width, big-endian, at
    // bytes 5 and 7) claims this size; the frame's data stays as short as it was. The decoder
    // learns the size only from the frame itself.
    HostileIntro& claimJpegFrameSize(std::uint16_t width, std::uint16_t height)
    {
        const std::string startOfFrame("\xFF\xC0\x00\x11\x08", 5);
        int frames = 0;
        for (std::size_t at = m_bytes.find(startOfFrame); at != std::string::npos;
             at = m_bytes.find(startOfFrame, at + 1), ++frames) {
            putBigEndian(at + 5, height);
            putBigEndian(at + 7, width);
        }
        if (frames == 0)
            throw std::runtime_error("the intro's frames have no JPEG header");
        return *this;
    }
    // The video stream plays `rate` / `scale` frames a second; the main header keeps its own.
    HostileIntro& streamFrameRate(std::uint32_t rate, std::uint32_t scale)
    {
        put(m_videoHeader + 8 + 20, scale);
        put(m_videoHeader + 8 + 24, rate);
        return *this;
    }
    // The main header too says a frame lasts this long.
    HostileIntro& mainHeaderFrameTime(std::uint32_t microseconds)
    {
        put(m_mainHeader + 8, microseconds);
        return *this;
    }

    void writeTo(const std::filesystem::path& file) const
    {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << m_bytes;
    }
    const std::string& bytes() const { return m_bytes; }

private:
    std::size_t find(const char* chunk, std::size_t from) const
    {
        const std::size_t at = m_bytes.find(chunk, from);
        if (at == std::string::npos || at + 8 + 40 > m_bytes.size())
            throw std::runtime_error(std::string("the intro has no '") + chunk + "' header");
        return at;
    }
    void put(std::size_t at, std::uint32_t value) { std::memcpy(&m_bytes[at], &value, sizeof value); }
    void putBigEndian(std::size_t at, std::uint16_t value)
    {
        m_bytes[at] = static_cast<char>(value >> 8);
        m_bytes[at + 1] = static_cast<char>(value & 0xff);
    }

    std::string m_bytes;
    std::size_t m_mainHeader = 0;
    std::size_t m_videoHeader = 0;
    std::size_t m_videoFormat = 0;
};

} // namespace brindova::test
