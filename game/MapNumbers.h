#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// How the map reader turns a number's text into the values the format needs.
#include <cstddef>
#include <string>

namespace vel::game::reading
{

// A number of the file, converted from its text by std::from_chars (exact,
// locale-free, and never the reader's own conversion): as a double for whole
// numbers (ids, waypoint numbers), as a float for everything stored as one.
struct NumberValue
{
    double whole = 0;       // meaningful when wholeOk
    float real = 0;         // meaningful when realOk
    bool wholeOk = false;
    bool realOk = false;    // false: beyond what a float holds
};

// A number as the file would write it: "2", "1.5e+23".
std::string ShortestText(double v);
// Roughly the power of ten of a number's text: 2 for "123", -3 for
// "0.00123", -401 for "1e-401"; enough to tell a tiny number from a huge one.
long long DecimalMagnitude(const char* text, const char* end);
// Converts what the place needs: most numbers are floats only (positions,
// rotations, scales); ids, numbers and node lists are whole numbers.
NumberValue ConvertNumber(const char* text, std::size_t length, bool needWhole, bool needReal);

// A layer's colour as the file writes it, "#8c8c8c", and back (any case).
std::string ColourText(std::uint32_t rgb);
std::optional<std::uint32_t> ParseColour(std::string_view text);

} // namespace vel::game::reading
