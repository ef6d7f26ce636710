/*
 * Forwards draws and reseeds to the wrapped source. Each reseed is also added to the shared record
 * with its seconds, while draws are not recorded.
 */
#include "sim/TracedRandomSource.h"

namespace brindova {

TracedRandomSource::TracedRandomSource(RandomSource& source, RecordedOperations& record)
    : m_source(source)
    , m_record(record)
{
}

double TracedRandomSource::nextUniform()
{
    return m_source.nextUniform();
}

void TracedRandomSource::reseed(float secondsSinceMidnight)
{
    m_record.addReseed(secondsSinceMidnight);
    m_source.reseed(secondsSinceMidnight);
}

} // namespace brindova
