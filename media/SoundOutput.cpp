#include "media/SoundOutput.h"

#include "media/SoundClip.h"
#include "media/SoundStream.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace brindova {

SoundOutput::SoundOutput(SoundMixer& mixer, std::ostream& warnings,
                         std::chrono::milliseconds bufferLength, QObject* parent)
    : QObject(parent), m_stream(std::make_unique<SoundStream>(mixer))
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        warnings << "brindova: no sound device: the game plays without sound" << std::endl;
        return;
    }
    QAudioFormat format;
    format.setSampleRate(SoundClip::sampleRate);
    format.setChannelCount(SoundClip::channelCount);
    format.setSampleFormat(QAudioFormat::Int16);

    m_sink = new QAudioSink(device, format, this);
    const auto bytesPerSecond = format.bytesForDuration(1'000'000);
    m_sink->setBufferSize(static_cast<qsizetype>(bytesPerSecond * bufferLength.count() / 1000));
    m_sink->start(m_stream.get());
    if (m_sink->error() != QAudio::NoError) {
        warnings << "brindova: the sound device \"" << device.description().toStdString()
                 << "\" cannot be opened: the game plays without sound" << std::endl;
    }
}

SoundOutput::~SoundOutput()
{
    if (m_sink)
        m_sink->stop();
}

bool SoundOutput::isRunning() const
{
    return m_sink && m_sink->state() != QAudio::StoppedState;
}

} // namespace brindova
