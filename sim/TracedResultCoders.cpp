/*
 * Wraps a result coder factory so that every coder it creates can be made to fail once on request
 * and reports each code it makes. The fail flag and the listener live in the owner and are shared
 * by all its coders, so the failure hits whichever coder is called next. Each coder holds a
 * reference to its owner.
 */
#include "sim/TracedResultCoders.h"

#include <stdexcept>
#include <utility>

namespace brindova {

class TracedResultCoders::Coder : public ResultCoder {
public:
    Coder(TracedResultCoders& owner, std::unique_ptr<ResultCoder> coder)
        : m_owner(owner)
        , m_coder(std::move(coder))
    {
    }

    std::string MakeCode(std::string text) override
    {
        // Cleared before throwing, so exactly one call fails per request.
        if (m_owner.m_failNext) {
            m_owner.m_failNext = false;
            throw std::runtime_error("the result coder failed to make a code for \"" + text + "\", as the script asked");
        }
        // Copied before the text is moved into the wrapped coder, so the listener still gets the
        // original text.
        const std::string given = text;
        std::string code = m_coder->MakeCode(std::move(text));
        // Only codes actually made are reported; a forced failure, or a throw from the wrapped
        // coder, reaches no listener.
        if (m_owner.m_onCode)
            m_owner.m_onCode(given, code);
        return code;
    }

private:
    TracedResultCoders& m_owner;
    std::unique_ptr<ResultCoder> m_coder;
};

TracedResultCoders::TracedResultCoders(ResultCoderFactory& coders, CodeListener onCode)
    : m_coders(coders)
    , m_onCode(std::move(onCode))
{
}

std::unique_ptr<ResultCoder> TracedResultCoders::create()
{
    return std::make_unique<Coder>(*this, m_coders.create());
}

} // namespace brindova
