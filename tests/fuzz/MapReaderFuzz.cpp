// Feeds arbitrary bytes to the map reader: it must either build a map whose
// text reads back to the same text, or throw its error; nothing else. The
// fast path for the writer's own form and the exact reader must agree on
// every input: the same map, or both refuse with the same message; so must
// the fast path read on two threads and from a file in small chunks.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "game/MapFastReader.h"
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
    // The fast paths on their own: on two threads, and from a file a few
    // bytes at a time. Each gives the exact reader's map or leaves the text.
    const SkeletonReader skeleton = [](const std::string& around) -> std::unique_ptr<MapModel> {
        try
        {
            return ReadMapTextExactly(around, "fuzz.velMap", BuiltinLibrary());
        }
        catch (const MapFileError&)
        {
            return nullptr;
        }
    };
    if (const auto fast = ReadMapTextFast(text, skeleton, {}, 0, 0); fast && WriteMapText(*fast) != exact)
        std::abort();
    static const int file = memfd_create("fuzz.velMap", 0);
    if (file >= 0 && ::ftruncate(file, 0) == 0 &&
        ::pwrite(file, data, size, 0) == static_cast<ssize_t>(size))
    {
        const auto fromFile = ReadMapFileFast("/proc/self/fd/" + std::to_string(file), skeleton, {}, 61, 0);
        if (fromFile && WriteMapText(*fromFile) != exact)
            std::abort();
    }
    if (read.empty() || read[0] == '!')
        return 0;
    if (WriteMapText(*ReadMapText(read, "again.velMap", BuiltinLibrary())) != read)
        std::abort();
    return 0;
}
