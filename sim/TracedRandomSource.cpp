#include "sim/TracedRandomSource.h"

#include <utility>

namespace brindova {

TracedRandomSource::TracedRandomSource(RandomSource& source, ReseedListener onReseed)
    : m_source(source)
    , m_onReseed(std::move(onReseed))
{
}

double TracedRandomSource::nextUniform()
{
    return m_source.nextUniform();
}

void TracedRandomSource::reseed(float secondsSinceMidnight)
{
    if (m_onReseed)
        m_onReseed(secondsSinceMidnight);
    m_source.reseed(secondsSinceMidnight);
}

} // namespace brindova
