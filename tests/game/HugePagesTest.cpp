// Arrays big enough for 2 MB pages: they start on a 2 MB boundary, keep
// every value through growth, copies and shrinking, and give their memory
// back whole (a wrong unmapping would fault on the next touch).
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

#include "game/HugePages.h"

using namespace vel::game;

TEST(HugePages, BigArraysGrowCopyAndShrinkKeepingEveryValue)
{
    constexpr std::size_t Big = (std::size_t{9} << 20) / sizeof(std::uint32_t) + 123; // 9 MB and a bit
    HugeVector<std::uint32_t> values;
    for (std::uint32_t i = 0; i < Big; ++i)
        values.push_back(i * 7u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % (std::size_t{2} << 20), 0u)
        << "a big array starts on a 2 MB boundary";
    for (std::uint32_t i = 0; i < Big; i += 4093)
        ASSERT_EQ(values[i], i * 7u);

    HugeVector<std::uint32_t> copy = values;
    values.assign(values.size(), 1);
    EXPECT_EQ(std::accumulate(copy.begin(), copy.begin() + 1000, std::uint64_t{0}), std::uint64_t{7} * 999 * 1000 / 2);
    EXPECT_EQ(copy.back(), static_cast<std::uint32_t>((Big - 1) * 7u));

    copy.resize(1000); // small again: from the ordinary heap after shrinking
    copy.shrink_to_fit();
    EXPECT_EQ(copy[999], 999u * 7u);
    values = HugeVector<std::uint32_t>(Big * 2, 5u);
    EXPECT_EQ(values[Big * 2 - 1], 5u);
    values.clear();
    values.shrink_to_fit();
    EXPECT_TRUE(values.empty());
}
