#pragma once

#include "core/RandomSource.h"
#include "sim/OperationRecord.h"

namespace brindova {

// Passes draws and reseeds on to the real source and records each reseed with the value used.
class TracedRandomSource : public RandomSource {
public:
    TracedRandomSource(RandomSource& source, OperationRecord& record);

    double nextUniform() override;
    void reseed(float secondsSinceMidnight) override;

private:
    RandomSource& m_source;
    OperationRecord& m_record;
};

} // namespace brindova
