#include "game/MapNumbers.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

namespace vel::game::reading
{

// A number as the file would write it: "2", "1.5e+23".
std::string ShortestText(double v)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// Roughly the power of ten of a number's text: 2 for "123", -3 for
// "0.00123", -401 for "1e-401"; enough to tell a tiny number from a huge one.
long long DecimalMagnitude(const char* text, const char* end)
{
    const char* p = text + (text < end && *text == '-' ? 1 : 0);
    long long magnitude = 0;
    bool found = false;
    int intDigits = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        if (found || *p != '0')
            found = true, ++intDigits;
    magnitude = intDigits - 1;
    if (p < end && *p == '.')
    {
        ++p;
        long long zeros = 0;
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
        {
            if (!found && *p == '0')
                ++zeros;
            else if (!found)
                found = true, magnitude = -(zeros + 1);
        }
    }
    if (p < end && (*p == 'e' || *p == 'E'))
    {
        ++p;
        if (p < end && *p == '+')
            ++p;
        long long exponent = 0;
        if (std::from_chars(p, end, exponent).ec == std::errc::result_out_of_range)
            exponent = *p == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
        magnitude += std::clamp<long long>(exponent, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }
    return found ? magnitude : std::numeric_limits<int>::min();
}

// Converts what the place needs: most numbers are floats only (positions,
// rotations, scales); ids, numbers and node lists are whole numbers.
NumberValue ConvertNumber(const char* text, std::size_t length, bool needWhole, bool needReal)
{
    NumberValue n;
    const char* end = text + length;
    if (needWhole)
    {
        const auto d = std::from_chars(text, end, n.whole);
        n.wholeOk = d.ec == std::errc() && d.ptr == end;
    }
    if (!needReal)
    {
        // Tiny beyond a double: zero, not out of range.
        if (!n.wholeOk && DecimalMagnitude(text, end) < 0)
            n.whole = 0, n.wholeOk = true;
        return n;
    }
    const auto f = std::from_chars(text, end, n.real);
    if (f.ec == std::errc() && f.ptr == end)
        n.realOk = true;
    else if (f.ec == std::errc::result_out_of_range && DecimalMagnitude(text, end) < 0)
    {
        // Below the smallest float: it reads as zero, as a float cast would.
        n.real = *text == '-' ? -0.0f : 0.0f;
        n.realOk = true;
        if (!n.wholeOk)
            n.whole = n.real, n.wholeOk = true;
    }
    return n;
}

std::string ColourText(std::uint32_t rgb)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

std::optional<std::uint32_t> ParseColour(std::string_view text)
{
    if (text.size() != 7 || text[0] != '#')
        return std::nullopt;
    std::uint32_t rgb = 0;
    for (const char c : text.substr(1))
    {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            return std::nullopt;
        rgb = rgb * 16 + static_cast<std::uint32_t>(digit);
    }
    return rgb;
}

} // namespace vel::game::reading
