#pragma once

// A list of numbers as the map reader holds it until the list ends, read
// then as a vector or a rotation; a refusal names the member and the place
// of the list.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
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
    std::vector<int> nodes; // the path's, read straight in (see ReadNode)
    std::size_t nodesBefore = 0; // the nodes' count when this list began

    void Begin(std::size_t place)
    {
        at = place;
        numbers.clear();
        nodesBefore = nodes.size();
    }
    // The numbers read so far: a list is either numbers or a path's nodes.
    std::size_t Count() const { return numbers.size() + (nodes.size() - nodesBefore); }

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

    // A path's node, a whole waypoint number from 1, appended to `nodes`
    // as it comes (a path may list millions; they are not kept as numbers
    // first). Plain digits are read as they are, any other form as every
    // number is. True: the reader goes on.
    bool ReadNode(const std::string& key, std::string_view text)
    {
        if (text.size() <= 9 && text[0] != '0' &&
            std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        {
            int n = 0;
            for (const char c : text)
                n = n * 10 + (c - '0');
            nodes.push_back(n);
            return true;
        }
        const NumberValue number = ConvertNumber(text.data(), text.size(), true, false);
        if (!number.realOk && !number.wholeOk)
            throw ParseFailure{at, key + "[" + std::to_string(Count()) + "]: number out of range"};
        const double n = number.whole;
        if (!number.wholeOk || n != std::floor(n) || n < 1 || n > 2147483647.0)
            Fail(key, "must list waypoint numbers");
        nodes.push_back(static_cast<int>(n));
        return true;
    }
};

} // namespace vel::game::reading
