#pragma once

#include "core/ResultCoder.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace brindova::test {

// The result coder of the tests. Its code is the result text in brackets, so that a window that
// shows the text instead of the code is seen; it keeps every text it was given, and once it is
// out of order it throws, as a coder that cannot make a code does.
class RecordingResultCoders : public ResultCoderFactory {
public:
    static std::string codeOf(const std::string& text) { return "[" + text + "]"; }
    static constexpr const char* outOfOrderFault = "the result coder is out of order";

    std::unique_ptr<ResultCoder> create() override { return std::make_unique<Coder>(*this); }

    std::vector<std::string> texts;
    bool outOfOrder = false;

private:
    class Coder : public ResultCoder {
    public:
        explicit Coder(RecordingResultCoders& coders) : m_coders(coders) {}
        std::string MakeCode(std::string text) override
        {
            if (m_coders.outOfOrder)
                throw std::runtime_error(outOfOrderFault);
            m_coders.texts.push_back(text);
            return codeOf(text);
        }

    private:
        RecordingResultCoders& m_coders;
    };
};

} // namespace brindova::test
