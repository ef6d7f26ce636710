/*
 * Quotes text as a compact JSON string, writing non-ASCII as is and replacing invalid UTF-8 rather
 * than throwing.
 */
#include "sim/JsonText.h"

#include <nlohmann/json.hpp>

namespace brindova {

std::string jsonQuoted(std::string_view text)
{
    return nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace brindova
