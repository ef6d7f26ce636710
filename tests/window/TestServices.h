#pragma once

#include "core/TimeOfDay.h"

#include <string>

namespace brindova::test {

class FixedTimeOfDay : public TimeOfDay {
public:
    double secondsSinceMidnight() override { return 36000.25; }
};

// Wraps the result text, so the code shown can be told from the text it was made from.
class BracketingCoder {
public:
    std::string MakeCode(std::string text) { return "[" + text + "]"; }
};

} // namespace brindova::test
