/*
 * Compares two maps and writes one line for each difference, "-" for removed, "+" for added and
 * "~" for changed, while adding to the caller's counts. DiffMaps takes layers, groups, objects,
 * waypoints and paths in that order. All but paths are matched by id or number in two passes: the
 * first over the old map finds what went or changed, the second over the new map finds what came.
 * Paths are matched by their place in the list. The small text functions are shared, so numbers,
 * points and long names read alike throughout.
 */
#include "game/MapDiff.h"

#include "platform/VectorMath.h"
#include "game/MapNumbers.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vel::game
{

namespace
{

std::string Number(float v)
{
    return NumberText(v);
}

std::string Vector(const glm::vec3& v)
{
    return Number(v.x) + " " + Number(v.y) + " " + Number(v.z);
}

// Keeps three significant digits, not three decimals: 0.123456 gives "0.123" and 1234 gives
// "1.23e+03". It suits distances and angles worked out for reading; stored values go through
// NumberText.
std::string Rounded(double v)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3g", v);
    return buffer;
}

} // namespace

std::string PointText(const glm::vec3& v)
{
    return "(" + NumberText(v.x) + ", " + NumberText(v.y) + ", " + NumberText(v.z) + ")";
}

namespace
{

// "moved from (1, 0, 2) to (100, 0, 100), 99.5 units".
std::string MovedText(const glm::vec3& from, const glm::vec3& to)
{
    // The points are widened to double first, so the subtraction and squares lose nothing that the
    // three printed digits would show.
    return "moved from " + PointText(from) + " to " + PointText(to) + ", " +
           Rounded(glm::distance(glm::dvec3(from), glm::dvec3(to))) + " units";
}

} // namespace

std::string AnglesText(const glm::quat& q)
{
    const plat::YawPitchRoll a = plat::YawPitchRollOf({q.x, q.y, q.z, q.w});
    constexpr double Degrees = 180 / 3.14159265358979323846;
    const auto degrees = [](double radians) { return Rounded(radians * Degrees + 0.0); }; // no "-0"
    return "(" + degrees(a.yaw) + ", " + degrees(a.pitch) + ", " + degrees(a.roll) + ")";
}

