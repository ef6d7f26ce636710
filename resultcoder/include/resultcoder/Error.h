#pragma once

#include "resultcoder/Export.h"

#include <stdexcept>
#include <string>

namespace brindova::resultcoder {

// Anything that keeps the coder from making a code; the message names the fault.
class RESULTCODER_EXPORT Error : public std::runtime_error {
public:
    explicit Error(const std::string& what);
    ~Error() override;
};

// A broken key setting. The message names the file and what is wrong with it, never the key.
class RESULTCODER_EXPORT KeyError : public Error {
public:
    explicit KeyError(const std::string& what);
    ~KeyError() override;
};

} // namespace brindova::resultcoder
