#pragma once

#include <cstdint>

namespace plat
{

// The 15-bit generator of the classic C runtime: values 0 to 32767, state 1
// when never seeded. The size and angle formulas of object placement are
// written for this range; the platform's own rand() reaches 2^31 - 1.
class Rand15
{
public:
    static constexpr int Max = 0x7FFF;

    explicit Rand15(std::uint32_t seed = 1) : m_state(seed) {}

    int Next()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFF);
    }

private:
    std::uint32_t m_state;
};

// The process-wide source behind Rand(). Tests substitute their own with
// SetRandSource and get the previous one back to restore it.
using RandSource = int (*)();
int Rand();
RandSource SetRandSource(RandSource source);

} // namespace plat
