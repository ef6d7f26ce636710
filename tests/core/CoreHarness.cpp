#include "CoreHarness.h"

#include <stdexcept>

namespace brindova::test {

void ScriptedRandom::feed(std::initializer_list<std::pair<int, int>> draws)
{
    // The middle of the value's share of [0, 1) picks it for that n.
    for (const auto& [value, n] : draws)
        m_values.push_back((value + 0.5) / n);
}

double ScriptedRandom::nextUniform()
{
    if (m_values.empty())
        throw std::logic_error("the test scripted too few draws");
    const double value = m_values.front();
    m_values.pop_front();
    return value;
}

void ScriptedRandom::reseed(float secondsSinceMidnight)
{
    m_record.addReseed(secondsSinceMidnight);
}

} // namespace brindova::test
