#include "game/MapFastReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string_view>

#include "game/MapNumbers.h"
#include "game/MapReadList.h"
#include "game/ObjectProperties.h"
#include "game/Utf8.h"

namespace vel::game
{

namespace
{

using namespace reading;

// Thrown at the first byte the fast path does not take: the exact reader
// reads the whole text instead.
struct NotTaken
{
};

// The object lines in the writer's own form, one after the other: each
// check either matches exactly what the writer writes or gives up.
class LineReader
{
public:
    LineReader(const char* at, const char* end) : m_at(at), m_end(end) {}

    const char* At() const { return m_at; }

    void Expect(std::string_view literal)
    {
        if (static_cast<std::size_t>(m_end - m_at) < literal.size() ||
            std::memcmp(m_at, literal.data(), literal.size()) != 0)
            throw NotTaken{};
        m_at += literal.size();
    }
    bool Accept(std::string_view literal)
    {
        if (static_cast<std::size_t>(m_end - m_at) < literal.size() ||
            std::memcmp(m_at, literal.data(), literal.size()) != 0)
            return false;
        m_at += literal.size();
        return true;
    }

    // A string without escapes or control characters, valid UTF-8; its
    // text in place.
    std::string_view String()
    {
        Expect("\"");
        const char* start = m_at;
        bool ascii = true;
        while (m_at < m_end && *m_at != '"')
        {
            const auto c = static_cast<unsigned char>(*m_at);
            if (c < 0x20 || c == '\\')
                throw NotTaken{};
            ascii = ascii && c < 0x80;
            ++m_at;
        }
        if (m_at == m_end)
            throw NotTaken{};
        const std::string_view text(start, static_cast<std::size_t>(m_at - start));
        ++m_at;
        if (!ascii && !IsValidUtf8(text))
            throw NotTaken{};
        return text;
    }

    // A number in JSON's form, short enough that no reader refuses it as
    // too big (the exact reader takes longer ones).
    std::string_view Number()
    {
        const char* start = m_at;
        const auto digits = [&] {
            const char* from = m_at;
            while (m_at < m_end && *m_at >= '0' && *m_at <= '9')
                ++m_at;
            return m_at - from;
        };
        Accept("-");
        if (Accept("0"))
        {
            if (m_at < m_end && *m_at >= '0' && *m_at <= '9')
                throw NotTaken{};
        }
        else if (digits() == 0)
            throw NotTaken{};
        if (Accept(".") && digits() == 0)
            throw NotTaken{};
        if (m_at < m_end && (*m_at == 'e' || *m_at == 'E'))
        {
            ++m_at;
            if (!Accept("+"))
                Accept("-");
            const auto n = digits();
            if (n == 0 || n > 2)
                throw NotTaken{};
        }
        if (m_at - start > 32)
            throw NotTaken{};
        return std::string_view(start, static_cast<std::size_t>(m_at - start));
    }

    // "[a, b, c]" as the reader's list, checked as it checks it.
    void Numbers(NumberList& list)
    {
        list.numbers.clear();
        Expect("[");
        do
        {
            const std::string_view n = Number();
            list.numbers.push_back(ConvertNumber(n.data(), n.size(), false, true));
        } while (Accept(", "));
        Expect("]");
    }

    double Whole()
    {
        const std::string_view n = Number();
        const NumberValue v = ConvertNumber(n.data(), n.size(), true, false);
        if (!v.wholeOk)
            throw NotTaken{};
        return v.whole;
    }

