#pragma once

#include "server/Store.h"

#include <functional>
#include <string>
#include <string_view>

namespace brindova::server {

// A study's table as the collector downloads it: the columns of brindova-code's decode, in its
// order and format, then the study, the link, the participant ids, the session, when the result
// arrived (UTC, and the player's local time with their offset), the verdict, the refusal and the
// flags. Written in chunks as the rows are read, so that memory stays flat however many rows.
class StudyExport {
public:
    enum class Format { Csv, Json };
    // Takes each chunk of text in order; false stops the export (the reader went away).
    using Sink = std::function<bool(std::string_view)>;

    StudyExport(Store& store, Format format) : m_store(store), m_format(format) {}

    // False when there is no such study; nothing is written then.
    bool write(const std::string& study, const Sink& sink);

private:
    Store& m_store;
    Format m_format;
};

// "2026-12-14T17:20:05.123Z"; with an offset in minutes, that moment on the player's clock,
// "2026-12-14T20:20:05.123+03:00".
std::string isoTime(std::int64_t unixMs);
std::string isoTime(std::int64_t unixMs, int offsetMinutes);

} // namespace brindova::server
