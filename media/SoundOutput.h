#pragma once

#include <QObject>

#include <chrono>
#include <memory>
#include <ostream>

class QAudioSink;

namespace brindova {

class SoundMixer;
class SoundStream;

// Plays the mix on the default sound device from start-up on, silence included, so that a
// sound starts within one buffer of being played. Without a sound device the game is silent.
class SoundOutput : public QObject {
public:
    SoundOutput(SoundMixer& mixer, std::ostream& warnings,
                std::chrono::milliseconds bufferLength = defaultBufferLength,
                QObject* parent = nullptr);
    ~SoundOutput() override;

    static constexpr std::chrono::milliseconds defaultBufferLength{30};

    bool isRunning() const;
    // The audio sink, for measuring; null without a sound device.
    QAudioSink* sink() const { return m_sink; }

private:
    std::unique_ptr<SoundStream> m_stream;
    QAudioSink* m_sink = nullptr;
};

} // namespace brindova
