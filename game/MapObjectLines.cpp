/*
 * Reads map object lines in one exact textual form and inserts the objects into the map. The
 * parser cuts its input into whole lines, and a cursor over each line fills one object in a batch,
 * with property lists kept in a separate array of that batch. The inserter then moves a finished
 * batch into the map, where the layers and assemblies its objects name must already exist.
 * References between objects can be judged only after the last batch, by a separate call. Text
 * that departs from the form ends the work with a NotTaken exception rather than a repair.
 */
#include "game/MapObjectLines.h"

#include <algorithm>
#include <cstring>

#include "game/MapNumbers.h"
#include "game/ObjectProperties.h"
#include "game/Utf8.h"
#include "game/MapReadRecords.h"

namespace vel::game::reading
{

namespace
{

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
        // A mismatch leaves the position untouched, so callers can try one alternative after
        // another without stepping back.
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
            // The cast matters where char is signed: bytes from 0x80 up would be negative there
            // and be refused as control characters.
            const auto c = static_cast<unsigned char>(*m_at);
            if (c < 0x20 || c == '\\')
                throw NotTaken{};
            ascii = ascii && c < 0x80;
            ++m_at;
        }
        if (m_at == m_end)
            throw NotTaken{};
        // The view points into the input and is valid only as long as that buffer is.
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
        // A leading zero must stand alone: "0.5" passes, "05" is refused.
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
            // Counts digits, not value: "1e99" passes, while "1e100" and "1e005" are refused.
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
            // Neither the count nor realOk is checked here: "1e99" overflows a float and enters
            // the list with realOk false. An empty "[]" is refused, since a number is read before
            // the closing bracket is looked for.
            list.numbers.push_back(ConvertNumber(n.data(), n.size(), false, true));
        } while (Accept(", "));
        Expect("]");
    }

    // Checks only that the text converts to a double, so "2.5" comes back as 2.5. Callers must
    // test the range and refuse fractions themselves.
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
            // The list is still in file order here, so a repeated name is found by a plain search.
            for (const Property& p : list)
                if (p.name == name)
                    throw NotTaken{};
            Expect(": [");
            const std::optional<PropertyType> type = ParseTypeName(String());
            if (!type)
                throw NotTaken{};
            Expect(", ");
            std::optional<PropertyValue> value;
            // The first character picks the form the value was written in, which is passed beside
            // the declared type. Every number goes in as the Int form, even "1.5"; an empty result
            // means the pair was not accepted.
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


const std::string Position = "position", Rotation = "rotation", Scale = "scale";

void ParseObject(LineReader& scan, NumberList& list, ObjectBatch& batch)
{
    // The object joins the batch before it is read, so a throw leaves it there half filled and the
    // batch must not be inserted.
    ParsedObject& o = batch.objects.emplace_back();
    scan.Expect("    {\"id\": ");
    const double whole = scan.Whole();
    // The range is tested first because casting a double outside the target's range is undefined.
    // The cast back then refuses fractions: 2.5 becomes 2, which differs.
    if (whole < 1 || whole > 4294967295.0 || whole != static_cast<double>(static_cast<ObjectId>(whole)))
        throw NotTaken{};
    o.id = static_cast<ObjectId>(whole);
    scan.Expect(", \"kind\": ");
    o.kind = scan.String();
    if (o.kind.empty())
        throw NotTaken{};
    scan.Expect(", \"name\": ");
    o.name = scan.String();
    // The exact reader's own checks: a refusal is a ParseFailure.
    scan.Expect(", \"position\": ");
    scan.Numbers(list);
    o.transform.position = list.Vector3(Position);
    scan.Expect(", \"rotation\": ");
    scan.Numbers(list);
    o.transform.rotation = list.Rotation(Rotation);
    scan.Expect(", \"scale\": ");
    scan.Numbers(list);
    o.transform.scale = list.Vector3(Scale);
    // The optional fields have a fixed order. One out of place, or "hidden": false, matches
    // nothing here and fails at the closing brace.
    if (scan.Accept(", \"layer\": "))
    {
        const double layer = scan.Whole();
        // Zero is a valid layer, unlike object and group ids, which start at 1.
        if (layer < 0 || layer > 65535 || layer != static_cast<double>(static_cast<LayerId>(layer)))
            throw NotTaken{};
        o.layerState.layer = static_cast<LayerId>(layer);
    }
    if (scan.Accept(", \"hidden\": true"))
        o.layerState.flags |= ObjectHidden;
    if (scan.Accept(", \"locked\": true"))
        o.layerState.flags |= ObjectLocked;
    if (scan.Accept(", \"group\": "))
    {
        const double group = scan.Whole();
        if (group < 1 || group > 4294967295.0 || group != static_cast<double>(static_cast<AssemblyId>(group)))
            throw NotTaken{};
        o.layerState.assembly = static_cast<AssemblyId>(group);
    }
    if (scan.Accept(", \"properties\": "))
    {
        // The index is taken before the list is appended: with two lists present it is 2, the new
        // list's place.
        o.properties = static_cast<std::uint32_t>(batch.properties.size());
        scan.Properties(batch.properties.emplace_back());
    }
    scan.Expect("}");
}

} // namespace

