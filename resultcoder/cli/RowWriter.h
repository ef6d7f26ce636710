#pragma once

#include "resultcoder/Batch.h"

#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace brindova::resultcoder {

// Writes the collector's table, one row per code: CSV with a header line, as a spreadsheet of a
// Russian locale reads it (UTF-8 with a byte-order mark, `;` between cells, every text quoted), or
// a JSON array of objects. Texts go out in their display form (controls and stray bytes escaped),
// and in CSV no piece of a text that a reader could cut out as a cell starts a formula: an
// apostrophe goes before it.
class RowWriter {
public:
    enum class Format { Csv, Json };

    RowWriter(std::FILE* out, Format format);
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    void write(const BatchRow& row);
    // Ends the table and writes out what is held back.
    void finish();

private:
    void flushIfFull();

    std::FILE* m_out;
    Format m_format;
    std::string m_buffer;
    bool m_firstRow = true;
    bool m_finished = false;
};

// The CSV's form, for a table that writes more columns after these (the results server's export).
// The collector opens the table in a spreadsheet of a Russian locale: Excel's convention there is
// UTF-8 with a byte-order mark (without it Excel reads the file in the system's code page, and the
// Cyrillic comes out garbled) and the locale's list separator, `;`. No `sep=` line: Excel drops the
// byte-order mark's UTF-8 when it finds one, and every other reader takes it for a row.
inline constexpr std::string_view csvByteOrderMark = "\xEF\xBB\xBF";
inline constexpr char csvSeparator = ';';
// The names of the columns a code fills, in their order.
inline constexpr std::array<std::string_view, 9> codeColumns = {
    "line", "code", "status", "score", "round", "date (UTC)", "duplicate-of", "text", "reason"};
// Appends `names` as header cells, each after a separator unless it is the line's first.
void appendCsvNames(std::string& out, std::span<const std::string_view> names, bool lineStart);

// The row's cells as write() puts them, without the row's end: CSV cells joined by the separator,
// or a JSON object's members without its braces.
void appendCells(std::string& out, const BatchRow& row, RowWriter::Format format);
// The cells of a row that has no code at all (a result refused before any code was made): its
// line number, every other cell empty (null in JSON).
void appendCellsWithoutCode(std::string& out, std::size_t line, RowWriter::Format format);

// A text as one CSV cell, always quoted, no piece of it a formula; and a text already in its
// display form as a JSON string. The append forms write into a table's buffer without a string
// of their own, the display forms take a text as it came and write its display form.
std::string csvCell(std::string_view text);
std::string jsonString(const std::string& text);
void appendCsvCell(std::string& out, std::string_view text);
void appendJsonString(std::string& out, std::string_view text);
void appendCsvDisplayCell(std::string& out, std::string_view text);
void appendJsonDisplayString(std::string& out, std::string_view text);

// "2026-12-13", or empty when the date is unknown.
std::string isoDate(const std::optional<std::chrono::year_month_day>& date);
void appendIsoDate(std::string& out, const std::chrono::year_month_day& date);

} // namespace brindova::resultcoder
