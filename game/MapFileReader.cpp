#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <new>
#include <rapidjson/error/en.h>
#include <sys/stat.h>
#include <unistd.h>
#include <rapidjson/reader.h>

#include "game/MapConflict.h"
#include "game/MapFastReader.h"
#include "game/MapFile.h"
#include "game/MapReadEvents.h"
#include "game/StorableValues.h"
#include "game/Utf8.h"

namespace vel::game
{

MapFileError::MapFileError(const std::string& file, int line, int column, const std::string& reason)
    : zep::Error(file + ": line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason),
      m_file(file), m_line(line), m_column(column), m_reason(reason)
{
}

namespace
{

using namespace reading;

void LineAndColumn(const std::string& text, std::size_t offset, int& line, int& column)
{
    offset = std::min(offset, text.size());
    line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i)
    {
        if (text[i] == '\n')
        {
            ++line;
            lineStart = i + 1;
        }
    }
    column = static_cast<int>(offset - lineStart) + 1;
}


// True when the text ends inside a string: an unclosed quote.
bool EndsInsideString(const std::string& text, std::size_t from)
{
    bool inside = false;
    for (std::size_t i = from; i < text.size(); ++i)
    {
        if (inside && text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            inside = !inside;
    }
    return inside;
}

// How many objects the text may hold: one per line of the map itself (the
// writer puts each on its own line), counted between the first and the last
// byte that is not whitespace, and never more than the shortest object line
// fits into those bytes. Whitespace alone cannot ask for memory.
std::size_t ObjectEstimate(const std::string& text)
{
    constexpr std::size_t ShortestObjectLine = 48; // {"id": 1, "kind": "A", "position": [0, 0, 0]},
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    if (first == std::string::npos)
        return 0;
    const auto lines = static_cast<std::size_t>(
        std::count(text.begin() + static_cast<std::ptrdiff_t>(first), text.begin() + static_cast<std::ptrdiff_t>(last), '\n'));
    return std::min(lines, (last - first) / ShortestObjectLine + 1);
}

constexpr char ByteOrderMark[] = "\xEF\xBB\xBF";

void ReadConflicts(MapModel& map, std::vector<RawConflict>& raw);

std::unique_ptr<MapModel> ParseMapText(const std::string& text, const std::string& fileName,
                                       std::shared_ptr<const LibraryData> library, const ReadProgress& progress,
                                       double progressFrom, bool fragment = false, bool exactOnly = false);

// The fast paths' reader of the rest of a map: the exact reader, with no
// message (a refusal leaves the whole to the exact reader, whose message
// then stands).
SkeletonReader SkeletonReaderFor(const std::string& fileName, std::shared_ptr<const LibraryData> library)
{
    return [fileName, library = std::move(library)](const std::string& skeleton) -> std::unique_ptr<MapModel> {
        try
        {
            return ParseMapText(skeleton, fileName, library, {}, 0, false, true);
        }
        catch (const MapFileError&)
        {
            return nullptr;
        }
    };
}

std::unique_ptr<MapModel> ParseMapText(const std::string& text, const std::string& fileName,
                                       std::shared_ptr<const LibraryData> library, const ReadProgress& progress,
                                       double progressFrom, bool fragment, bool exactOnly)
{
    auto map = std::make_unique<MapModel>(std::move(library));
    auto fail = [&](std::size_t offset, const std::string& reason) {
        int line = 0, column = 0;
        LineAndColumn(text, offset, line, column);
        throw MapFileError(fileName, line, column, reason);
    };
    // Editors may put a byte-order mark first; it is not part of the map.
    const std::size_t start = text.compare(0, 3, ByteOrderMark) == 0 ? 3 : 0;
    const std::size_t first = text.find_first_not_of(" \t\r\n", start);
    if (first == std::string::npos || text[first] != '{')
        fail(first == std::string::npos ? start : first, "not a .velMap map file");
    // The reader stops at a zero byte; one inside the text is an error.
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos)
        fail(zero, "unexpected zero byte");
    // The writer's own form first, by the fast path; anything else, and
    // anything it does not take, by the reader below.
    if (!fragment && !exactOnly)
    {
        auto fast = ReadMapTextFast(text, SkeletonReaderFor(fileName, map->LibraryPtr()), progress, progressFrom);
        if (fast)
            return fast;
    }
    // Room for the objects up front saves growing the tables again and
    // again on big maps.
    map->Reserve(ObjectEstimate(text));
    PlaceStream stream(text.data(), text.size(), start);
    ConflictCapture conflicts(stream);
    MapHandler handler(*map, stream, conflicts, &progress, progressFrom, fragment);
    MapEvents events(handler, conflicts);
    rapidjson::Reader reader;
    std::size_t offset = 0;
    std::string reason;
    try
    {
        // Numbers are handed over as text and converted by std::from_chars:
        // the reader's own conversion of long numbers is not safe.
        const rapidjson::ParseResult result =
            reader.Parse<rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag>(stream,
                                                                                                         events);
        if (result.IsError())
        {
            offset = result.Offset();
            reason = rapidjson::GetParseError_En(result.Code());
            if (!reason.empty() && reason.back() == '.')
                reason.pop_back();
            if (result.Code() == rapidjson::kParseErrorNumberTooBig)
                reason = handler.NumberPlace() + ": number out of range";
            else if (stream.Tell() >= text.size() || offset >= text.size())
            {
                // Cut short: say so, at the end, whatever the reader was in.
                offset = text.size();
                reason = EndsInsideString(text, start) ? "the file ends in the middle of a string"
                                                       : "the file ends before the map is complete";
            }
        }
        else
        {
            handler.Finish();
            if (!conflicts.Entries().empty())
                ReadConflicts(*map, conflicts.Entries());
            if (!fragment)
                map->ExpandLinkedCopies();
            return map;
        }
    }
    catch (const ParseFailure& failure)
    {
        offset = failure.offset;
        reason = failure.reason;
    }
    fail(offset, reason);
    return nullptr;
}

// One side of a conflict: its record read as the one line of its list in a
// map of its own, so it is checked exactly as the map's own lines are.
ConflictSide ReadSide(ConflictOn on, std::uint32_t id, const std::string& record, const char* which,
                      const std::shared_ptr<const LibraryData>& library, std::size_t at)
{
    ConflictSide side;
    if (record.empty())
        throw ParseFailure{at, std::string("conflict: ") + which + " is missing"};
    if (record == "null")
        return side;
    static const char* const lists[] = {"objects", "waypoints", "paths", "layers", "groups"};
    const std::string text = std::string("{\"format\": \"velMap\", \"version\": ") + std::to_string(MapFormatVersion) +
                             ", \"" + lists[static_cast<int>(on)] + "\": [" + record + "]}";
    std::unique_ptr<MapModel> one;
    try
    {
        one = ParseMapText(text, which, library, {}, 0, true);
    }
    catch (const MapFileError& e)
    {
        throw ParseFailure{at, std::string("conflict: ") + which + ": " + e.Reason()};
    }
    side.present = true;
    const auto mismatch = [&](std::uint64_t other) {
        if (other != id)
            throw ParseFailure{at, std::string("conflict: ") + which + " is " + ConflictOnName(on) + " " +
                                       std::to_string(other) + ", not " + std::to_string(id)};
    };
    switch (on)
    {
    case ConflictOn::Object:
        side.object = one->Snapshot(one->FirstSlot());
        side.object.after = 0;
        mismatch(side.object.id);
        break;
    case ConflictOn::WayPoint:
        side.wayPoint = one->WayPoints().front();
        mismatch(static_cast<std::uint64_t>(side.wayPoint.number));
        break;
    case ConflictOn::Path:
        for (const PathNodeRecord& n : one->Paths().front().nodes)
            side.nodes.push_back(n.wayPoint);
        break;
    case ConflictOn::Layer:
        side.layer = one->Layers().back();
        mismatch(side.layer.id);
        break;
    case ConflictOn::Group:
        side.group = one->Assemblies().back();
        mismatch(side.group.id);
        break;
    }
    return side;
}

void ReadConflicts(MapModel& map, std::vector<RawConflict>& raw)
{
    std::vector<MapConflict> conflicts;
    for (const RawConflict& r : raw)
    {
        const auto fail = [&](const std::string& reason) { throw ParseFailure{r.at, "conflict: " + reason}; };
        if (!r.haveOn || !r.haveId || !r.haveField)
            fail(!r.haveOn ? "on is missing" : !r.haveId ? "id is missing" : "field is missing");
        MapConflict c;
        static const ConflictOn kinds[] = {ConflictOn::Object, ConflictOn::WayPoint, ConflictOn::Path, ConflictOn::Layer,
                                           ConflictOn::Group};
        const auto kind = std::find_if(std::begin(kinds), std::end(kinds),
                                       [&](ConflictOn on) { return r.on == ConflictOnName(on); });
        if (kind == std::end(kinds))
            fail("on must be \"object\", \"waypoint\", \"path\", \"layer\" or \"group\"");
        c.on = *kind;
        if (!IsConflictField(c.on, r.field))
            fail("a " + r.on + " has no field \"" + r.field + "\"");
        c.field = r.field;
        c.property = r.property;
        if (c.field == "property" && c.property.empty())
            fail("property must name the property");
        const std::uint64_t limit = c.on == ConflictOn::Layer ? 65535 : c.on == ConflictOn::WayPoint ? 2147483647 : 0xFFFFFFFFu;
        if (r.id > limit || (r.id == 0 && c.on != ConflictOn::Path && c.on != ConflictOn::Layer))
            fail("id " + std::to_string(r.id) + " is out of range");
        c.id = static_cast<std::uint32_t>(r.id);
        if (c.on == ConflictOn::Path)
        {
            // Named by place in the file, by id in memory.
            if (r.id > map.Paths().size())
                fail("path " + std::to_string(r.id) + " does not exist");
            c.id = r.id ? map.Paths()[r.id - 1].id : 0;
        }
        const char* names[] = {"base", "ours", "theirs"};
        ConflictSide* sides[] = {&c.base, &c.ours, &c.theirs};
        for (int i = 0; i < 3; ++i)
            *sides[i] = ReadSide(c.on, static_cast<std::uint32_t>(r.id), r.sides[i], names[i], map.LibraryPtr(), r.at);
        if (!c.field.empty() && !(c.base.present && c.ours.present && c.theirs.present))
            fail("a conflict over one field needs all three sides");
        conflicts.push_back(std::move(c));
    }
    map.LoadConflicts(std::move(conflicts));
}

} // namespace

namespace
{

std::unique_ptr<MapModel> ReadMapTextFrom(const std::string& text, const std::string& fileName,
                                          std::shared_ptr<const LibraryData> library, const ReadProgress& progress,
                                          double progressFrom)
{
    try
    {
        return ParseMapText(text, fileName, std::move(library), progress, progressFrom);
    }
    catch (const std::bad_alloc&)
    {
        // The map that was open stays; the user hears why this one did not.
        throw zep::Error("Cannot open " + fileName + ": not enough memory to load this map");
    }
}

} // namespace

std::unique_ptr<MapModel> ReadMapText(const std::string& text, const std::string& fileName,
                                      std::shared_ptr<const LibraryData> library, const ReadProgress& progress)
{
    return ReadMapTextFrom(text, fileName, std::move(library), progress, 0);
}

std::unique_ptr<MapModel> ReadMapTextExactly(const std::string& text, const std::string& fileName,
                                             std::shared_ptr<const LibraryData> library)
{
    return ParseMapText(text, fileName, std::move(library), {}, 0, false, true);
}

namespace
{

// The share of a load's progress that reading the file's bytes stands for.
constexpr double ReadingShare = 0.2;

// Reads a regular file whole, except for whitespace at its end, which is
// counted rather than kept (nothing after the map needs it).
std::string ReadMapBytes(const std::string& path, const ReadProgress& progress)
{
    // Not blocking: a FIFO or a device named like a map must not hang the
    // editor before it can be refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw zep::Error("Cannot open " + path + ": " + std::strerror(errno));
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info{};
    if (::fstat(fd, &info) != 0)
        throw zep::Error("Cannot open " + path + ": " + std::strerror(errno));
    if (S_ISDIR(info.st_mode))
        throw zep::Error("Cannot open " + path + ": is a folder, not a map file");
    if (!S_ISREG(info.st_mode))
        throw zep::Error("Cannot open " + path + ": is not a regular file, not a map file");
    std::string text;
    // Room for the whole file as it says it is now; trailing whitespace
    // beyond a first chunk's worth is not kept, so this is capped.
    text.reserve(static_cast<std::size_t>(std::min<off_t>(info.st_size, off_t{1} << 30)));
    // Whitespace-only chunks seen since the last other byte: their line
    // breaks and the columns after the last one, enough to keep the line and
    // column of anything that follows them.
    std::size_t pendingLines = 0, pendingColumns = 0;
    std::string chunk(std::size_t{1} << 20, '\0');
    for (;;)
    {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw zep::Error("Cannot read " + path + ": " + std::strerror(errno));
        if (got == 0)
            break;
        const std::string_view part(chunk.data(), static_cast<std::size_t>(got));
        if (part.find_first_not_of(" \t\r\n") == std::string_view::npos)
        {
            const std::size_t lastBreak = part.rfind('\n');
            pendingLines += static_cast<std::size_t>(std::count(part.begin(), part.end(), '\n'));
            pendingColumns = lastBreak == std::string_view::npos ? pendingColumns + part.size()
                                                                 : part.size() - lastBreak - 1;
            continue;
        }
        text.append(pendingLines, '\n');
        text.append(pendingColumns, ' ');
        pendingLines = pendingColumns = 0;
        text.append(part);
        if (progress && info.st_size > 0 &&
            !progress(ReadingShare * std::min(1.0, static_cast<double>(text.size()) / static_cast<double>(info.st_size))))
            throw MapReadCancelled();
    }
    return text;
}

} // namespace

std::unique_ptr<MapModel> LoadMapFile(const std::string& path, std::shared_ptr<const LibraryData> library,
                                      const ReadProgress& progress)
{
    // A map in the writer's own form is read a chunk at a time, so that its
    // text never stands whole beside the map it becomes; any other is read
    // whole, for the exact reader and its messages.
    try
    {
        auto fast = ReadMapFileFast(path, SkeletonReaderFor(path, library), progress);
        if (fast)
        {
            if (progress && !progress(1.0))
                throw MapReadCancelled();
            return fast;
        }
    }
    catch (const std::bad_alloc&)
    {
        throw zep::Error("Cannot open " + path + ": not enough memory to load this map");
    }
    std::string text;
    try
    {
        text = ReadMapBytes(path, progress);
    }
    catch (const std::bad_alloc&)
    {
        throw zep::Error("Cannot open " + path + ": not enough memory to load this map");
    }
    std::unique_ptr<MapModel> map = ReadMapTextFrom(text, path, std::move(library), progress, ReadingShare);
    if (progress && !progress(1.0))
        throw MapReadCancelled();
    return map;
}

} // namespace vel::game
