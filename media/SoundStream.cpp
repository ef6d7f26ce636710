/*
 * Serves the mixer's output as a read-only, endless byte stream that a Qt audio sink pulls from.
 * Each read renders fresh frames into the caller's buffer, and writes are refused.
 */
#include "media/SoundStream.h"

#include "media/SoundMixer.h"

#include <cstring>
#include <vector>

namespace brindova {

namespace {
constexpr qint64 bytesPerFrame = SoundClip::channelCount * sizeof(std::int16_t);
}

SoundStream::SoundStream(SoundMixer& mixer, QObject* parent) : QIODevice(parent), m_mixer(mixer)
{
    open(QIODevice::ReadOnly);
}

qint64 SoundStream::bytesAvailable() const
{
    // The mix never runs dry: silence fills the stream between sounds.
    return (qint64(1) << 20) + QIODevice::bytesAvailable();
}

qint64 SoundStream::readData(char* data, qint64 maxSize)
{
    // Only whole frames are rendered. With 16-bit stereo (4 bytes a frame), a 10-byte request
    // gives 2 frames and returns 8.
    const auto frames = static_cast<std::size_t>(maxSize / bytesPerFrame);
    std::vector<std::int16_t> samples(frames * SoundClip::channelCount);
    m_mixer.render(samples.data(), frames);
    std::memcpy(data, samples.data(), samples.size() * sizeof(std::int16_t));
    return static_cast<qint64>(frames) * bytesPerFrame;
}

qint64 SoundStream::writeData(const char*, qint64)
{
    return -1;
}

} // namespace brindova
