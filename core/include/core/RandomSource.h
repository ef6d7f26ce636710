#pragma once

namespace brindova {

// A stream of uniform values in [0, 1) into which the time of day can be mixed.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // The next value u, 0 <= u < 1.
    virtual double nextUniform() = 0;
    // Mixes the time of day into the current state; it does not restart a fixed sequence, so
    // two reseeds with the same value, each followed by a draw, give different values.
    virtual void reseed(float secondsSinceMidnight) = 0;
};

} // namespace brindova
