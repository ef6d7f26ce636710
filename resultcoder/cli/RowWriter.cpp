#include "RowWriter.h"

#include "resultcoder/DisplayText.h"

#include <algorithm>
#include <charconv>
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

template <class Number>
void appendNumber(std::string& out, Number value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void appendNumberOrNull(std::string& out, bool present, long value, bool json)
{
    if (present)
        appendNumber(out, value);
    else if (json)
        out += "null";
}

// Most texts in a table (codes, verdicts, plain ids) are printable ASCII without a backslash,
// which the display form leaves as it is: appended without making the display form.
bool plainText(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '\\'; });
}

} // namespace

// A text cell, always quoted. A formula character at the start of any piece that a reader could
// cut out of it (the whole text, or what follows a separator or a quote, spaces skipped, as a
// reader may trim them) gets an apostrophe before it, so that no way of reading the file, however
// it splits the line, starts a cell with a formula: anyone can make a code for any text.
void appendCsvCell(std::string& out, std::string_view text)
{
    out += '"';
    bool pieceStart = true;
    for (char c : text) {
        if (pieceStart && formulaStarts.find(c) != std::string_view::npos)
            out += '\'';
        if (c == '"')
            out += '"';
        out += c;
        if (pieceEdges.find(c) != std::string_view::npos)
            pieceStart = true;
        else if (c != ' ')
            pieceStart = false;
    }
    out += '"';
}

std::string csvCell(std::string_view text)
{
    std::string quoted;
    appendCsvCell(quoted, text);
    return quoted;
}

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

std::string jsonString(const std::string& text)
{
    std::string quoted;
    appendJsonString(quoted, text);
    return quoted;
}

void appendCsvDisplayCell(std::string& out, std::string_view text)
{
    if (plainText(text))
        appendCsvCell(out, text);
    else
        appendCsvCell(out, displayText(text));
}

void appendJsonDisplayString(std::string& out, std::string_view text)
{
    if (plainText(text))
        appendJsonString(out, text);
    else
        appendJsonString(out, displayText(text));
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

void appendIsoDate(std::string& out, const std::chrono::year_month_day& date)
{
    // Written digit by digit: this runs once a row in exports of millions of rows.
    const int year = static_cast<int>(date.year());
    const unsigned month = static_cast<unsigned>(date.month());
    const unsigned day = static_cast<unsigned>(date.day());
    if (year < 0 || year > 9999) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", year, month, day);
        out += buffer;
        return;
    }
    const char text[] = {static_cast<char>('0' + year / 1000),      static_cast<char>('0' + year / 100 % 10),
                         static_cast<char>('0' + year / 10 % 10),   static_cast<char>('0' + year % 10),
                         '-',
                         static_cast<char>('0' + month / 10 % 10),  static_cast<char>('0' + month % 10),
                         '-',
                         static_cast<char>('0' + day / 10 % 10),    static_cast<char>('0' + day % 10)};
    out.append(text, sizeof text);
}

std::string isoDate(const std::optional<std::chrono::year_month_day>& date)
{
    std::string text;
    if (date)
        appendIsoDate(text, *date);
    return text;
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
    // A game result says all in its score and round; any other text is shown as it is.
    const bool showText = decoded.status == Status::Valid && !hasResult;
    const std::string_view text = showText ? std::string_view(decoded.text) : std::string_view();
    const auto score = [&] { appendNumberOrNull(out, hasResult, hasResult ? decoded.result->score : 0, json); };
    const auto round = [&] { appendNumberOrNull(out, hasResult, hasResult ? decoded.result->round : 0, json); };
    const auto duplicateOf = [&] {
        appendNumberOrNull(out, row.duplicateOf.has_value(), static_cast<long>(row.duplicateOf.value_or(0)), json);
    };
    if (json) {
        out += "\"line\":";
        appendNumber(out, row.line);
        out += ",\"code\":";
        appendJsonDisplayString(out, row.given);
        out += ",\"status\":\"";
        out += verdictName(row.verdict);
        out += "\",\"score\":";
        score();
        out += ",\"round\":";
        round();
        out += ",\"date_utc\":";
        if (decoded.date) {
            out += '"';
            appendIsoDate(out, *decoded.date);
            out += '"';
        } else {
            out += "null";
        }
        out += ",\"duplicate_of\":";
        duplicateOf();
        out += ",\"text\":";
        appendJsonDisplayString(out, text);
        out += ",\"reason\":";
        appendJsonDisplayString(out, decoded.reason);
    } else {
        // Numbers and the date stay bare, so that the spreadsheet reads them as numbers and a date.
        appendNumber(out, row.line);
        out += csvSeparator;
        appendCsvDisplayCell(out, row.given);
        out += csvSeparator;
        appendCsvCell(out, verdictName(row.verdict));
        out += csvSeparator;
        score();
        out += csvSeparator;
        round();
        out += csvSeparator;
        if (decoded.date)
            appendIsoDate(out, *decoded.date);
        out += csvSeparator;
        duplicateOf();
        out += csvSeparator;
        appendCsvDisplayCell(out, text);
        out += csvSeparator;
        appendCsvDisplayCell(out, decoded.reason);
    }
}

void appendCellsWithoutCode(std::string& out, std::size_t line, RowWriter::Format format)
{
    if (format == RowWriter::Format::Json) {
        out += "\"line\":";
        appendNumber(out, line);
        out += ",\"code\":null,\"status\":null,\"score\":null,\"round\":null,\"date_utc\":null,"
               "\"duplicate_of\":null,\"text\":null,\"reason\":null";
        return;
    }
    appendNumber(out, line);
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
