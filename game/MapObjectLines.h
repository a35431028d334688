#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_set>
#include <string>
#include <string_view>
#include <vector>

#include "game/MapModel.h"
#include "game/MapReadList.h"

namespace vel::game::reading
{

// Thrown at the first byte the fast path does not take: the exact reader
// reads the whole text instead.
struct NotTaken
{
};

// One object line as read; its strings are views into the text it came from.
struct ParsedObject
{
    static constexpr std::uint32_t NoProperties = ~std::uint32_t{0};

    ObjectId id = 0;
    std::string_view kind, name;
    Transform transform;
    ObjectLayerState layerState;
    std::uint32_t properties = NoProperties; // index into the batch's lists
};

// Object lines read from one piece of text, which the batch may own (when
// it travels to another thread) or only point into.
struct ObjectBatch
{
    std::string text;
    std::vector<ParsedObject> objects;
    std::vector<PropertyList> properties;
    std::size_t bytes = 0; // of the complete lines read

    void Clear()
    {
        objects.clear();
        properties.clear();
        bytes = 0;
    }
};

// Reads object lines in the writer's own form (one object per line,
// members in the writer's order, strings without escapes), each check
// either matching exactly what the writer writes or giving up (NotTaken),
// and the exact reader's own value checks refusing (ParseFailure). Safe to
// run on another thread than the map's.
class ObjectLineParser
{
public:
    // Reads the complete lines of [begin, end) into `batch` and returns
    // where the first incomplete one starts (`end` when none is). `done`:
    // the last line of the list (one without a comma) was read; nothing
    // may follow it.
    const char* Parse(const char* begin, const char* end, bool& done, ObjectBatch& batch);

private:
    NumberList m_list;
};

// Puts parsed objects into the map in their order, as the exact reader
// would (refusing what it would refuse).
class ObjectInserter
{
public:
    ObjectInserter(MapModel& map, std::function<void(std::size_t bytesRead)> tellProgress);

    void Insert(const ObjectBatch& batch);

    // References to objects: every one names an object of the map.
    bool ReferencesHold() const;

private:
    MapModel& m_map;
    std::function<void(std::size_t)> m_tellProgress;
    std::string m_kind, m_name;
    std::vector<ObjectId> m_referring;
    std::optional<std::unordered_set<AssemblyId>> m_derived; // linked copies named by reference
    std::size_t m_count = 0, m_read = 0;
};

} // namespace vel::game::reading
