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

#include "game/MapFile.h"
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

// A number as the file would write it: "2", "1.5e+23".
std::string ShortestText(double v)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// A number of the file, converted from its text by std::from_chars (exact,
// locale-free, and never the reader's own conversion): as a double for whole
// numbers (ids, waypoint numbers), as a float for everything stored as one.
struct NumberValue
{
    double whole = 0;       // meaningful when wholeOk
    float real = 0;         // meaningful when realOk
    bool wholeOk = false;
    bool realOk = false;    // false: beyond what a float holds
};

// Roughly the power of ten of a number's text: 2 for "123", -3 for
// "0.00123", -401 for "1e-401"; enough to tell a tiny number from a huge one.
long long DecimalMagnitude(const char* text, const char* end)
{
    const char* p = text + (text < end && *text == '-' ? 1 : 0);
    long long magnitude = 0;
    bool found = false;
    int intDigits = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        if (found || *p != '0')
            found = true, ++intDigits;
    magnitude = intDigits - 1;
    if (p < end && *p == '.')
    {
        ++p;
        long long zeros = 0;
        for (; p < end && *p >= '0' && *p <= '9'; ++p)
        {
            if (!found && *p == '0')
                ++zeros;
            else if (!found)
                found = true, magnitude = -(zeros + 1);
        }
    }
    if (p < end && (*p == 'e' || *p == 'E'))
    {
        ++p;
        if (p < end && *p == '+')
            ++p;
        long long exponent = 0;
        if (std::from_chars(p, end, exponent).ec == std::errc::result_out_of_range)
            exponent = *p == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
        magnitude += std::clamp<long long>(exponent, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }
    return found ? magnitude : std::numeric_limits<int>::min();
}

// Converts what the place needs: most numbers are floats only (positions,
// rotations, scales); ids, numbers and node lists are whole numbers.
NumberValue ConvertNumber(const char* text, std::size_t length, bool needWhole, bool needReal)
{
    NumberValue n;
    const char* end = text + length;
    if (needWhole)
    {
        const auto d = std::from_chars(text, end, n.whole);
        n.wholeOk = d.ec == std::errc() && d.ptr == end;
    }
    if (!needReal)
    {
        // Tiny beyond a double: zero, not out of range.
        if (!n.wholeOk && DecimalMagnitude(text, end) < 0)
            n.whole = 0, n.wholeOk = true;
        return n;
    }
    const auto f = std::from_chars(text, end, n.real);
    if (f.ec == std::errc() && f.ptr == end)
        n.realOk = true;
    else if (f.ec == std::errc::result_out_of_range && DecimalMagnitude(text, end) < 0)
    {
        // Below the smallest float: it reads as zero, as a float cast would.
        n.real = *text == '-' ? -0.0f : 0.0f;
        n.realOk = true;
        if (!n.wholeOk)
            n.whole = n.real, n.wholeOk = true;
    }
    return n;
}

// One bit per member name of the format (0 for others).
unsigned KeyBit(std::string_view key)
{
    using namespace std::string_view_literals;
    static constexpr std::string_view names[] = {"format"sv,   "version"sv,  "objects"sv, "waypoints"sv, "paths"sv,
                                                 "id"sv,       "kind"sv,     "name"sv,    "position"sv,  "rotation"sv,
                                                 "scale"sv,    "number"sv,   "parameter"sv, "nodes"sv};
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

// Reads the document as a stream of events, so every value's place in the
// text is known and nothing but the map itself is built.
class MapHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, MapHandler>
{
public:
    MapHandler(MapModel& map, const PlaceStream& stream, const ReadProgress* progress = nullptr, double from = 0)
        : m_map(map), m_stream(stream), m_progress(progress), m_progressFrom(from)
    {
    }

    bool Null() { Fail("unexpected null"); }
    bool Bool(bool) { Fail("unexpected true or false"); }
    // Numbers arrive as their text only (the reader is told to keep them so).
    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        const bool inList = m_state == State::Numbers;
        const bool whole = inList ? m_key == "nodes" : m_key != "parameter";
        return Number(ConvertNumber(text, length, whole, !whole || m_key == "parameter"));
    }

    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        // Escapes of lone surrogates ("\\udc00") decode to bytes that are not
        // UTF-8; a file holding them could not be saved and read back.
        if (!IsValidUtf8(std::string_view(text, length)))
            Fail("text that is not valid UTF-8 (a lone surrogate?)");
        const std::string value(text, length);
        switch (m_state)
        {
        case State::RootValue:
            if (m_key == "format")
            {
                if (value != "velMap")
                    Fail("format must be \"velMap\"");
                m_sawFormat = true;
                return Root();
            }
            break;
        case State::ObjectValue:
            if (m_key == "kind")
            {
                if (value.empty())
                    Fail("kind must not be empty");
                m_kind = value;
                m_have |= HaveKind;
                return Member();
            }
            if (m_key == "name")
            {
                m_name = value;
                return Member();
            }
            break;
        default:
            break;
        }
        Fail("unexpected text");
    }

    bool StartObject()
    {
        switch (m_state)
        {
        case State::Document: m_state = State::RootKey; return true;
        case State::Objects:
            m_objectAt = Here() - 1;
            m_memberKeys = 0;
            m_have = 0;
            m_name.clear();
            m_transform = Transform{};
            m_state = State::ObjectKey;
            return true;
        case State::WayPoints:
            m_objectAt = Here() - 1;
            m_memberKeys = 0;
            m_have = 0;
            m_wayPoint = WayPointRecord{};
            m_state = State::WayPointKey;
            return true;
        case State::Paths:
            m_objectAt = Here() - 1;
            m_memberKeys = 0;
            m_have = 0;
            m_nodes.clear();
            m_state = State::PathKey;
            return true;
        default: Fail("unexpected object");
        }
    }

    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        m_key.assign(text, length);
        m_keyAt = Here() - length - 2;
        if (!IsValidUtf8(std::string_view(text, length)))
            FailAt(m_keyAt, "a member name that is not valid UTF-8");
        // The same member twice in one object: which one counts is unclear.
        // Members the format does not know are refused anyway.
        unsigned& seen = m_state == State::RootKey ? m_rootKeys : m_memberKeys;
        const unsigned bit = KeyBit(m_key);
        if (seen & bit)
            FailAt(m_keyAt, m_key + " is given twice");
        seen |= bit;
        switch (m_state)
        {
        case State::RootKey: m_state = State::RootValue; return true;
        case State::ObjectKey: m_state = State::ObjectValue; return true;
        case State::WayPointKey: m_state = State::WayPointValue; return true;
        case State::PathKey: m_state = State::PathValue; return true;
        default: Fail("unexpected member");
        }
    }

    bool EndObject(rapidjson::SizeType)
    {
        switch (m_state)
        {
        case State::RootKey:
            if (!m_sawFormat)
                FailAt(0, "format \"velMap\" is missing");
            if (!m_sawVersion)
                FailAt(0, "version is missing");
            m_state = State::Done;
            return true;
        case State::ObjectKey: return EndMapObject();
        case State::WayPointKey: return EndWayPoint();
        case State::PathKey: return EndPath();
        default: Fail("unexpected end of object");
        }
    }

    bool StartArray()
    {
        m_arrayAt = Here() - 1;
        m_numbers.clear();
        switch (m_state)
        {
        case State::RootValue:
            if (m_key == "objects")
                m_state = State::Objects;
            else if (m_key == "waypoints")
                m_state = State::WayPoints;
            else if (m_key == "paths")
                m_state = State::Paths;
            else
                Fail("unexpected list");
            return true;
        case State::ObjectValue:
        case State::WayPointValue:
        case State::PathValue:
            m_return = m_state;
            m_state = State::Numbers;
            return true;
        default: Fail("unexpected list");
        }
    }

    bool EndArray(rapidjson::SizeType)
    {
        switch (m_state)
        {
        case State::Objects:
        case State::WayPoints:
        case State::Paths: return Root();
        case State::Numbers: m_state = m_return; return EndNumbers();
        default: Fail("unexpected end of list");
        }
    }

    // Checks that remain once everything is read.
    void Finish()
    {
        if (m_state != State::Done)
            FailAt(Here(), "the map is incomplete");
        for (const auto& [path, at] : m_pathPlaces)
        {
            for (const PathNodeRecord& n : m_map.FindPath(path)->nodes)
            {
                if (!m_map.FindWayPoint(n.wayPoint))
                    FailAt(at, "path node names waypoint " + std::to_string(n.wayPoint) + ", which does not exist");
            }
        }
    }

    std::size_t Here() const { return m_stream.Tell(); }
    // Where a number the reader refused stands: "position[1]" or "version".
    std::string NumberPlace() const
    {
        if (m_state == State::Numbers)
            return m_key + "[" + std::to_string(m_numbers.size()) + "]";
        return m_key;
    }

