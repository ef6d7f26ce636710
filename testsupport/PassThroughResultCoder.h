#pragma once

#include <string>

namespace brindova {

// A result coder whose code is the result text itself, so that a traced game does not depend on
// the date or a key: for tests and benchmarks.
class PassThroughResultCoder {
public:
    std::string MakeCode(std::string text) { return text; }
};

} // namespace brindova
