// Feeds arbitrary bytes to the map reader: it must either build a map whose
// text reads back to the same text, or throw its error; nothing else.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/MapFile.h"

using namespace vel::game;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<MapModel> map;
    try
    {
        map = ReadMapText(text, "fuzz.velMap", BuiltinLibrary());
    }
    catch (const MapFileError&)
    {
        return 0;
    }
    catch (const zep::Error&)
    {
        return 0; // not enough memory for what the text claims
    }
    const std::string written = WriteMapText(*map);
    if (WriteMapText(*ReadMapText(written, "again.velMap", BuiltinLibrary())) != written)
        std::abort();
    return 0;
}
