// Feeds arbitrary bytes to the map reader: it must either build a map whose
// text reads back to the same text, or throw its error; nothing else. The
// fast path for the writer's own form and the exact reader must agree on
// every input: the same map, or both refuse with the same message.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/MapFile.h"

using namespace vel::game;

namespace
{

// The map's text, or the reader's message after "!".
template <class Read>
std::string Outcome(Read read)
{
    try
    {
        return WriteMapText(*read());
    }
    catch (const zep::Error& e)
    {
        return std::string("!") + e.what();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string read = Outcome([&] { return ReadMapText(text, "fuzz.velMap", BuiltinLibrary()); });
    const std::string exact = Outcome([&] { return ReadMapTextExactly(text, "fuzz.velMap", BuiltinLibrary()); });
    if (read != exact)
        std::abort();
    if (read.empty() || read[0] == '!')
        return 0;
    if (WriteMapText(*ReadMapText(read, "again.velMap", BuiltinLibrary())) != read)
        std::abort();
    return 0;
}