    // {"name": ["type", value], ...}, in the reader's order afterwards.
    void Properties(PropertyList& list)
    {
        list.clear();
        Expect("{");
        do
        {
            const std::string_view name = String();
            if (name.empty())
                throw NotTaken{};
            for (const Property& p : list)
                if (p.name == name)
                    throw NotTaken{};
            Expect(": [");
            const std::optional<PropertyType> type = ParseTypeName(String());
            if (!type)
                throw NotTaken{};
            Expect(", ");
            std::optional<PropertyValue> value;
            if (m_at < m_end && *m_at == '"')
                value = ParseValueInForm(*type, PropertyType::String, String(), nullptr);
            else if (Accept("true"))
                value = ParseValueInForm(*type, PropertyType::Bool, "true", nullptr);
            else if (Accept("false"))
                value = ParseValueInForm(*type, PropertyType::Bool, "false", nullptr);
            else
                value = ParseValueInForm(*type, PropertyType::Int, Number(), nullptr);
            if (!value)
                throw NotTaken{};
            Expect("]");
            list.push_back(Property{std::string(name), std::move(*value)});
        } while (Accept(", "));
        Expect("}");
        std::sort(list.begin(), list.end(), [](const Property& a, const Property& b) { return a.name < b.name; });
    }

private:
    const char* m_at;
    const char* m_end;
};

constexpr std::string_view ObjectsOpen = "\n  \"objects\": [\n";
constexpr std::string_view ListClose = "\n  ]";

// Object lines, read whole into the map one after the other, wherever they
// come from (a text in memory, a file read in chunks).
class ObjectLines
{
public:
    ObjectLines(MapModel& map, std::function<void(std::size_t bytesRead)> tellProgress)
        : m_map(map), m_tellProgress(std::move(tellProgress))
    {
    }

    // Reads the complete lines of [begin, end) and returns where the first
    // incomplete one starts (`end` when none is). `done`: the last line of
    // the list (one without a comma) was read; nothing may follow it.
    const char* Read(const char* begin, const char* end, bool& done)
    {
        const char* at = begin;
        while (at < end && !done)
        {
            const auto* newline = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            if (!newline)
                return at;
            LineReader scan(at, newline + 1);
            ReadObject(scan);
            if (!scan.Accept(",\n"))
            {
                scan.Expect("\n");
                done = true;
            }
            if (scan.At() != newline + 1)
                throw NotTaken{};
            m_read += static_cast<std::size_t>(newline + 1 - at);
            at = newline + 1;
        }
        if (done && at != end)
            throw NotTaken{};
        return at;
    }

    // References to objects: every one names an object of the map.
    bool ReferencesHold() const
    {
        for (ObjectId id : m_referring)
            for (const Property& p : m_map.Properties(id))
                if (const auto* ref = std::get_if<ObjectRef>(&p.value); ref && ref->id && !m_map.Find(ref->id))
                    return false;
        return true;
    }

private:
    void ReadObject(LineReader& scan)
    {
        Transform transform;
        ObjectLayerState layerState;
        scan.Expect("    {\"id\": ");
        const double whole = scan.Whole();
        if (whole < 1 || whole > 4294967295.0 || whole != static_cast<double>(static_cast<ObjectId>(whole)))
            throw NotTaken{};
        const auto id = static_cast<ObjectId>(whole);
        scan.Expect(", \"kind\": ");
        m_kind.assign(scan.String());
        if (m_kind.empty())
            throw NotTaken{};
        scan.Expect(", \"name\": ");
        m_name.assign(scan.String());
        // The exact reader's own checks: a refusal is a ParseFailure.
        scan.Expect(", \"position\": ");
        scan.Numbers(m_list);
        transform.position = m_list.Vector3(Position);
        scan.Expect(", \"rotation\": ");
        scan.Numbers(m_list);
        transform.rotation = m_list.Rotation(Rotation);
        scan.Expect(", \"scale\": ");
        scan.Numbers(m_list);
        transform.scale = m_list.Vector3(Scale);
        if (scan.Accept(", \"layer\": "))
        {
            const double layer = scan.Whole();
            if (layer < 0 || layer > 65535 || layer != static_cast<double>(static_cast<LayerId>(layer)))
                throw NotTaken{};
            layerState.layer = static_cast<LayerId>(layer);
        }
        if (scan.Accept(", \"hidden\": true"))
            layerState.flags |= ObjectHidden;
        if (scan.Accept(", \"locked\": true"))
            layerState.flags |= ObjectLocked;
        const bool hasProperties = scan.Accept(", \"properties\": ");
        if (hasProperties)
            scan.Properties(m_properties);
        scan.Expect("}");
        if (!m_map.FindLayer(layerState.layer) || !m_map.InsertObject(id, m_kind, m_name, transform, layerState))
            throw NotTaken{};
        if (hasProperties)
        {
            if (std::any_of(m_properties.begin(), m_properties.end(),
                            [](const Property& p) { return p.Type() == PropertyType::Object; }))
                m_referring.push_back(id);
            m_map.LoadProperties(id, m_properties);
        }
        if (m_tellProgress && ++m_count % 4096 == 0)
            m_tellProgress(m_read);
    }

