#pragma once

#include "resultcoder/Export.h"
#include "resultcoder/GameResult.h"
#include "resultcoder/Key.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace brindova::resultcoder {

enum class Kind {
    IntegrityOnly, // tagged with a public constant: intact, but anyone can make one
    Signed,        // tagged with a secret key
};

enum class Status {
    Valid,        // intact; a signed code was made with the key given to decode
    Damaged,      // not a code as the coder writes one: mistyped, cut short or made up
    NotAuthentic, // well formed, but its tag does not match or it is not in the coder's one form
                  // for its text: altered, or made with another key
    Unverifiable, // intact and signed, but no key was given to check it
};

// What a code says. Only a Valid code fills in the text, the date and the result.
struct Decoded {
    Status status = Status::Damaged;
    std::string reason; // one line; empty for a valid code
    // The code as the coder wrote it (capitals, dashed groups), whenever it is one in its layout,
    // whatever its tag says: two typings of one code have the same.
    std::string code;
    Kind kind = Kind::IntegrityOnly;
    std::string text;
    std::optional<std::chrono::year_month_day> date; // none when the maker's clock was off
    std::optional<GameResult> result;                // when the text is a game result
};

// Reads a code, ignoring case, dashes of any kind, blanks and line ends, and taking O for 0 and I
// or L for 1; a label before a colon ("Код: ...") is passed over. The code is UTF-8 text; a
// reason names a character that no code uses, and its place counted in characters from 1.
RESULTCODER_EXPORT Decoded decode(std::string_view code, const std::optional<Key>& key);

} // namespace brindova::resultcoder
