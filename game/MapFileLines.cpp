/*
 * Turns map records into the JSON text of the map file by appending to a string the caller owns.
 * The item functions build on the shared helpers for numbers, quoted strings, transforms and
 * properties, and a conflict reuses those same item functions for its three sides, so a record
 * reads alike in a list and in a conflict. No state is kept between calls. Members come in a fixed
 * order and defaults are mostly left out, which the fast reader's form depends on.
 */
#include "game/MapFileLines.h"

#include <charconv>
#include <cstdio>

#include "game/MapNumbers.h"

namespace vel::game::writing
{

namespace
{

// Writes one side of a conflict as the item line its kind has in the map's lists, or null when the
// record does not exist on that side.
void SideRecord(std::string& out, ConflictOn on, const ConflictSide& side)
{
    if (!side.present)
    {
        out += "null";
        return;
    }
    const ObjectSnapshot& o = side.object;
    switch (on)
    {
    case ConflictOn::Object:
        // An empty list is passed as null because ObjectLine would write "properties": {} for a
        // list that is there but empty.
        ObjectLine(out, o.id, o.kind, o.name, o.transform, o.layerState, o.properties.empty() ? nullptr : &o.properties);
        break;
    case ConflictOn::WayPoint: WayPointLine(out, side.wayPoint); break;
    case ConflictOn::Path: PathLine(out, side.nodes); break;
    case ConflictOn::Layer: LayerLine(out, side.layer); break;
    case ConflictOn::Group: AssemblyLine(out, side.group); break;
    }
}

} // namespace

void Number(std::string& out, float value)
{
    // The longest shortest-form float takes about 15 characters, so 32 always suffice and the
    // result's error code needs no check.
    char buffer[32];
    // Adding zero turns -0 into 0: readers take "-0" for the integer 0, so
    // the sign would not survive a reload and the text would not be stable.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value + 0.0f);
    // to_chars writes no terminating zero; the end it returns bounds the text.
    out.append(buffer, result.ptr);
}

void Numbers(std::string& out, std::initializer_list<float> values)
{
    out += '[';
    bool first = true;
    for (float v : values)
    {
        if (!first)
            out += ", ";
        first = false;
        Number(out, v);
    }
    out += ']';
}

void Quoted(std::string& out, const std::string& text)
{
    out += '"';
    // Unsigned matters: as a signed char, UTF-8 bytes from 0x80 up would be negative, fall below
    // 0x20 and be escaped one by one instead of copied as they are.
    for (unsigned char c : text)
    {
        switch (c)
        {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        // Escaping line breaks keeps an item on one line; the fast reader finds lines and the
        // list's end by raw breaks.
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20)
            {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\u%04x", c);
                out += hex;
            }
            else
                out += static_cast<char>(c);
        }
    }
    out += '"';
}

// `, "properties": {"team": ["int", 2], ...}`: name order, one line.
void WriteProperties(std::string& out, const PropertyList& properties)
{
    out += ", \"properties\": {";
    const char* separator = "";
    for (const Property& p : properties)
    {
        out += separator;
        Quoted(out, p.name);
        out += ": [\"";
        out += TypeName(p.Type());
        out += "\", ";
        switch (p.Type())
        {
        case PropertyType::String:
        case PropertyType::Colour: Quoted(out, ValueText(p.value)); break;
        // Adding 0.0 turns -0 into 0, as Number does for floats.
        case PropertyType::Float: out += reading::ShortestText(std::get<double>(p.value) + 0.0); break;
        default: out += ValueText(p.value); break;
        }
        out += ']';
        separator = ", ";
    }
    out += '}';
}

// ", \"position\": [...], \"rotation\": [...], \"scale\": [...]"
static void TransformMembers(std::string& out, const Transform& t)
{
    out += ", \"position\": ";
    Numbers(out, {t.position.x, t.position.y, t.position.z});
    out += ", \"rotation\": ";
    Numbers(out, {t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w});
    out += ", \"scale\": ";
    Numbers(out, {t.scale.x, t.scale.y, t.scale.z});
}