    const std::string Position = "position", Rotation = "rotation", Scale = "scale";
    MapModel& m_map;
    std::function<void(std::size_t)> m_tellProgress;
    NumberList m_list;
    PropertyList m_properties;
    std::string m_kind, m_name;
    std::vector<ObjectId> m_referring;
    std::size_t m_count = 0, m_read = 0;
};

// The rest of the map around an empty object list, by `readSkeleton`;
// null when it is refused or holds objects.
std::unique_ptr<MapModel> ReadAround(std::string_view head, std::string_view tail, const SkeletonReader& readSkeleton)
{
    // Layers named after the objects are refused by the exact reader (they
    // must come first): so is any mention of them there here.
    if (tail.find("\"layers\"") != std::string_view::npos)
        return nullptr;
    std::string skeleton;
    skeleton.reserve(head.size() + ObjectsOpen.size() + tail.size());
    skeleton.append(head);
    skeleton += "\n  \"objects\": [";
    skeleton.append(tail);
    std::unique_ptr<MapModel> map = readSkeleton(skeleton);
    return map && map->ObjectCount() == 0 ? std::move(map) : nullptr;
}

// What `read` gives, or null where the fast path leaves the map to the
// exact reader.
template <class Read>
std::unique_ptr<MapModel> UnlessRefused(Read read)
{
    try
    {
        return read();
    }
    catch (const NotTaken&)
    {
        return nullptr;
    }
    catch (const ParseFailure&)
    {
        return nullptr;
    }
}

} // namespace

std::unique_ptr<MapModel> ReadMapTextFast(const std::string& text, const SkeletonReader& readSkeleton,
                                          const ReadProgress& progress, double progressFrom)
{
    const std::size_t open = text.find(ObjectsOpen);
    if (open == std::string::npos)
        return nullptr;
    const std::size_t first = open + ObjectsOpen.size();
    // Where the list closes: no line of an object holds a line break (no
    // string of the form may), so the first line that closes a list closes
    // it; the lines must end exactly there.
    const std::size_t close = text.find(ListClose, first);
    if (close == std::string::npos)
        return nullptr;
    return UnlessRefused([&]() -> std::unique_ptr<MapModel> {
        // The rest of the map (its layers first of all) by the exact reader,
        // around an empty list; then the lines, straight into the map.
        std::unique_ptr<MapModel> map =
            ReadAround(std::string_view(text).substr(0, open), std::string_view(text).substr(close + 3), readSkeleton);
        if (!map)
            return nullptr;
        map->Reserve(static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(first),
                                                         text.begin() + static_cast<std::ptrdiff_t>(close), '\n')) +
                     1);
        const double span = static_cast<double>(close - first);
        ObjectLines lines(*map, [&](std::size_t read) {
            if (progress && !progress(progressFrom + (1 - progressFrom) * static_cast<double>(read) / span))
                throw MapReadCancelled();
        });
        bool done = false;
        if (lines.Read(text.data() + first, text.data() + close + 1, done) != text.data() + close + 1 || !done)
            return nullptr;
        return lines.ReferencesHold() ? std::move(map) : nullptr;
    });
}

