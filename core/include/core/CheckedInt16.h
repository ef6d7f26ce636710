/*
 * Holds a signed 16-bit value. Adding or subtracting an int is computed in int and throws
 * InternalFault when the result leaves -32768..32767, instead of wrapping. Only these two
 * operators are checked; the implicit conversions let it stand wherever a std::int16_t is used.
 */
#pragma once

#include "InternalFault.h"

#include <cstdint>
#include <limits>
#include <string>

namespace brindova {

// A signed 16-bit counter whose arithmetic faults instead of wrapping.
class CheckedInt16 {
public:
    constexpr CheckedInt16() = default;
    constexpr CheckedInt16(std::int16_t value) : m_value(value) {}

    constexpr std::int16_t value() const { return m_value; }
    // Through this conversion, comparisons and any other arithmetic use the plain std::int16_t and
    // are not checked.
    constexpr operator std::int16_t() const { return m_value; }

    // Worked example: 32767 + 1 gives 32768 in int, which is above the maximum, so it throws
    // "16-bit overflow: 32768".
    friend CheckedInt16 operator+(CheckedInt16 a, int b) { return checked(int{a.m_value} + b); }
    friend CheckedInt16 operator-(CheckedInt16 a, int b) { return checked(int{a.m_value} - b); }

private:
    static CheckedInt16 checked(int result)
    {
        if (result < std::numeric_limits<std::int16_t>::min() || result > std::numeric_limits<std::int16_t>::max())
            throw InternalFault("16-bit overflow: " + std::to_string(result));
        return CheckedInt16(static_cast<std::int16_t>(result));
    }

    std::int16_t m_value = 0;
};

} // namespace brindova
