#include "RowWriter.h"

#include "resultcoder/DisplayText.h"

#include <span>
#include <string_view>

namespace brindova::resultcoder {

namespace {

constexpr std::size_t bufferSize = 1 << 16;

// What makes a spreadsheet read a cell as a formula (OWASP's list for CSV injection).
constexpr std::string_view formulaStarts = "=+-@\t\r";
// Where a reader may begin a cell inside a text: after a separator it splits on (the file's own,
// or one it guesses, or one the collector picks), after a quote it may take for a cell's edge.
constexpr std::string_view pieceEdges = ",;\t\r\n\"";

std::string numberOrNull(bool present, long value, bool json)
{
    return present ? std::to_string(value) : (json ? "null" : "");
}

void appendCsvRow(std::string& out, std::span<const std::string> cells)
{
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += csvSeparator;
        out += cells[i];
    }
}

} // namespace

// A text cell, always quoted. A formula character at the start of any piece that a reader could
// cut out of it (the whole text, or what follows a separator or a quote, spaces skipped, as a
// reader may trim them) gets an apostrophe before it, so that no way of reading the file, however
// it splits the line, starts a cell with a formula: anyone can make a code for any text.
std::string csvCell(std::string_view text)
{
    std::string quoted = "\"";
    bool pieceStart = true;
    for (char c : text) {
        if (pieceStart && formulaStarts.find(c) != std::string_view::npos)
            quoted += '\'';
        if (c == '"')
            quoted += '"';
        quoted += c;
        if (pieceEdges.find(c) != std::string_view::npos)
            pieceStart = true;
        else if (c != ' ')
            pieceStart = false;
    }
    return quoted + '"';
}

namespace {

// The text is valid UTF-8 with no control characters left once it is in its display form. The
// runs between the characters to escape are appended whole: a collection's every row passes here.
void appendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    while (!text.empty()) {
        const std::size_t plain = text.find_first_of("\"\\");
        out.append(text.substr(0, plain));
        if (plain == std::string_view::npos)
            break;
        out += '\\';
        out += text[plain];
        text.remove_prefix(plain + 1);
    }
    out += '"';
}

} // namespace

std::string jsonString(const std::string& text)
{
    std::string quoted;
    appendJsonString(quoted, text);
    return quoted;
}

void appendCsvNames(std::string& out, std::span<const std::string_view> names, bool lineStart)
{
    for (std::string_view name : names) {
        if (!lineStart)
            out += csvSeparator;
        out += csvCell(name);
        lineStart = false;
    }
}

std::string isoDate(const std::optional<std::chrono::year_month_day>& date)
{
    if (!date)
        return {};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(date->year()),
                  static_cast<unsigned>(date->month()), static_cast<unsigned>(date->day()));
    return buffer;
}

RowWriter::RowWriter(std::FILE* out, Format format) : m_out(out), m_format(format)
{
    m_buffer.reserve(bufferSize + 4096);
    if (format == Format::Json) {
        m_buffer += '[';
        return;
    }
    m_buffer += csvByteOrderMark;
    appendCsvNames(m_buffer, codeColumns, true);
    m_buffer += '\n';
}

RowWriter::~RowWriter()
{
    finish();
}

void appendCells(std::string& out, const BatchRow& row, RowWriter::Format format)
{
    const Decoded& decoded = row.decoded;
    const bool hasResult = decoded.result.has_value();
    const bool json = format == RowWriter::Format::Json;
    const std::string score = numberOrNull(hasResult, hasResult ? decoded.result->score : 0, json);
    const std::string round = numberOrNull(hasResult, hasResult ? decoded.result->round : 0, json);
    const std::string duplicateOf =
        numberOrNull(row.duplicateOf.has_value(), static_cast<long>(row.duplicateOf.value_or(0)), json);
    // A game result says all in its score and round; any other text is shown as it is.
    const std::string text = decoded.status == Status::Valid && !hasResult ? displayText(decoded.text) : "";
    const std::string date = isoDate(decoded.date);
    if (json) {
        // Appended piece by piece, with no whole row made in between.
        out += "\"line\":";
        out += std::to_string(row.line);
        out += ",\"code\":";
        appendJsonString(out, displayText(row.given));
        out += ",\"status\":\"";
        out += verdictName(row.verdict);
        out += "\",\"score\":";
        out += score;
        out += ",\"round\":";
        out += round;
        out += ",\"date_utc\":";
        if (date.empty())
            out += "null";
        else
            appendJsonString(out, date);
        out += ",\"duplicate_of\":";
        out += duplicateOf;
        out += ",\"text\":";
        appendJsonString(out, text);
        out += ",\"reason\":";
        appendJsonString(out, displayText(decoded.reason));
    } else {
        // Numbers and the date stay bare, so that the spreadsheet reads them as numbers and a date.
        const std::string cells[] = {std::to_string(row.line), csvCell(displayText(row.given)), csvCell(verdictName(row.verdict)),
                                     score, round, date, duplicateOf, csvCell(text), csvCell(displayText(decoded.reason))};
        appendCsvRow(out, cells);
    }
}

void appendCellsWithoutCode(std::string& out, std::size_t line, RowWriter::Format format)
{
    if (format == RowWriter::Format::Json) {
        out += "\"line\":" + std::to_string(line)
             + ",\"code\":null,\"status\":null,\"score\":null,\"round\":null,\"date_utc\":null,"
               "\"duplicate_of\":null,\"text\":null,\"reason\":null";
        return;
    }
    out += std::to_string(line);
    out.append(codeColumns.size() - 1, csvSeparator);
}

void RowWriter::write(const BatchRow& row)
{
    if (m_format == Format::Json) {
        m_buffer += m_firstRow ? "\n{" : ",\n{";
        appendCells(m_buffer, row, m_format);
        m_buffer += '}';
    } else {
        appendCells(m_buffer, row, m_format);
        m_buffer += '\n';
    }
    m_firstRow = false;
    flushIfFull();
}

void RowWriter::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_format == Format::Json)
        m_buffer += m_firstRow ? "]\n" : "\n]\n";
    std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out);
    std::fflush(m_out);
    m_buffer.clear();
}

void RowWriter::flushIfFull()
{
    if (m_buffer.size() < bufferSize)
        return;
    std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out);
    m_buffer.clear();
}

} // namespace brindova::resultcoder