// One item of each list as the map file writes it on its line.
void ObjectLine(std::string& out, ObjectId id, const std::string& kind, const std::string& name, const Transform& t,
                ObjectLayerState layerState, const PropertyList* properties)
{
    out += "{\"id\": ";
    out += std::to_string(id);
    out += ", \"kind\": ";
    Quoted(out, kind);
    out += ", \"name\": ";
    Quoted(out, name);
    TransformMembers(out, t);
    // Members at their defaults are omitted, so an object using none of these features keeps the
    // plain version 1 text and ends after its scale.
    if (layerState.layer != DefaultLayer)
    {
        out += ", \"layer\": ";
        out += std::to_string(layerState.layer);
    }
    if (layerState.flags & ObjectHidden)
        out += ", \"hidden\": true";
    if (layerState.flags & ObjectLocked)
        out += ", \"locked\": true";
    if (layerState.assembly != NoAssembly)
    {
        out += ", \"group\": ";
        out += std::to_string(layerState.assembly);
    }
    if (properties)
        WriteProperties(out, *properties);
    out += '}';
}

void LayerLine(std::string& out, const LayerRecord& l)
{
    out += "{\"id\": ";
    out += std::to_string(l.id);
    out += ", \"name\": ";
    Quoted(out, l.name);
    out += ", \"colour\": \"";
    out += reading::ColourText(l.colour);
    // The literal's first character closes the quote opened before the colour.
    out += l.hidden ? "\", \"hidden\": true" : "\", \"hidden\": false";
    out += l.locked ? ", \"locked\": true}" : ", \"locked\": false}";
}

void AssemblyLine(std::string& out, const AssemblyRecord& a)
{
    out += "{\"id\": ";
    out += std::to_string(a.id);
    out += ", \"name\": ";
    Quoted(out, a.name);
    if (a.parent != NoAssembly)
    {
        out += ", \"group\": ";
        out += std::to_string(a.parent);
    }
    // Prefab and frame belong to a link: with link 0 neither is written, even if set.
    if (a.link)
    {
        out += ", \"link\": ";
        out += std::to_string(a.link);
        if (!a.prefab.empty())
        {
            out += ", \"prefab\": ";
            Quoted(out, a.prefab);
        }
        TransformMembers(out, a.frame);
    }
    out += '}';
}

void WayPointLine(std::string& out, const WayPointRecord& w)
{
    out += "{\"number\": ";
    out += std::to_string(w.number);
    out += ", \"position\": ";
    Numbers(out, {w.position.x, w.position.y, w.position.z});
    out += ", \"parameter\": ";
    Number(out, w.parameter);
    out += '}';
}

void PathLine(std::string& out, const std::vector<int>& numbers)
{
    out += "{\"nodes\": [";
    for (std::size_t i = 0; i < numbers.size(); ++i)
    {
        if (i)
            out += ", ";
        out += std::to_string(numbers[i]);
    }
    out += "]}";
}


// A conflict over four lines: what and where, then each side's record.
// Paths are named by their place in the map (0: no longer in it).
void ConflictLines(std::string& out, const MapConflict& c, std::size_t pathPlace)
{
    out += "    {\"on\": \"";
    out += ConflictOnName(c.on);
    out += "\", \"id\": ";
    // Paths have no id of their own here, so the place passed in stands under "id".
    out += std::to_string(c.on == ConflictOn::Path ? pathPlace : c.id);
    out += ", \"field\": ";
    Quoted(out, c.field);
    if (c.field == "property")
    {
        out += ", \"property\": ";
        Quoted(out, c.property);
    }
    out += ",\n      \"base\": ";
    SideRecord(out, c.on, c.base);
    out += ",\n      \"ours\": ";
    SideRecord(out, c.on, c.ours);
    out += ",\n      \"theirs\": ";
    SideRecord(out, c.on, c.theirs);
    out += '}';
}


} // namespace vel::game::writing
