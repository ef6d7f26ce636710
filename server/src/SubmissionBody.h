#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brindova::server {

// A submission's body split without building the log's JSON: the log's text is handed on as it
// came (the replay reads it within its own limits), and only the small rest is parsed here. A
// 30-KB log parsed into a JSON document and written out again cost the route more than the
// replay itself.
struct SubmissionBody {
    std::string_view log;  // the text of the top-level member "log", an object
    std::string rest;      // the body with that member's value replaced by null
};

// None for a body that is not one JSON object holding an object under "log", not UTF-8, or
// nested deeper than `deepest`.
std::optional<SubmissionBody> splitSubmission(std::string_view body, int deepest);

bool validUtf8(std::string_view text);

} // namespace brindova::server
