#include "RowWriter.h"

#include "resultcoder/DisplayText.h"

namespace brindova::resultcoder {

namespace {

constexpr std::size_t bufferSize = 1 << 16;

std::string numberOrNull(bool present, long value, bool json)
{
    return present ? std::to_string(value) : (json ? "null" : "");
}

} // namespace

std::string csvCell(std::string text)
{
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        text.insert(text.begin(), '\'');
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// The text is valid UTF-8 with no control characters left once it is in its display form.
std::string jsonString(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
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
    m_buffer += format == Format::Csv ? std::string(codeColumns) + '\n' : std::string("[");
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
        out += "\"line\":" + std::to_string(row.line) + ",\"code\":" + jsonString(displayText(row.given))
             + ",\"status\":\"" + verdictName(row.verdict) + "\",\"score\":" + score + ",\"round\":" + round
             + ",\"date_utc\":" + (date.empty() ? "null" : jsonString(date)) + ",\"duplicate_of\":" + duplicateOf
             + ",\"text\":" + jsonString(text) + ",\"reason\":" + jsonString(displayText(decoded.reason));
    } else {
        out += std::to_string(row.line) + ',' + csvCell(displayText(row.given)) + ',' + verdictName(row.verdict) + ','
             + score + ',' + round + ',' + date + ',' + duplicateOf + ',' + csvCell(text) + ','
             + csvCell(displayText(decoded.reason));
    }
}

void appendCellsWithoutCode(std::string& out, std::size_t line, RowWriter::Format format)
{
    if (format == RowWriter::Format::Json)
        out += "\"line\":" + std::to_string(line)
             + ",\"code\":null,\"status\":null,\"score\":null,\"round\":null,\"date_utc\":null,"
               "\"duplicate_of\":null,\"text\":null,\"reason\":null";
    else
        out += std::to_string(line) + ",,,,,,,,";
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
