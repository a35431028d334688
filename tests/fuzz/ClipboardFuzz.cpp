// Feeds arbitrary bytes to paste (in place, and at a point the bytes give)
// into a small map: the paste either throws its error having added nothing,
// or leaves a map whose text reads back to the same text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/MapClipboard.h"
#include "game/MapFile.h"

using namespace vel::game;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first 12 bytes, when there are enough, are the point to paste at.
    glm::vec3 at(0);
    const bool here = size >= sizeof at && data[0] % 2 == 1;
    if (here)
    {
        std::memcpy(&at, data, sizeof at);
        data += sizeof at;
        size -= sizeof at;
    }
    MapModel map(BuiltinLibrary());
    map.CreateObject("Props/Crate", Transform{});
    const std::string before = WriteMapText(map);
    const std::string text(reinterpret_cast<const char*>(data), size);
    try
    {
        PasteObjectsText(map, text, here ? &at : nullptr);
    }
    catch (const zep::Error&)
    {
        if (WriteMapText(map) != before)
            std::abort(); // a refused paste added something
        return 0;
    }
    const std::string written = WriteMapText(map);
    if (WriteMapText(*ReadMapText(written, "pasted.velMap", BuiltinLibrary())) != written)
        std::abort();
    return 0;
}
