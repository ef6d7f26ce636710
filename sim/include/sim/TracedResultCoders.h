#pragma once

#include "core/ResultCoder.h"

#include <functional>
#include <memory>
#include <string>

namespace brindova {

// Hands out the coders of another factory, reports every code made with the text it was made
// from, and can be told to make the next MakeCode call fail.
class TracedResultCoders : public ResultCoderFactory {
public:
    using CodeListener = std::function<void(const std::string& text, const std::string& code)>;

    TracedResultCoders(ResultCoderFactory& coders, CodeListener onCode);

    std::unique_ptr<ResultCoder> create() override;

    void failNextCall() { m_failNext = true; }

private:
    class Coder;

    ResultCoderFactory& m_coders;
    CodeListener m_onCode;
    bool m_failNext = false;
};

} // namespace brindova