// Returns where reading stopped. Without a final newline that is the start of the incomplete line,
// which the caller must present again with the rest of its bytes.
const char* ObjectLineParser::Parse(const char* begin, const char* end, bool& done, ObjectBatch& batch)
{
    const char* at = begin;
    while (at < end && !done)
    {
        const auto* newline = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        if (!newline)
            return at;
        LineReader scan(at, newline + 1);
        ParseObject(scan, m_list, batch);
        // A comma before the newline announces another object; a bare newline marks the last one
        // and sets done.
        if (!scan.Accept(",\n"))
        {
            scan.Expect("\n");
            done = true;
        }
        if (scan.At() != newline + 1)
            throw NotTaken{};
        batch.bytes += static_cast<std::size_t>(newline + 1 - at);
        at = newline + 1;
    }
    // Nothing may follow the last object's line, also when done was already set on entry.
    if (done && at != end)
        throw NotTaken{};
    return at;
}

ObjectInserter::ObjectInserter(MapModel& map, std::function<void(std::size_t bytesRead)> tellProgress)
    : m_map(map), m_tellProgress(std::move(tellProgress))
{
}

void ObjectInserter::Insert(const ObjectBatch& batch)
{
    const std::size_t count = batch.objects.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        const ParsedObject& o = batch.objects[i];
        m_kind.assign(o.kind);
        m_name.assign(o.name);
        // Insertion comes last, so an object with an unknown layer or assembly never enters the
        // map. Objects inserted before a throw stay there.
        if (!m_map.FindLayer(o.layerState.layer) ||
            (o.layerState.assembly != NoAssembly && (!m_map.FindAssembly(o.layerState.assembly) ||
                                                     IsDerivedCopy(m_map, o.layerState.assembly, m_derived))) ||
            !m_map.InsertObject(o.id, m_kind, m_name, o.transform, o.layerState))
            throw NotTaken{};
        if (o.properties != ParsedObject::NoProperties)
        {
            // An object property may name an object that comes later, so the owner's id is only
            // noted here for ReferencesHold.
            const PropertyList& list = batch.properties[o.properties];
            if (std::any_of(list.begin(), list.end(), [](const Property& p) { return p.Type() == PropertyType::Object; }))
                m_referring.push_back(o.id);
            m_map.LoadProperties(o.id, list);
        }
        // Told by the share of the batch's bytes its objects so far stand for.
        if (m_tellProgress && ++m_count % 4096 == 0)
            m_tellProgress(m_read + batch.bytes * (i + 1) / count);
    }
    // Added after the loop, because progress within a batch is m_read plus a share: with m_read at
    // 0, the 4096th of 8192 objects in 1,000,000 bytes tells 500,000.
    m_read += batch.bytes;
}

// Call after the last Insert, or references to objects still to come count as broken. A reference
// with id 0 passes without a lookup.
bool ObjectInserter::ReferencesHold() const
{
    for (ObjectId id : m_referring)
        for (const Property& p : m_map.Properties(id))
            if (const auto* ref = std::get_if<ObjectRef>(&p.value); ref && ref->id && !m_map.Find(ref->id))
                return false;
    return true;
}

} // namespace vel::game::reading
