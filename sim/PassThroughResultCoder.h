#pragma once

#include <string>

namespace brindova {

// Stands in for the result coder library until it is part of the build: the code is the
// result text itself.
class PassThroughResultCoder {
public:
    std::string MakeCode(std::string text) { return text; }
};

} // namespace brindova
