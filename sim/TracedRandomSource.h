#pragma once

#include "core/RandomSource.h"

#include <functional>

namespace brindova {

// Passes draws and reseeds on to the real source and reports each reseed with the value used.
class TracedRandomSource : public RandomSource {
public:
    using ReseedListener = std::function<void(float secondsSinceMidnight)>;

    TracedRandomSource(RandomSource& source, ReseedListener onReseed);

    double nextUniform() override;
    void reseed(float secondsSinceMidnight) override;

private:
    RandomSource& m_source;
    ReseedListener m_onReseed;
};

} // namespace brindova
