#pragma once

#include <stdexcept>
#include <string>

namespace brindova {

// A fault told to the player: what went wrong in Russian, then the technical detail in
// parentheses for whoever mends it ("файл ключа … не годится (BRINDOVA_RESULT_KEY_FILE: …)").
class ExplainedFault : public std::runtime_error {
public:
    ExplainedFault(const std::string& explanation, const std::string& detail)
        : std::runtime_error(detail.empty() ? explanation : explanation + " (" + detail + ")")
    {
    }
};

} // namespace brindova
