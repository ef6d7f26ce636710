#pragma once

#include "resultcoder/Batch.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace brindova::resultcoder {

// Writes the collector's table, one row per code: CSV with a header line, or a JSON array of
// objects. Texts go out in their display form (controls and stray bytes escaped), and a CSV cell
// that a spreadsheet would take for a formula is made plain text with a leading apostrophe.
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

// The row's cells as write() puts them, without the row's end: CSV cells joined by commas, or a
// JSON object's members without its braces, so that a table with more columns after these (the
// results server's export) writes the same cells. The CSV header's names of these columns:
inline constexpr std::string_view codeColumns = "line,code,status,score,round,date (UTC),duplicate-of,text,reason";
void appendCells(std::string& out, const BatchRow& row, RowWriter::Format format);
// The cells of a row that has no code at all (a result refused before any code was made): its
// line number, every other cell empty (null in JSON).
void appendCellsWithoutCode(std::string& out, std::size_t line, RowWriter::Format format);

// A text as one cell: quoted where CSV needs it, and made plain text where a spreadsheet would
// take it for a formula; and a text already in its display form as a JSON string.
std::string csvCell(std::string text);
std::string jsonString(const std::string& text);

// "2026-12-13", or empty when the date is unknown.
std::string isoDate(const std::optional<std::chrono::year_month_day>& date);

} // namespace brindova::resultcoder
