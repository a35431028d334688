#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include "game/MapFile.h"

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
    PlaceStream(const char* text, std::size_t size) : head(text), at(text), end(text + size) {}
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
    MapHandler(MapModel& map, const PlaceStream& stream) : m_map(map), m_stream(stream) {}

    bool Null() { Fail("unexpected null"); }
    bool Bool(bool) { Fail("unexpected true or false"); }
    bool Int(int v) { return Number(v); }
    bool Uint(unsigned v) { return Number(v); }
    bool Int64(std::int64_t v) { return Number(static_cast<double>(v)); }
    bool Uint64(std::uint64_t v) { return Number(static_cast<double>(v)); }
    bool Double(double v) { return Number(v); }

    bool String(const char* text, rapidjson::SizeType length, bool)
    {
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
            m_have = 0;
            m_name.clear();
            m_transform = Transform{};
            m_state = State::ObjectKey;
            return true;
        case State::WayPoints:
            m_objectAt = Here() - 1;
            m_have = 0;
            m_wayPoint = WayPointRecord{};
            m_state = State::WayPointKey;
            return true;
        case State::Paths:
            m_objectAt = Here() - 1;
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

    bool Number(double v)
    {
        if (!std::isfinite(v) || std::abs(v) > 3.4e38)
            Fail("number out of range");
        if (m_state == State::Numbers)
        {
            m_numbers.push_back(v);
            return true;
        }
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
        if (m_state == State::WayPointValue && m_key == "parameter")
        {
            m_wayPoint.parameter = static_cast<float>(v);
            return Member();
        }
        Fail("unexpected number");
    }

    [[noreturn]] void FailList(const std::string& reason) const { FailAt(m_arrayAt, m_key + " " + reason); }

    glm::vec3 Vector3() const
    {
        if (m_numbers.size() != 3)
            FailList("needs 3 numbers");
        return {static_cast<float>(m_numbers[0]), static_cast<float>(m_numbers[1]), static_cast<float>(m_numbers[2])};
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
        {
            if (m_numbers.size() != 4)
                FailList("needs 4 numbers");
            m_transform.rotation = glm::quat(static_cast<float>(m_numbers[3]), static_cast<float>(m_numbers[0]),
                                             static_cast<float>(m_numbers[1]), static_cast<float>(m_numbers[2]));
        }
        else if (m_state == State::WayPointValue && m_key == "position")
        {
            m_wayPoint.position = Vector3();
            m_have |= HavePosition;
        }
        else if (m_state == State::PathValue && m_key == "nodes")
        {
            for (double n : m_numbers)
            {
                if (n != std::floor(n) || n < 1 || n > 2147483647.0)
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

    bool EndMapObject()
    {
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
    State m_state = State::Document;
    State m_return = State::Document;
    std::string m_key;
    std::size_t m_keyAt = 0, m_objectAt = 0, m_arrayAt = 0;
    bool m_sawFormat = false, m_sawVersion = false;
    unsigned m_have = 0;
    std::vector<double> m_numbers;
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

} // namespace

std::unique_ptr<MapModel> ReadMapText(const std::string& text, const std::string& fileName,
                                      std::shared_ptr<const LibraryData> library)
{
    auto map = std::make_unique<MapModel>(std::move(library));
    // The reader stops at a zero byte; one inside the text is an error.
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos)
    {
        int line = 0, column = 0;
        LineAndColumn(text, zero, line, column);
        throw MapFileError(fileName, line, column, "unexpected zero byte");
    }
    // One object per line in files we write: room for that many up front
    // saves growing the tables again and again on big maps.
    map->Reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
    PlaceStream stream(text.data(), text.size());
    MapHandler handler(*map, stream);
    rapidjson::Reader reader;
    std::size_t offset = 0;
    std::string reason;
    try
    {
        // Full precision, so that every number reads back exactly as written.
        const rapidjson::ParseResult result =
            reader.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseValidateEncodingFlag>(stream, handler);
        if (result.IsError())
        {
            offset = result.Offset();
            reason = rapidjson::GetParseError_En(result.Code());
            if (!reason.empty() && reason.back() == '.')
                reason.pop_back();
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
    int line = 0, column = 0;
    LineAndColumn(text, offset, line, column);
    throw MapFileError(fileName, line, column, reason);
}

std::unique_ptr<MapModel> LoadMapFile(const std::string& path, std::shared_ptr<const LibraryData> library)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw zep::Error("Cannot open " + path + ": " + std::strerror(errno));
    std::string text;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size > 0)
    {
        text.resize(static_cast<std::size_t>(size));
        in.seekg(0);
        in.read(text.data(), size);
    }
    if (size < 0 || in.bad() || (size > 0 && in.gcount() != size))
        throw zep::Error("Cannot read " + path);
    return ReadMapText(text, path, std::move(library));
}

} // namespace vel::game
