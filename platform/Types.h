#pragma once

#include <cstdint>

// The small value types the editor and the engine share at their boundary.

using UINT = unsigned int;
using BOOL = int;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A point in client coordinates of a window, in device-independent pixels.
struct POINT
{
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct CPoint : POINT
{
    CPoint() = default;
    CPoint(std::int32_t initX, std::int32_t initY) : POINT{initX, initY} {}
    explicit CPoint(const POINT& p) : POINT(p) {}

    bool operator==(const CPoint& other) const { return x == other.x && y == other.y; }
};