std::unique_ptr<MapModel> ReadMapFileFast(const std::string& path, const SkeletonReader& readSkeleton,
                                          const ReadProgress& progress, std::size_t chunkBytes)
{
    // Never blocking: a named pipe is no map (the caller says so).
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info{};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    const auto size = static_cast<std::size_t>(info.st_size);
    chunkBytes = std::max<std::size_t>(chunkBytes, 16);
    std::string chunk(chunkBytes, '\0');
    // Bytes [from, from + want) of the file into `chunk`; what came.
    const auto readAt = [&](std::size_t from, std::size_t want) -> std::string_view {
        std::size_t got = 0;
        while (got < want)
        {
            const ssize_t n = ::pread(fd, chunk.data() + got, want - got, static_cast<off_t>(from + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        return std::string_view(chunk.data(), got);
    };
    // The next chunk from `at` on (empty at the file's end), `at` moved past it.
    std::size_t at = 0;
    const auto next = [&] {
        const std::string_view part = readAt(at, std::min(chunkBytes, size - std::min(size, at)));
        at += part.size();
        return part;
    };
    return UnlessRefused([&]() -> std::unique_ptr<MapModel> {
        // First pass: the head up to the object list, where the list closes
        // (the first line closing a list after it, as in a text) and the
        // tail after it; the lines are only counted.
        constexpr std::size_t HeadLimit = std::size_t{64} << 20;
        std::string head, tail;
        std::size_t open = std::string::npos, close = std::string::npos, lineBreaks = 0;
        while (open == std::string::npos)
        {
            const std::string_view part = next();
            if (part.empty() || head.size() > HeadLimit)
                return nullptr;
            head.append(part);
            const std::size_t from = head.size() > part.size() + ObjectsOpen.size() ? head.size() - part.size() - ObjectsOpen.size() : 0;
            open = head.find(ObjectsOpen, from);
        }
        const std::size_t first = open + ObjectsOpen.size();
        // What of the head lies past the list's opening is looked at again
        // with the rest.
        std::string window = head.substr(first);
        head.resize(open);
        std::size_t windowAt = first; // the file's offset of window[0]
        for (;;)
        {
            const std::size_t found = window.find(ListClose);
            if (found != std::string::npos)
            {
                close = windowAt + found;
                lineBreaks += static_cast<std::size_t>(std::count(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(found), '\n'));
                tail.assign(window, found + 3, std::string::npos);
                break;
            }
            // Keep the last bytes: the closing may straddle two chunks.
            const std::size_t keep = std::min(window.size(), ListClose.size() - 1);
            lineBreaks += static_cast<std::size_t>(std::count(window.begin(), window.end() - static_cast<std::ptrdiff_t>(keep), '\n'));
            window.erase(0, window.size() - keep);
            windowAt = at - window.size();
            const std::string_view part = next();
            if (part.empty())
                return nullptr;
            window.append(part);
        }
        window = std::string();
        for (std::string_view part = next(); !part.empty(); part = next())
            tail.append(part);
        std::unique_ptr<MapModel> map = ReadAround(head, tail, readSkeleton);
        head = tail = std::string();
        if (!map)
            return nullptr;
        map->Reserve(lineBreaks + 1);

        // Second pass: the lines, a chunk at a time, straight into the map.
        const std::size_t end = close + 1; // after the last line's break
        const double span = static_cast<double>(end - first);
        ObjectLines lines(*map, [&](std::size_t read) {
            if (progress && !progress(static_cast<double>(read) / span))
                throw MapReadCancelled();
        });
        std::string buffer;
        bool done = false;
        for (std::size_t from = first; from < end;)
        {
            const std::string_view part = readAt(from, std::min(chunkBytes, end - from));
            if (part.empty())
                return nullptr;
            from += part.size();
            buffer.append(part);
            const char* stop = lines.Read(buffer.data(), buffer.data() + buffer.size(), done);
            buffer.erase(0, static_cast<std::size_t>(stop - buffer.data()));
        }
        if (!done || !buffer.empty())
            return nullptr;
        return lines.ReferencesHold() ? std::move(map) : nullptr;
    });
}

} // namespace vel::game
