#pragma once
// Places inside a linked copy's frame, shared by linked copies and prefabs.
#include <algorithm>
#include <cmath>

#include "game/MapChanges.h"

namespace vel::game
{

// A copy's frame: its first object's position and turn, and the x of its
// scale as one size.
inline Transform FrameOfFirst(const Transform& first)
{
    Transform frame;
    frame.position = first.position;
    frame.rotation = first.rotation;
    frame.scale = glm::vec3(first.scale.x != 0 ? first.scale.x : 1.0f);
    return frame;
}

// A place within a frame, placed in the world; and back. The frame's scale
// is one size (its x), so that the two undo each other.
// A copy's first object stands exactly at its frame (no turn computed and
// normalised again), so that a frame read from a file is written back bit
// for bit.
inline Transform Compose(const Transform& frame, const Transform& local)
{
    Transform t;
    t.position = local.position == glm::vec3(0) ? frame.position
                                                : frame.position + frame.rotation * (frame.scale.x * local.position);
    t.rotation = local.rotation == glm::quat(1, 0, 0, 0) ? frame.rotation
                                                         : glm::normalize(frame.rotation * local.rotation);
    t.scale = frame.scale.x * local.scale;
    return t;
}

inline Transform Relative(const Transform& frame, const Transform& world)
{
    const glm::quat back = glm::conjugate(frame.rotation);
    Transform t;
    t.position = world.position == frame.position ? glm::vec3(0)
                                                  : (back * (world.position - frame.position)) / frame.scale.x;
    t.rotation = world.rotation == frame.rotation ? glm::quat(1, 0, 0, 0) : glm::normalize(back * world.rotation);
    t.scale = world.scale / frame.scale.x;
    return t;
}

// Close enough that a copy placed again from the same values is left
// alone: placing through two frames rounds the last bits.
inline bool Near(const Transform& a, const Transform& b)
{
    const auto near = [](float x, float y) { return std::abs(x - y) <= 1e-5f * std::max({1.0f, std::abs(x), std::abs(y)}); };
    for (int i = 0; i < 3; ++i)
        if (!near(a.position[i], b.position[i]) || !near(a.scale[i], b.scale[i]))
            return false;
    const float dot = std::abs(glm::dot(a.rotation, b.rotation));
    return dot >= 1.0f - 1e-6f;
}


} // namespace vel::game
