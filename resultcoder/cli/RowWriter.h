#pragma once

#include "resultcoder/Batch.h"

#include <cstdio>
#include <string>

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

// "2026-12-13", or empty when the date is unknown.
std::string isoDate(const std::optional<std::chrono::year_month_day>& date);

} // namespace brindova::resultcoder
