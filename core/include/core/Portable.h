#pragma once

// The few pieces of C++20 that the WebAssembly build's standard library (libc++ 13) lacks:
// std::bit_cast, and std::to_chars / std::from_chars for floating-point numbers. Written once,
// here. Where the standard library has them, the std ones are used; the portable forms are
// always compiled, and tests/core holds them to the std ones on many numbers, so both builds
// write and read every number alike.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define BRINDOVA_PORTABLE_NUMBERS 1
#else
#include <bit>
#define BRINDOVA_PORTABLE_NUMBERS 0
#endif

namespace brindova {

namespace portable {

template <class To, class From>
To bitCast(const From& from) noexcept
{
    static_assert(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// The shortest text in fixed notation that reads back as exactly `value`, as
// std::to_chars(first, last, value, std::chars_format::fixed) writes it: the fewest digits after
// the point (shortest counts characters, so a large whole number is written exactly), and of
// those texts the nearest to the value, which printf's correct rounding gives. Finite values only.
template <class Float>
std::string shortestFixed(Float value)
{
    static_assert(std::is_same_v<Float, float> || std::is_same_v<Float, double>);
    if (value == 0)
        return std::signbit(value) ? "-0" : "0";
    std::string buffer(400, '\0');
    for (int decimals = 0;; ++decimals) {
        const int length = std::snprintf(nullptr, 0, "%.*f", decimals, static_cast<double>(value));
        buffer.resize(static_cast<std::size_t>(length) + 1);
        std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, static_cast<double>(value));
        buffer.resize(static_cast<std::size_t>(length));
        const Float back = std::is_same_v<Float, float> ? static_cast<Float>(std::strtof(buffer.c_str(), nullptr))
                                                        : static_cast<Float>(std::strtod(buffer.c_str(), nullptr));
        if (back == value)
            return buffer;
    }
}

// Reads a whole text as std::from_chars(first, last, value, std::chars_format::fixed) reads a
// number that fills it: nothing when it is not one, or out of range.
inline std::optional<double> readFixed(std::string_view text)
{
    std::string_view rest = text;
    if (!rest.empty() && rest.front() == '-')
        rest.remove_prefix(1);
    std::size_t digits = 0;
    std::size_t points = 0;
    for (char c : rest) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.' && points == 0)
            ++points;
        else
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    const std::string copy(text);
    errno = 0;
    const double value = std::strtod(copy.c_str(), nullptr);
    if (errno == ERANGE)
        return std::nullopt;
    return value;
}

} // namespace portable

template <class To, class From>
To bitCast(const From& from) noexcept
{
#if BRINDOVA_PORTABLE_NUMBERS
    return portable::bitCast<To>(from);
#else
    return std::bit_cast<To>(from);
#endif
}

template <class Float>
std::string shortestFixed(Float value)
{
#if BRINDOVA_PORTABLE_NUMBERS
    return portable::shortestFixed(value);
#else
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
#endif
}

inline std::optional<double> readFixed(std::string_view text)
{
#if BRINDOVA_PORTABLE_NUMBERS
    return portable::readFixed(text);
#else
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
#endif
}

} // namespace brindova
