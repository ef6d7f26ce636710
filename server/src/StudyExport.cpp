#include "server/StudyExport.h"

#include "RowWriter.h"

#include "resultcoder/DisplayText.h"
#include "resultcoder/GameResult.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>
#include <cstdio>
#include <cstdlib>

namespace brindova::server {

namespace {

using resultcoder::RowWriter;

constexpr std::size_t chunkSize = 1 << 16;

// The columns after those of a code: what the server knows of the session and its verdict.
constexpr std::array<std::string_view, 12> serverColumns = {
    "study",   "link",          "pid",              "PROLIFIC_PID", "STUDY_ID", "SESSION_ID",
    "session", "received (UTC)", "received (player)", "verdict",      "refusal",  "flags"};

std::string header(bool json)
{
    if (json)
        return "[";
    std::string text(resultcoder::csvByteOrderMark);
    resultcoder::appendCsvNames(text, resultcoder::codeColumns, true);
    resultcoder::appendCsvNames(text, serverColumns, false);
    return text + '\n';
}

void appendFlags(std::string& out, const std::vector<std::string>& flags, bool json)
{
    if (json) {
        out += '[';
        for (std::size_t i = 0; i < flags.size(); ++i) {
            if (i > 0)
                out += ',';
            resultcoder::appendJsonString(out, flags[i]);
        }
        out += ']';
        return;
    }
    std::string text;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (i > 0)
            text += ' ';
        text += flags[i];
    }
    resultcoder::appendCsvCell(out, text);
}

// The code the server made, as brindova-code with the server's key decodes it: signed, valid,
// dated with the day the result arrived, carrying the result text.
resultcoder::BatchRow decodedRow(std::size_t line, const ResultRecord& result)
{
    resultcoder::BatchRow row;
    row.line = line;
    row.given = result.code;
    row.verdict = resultcoder::Verdict::Signed;
    row.decoded.status = resultcoder::Status::Valid;
    row.decoded.code = result.code;
    row.decoded.kind = resultcoder::Kind::Signed;
    row.decoded.text = result.resultText;
    row.decoded.date = std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(
        std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(result.receivedAtMs))));
    row.decoded.result = resultcoder::parseGameResult(result.resultText);
    return row;
}

// "2026-12-14T17:20:05.123" with the offset's sign and hours after it ("+03:00"), or "Z" for
// UTC: digit by digit, as this runs twice a row in exports of millions of rows.
void appendIsoTime(std::string& out, std::int64_t unixMs, std::optional<int> offsetMinutes)
{
    using namespace std::chrono;
    const int offset = offsetMinutes.value_or(0);
    const sys_time<milliseconds> moment{milliseconds(unixMs + std::int64_t{offset} * 60000)};
    const auto day = floor<days>(moment);
    resultcoder::appendIsoDate(out, year_month_day(day));
    const auto within = (moment - day).count();
    const auto two = [&out](long value) {
        out += static_cast<char>('0' + value / 10 % 10);
        out += static_cast<char>('0' + value % 10);
    };
    out += 'T';
    two(within / 3'600'000);
    out += ':';
    two(within / 60'000 % 60);
    out += ':';
    two(within / 1000 % 60);
    out += '.';
    out += static_cast<char>('0' + within % 1000 / 100);
    two(within % 100);
    if (!offsetMinutes) {
        out += 'Z';
        return;
    }
    const int magnitude = std::abs(offset);
    out += offset < 0 ? '-' : '+';
    two(magnitude / 60);
    out += ':';
    two(magnitude % 60);
}

} // namespace

std::string isoTime(std::int64_t unixMs, int offsetMinutes)
{
    std::string text;
    appendIsoTime(text, unixMs, offsetMinutes);
    return text;
}

std::string isoTime(std::int64_t unixMs)
{
    std::string text;
    appendIsoTime(text, unixMs, std::nullopt);
    return text;
}

