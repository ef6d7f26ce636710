#pragma once

#include <QIODevice>

namespace brindova {

class SoundMixer;

// The mix as an endless stream of 16-bit stereo frames for the audio sink to pull.
class SoundStream : public QIODevice {
public:
    explicit SoundStream(SoundMixer& mixer, QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    SoundMixer& m_mixer;
};

} // namespace brindova
