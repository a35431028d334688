#pragma once

// What the map reader reads from and how it fails: the text in place, the
// format's member names, and a refusal with its byte offset.
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

namespace vel::game::reading
{

// A string stream that the reader uses in place, never through a local copy,
// so that its position is current inside every callback.
struct PlaceStream
{
    using Ch = char;
    PlaceStream(const char* text, std::size_t size, std::size_t start = 0)
        : head(text), at(text + start), end(text + size)
    {
    }
    // Reads as zero at the end and never past it: the reader's UTF-8 check
    // takes continuation bytes without looking for the end first.
    Ch Peek() const { return at < end ? *at : '\0'; }
    Ch Take() { return at < end ? *at++ : '\0'; }
    std::size_t Tell() const { return static_cast<std::size_t>(at - head); }
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    std::size_t PutEnd(Ch*) { return 0; }

    const Ch* head;
    const Ch* at;
    const Ch* end;
};

// One bit per member name of the format (0 for others).
inline unsigned KeyBit(std::string_view key)
{
    using namespace std::string_view_literals;
    static constexpr std::string_view names[] = {"format"sv,   "version"sv,  "objects"sv, "waypoints"sv, "paths"sv,
                                                 "id"sv,       "kind"sv,     "name"sv,    "position"sv,  "rotation"sv,
                                                 "scale"sv,    "number"sv,   "parameter"sv, "nodes"sv,
                                                 "layers"sv,   "layer"sv,    "colour"sv,  "hidden"sv,    "locked"sv,
                                                 "properties"sv, "conflicts"sv, "groups"sv,    "group"sv,     "link"sv,
                                                 "prefab"sv};
    for (unsigned i = 0; i < std::size(names); ++i)
        if (key == names[i])
            return 1u << i;
    return 0;
}

// Thrown inside the parse with a byte offset; turned into a MapFileError
// with line and column at the end.
struct ParseFailure
{
    std::size_t offset;
    std::string reason;
};

} // namespace vel::game::reading