namespace
{

std::string Quoted(const std::string& text)
{
    return "\"" + CappedText(text) + "\"";
}

std::string Describe(const MapModel& map, const MapObjectRecord& r)
{
    return std::to_string(r.id) + " " + Quoted(r.name) + " (" + CappedText(map.KindKey(r)) + ") at " +
           Vector(r.transform.position);
}

bool Bitwise(const glm::vec3& a, const glm::vec3& b)
{
    // Compares bytes, not values: 0 and -0 count as different, and a NaN equals another with the
    // same bits, where == would say the opposite in both cases.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The angle between two rotations, in degrees.
double AngleBetween(const glm::quat& a, const glm::quat& b)
{
    // q and -q are the same rotation, so the sign of the dot product is dropped; otherwise such a
    // pair would read as a full turn.
    const double dot = std::abs(static_cast<double>(a.w) * b.w + static_cast<double>(a.x) * b.x +
                                static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z);
    // The dot product is the cosine of half the angle: a quarter turn gives about 0.7071, whose
    // arc cosine is 45 degrees, doubled to 90. Rounding can push the dot product just above 1,
    // where acos gives NaN, hence the min.
    return 2 * std::acos(std::min(dot, 1.0)) * 180 / 3.14159265358979323846;
}

// A whole number with its thousands apart: "2,500,001".
std::string Count(std::size_t n)
{
    std::string digits = std::to_string(n);
    // Works from the right so that the positions still to come stay valid: "2500001" becomes
    // "2500,001" at 4, then "2,500,001" at 1.
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits;
}

// Waypoint numbers of nodes [from, to), at most a screenful.
std::string WayPoints(const PathRecord& p, std::size_t from, std::size_t to)
{
    constexpr std::size_t Shown = 20;
    std::string text;
    // The range is half open and `to` must not lie before `from`, as the unsigned difference below
    // would wrap. With 25 nodes the first 20 are written, followed by "... (5 more)".
    for (std::size_t i = from; i < to && i < from + Shown; ++i)
        text += (text.empty() ? "" : " ") + std::to_string(p.nodes[i].wayPoint);
    if (to - from > Shown)
        text += " ... (" + Count(to - from - Shown) + " more)";
    return "[" + text + "]";
}

// Node places counted from 1: "node 7", "nodes 7-9".
std::string Places(std::size_t from, std::size_t to)
{
    // Going from a half-open range counted from 0 to places counted from 1 shifts only the start:
    // [6, 9) is "nodes 7-9", and [6, 7) is "node 7".
    return to - from == 1 ? "node " + Count(from + 1) : "nodes " + Count(from + 1) + "-" + Count(to);
}

} // namespace

std::string CappedText(const std::string& text)
{
    constexpr std::size_t Most = 200;
    // Returning here also guarantees that text[Most], read below, exists.
    if (text.size() <= Most)
        return text;
    std::size_t cut = Most;
    // text[cut] is the first byte to be dropped. If it continues a character, the cut moves back
    // to that character's lead byte: with a three-byte character at 199 to 201 the cut goes from
    // 200 to 199, and a text of 300 bytes ends in "... (101 more bytes)".
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut; // not inside a UTF-8 sequence
    return text.substr(0, cut) + "... (" + Count(text.size() - cut) + " more bytes)";
}

std::string NodesText(const PathRecord& p)
{
    return WayPoints(p, 0, p.nodes.size());
}

// Strips the nodes both paths share at the start and at the end, and reports what is left as one
// span. [1 2 3 4] against [1 5 3 4] gives head 1 and tail 2, so "node 2 waypoint 2 -> 5". Changes
// at both ends also make one span, with the equal nodes between them included.
std::string NodeChangeText(const PathRecord& before, const PathRecord& after)
{
    const std::size_t nb = before.nodes.size(), na = after.nodes.size();
    std::size_t head = 0;
    while (head < nb && head < na && before.nodes[head].wayPoint == after.nodes[head].wayPoint)
        ++head;
    std::size_t tail = 0;
    // The tail may not reach into the head, or a node would be counted twice and the subtractions
    // below would wrap. [1 1] against [1 1 1] has head 2 and tail 0, leaving one node added at
    // place 3.
    while (tail < nb - head && tail < na - head &&
           before.nodes[nb - 1 - tail].wayPoint == after.nodes[na - 1 - tail].wayPoint)
        ++tail;
    const std::size_t gone = nb - head - tail, come = na - head - tail;
    if (gone == 0 && come == 0)
        return "unchanged";
    // One node for one is the common replacement and gets a shorter form than the general span at
    // the end.
    if (gone == 1 && come == 1)
        return "node " + Count(head + 1) + " waypoint " + std::to_string(before.nodes[head].wayPoint) + " -> " +
               std::to_string(after.nodes[head].wayPoint);
    if (gone == 0)
        return Places(head, head + come) + " added: waypoints " + WayPoints(after, head, head + come);
    if (come == 0)
        return Places(head, head + gone) + " removed: waypoints " + WayPoints(before, head, head + gone);
    return Places(head, head + gone) + " " + WayPoints(before, head, head + gone) + " -> " +
           WayPoints(after, head, head + come);
}

std::string NumberText(float v)
{
    char buffer[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float,
    // which fits well within 32 bytes. Adding 0.0f turns -0 into 0, so no "-0" is printed.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v + 0.0f);
    return std::string(buffer, r.ptr);
}

bool SameNodes(const PathRecord& a, const PathRecord& b)
{
    // The sizes are compared first because this form of std::equal reads as many nodes from b as a
    // has. Only waypoint numbers matter; nodes that differ in anything else are the same here.
    return a.nodes.size() == b.nodes.size() &&
           std::equal(a.nodes.begin(), a.nodes.end(), b.nodes.begin(),
                      [](const PathNodeRecord& x, const PathNodeRecord& y) { return x.wayPoint == y.wayPoint; });
}

bool SameTransform(const Transform& a, const Transform& b)
{
    return Bitwise(a.position, b.position) && Bitwise(a.scale, b.scale) &&
           std::memcmp(&a.rotation, &b.rotation, sizeof a.rotation) == 0;
}

std::string LayerName(const MapModel& map, LayerId id)
{
    // An id the map does not have is still named by its number, so a line can be written for an
    // object on such a layer.
    const LayerRecord* layer = map.FindLayer(id);
    return "layer " + std::to_string(id) + (layer ? " " + Quoted(layer->name) : std::string());
}

// Layers by id: added, removed, and each field changed.
void DiffLayers(const MapModel& before, const MapModel& after, DiffCounts& counts, std::vector<std::string>& lines)
{
    const auto flags = [](const LayerRecord& l) {
        return std::string(l.hidden ? ", hidden" : "") + (l.locked ? ", locked" : "");
    };
    for (const LayerRecord& a : before.Layers())
    {
        const LayerRecord* b = after.FindLayer(a.id);
        if (!b)
        {
            // Removed, changed and added layers share one counter, and a layer counts once however
            // many of its fields differ.
            ++counts.layersChanged;
            lines.push_back("- " + LayerName(before, a.id) + flags(a));
            continue;
        }
        std::vector<std::string> what;
        if (a.name != b->name)
            what.push_back("renamed to " + Quoted(b->name));
        if (a.colour != b->colour)
            what.push_back("colour " + reading::ColourText(a.colour) + " -> " + reading::ColourText(b->colour));
        if (a.hidden != b->hidden)
            what.push_back(b->hidden ? "hidden" : "shown");
        if (a.locked != b->locked)
            what.push_back(b->locked ? "locked" : "unlocked");
        // A layer that kept all its fields but stands elsewhere in the order is still a change.
        if (before.LayerPlace(a.id) != after.LayerPlace(a.id))
            what.push_back("place " + std::to_string(before.LayerPlace(a.id) + 1) + " -> " +
                           std::to_string(after.LayerPlace(a.id) + 1));
        if (what.empty())
            continue;
        ++counts.layersChanged;
        std::string line = "~ " + LayerName(before, a.id) + ":";
        // The first item follows the colon after a space and the rest follow commas, as in: ~
        // layer 1 "Walls": hidden, locked.
        for (std::size_t i = 0; i < what.size(); ++i)
            line += (i ? ", " : " ") + what[i];
        lines.push_back(line);
    }
    for (const LayerRecord& b : after.Layers())
    {
        if (!before.FindLayer(b.id))
        {
            ++counts.layersChanged;
            lines.push_back("+ " + LayerName(after, b.id) + flags(b));
        }
    }
}

std::string AssemblyName(const MapModel& map, AssemblyId id)
{
    // Having no group is a text of its own, so that a move into or out of a group reads "from no
    // group to group 3".
    if (id == NoAssembly)
        return "no group";
    const AssemblyRecord* group = map.FindAssembly(id);
    return "group " + std::to_string(id) + (group ? " " + Quoted(CappedText(group->name)) : std::string());
}

// Groups by id: added, removed, renamed, moved into another group.
void DiffAssemblies(const MapModel& before, const MapModel& after, DiffCounts& counts, std::vector<std::string>& lines)
{
    // The map is passed in because a parent's name must come from the side the group is on: the
    // old map for a removed group, the new one for an added group.
    const auto within = [](const MapModel& map, const AssemblyRecord& g) {
        return g.parent == NoAssembly ? std::string() : " in " + AssemblyName(map, g.parent);
    };
    for (const AssemblyRecord& a : before.Assemblies())
    {
        const AssemblyRecord* b = after.FindAssembly(a.id);
        if (!b)
        {
            ++counts.groupsChanged;
            lines.push_back("- " + AssemblyName(before, a.id) + within(before, a));
            continue;
        }
        std::vector<std::string> what;
        if (a.name != b->name)
            what.push_back("renamed to " + Quoted(CappedText(b->name)));
        if (a.parent != b->parent)
            what.push_back("from " + AssemblyName(before, a.parent) + " to " + AssemblyName(after, b->parent));
        // A changed link is reported alone. The frames are compared only when the link is the same
        // and not 0, as a group without a link is no copy that could have moved.
        if (a.link != b->link)
            what.push_back(b->link ? "linked (link " + std::to_string(b->link) + ")" : "made unique");
        else if (a.link && !SameTransform(a.frame, b->frame))
            what.push_back("copy " + MovedText(a.frame.position, b->frame.position));
        if (a.prefab != b->prefab)
            what.push_back(b->prefab.empty() ? "no longer a prefab" : "places prefab " + Quoted(CappedText(b->prefab)));
        if (what.empty())
            continue;
        ++counts.groupsChanged;
        std::string line = "~ " + AssemblyName(before, a.id) + ":";
        for (std::size_t i = 0; i < what.size(); ++i)
            line += (i ? ", " : " ") + what[i];
        lines.push_back(line);
    }
    for (const AssemblyRecord& b : after.Assemblies())
    {
        if (!before.FindAssembly(b.id))
        {
            ++counts.groupsChanged;
            lines.push_back("+ " + AssemblyName(after, b.id) + within(after, b) +
                            (b.prefab.empty() ? std::string() : ", prefab " + Quoted(CappedText(b.prefab))));
        }
    }
}

std::string PropertyText(const Property& p)
{
    const std::string value = CappedText(ValueText(p.value));
    // Strings and colours are quoted and other types are not: string "gold", but int 2.
    return std::string(TypeName(p.Type())) + " " +
           (p.Type() == PropertyType::String || p.Type() == PropertyType::Colour ? Quoted(value) : value);
}


// Each property by name: "property team int 1 -> int 2", "property key
// added: string \"gold\"", "property lit removed".
void DiffProperties(const PropertyList& a, const PropertyList& b, std::vector<std::string>& what)
{
    for (const Property& p : a)
    {
        // Looked up by name, so the same properties in a different order make no difference.
        // Removals and changes come out in the old list's order, with additions after them.
        const Property* q = FindProperty(b, p.name);
        if (!q)
            what.push_back("property " + Quoted(CappedText(p.name)) + " removed");
        else if (!(*q == p))
            what.push_back("property " + Quoted(CappedText(p.name)) + " " + PropertyText(p) + " -> " + PropertyText(*q));
    }
    for (const Property& q : b)
    {
        if (!FindProperty(a, q.name))
            what.push_back("property " + Quoted(CappedText(q.name)) + " added: " + PropertyText(q));
    }
}

std::vector<std::string> DiffMaps(const MapModel& before, const MapModel& after, DiffCounts& counts)
{
    // The counts are added to, not reset, so the caller must start from zero to get the totals of
    // one comparison.
    std::vector<std::string> lines;
    DiffLayers(before, after, counts, lines);
    DiffAssemblies(before, after, counts, lines);
    // The objects of copies a file names by reference are the copy's
    // business (its line above), not objects of their own.
    const std::unordered_set<AssemblyId> beforeDerived = before.DerivedCopies(), afterDerived = after.DerivedCopies();
    for (std::uint32_t s = before.FirstSlot(); s != NoSlot; s = before.NextSlot(s))
    {
        const MapObjectRecord& a = before.Slot(s);
        if (!OwnRecord(&a, beforeDerived))
            continue;
        // Both sides go through the same filter, so an object that was the map's own and now
        // belongs to a derived copy is reported as removed; the pass over the new map treats the
        // reverse as added.
        const MapObjectRecord* b = OwnRecord(after.Find(a.id), afterDerived);
        if (!b)
        {
            ++counts.removed;
            lines.push_back("- object " + Describe(before, a));
            continue;
        }
        // Each kind of change has its own counter besides the total: an object both moved and
        // renamed adds one to moved, one to renamed and one to changed, and gets a single line.
        std::vector<std::string> what;
        if (!Bitwise(a.transform.position, b->transform.position))
        {
            ++counts.moved;
            what.push_back(MovedText(a.transform.position, b->transform.position));
        }
        if (std::memcmp(&a.transform.rotation, &b->transform.rotation, sizeof a.transform.rotation) != 0)
        {
            ++counts.rotated;
            what.push_back("rotated " + Rounded(AngleBetween(a.transform.rotation, b->transform.rotation)) +
                           " degrees, yaw pitch roll " + AnglesText(a.transform.rotation) + " -> " +
                           AnglesText(b->transform.rotation));
        }
        if (!Bitwise(a.transform.scale, b->transform.scale))
        {
            ++counts.scaled;
            what.push_back("scaled " + PointText(a.transform.scale) + " -> " + PointText(b->transform.scale));
        }
        if (a.name != b->name)
        {
            ++counts.renamed;
            what.push_back("renamed from " + Quoted(a.name) + " to " + Quoted(b->name));
        }
        // Kinds are compared by key, each looked up through the map its record came from.
        if (before.KindKey(a) != after.KindKey(*b))
        {
            ++counts.rekinded;
            what.push_back("kind " + CappedText(before.KindKey(a)) + " -> " + CappedText(after.KindKey(*b)));
        }
        // Old and new layers are each named by their own map, since the layer may have been
        // renamed or may exist on one side only.
        if (a.layer != b->layer)
        {
            ++counts.relayered;
            what.push_back("from " + LayerName(before, a.layer) + " to " + LayerName(after, b->layer));
        }
        if (a.assembly != b->assembly)
        {
            ++counts.regrouped;
            what.push_back("from " + AssemblyName(before, a.assembly) + " to " + AssemblyName(after, b->assembly));
        }
        // The exclusive or keeps just the bits that differ, so the test is true only when this
        // flag changed; the new record then tells which way.
        if ((a.flags ^ b->flags) & ObjectHidden)
        {
            ++counts.hiddenOrShown;
            what.push_back(b->flags & ObjectHidden ? "hidden" : "shown");
        }
        if ((a.flags ^ b->flags) & ObjectLocked)
        {
            ++counts.lockedOrUnlocked;
            what.push_back(b->flags & ObjectLocked ? "locked" : "unlocked");
        }
        // Objects with no properties on either side are passed over before any lists are fetched.
        // The slot s belongs to the old map only, so the new map's slot is found from the id.
        if (before.PropertyTable().CountAt(s) || after.PropertyTable().CountAt(after.SlotOf(b->id)))
        {
            const std::size_t had = what.size();
            DiffProperties(before.PropertiesAt(s), after.Properties(b->id), what);
            // Adds 0 or 1: this counts objects whose properties differ, not the properties
            // themselves.
            counts.propertiesChanged += what.size() > had;
        }
        if (what.empty())
            continue;
        ++counts.changed;
        std::string line = "~ object " + std::to_string(a.id) + " " + Quoted(a.name) + ":";
        for (std::size_t i = 0; i < what.size(); ++i)
            line += (i ? ", " : " ") + what[i];
        lines.push_back(line);
    }
    for (std::uint32_t s = after.FirstSlot(); s != NoSlot; s = after.NextSlot(s))
    {
        const MapObjectRecord& b = after.Slot(s);
        // The first pass has already reported objects found on both sides, so only those the old
        // map lacked, or held in a derived copy, are left for this one.
        if (OwnRecord(&b, afterDerived) && !OwnRecord(before.Find(b.id), beforeDerived))
        {
            ++counts.added;
            lines.push_back("+ object " + Describe(after, b));
        }
    }
    for (const WayPointRecord& a : before.WayPoints())
    {
        const WayPointRecord* b = after.FindWayPoint(a.number);
        if (!b)
        {
            ++counts.wayPointsRemoved;
            lines.push_back("- waypoint " + std::to_string(a.number) + " at " + Vector(a.position));
        }
        else if (!Bitwise(a.position, b->position) || a.parameter != b->parameter)
        {
            ++counts.wayPointsChanged;
            std::string line = "~ waypoint " + std::to_string(a.number) + ":";
            if (!Bitwise(a.position, b->position))
                line += " " + MovedText(a.position, b->position);
            // The comma is needed only after a move: "moved from ... units, parameter 1 -> 2", but
            // just "parameter 1 -> 2" when the waypoint stayed put.
            if (a.parameter != b->parameter)
                line += std::string(Bitwise(a.position, b->position) ? "" : ",") + " parameter " + Number(a.parameter) +
                        " -> " + Number(b->parameter);
            lines.push_back(line);
        }
    }
    for (const WayPointRecord& b : after.WayPoints())
    {
        if (!before.FindWayPoint(b.number))
        {
            ++counts.wayPointsAdded;
            lines.push_back("+ waypoint " + std::to_string(b.number) + " at " + Vector(b.position));
        }
    }
    const auto& pathsBefore = before.Paths();
    const auto& pathsAfter = after.Paths();
    // Paths are paired by place, not by id. Taking the first of three different paths out
    // therefore shows paths 1 and 2 as changed and path 3 as removed.
    for (std::size_t i = 0; i < std::max(pathsBefore.size(), pathsAfter.size()); ++i)
    {
        const std::string name = "path " + std::to_string(i + 1);
        if (i >= pathsAfter.size())
        {
            ++counts.pathsRemoved;
            lines.push_back("- " + name + " " + NodesText(pathsBefore[i]));
        }
        else if (i >= pathsBefore.size())
        {
            ++counts.pathsAdded;
            lines.push_back("+ " + name + " " + NodesText(pathsAfter[i]));
        }
        else if (!SameNodes(pathsBefore[i], pathsAfter[i]))
        {
            ++counts.pathsChanged;
            lines.push_back("~ " + name + ": " + NodeChangeText(pathsBefore[i], pathsAfter[i]));
        }
    }
    return lines;
}

} // namespace vel::game
