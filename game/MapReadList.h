#pragma once

// A list of numbers as the map reader holds it until the list ends, read
// then as a vector or a rotation; a refusal names the member and the place
// of the list.
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "game/MapNumbers.h"
#include "game/MapReadStream.h"
#include "game/StorableValues.h"

namespace vel::game::reading
{

struct NumberList
{
    std::vector<NumberValue> numbers;
    std::size_t at = 0; // the list's opening bracket

    [[noreturn]] void Fail(const std::string& key, const std::string& reason) const
    {
        throw ParseFailure{at, key + " " + reason};
    }

    // The i-th number as a float; out of range is refused by name.
    float Real(const std::string& key, std::size_t i) const
    {
        if (!numbers[i].realOk)
            throw ParseFailure{at, key + "[" + std::to_string(i) + "]: number out of range"};
        return numbers[i].real;
    }

    glm::vec3 Vector3(const std::string& key) const
    {
        if (numbers.size() != 3)
            Fail(key, "needs 3 numbers");
        return {Real(key, 0), Real(key, 1), Real(key, 2)};
    }

    glm::quat Rotation(const std::string& key) const
    {
        if (numbers.size() != 4)
            Fail(key, "needs 4 numbers");
        const std::optional<glm::quat> q =
            StorableRotation(glm::quat(Real(key, 3), Real(key, 0), Real(key, 1), Real(key, 2)));
        if (!q)
            Fail(key, "must not be zero");
        return *q;
    }

    // A path's nodes: whole waypoint numbers from 1, appended to `nodes`.
    void WayPointNumbers(const std::string& key, std::vector<int>& nodes) const
    {
        for (const NumberValue& number : numbers)
        {
            const double n = number.whole;
            if (!number.wholeOk || n != std::floor(n) || n < 1 || n > 2147483647.0)
                Fail(key, "must list waypoint numbers");
            nodes.push_back(static_cast<int>(n));
        }
    }
};

} // namespace vel::game::reading
