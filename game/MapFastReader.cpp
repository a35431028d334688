#include "game/MapFastReader.h"

#include <algorithm>
#include <cstring>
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
    const std::size_t close = text.find("\n  ]", first);
    if (close == std::string::npos)
        return nullptr;
    const std::size_t tail = close + 3; // the closing bracket
    // Layers named after the objects are refused by the exact reader (they
    // must come first): so is any mention of them there here.
    if (text.find("\"layers\"", tail) != std::string::npos)
        return nullptr;
    try
    {
        // The rest of the map (its layers first of all) by the exact reader,
        // around an empty list; then the lines, straight into the map.
        std::string skeleton;
        skeleton.reserve(open + ObjectsOpen.size() + text.size() - tail);
        skeleton.append(text, 0, open);
        skeleton += "\n  \"objects\": [";
        skeleton.append(text, tail, std::string::npos);
        std::unique_ptr<MapModel> map = readSkeleton(skeleton);
        skeleton = std::string();
        if (!map || map->ObjectCount() != 0)
            return nullptr;
        map->Reserve(static_cast<std::size_t>(
            std::count(text.begin() + static_cast<std::ptrdiff_t>(first), text.begin() + static_cast<std::ptrdiff_t>(close), '\n')) + 1);
        LineReader scan(text.data() + first, text.data() + close + 1);
        NumberList list;
        const std::string position = "position", rotation = "rotation", scale = "scale";
        PropertyList properties;
        std::string kind, name;
        std::vector<ObjectId> referring;
        const double span = static_cast<double>(close - first);
        std::size_t count = 0;
        for (;;)
        {
            Transform transform;
            ObjectLayerState layerState;
            scan.Expect("    {\"id\": ");
            const double whole = scan.Whole();
            if (whole < 1 || whole > 4294967295.0 || whole != static_cast<double>(static_cast<ObjectId>(whole)))
                throw NotTaken{};
            const auto id = static_cast<ObjectId>(whole);
            scan.Expect(", \"kind\": ");
            kind.assign(scan.String());
            if (kind.empty())
                throw NotTaken{};
            scan.Expect(", \"name\": ");
            name.assign(scan.String());
            // The exact reader's own checks: a refusal is a ParseFailure.
            scan.Expect(", \"position\": ");
            scan.Numbers(list);
            transform.position = list.Vector3(position);
            scan.Expect(", \"rotation\": ");
            scan.Numbers(list);
            transform.rotation = list.Rotation(rotation);
            scan.Expect(", \"scale\": ");
            scan.Numbers(list);
            transform.scale = list.Vector3(scale);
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
                scan.Properties(properties);
            scan.Expect("}");
            if (!map->FindLayer(layerState.layer) || !map->InsertObject(id, kind, name, transform, layerState))
                return nullptr;
            if (hasProperties)
            {
                if (std::any_of(properties.begin(), properties.end(),
                                [](const Property& p) { return p.Type() == PropertyType::Object; }))
                    referring.push_back(id);
                map->LoadProperties(id, properties);
            }
            if (progress && ++count % 4096 == 0 &&
                !progress(progressFrom + (1 - progressFrom) * static_cast<double>(scan.At() - (text.data() + first)) / span))
                throw MapReadCancelled();
            if (scan.Accept(",\n"))
                continue;
            scan.Expect("\n");
            if (scan.At() != text.data() + close + 1)
                throw NotTaken{};
            break;
        }
        for (ObjectId id : referring)
            for (const Property& p : map->Properties(id))
                if (const auto* ref = std::get_if<ObjectRef>(&p.value); ref && ref->id && !map->Find(ref->id))
                    return nullptr;
        return map;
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

} // namespace vel::game
