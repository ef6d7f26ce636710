#pragma once

#include "server/Store.h"

#include <string>
#include <string_view>
#include <vector>

namespace brindova::server::pages {

// The collector's view: HTML whose only script is the server's own file (the study's table); no
// inline script, no code made from strings, no connection but to this server.
constexpr const char* policy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; form-action 'self'; base-uri 'none'; "
    "frame-ancestors 'none'; connect-src 'self'";

std::string escaped(std::string_view text);
std::string urlEncoded(std::string_view text);

std::string login(bool failed);
std::string studies(const std::vector<StudySummary>& studies, const std::string& formToken, const std::string& message);
// The study's counts, its downloads and its first rows, which the view's script replaces with the
// whole table, sorted and filtered as on the collector's page; `more` when the study has more rows.
std::string study(const StudySummary& summary, const std::vector<ExportRow>& rows, bool more);
std::string createdLinks(const std::string& study, const std::vector<std::string>& links);
std::string styleSheet();

} // namespace brindova::server::pages