namespace {

// One row of the table, its line's end included.
void appendRow(std::string& out, const ExportRow& row, std::size_t line, bool json, const std::string& studyCell)
{
    const auto format = json ? RowWriter::Format::Json : RowWriter::Format::Csv;
    const ResultRecord& result = row.result;
    if (json)
        out += line == 1 ? "\n{" : ",\n{";
    if (result.code.empty())
        resultcoder::appendCellsWithoutCode(out, line, format);
    else
        resultcoder::appendCells(out, decodedRow(line, result), format);
    // Texts from outside (participant ids, the study's name) in their display form: no control
    // character reaches the collector's terminal, and the JSON stays valid.
    if (json) {
        using resultcoder::appendJsonDisplayString;
        out += ",\"study\":";
        out += studyCell;
        out += ",\"link\":";
        out += std::to_string(row.link);
        out += ",\"pid\":";
        appendJsonDisplayString(out, row.participant.pid);
        out += ",\"PROLIFIC_PID\":";
        appendJsonDisplayString(out, row.participant.prolificPid);
        out += ",\"STUDY_ID\":";
        appendJsonDisplayString(out, row.participant.studyId);
        out += ",\"SESSION_ID\":";
        appendJsonDisplayString(out, row.participant.sessionId);
        out += ",\"session\":";
        resultcoder::appendJsonString(out, result.sessionId);
        out += ",\"received_utc\":\"";
        appendIsoTime(out, result.receivedAtMs, std::nullopt);
        out += "\",\"received_player\":";
        if (result.offsetMinutes) {
            out += '"';
            appendIsoTime(out, result.receivedAtMs, result.offsetMinutes);
            out += '"';
        } else {
            out += "null";
        }
        out += ",\"verdict\":";
        resultcoder::appendJsonString(out, result.verdict);
        out += ",\"refusal\":";
        if (result.reason.empty())
            out += "null";
        else
            resultcoder::appendJsonString(out, result.reason);
        out += ",\"flags\":";
        appendFlags(out, result.flags, true);
        out += '}';
    } else {
        using resultcoder::appendCsvCell;
        using resultcoder::appendCsvDisplayCell;
        using resultcoder::csvSeparator;
        // Texts quoted, numbers and times bare, as in the code's own cells.
        out += csvSeparator;
        out += studyCell;
        out += csvSeparator;
        out += std::to_string(row.link);
        for (const std::string* id : {&row.participant.pid, &row.participant.prolificPid, &row.participant.studyId,
                                      &row.participant.sessionId}) {
            out += csvSeparator;
            appendCsvDisplayCell(out, *id);
        }
        out += csvSeparator;
        appendCsvCell(out, result.sessionId);
        out += csvSeparator;
        appendIsoTime(out, result.receivedAtMs, std::nullopt);
        out += csvSeparator;
        if (result.offsetMinutes)
            appendIsoTime(out, result.receivedAtMs, result.offsetMinutes);
        out += csvSeparator;
        appendCsvCell(out, result.verdict);
        out += csvSeparator;
        appendCsvCell(out, result.reason);
        out += csvSeparator;
        appendFlags(out, result.flags, false);
        out += '\n';
    }
}

// The rows, read on a thread of their own while the caller's writes them out: stepping through
// the database and making the text take about as long each, and a server has two cores or more.
// They pass in batches, a few at most waiting, so that memory stays flat however many rows.
class RowQueue {
public:
    // On the reading thread: reads the study's rows until their end, or until stop().
    void fill(Store& store, const std::string& study)
    {
        try {
            std::vector<ExportRow> batch;
            const bool found = store.exportStudy(study, [&](ExportRow& row) {
                batch.push_back(std::move(row));
                return batch.size() < rowsPerBatch || put(batch);
            });
            if (!batch.empty())
                put(batch);
            end(found, nullptr);
        } catch (...) {
            end(false, std::current_exception());
        }
    }

    // On the writing thread: the next batch, swapped into `batch`; false once there is none.
    bool take(std::vector<ExportRow>& batch)
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return !m_batches.empty() || m_ended; });
        if (m_batches.empty())
            return false;
        batch = std::move(m_batches.front());
        m_batches.pop_front();
        m_changed.notify_all();
        return true;
    }

    // The writer is done (its reader went away, or it failed): the reading ends at its next batch.
    void stop()
    {
        std::lock_guard lock(m_lock);
        m_stopped = true;
        m_changed.notify_all();
    }

    // Once the reading thread is joined: whether the study was there; its fault thrown here.
    bool found() const
    {
        if (m_fault)
            std::rethrow_exception(m_fault);
        return m_found;
    }

private:
    static constexpr std::size_t rowsPerBatch = 512;
    static constexpr std::size_t batchesAhead = 4;

    bool put(std::vector<ExportRow>& batch)
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_batches.size() < batchesAhead || m_stopped; });
        if (m_stopped)
            return false;
        m_batches.push_back(std::move(batch));
        batch.clear();
        m_changed.notify_all();
        return true;
    }

    void end(bool found, std::exception_ptr fault)
    {
        std::lock_guard lock(m_lock);
        m_found = found;
        m_fault = std::move(fault);
        m_ended = true;
        m_changed.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::vector<ExportRow>> m_batches;
    bool m_ended = false;
    bool m_stopped = false;
    bool m_found = false;
    std::exception_ptr m_fault;
};

} // namespace

bool StudyExport::write(const std::string& study, const Sink& sink)
{
    const bool json = m_format == Format::Json;
    std::string studyCell;
    if (json)
        resultcoder::appendJsonDisplayString(studyCell, study);
    else
        resultcoder::appendCsvDisplayCell(studyCell, study);
    std::string buffer;
    buffer.reserve(chunkSize + 4096);
    bool reading = true;
    std::size_t line = 0;
    RowQueue queue;
    std::thread reader([&] { queue.fill(m_store, study); });
    try {
        std::vector<ExportRow> batch;
        while (reading && queue.take(batch)) {
            for (const ExportRow& row : batch) {
                if (line == 0)
                    buffer += header(json);
                appendRow(buffer, row, ++line, json, studyCell);
                if (buffer.size() >= chunkSize) {
                    reading = sink(buffer);
                    buffer.clear();
                    if (!reading)
                        break;
                }
            }
        }
    } catch (...) {
        queue.stop();
        reader.join();
        throw;
    }
    queue.stop();
    reader.join();
    if (!queue.found())
        return false;
    if (line == 0)
        buffer += header(json);
    if (json)
        buffer += line == 0 ? "]\n" : "\n]\n";
    if (reading)
        sink(buffer);
    return true;
}

} // namespace brindova::server
