#include <gtest/gtest.h>

#include <random>

#include "game/SpatialGrid.h"

using namespace vel::game;

namespace
{

Aabb Box(glm::vec3 center, glm::vec3 half)
{
    return {center - half, center + half};
}

// The grid must give the same nearest hit as testing every box, whatever
// mix of small, huge and far-away boxes it holds and after removals.
TEST(SpatialGrid, AgreesWithALinearScan)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-200, 200), size(0.2f, 6);
    std::vector<Aabb> boxes;
    for (int i = 0; i < 2000; ++i)
        boxes.push_back(Box({coordinate(random), coordinate(random) / 20, coordinate(random)},
                            glm::vec3(size(random))));
    boxes.push_back(Box({0, 0, 0}, {5000, 1, 5000}));       // over many cells: kept aside
    boxes.push_back(Box({3e30f, 0, -3e30f}, {1, 1, 1}));     // beyond the cells' range
    boxes.push_back(Box({-1e38f, 0, 0}, {3e38f, 1e30f, 1})); // its size overflows to infinity

    SpatialGrid grid;
    for (std::uint32_t i = 0; i < boxes.size(); ++i)
        grid.Insert(i, boxes[i]);
    std::vector<bool> present(boxes.size(), true);
    for (std::uint32_t i = 0; i < boxes.size(); i += 3)
    {
        grid.Remove(i);
        present[i] = false;
    }
    // Moves, as drags make them: out of their cells and into others, many
    // times over, so that freed entries are used again by other boxes.
    for (int round = 0; round < 5; ++round)
    {
        for (std::uint32_t i = 1; i + 3 < boxes.size(); i += 3)
        {
            grid.Remove(i);
            boxes[i] = Box({coordinate(random), coordinate(random) / 20, coordinate(random)}, glm::vec3(size(random)));
            grid.Insert(i, boxes[i]);
        }
    }

    // A drag's small steps: most stay in their cells, some cross into the
    // next, some grow into or out of the large ones kept aside.
    std::uniform_real_distribution<float> step(-1.5f, 1.5f);
    for (int round = 0; round < 20; ++round)
    {
        for (std::uint32_t i = 2; i + 3 < boxes.size(); i += 3)
        {
            Aabb moved = boxes[i];
            const glm::vec3 offset(step(random), 0, step(random));
            moved.min += offset;
            moved.max += offset;
            if (i % 97 == 2)
                moved.max.x += round % 2 ? 3000.0f : (moved.max.x - moved.min.x > 100 ? -3000.0f : 0.0f);
            grid.Move(i, boxes[i], moved);
            boxes[i] = moved;
        }
    }

    for (int r = 0; r < 500; ++r)
    {
        Ray ray;
        ray.origin = {coordinate(random), 60, coordinate(random)};
        ray.direction = glm::normalize(glm::vec3(coordinate(random), -100, coordinate(random)));
        auto test = [&](std::uint32_t i) {
            const auto t = IntersectAabb(ray, boxes[i]);
            return t ? *t : -1.0f;
        };
        float expected = INFINITY;
        for (std::uint32_t i = 0; i < boxes.size(); ++i)
        {
            const float t = present[i] ? test(i) : -1;
            if (t >= 0 && t < expected)
                expected = t;
        }
        float distance = -1;
        const std::uint32_t hit = grid.Pick(ray, test, &distance);
        SCOPED_TRACE(r);
        if (expected == INFINITY)
            EXPECT_EQ(hit, SpatialGrid::None);
        else
        {
            ASSERT_NE(hit, SpatialGrid::None);
            EXPECT_TRUE(present[hit]);
            EXPECT_FLOAT_EQ(distance, expected);
        }
    }
}

TEST(SpatialGrid, EmptyAfterEverythingIsRemoved)
{
    SpatialGrid grid;
    const Aabb a = Box({1, 0, 1}, {1, 1, 1}), b = Box({0, 0, 0}, {4000, 1, 4000});
    grid.Insert(1, a);
    grid.Insert(2, b);
    grid.Remove(1);
    grid.Remove(2);
    Ray ray;
    ray.origin = {1, 10, 1};
    ray.direction = {0, -1, 0};
    EXPECT_EQ(grid.Pick(ray, [](std::uint32_t) { return 1.0f; }), SpatialGrid::None);
}

} // namespace
