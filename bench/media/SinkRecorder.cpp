/*
 * Runs parec as a child process and appends its raw 16-bit output to the samples chunk by chunk,
 * lowering the start-time estimate at each read. A byte left over from an odd-length read waits in
 * the pending buffer for the next read.
 */
#include "SinkRecorder.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace brindova::bench {

double wallClock()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

SinkRecorder::SinkRecorder(const std::string& source) : m_source(source)
{
    connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] { readChunk(); });
}

SinkRecorder::~SinkRecorder()
{
    stop();
}

bool SinkRecorder::start()
{
    m_process.start("parec", {"-d", QString::fromStdString(m_source), "--format=s16le",
                              "--rate=44100", "--channels=1", "--latency-msec=5", "--raw"});
    return m_process.waitForStarted(5000);
}

void SinkRecorder::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Reads what parec has already written before terminating it, so those samples are kept.
    readChunk();
    m_process.terminate();
    m_process.waitForFinished(3000);
}

void SinkRecorder::readChunk()
{
    const double arrival = wallClock();
    m_pending += m_process.readAllStandardOutput();
    // For example, 883 bytes make 441 samples and leave 1 byte pending.
    const auto whole = m_pending.size() / 2;
    if (whole == 0)
        return;
    const auto before = m_samples.size();
    m_samples.resize(before + static_cast<std::size_t>(whole));
    std::memcpy(m_samples.data() + before, m_pending.constData(), static_cast<std::size_t>(whole) * 2);
    m_pending.remove(0, whole * 2);
    // For example, 4410 samples arriving at 100.10 s put the start at or before 100.00 s.
    m_startTime = std::min(m_startTime, arrival - double(m_samples.size()) / sampleRate);
}

std::size_t SinkRecorder::indexAt(double time) const
{
    const double index = (time - m_startTime) * sampleRate;
    // Times before the start give index 0, and times past the end give the sample count.
    return index <= 0 ? 0 : std::min(m_samples.size(), static_cast<std::size_t>(index));
}

} // namespace brindova::bench
