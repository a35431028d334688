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

float Real(const NumberList& list, std::size_t i)
{
    if (!list.numbers[i].realOk)
        throw NotTaken{};
    return list.numbers[i].real;
}

constexpr std::string_view ObjectsOpen = "\n  \"objects\": [\n";

} // namespace

std::unique_ptr<MapModel> ReadMapTextFast(const std::string& text, const SkeletonReader& readSkeleton,
                                          const ReadProgress& progress, double progressFrom)
{
    const std::size_t open = text.find(ObjectsOpen);
    if (open == std::string::npos)
        return nullptr;
    const std::size_t first = open + ObjectsOpen.size();
    try
    {
        // The objects' lines, then what follows them; the rest of the map
        // (its layers first of all) is read by the exact reader around an
        // empty list.
        const std::size_t lines = static_cast<std::size_t>(
            std::count(text.begin() + static_cast<std::ptrdiff_t>(first), text.end(), '\n'));
        LineReader scan(text.data() + first, text.data() + text.size());
        // Where the list closes: found by reading the lines, so the
        // skeleton is known only after them; the objects wait meanwhile.
        struct Parsed
        {
            ObjectId id;
            std::string_view kind, name;
            Transform transform;
            ObjectLayerState layerState;
            PropertyList properties;
        };
        std::vector<Parsed> objects;
        objects.reserve(std::min(lines, text.size() / 48 + 1));
        NumberList list;
        const double span = static_cast<double>(text.size() - first);
        for (;;)
        {
            Parsed o{};
            scan.Expect("    {\"id\": ");
            const double id = scan.Whole();
            if (id < 1 || id > 4294967295.0 || id != static_cast<double>(static_cast<ObjectId>(id)))
                throw NotTaken{};
            o.id = static_cast<ObjectId>(id);
            scan.Expect(", \"kind\": ");
            o.kind = scan.String();
            if (o.kind.empty())
                throw NotTaken{};
            scan.Expect(", \"name\": ");
            o.name = scan.String();
            scan.Expect(", \"position\": ");
            scan.Numbers(list);
            if (list.numbers.size() != 3)
                throw NotTaken{};
            o.transform.position = {Real(list, 0), Real(list, 1), Real(list, 2)};
            scan.Expect(", \"rotation\": ");
            scan.Numbers(list);
            if (list.numbers.size() != 4)
                throw NotTaken{};
            const std::optional<glm::quat> q =
                StorableRotation(glm::quat(Real(list, 3), Real(list, 0), Real(list, 1), Real(list, 2)));
            if (!q)
                throw NotTaken{};
            o.transform.rotation = *q;
            scan.Expect(", \"scale\": ");
            scan.Numbers(list);
            if (list.numbers.size() != 3)
                throw NotTaken{};
            o.transform.scale = {Real(list, 0), Real(list, 1), Real(list, 2)};
            if (scan.Accept(", \"layer\": "))
            {
                const double layer = scan.Whole();
                if (layer < 0 || layer > 65535 || layer != static_cast<double>(static_cast<LayerId>(layer)))
                    throw NotTaken{};
                o.layerState.layer = static_cast<LayerId>(layer);
            }
            if (scan.Accept(", \"hidden\": true"))
                o.layerState.flags |= ObjectHidden;
            if (scan.Accept(", \"locked\": true"))
                o.layerState.flags |= ObjectLocked;
            if (scan.Accept(", \"properties\": "))
                scan.Properties(o.properties);
            scan.Expect("}");
            objects.push_back(std::move(o));
            if (progress && objects.size() % 4096 == 0 &&
                !progress(progressFrom + (1 - progressFrom) * 0.8 *
                                             static_cast<double>(scan.At() - (text.data() + first)) / span))
                throw MapReadCancelled();
            if (scan.Accept(",\n"))
                continue;
            scan.Expect("\n  ]");
            break;
        }
        // Layers named after the objects are refused by the exact reader
        // (they must come first): so is any mention of them there here.
        if (std::string_view(scan.At(), static_cast<std::size_t>(text.data() + text.size() - scan.At()))
                .find("\"layers\"") != std::string_view::npos)
            return nullptr;
        // The skeleton: the text with an empty list in place of the lines.
        std::string skeleton;
        skeleton.reserve(first + static_cast<std::size_t>(text.data() + text.size() - scan.At()) + 1);
        skeleton.append(text, 0, open);
        skeleton += "\n  \"objects\": [";
        skeleton.append(scan.At() - 1, text.data() + text.size()); // from the closing bracket
        std::unique_ptr<MapModel> map = readSkeleton(skeleton);
        if (!map || map->ObjectCount() != 0)
            return nullptr;
        map->Reserve(objects.size());
        std::vector<ObjectId> referring;
        std::string kind, name;
        for (Parsed& o : objects)
        {
            if (!map->FindLayer(o.layerState.layer))
                return nullptr;
            kind.assign(o.kind);
            name.assign(o.name);
            if (!map->InsertObject(o.id, kind, name, o.transform, o.layerState))
                return nullptr;
            if (!o.properties.empty())
            {
                if (std::any_of(o.properties.begin(), o.properties.end(),
                                [](const Property& p) { return p.Type() == PropertyType::Object; }))
                    referring.push_back(o.id);
                map->LoadProperties(o.id, o.properties);
            }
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
