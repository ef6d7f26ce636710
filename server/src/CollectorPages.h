#pragma once

#include "server/Store.h"

#include <string>
#include <string_view>
#include <vector>

namespace brindova::server::pages {

// The collector's view as plain HTML without scripts: its policy lets nothing run.
constexpr const char* policy =
    "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; base-uri 'none'; "
    "frame-ancestors 'none'; connect-src 'self'";

std::string escaped(std::string_view text);
std::string urlEncoded(std::string_view text);

std::string login(bool failed);
std::string studies(const std::vector<StudySummary>& studies, const std::string& formToken, const std::string& message);
// The study's counts, its first rows and its downloads; `more` when there are more rows than shown.
std::string study(const StudySummary& summary, const std::vector<ExportRow>& rows, bool more);
std::string createdLinks(const std::string& study, const std::vector<std::string>& links);
std::string styleSheet();

} // namespace brindova::server::pages
