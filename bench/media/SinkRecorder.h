#pragma once

#include <QObject>
#include <QProcess>

#include <cstdint>
#include <string>
#include <vector>

namespace brindova::bench {

// Records a PulseAudio source (the monitor of the sink the game plays to) with parec, mono at
// 44.1 kHz, and keeps the wall-clock time of its first sample. That time is estimated from the
// arrival of every chunk: a sample cannot arrive before it was captured, so the earliest
// (arrival - samples before it) over all chunks bounds the start from above, within the
// recorder's 5 ms fragments.
class SinkRecorder : public QObject {
public:
    static constexpr int sampleRate = 44100;

    explicit SinkRecorder(const std::string& source);
    ~SinkRecorder() override;

    bool start();
    void stop();

    const std::vector<std::int16_t>& samples() const { return m_samples; }
    // Wall-clock seconds of sample 0.
    double startTime() const { return m_startTime; }
    // Wall-clock seconds of sample `index`.
    double timeOf(std::size_t index) const { return m_startTime + double(index) / sampleRate; }
    std::size_t indexAt(double time) const;

private:
    void readChunk();

    QProcess m_process;
    std::string m_source;
    std::vector<std::int16_t> m_samples;
    QByteArray m_pending;
    double m_startTime = 1e300;
};

// Seconds since the epoch, as MediaTrace writes them.
double wallClock();

} // namespace brindova::bench