private:
    enum class State
    {
        Document, RootKey, RootValue,
        Objects, ObjectKey, ObjectValue,
        WayPoints, WayPointKey, WayPointValue,
        Paths, PathKey, PathValue,
        Numbers, Done,
    };
    enum : unsigned { HaveId = 1, HaveKind = 2, HavePosition = 4, HaveNumber = 8, HaveNodes = 16 };

    [[noreturn]] void Fail(const std::string& reason) const
    {
        const bool inMember = m_state == State::ObjectValue || m_state == State::WayPointValue ||
                              m_state == State::PathValue || m_state == State::RootValue;
        FailAt(inMember ? m_keyAt : Here(), inMember ? m_key + ": " + reason : reason);
    }
    [[noreturn]] static void FailAt(std::size_t offset, const std::string& reason)
    {
        throw ParseFailure{offset, reason};
    }

    bool Root()
    {
        m_state = State::RootKey;
        return true;
    }

    bool Member()
    {
        m_state = m_state == State::ObjectValue ? State::ObjectKey
                  : m_state == State::WayPointValue ? State::WayPointKey
                                                    : State::PathKey;
        return true;
    }

    bool Number(const NumberValue& n)
    {
        if (m_state == State::Numbers)
        {
            if (!n.realOk && !n.wholeOk)
                FailAt(m_arrayAt, m_key + "[" + std::to_string(m_numbers.size()) + "]: number out of range");
            m_numbers.push_back(n);
            return true;
        }
        if (m_state == State::WayPointValue && m_key == "parameter")
        {
            if (!n.realOk)
                Fail("number out of range");
            m_wayPoint.parameter = n.real;
            return Member();
        }
        if (!n.wholeOk || !std::isfinite(n.whole))
            Fail("number out of range");
        const double v = n.whole;
        const bool whole = v == std::floor(v);
        if (m_state == State::RootValue && m_key == "version")
        {
            if (!whole || v < 1)
                Fail("must be a whole number from 1");
            if (v > MapFormatVersion)
                Fail("this map was written by a newer editor (version " + ShortestText(v) +
                     "; this editor reads up to " + std::to_string(MapFormatVersion) + ")");
            m_sawVersion = true;
            return Root();
        }
        if (m_state == State::ObjectValue && m_key == "id")
        {
            if (!whole || v < 1 || v > 4294967295.0)
                Fail("must be a whole number from 1");
            m_id = static_cast<ObjectId>(v);
            m_have |= HaveId;
            return Member();
        }
        if (m_state == State::WayPointValue && m_key == "number")
        {
            if (!whole || v < 1 || v > 2147483647.0)
                Fail("must be a whole number from 1");
            m_wayPoint.number = static_cast<int>(v);
            m_have |= HaveNumber;
            return Member();
        }
        Fail("unexpected number");
    }

    [[noreturn]] void FailList(const std::string& reason) const { FailAt(m_arrayAt, m_key + " " + reason); }

    // The list's i-th number as a float; out of range is refused by name.
    float Real(std::size_t i) const
    {
        if (!m_numbers[i].realOk)
            FailAt(m_arrayAt, m_key + "[" + std::to_string(i) + "]: number out of range");
        return m_numbers[i].real;
    }

    glm::vec3 Vector3() const
    {
        if (m_numbers.size() != 3)
            FailList("needs 3 numbers");
        return {Real(0), Real(1), Real(2)};
    }

    glm::quat Rotation() const
    {
        if (m_numbers.size() != 4)
            FailList("needs 4 numbers");
        const std::optional<glm::quat> q = StorableRotation(glm::quat(Real(3), Real(0), Real(1), Real(2)));
        if (!q)
            FailList("must not be zero");
        return *q;
    }

    bool EndNumbers()
    {
        if (m_state == State::ObjectValue && m_key == "position")
        {
            m_transform.position = Vector3();
            m_have |= HavePosition;
        }
        else if (m_state == State::ObjectValue && m_key == "scale")
            m_transform.scale = Vector3();
        else if (m_state == State::ObjectValue && m_key == "rotation")
            m_transform.rotation = Rotation();
        else if (m_state == State::WayPointValue && m_key == "position")
        {
            m_wayPoint.position = Vector3();
            m_have |= HavePosition;
        }
        else if (m_state == State::PathValue && m_key == "nodes")
        {
            for (const NumberValue& number : m_numbers)
            {
                const double n = number.whole;
                if (!number.wholeOk || n != std::floor(n) || n < 1 || n > 2147483647.0)
                    FailList("must list waypoint numbers");
                m_nodes.push_back(static_cast<int>(n));
            }
            m_have |= HaveNodes;
        }
        else
            Fail("unexpected list");
        return Member();
    }

    void Require(unsigned flag, const char* what) const
    {
        if (!(m_have & flag))
            FailAt(m_objectAt, std::string(what) + " is missing");
    }

    // Every few thousand items, how far the text is read; a "no" stops.
    void Tick()
    {
        if (!m_progress || !*m_progress || ++m_items % 4096 != 0)
            return;
        const double through = static_cast<double>(m_stream.Tell()) / static_cast<double>(m_stream.end - m_stream.head);
        if (!(*m_progress)(m_progressFrom + (1 - m_progressFrom) * through))
            throw MapReadCancelled();
    }

    bool EndMapObject()
    {
        Tick();
        Require(HaveId, "id");
        Require(HaveKind, "kind");
        Require(HavePosition, "position");
        if (!m_map.InsertObject(m_id, m_kind, m_name, m_transform))
            FailAt(m_objectAt, "id " + std::to_string(m_id) + " is used twice");
        m_state = State::Objects;
        return true;
    }

    bool EndWayPoint()
    {
        Tick();
        Require(HaveNumber, "number");
        Require(HavePosition, "position");
        if (!m_map.InsertWayPoint(m_wayPoint))
            FailAt(m_objectAt, "waypoint number " + std::to_string(m_wayPoint.number) + " is used twice");
        m_state = State::WayPoints;
        return true;
    }

    bool EndPath()
    {
        Require(HaveNodes, "nodes");
        const std::uint32_t path = m_map.AddPath();
        for (int n : m_nodes)
            m_map.AppendNodeUnchecked(path, n);
        m_pathPlaces.emplace_back(path, m_objectAt);
        m_state = State::Paths;
        return true;
    }

    MapModel& m_map;
    const PlaceStream& m_stream;
    const ReadProgress* m_progress;
    double m_progressFrom; // where the parse starts on the 0..1 scale
    std::size_t m_items = 0;
    State m_state = State::Document;
    State m_return = State::Document;
    std::string m_key;
    std::size_t m_keyAt = 0, m_objectAt = 0, m_arrayAt = 0;
    bool m_sawFormat = false, m_sawVersion = false;
    unsigned m_have = 0;
    std::vector<NumberValue> m_numbers;
    unsigned m_rootKeys = 0, m_memberKeys = 0; // members seen in the current object, as KeyBit
    ObjectId m_id = 0;
    std::string m_kind, m_name;
    Transform m_transform;
    WayPointRecord m_wayPoint;
    std::vector<int> m_nodes;
    std::vector<std::pair<std::uint32_t, std::size_t>> m_pathPlaces;
};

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

std::unique_ptr<MapModel> ParseMapText(const std::string& text, const std::string& fileName,
                                       std::shared_ptr<const LibraryData> library, const ReadProgress& progress,
                                       double progressFrom)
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
    // Room for the objects up front saves growing the tables again and
    // again on big maps.
    map->Reserve(ObjectEstimate(text));
    PlaceStream stream(text.data(), text.size(), start);
    MapHandler handler(*map, stream, &progress, progressFrom);
    rapidjson::Reader reader;
    std::size_t offset = 0;
    std::string reason;
    try
    {
        // Numbers are handed over as text and converted by std::from_chars:
        // the reader's own conversion of long numbers is not safe.
        const rapidjson::ParseResult result =
            reader.Parse<rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseValidateEncodingFlag>(stream,
                                                                                                         handler);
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
