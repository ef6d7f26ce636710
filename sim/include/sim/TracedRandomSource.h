#pragma once

#include "core/RandomSource.h"
#include "sim/RecordedOperations.h"

namespace brindova {

// Passes draws and reseeds on to the real source and records each reseed with the value used.
class TracedRandomSource : public RandomSource {
public:
    TracedRandomSource(RandomSource& source, RecordedOperations& record);

    double nextUniform() override;
    void reseed(float secondsSinceMidnight) override;

private:
    RandomSource& m_source;
    RecordedOperations& m_record;
};

} // namespace brindova
