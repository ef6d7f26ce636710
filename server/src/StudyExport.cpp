#include "server/StudyExport.h"

#include "RowWriter.h"

#include "resultcoder/DisplayText.h"
#include "resultcoder/GameResult.h"

#include <algorithm>
#include <array>
#include <chrono>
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

std::string flagList(const std::vector<std::string>& flags, bool json)
{
    std::string text = json ? "[" : "";
    for (std::size_t i = 0; i < flags.size(); ++i) {
        if (i > 0)
            text += json ? "," : " ";
        text += json ? resultcoder::jsonString(flags[i]) : flags[i];
    }
    return json ? text + "]" : resultcoder::csvCell(text);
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

// What came from outside (a participant id, a study's name) in its display form: no control
// character reaches the collector's terminal, and the JSON stays valid.
std::string shown(const std::string& text)
{
    // Most ids are plain printable ASCII, which the display form leaves as it is.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '\\'; });
    return plain ? text : resultcoder::displayText(text);
}

} // namespace

std::string isoTime(std::int64_t unixMs, int offsetMinutes)
{
    using namespace std::chrono;
    const sys_time<milliseconds> moment{milliseconds(unixMs + std::int64_t{offsetMinutes} * 60000)};
    const auto day = floor<days>(moment);
    const year_month_day date(day);
    const hh_mm_ss<milliseconds> time(moment - day);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03ld", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                  static_cast<long>(time.seconds().count()), static_cast<long>(time.subseconds().count()));
    std::string text = buffer;
    const int magnitude = std::abs(offsetMinutes);
    std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", offsetMinutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return text + buffer;
}

std::string isoTime(std::int64_t unixMs)
{
    std::string text = isoTime(unixMs, 0);
    return text.substr(0, text.size() - 6) + 'Z';
}

bool StudyExport::write(const std::string& study, const Sink& sink)
{
    const bool json = m_format == Format::Json;
    const auto format = json ? RowWriter::Format::Json : RowWriter::Format::Csv;
    std::string buffer;
    buffer.reserve(chunkSize + 4096);
    bool reading = true;
    std::size_t line = 0;
    const std::string studyCsv = resultcoder::csvCell(shown(study));
    const std::string studyJson = resultcoder::jsonString(shown(study));
    const bool found = m_store.exportStudy(study, [&](const ExportRow& row) {
        if (line == 0)
            buffer += header(json);
        ++line;
        const ResultRecord& result = row.result;
        if (json)
            buffer += line == 1 ? "\n{" : ",\n{";
        if (result.code.empty())
            resultcoder::appendCellsWithoutCode(buffer, line, format);
        else
            resultcoder::appendCells(buffer, decodedRow(line, result), format);
        const std::string received = isoTime(result.receivedAtMs);
        const std::string local = result.offsetMinutes ? isoTime(result.receivedAtMs, *result.offsetMinutes) : "";
        if (json) {
            using resultcoder::jsonString;
            buffer += ",\"study\":" + studyJson + ",\"link\":" + std::to_string(row.link)
                    + ",\"pid\":" + jsonString(shown(row.participant.pid))
                    + ",\"PROLIFIC_PID\":" + jsonString(shown(row.participant.prolificPid))
                    + ",\"STUDY_ID\":" + jsonString(shown(row.participant.studyId))
                    + ",\"SESSION_ID\":" + jsonString(shown(row.participant.sessionId))
                    + ",\"session\":" + jsonString(result.sessionId) + ",\"received_utc\":" + jsonString(received)
                    + ",\"received_player\":" + (local.empty() ? "null" : jsonString(local))
                    + ",\"verdict\":" + jsonString(result.verdict) + ",\"refusal\":"
                    + (result.reason.empty() ? "null" : jsonString(result.reason)) + ",\"flags\":" + flagList(result.flags, true)
                    + "}";
        } else {
            using resultcoder::csvCell;
            // Texts quoted, numbers and times bare, as in the code's own cells.
            const std::string cells[] = {studyCsv,
                                         std::to_string(row.link),
                                         csvCell(shown(row.participant.pid)),
                                         csvCell(shown(row.participant.prolificPid)),
                                         csvCell(shown(row.participant.studyId)),
                                         csvCell(shown(row.participant.sessionId)),
                                         csvCell(result.sessionId),
                                         received,
                                         local,
                                         csvCell(result.verdict),
                                         csvCell(result.reason),
                                         flagList(result.flags, false)};
            for (const std::string& cell : cells)
                buffer += resultcoder::csvSeparator + cell;
            buffer += '\n';
        }
        if (buffer.size() >= chunkSize) {
            reading = sink(buffer);
            buffer.clear();
        }
        return reading;
    });
    if (!found)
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
