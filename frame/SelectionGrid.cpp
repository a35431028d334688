/*
 * Shows the current target in a property grid and carries typed values back to the document. Fill
 * builds the rows for the selected objects, a waypoint, a node, a path or the map as a whole, and
 * records which row stands for which field. Refresh then updates only the values of those rows, so
 * a drag does not rebuild the tree. Apply goes the other way: it finds the field of an edited row,
 * changes the document and shows what the map then holds. TargetKey names the target as text, so
 * that a change of target can be told from a change of value.
 */
#include "frame/SelectionGrid.h"

#include <QColor>
#include <QLocale>
#include <charconv>
#include <cmath>

#include "app/MapEditorDoc.h"
#include "app/QtStrings.h"
#include "engine/Assemblies.h"
#include "engine/Engine.h"
#include "frame/PropertyGrid.h"

using vel::edit::IMapObject;
using vel::edit::IPath;
using vel::edit::IPathNode;
using vel::edit::IWayPoint;

namespace
{

// The nine transform rows of an object, in field order.
const char* const TransformNames[] = {
    QT_TRANSLATE_NOOP("QObject", "Position X"), QT_TRANSLATE_NOOP("QObject", "Position Y"),
    QT_TRANSLATE_NOOP("QObject", "Position Z"), QT_TRANSLATE_NOOP("QObject", "Yaw"),
    QT_TRANSLATE_NOOP("QObject", "Pitch"),      QT_TRANSLATE_NOOP("QObject", "Roll"),
    QT_TRANSLATE_NOOP("QObject", "Scale X"),    QT_TRANSLATE_NOOP("QObject", "Scale Y"),
    QT_TRANSLATE_NOOP("QObject", "Scale Z")};

// Turns radians into degrees: an angle of 1.5707964 shows as about 90.
constexpr float Degrees = 180.0f / 3.14159265358979f;

// Follows the chain without checks, so the document must have a world. Fill and Refresh test that
// before they get here.
vel::edit::IMap* MapOf(CMapEditorDoc* doc)
{
    return doc->GetWorld()->GetEdit()->GetMap();
}


// The numbers of a path's waypoints in node order, as in "3, 0, 7". A node without a waypoint
// gives 0 instead of being skipped, so there is one entry for each node, which Fill relies on to
// count them.
QString WayPointList(const ObjHandle<IPath>& path)
{
    QStringList numbers;
    for (ObjHandle<IPathNode> n = path->GetFirstNode(); n; path->GetNextNode(n))
        numbers << QString::number(n->GetWayPoint() ? n->GetWayPoint()->GetNumber() : 0);
    return numbers.join(QStringLiteral(", "));
}

} // namespace

// The shortest text that reads back as the same float, so 0.1f gives "0.1" and not "0.100000001".
// It uses a point in every locale, which ParseFloat accepts.
QString SelectionGrid::FloatText(float v)
{
    char buffer[32];
    // Adding 0.0f turns negative zero into plain zero, so a row does not show "-0".
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v + 0.0f);
    return QString::fromLatin1(buffer, static_cast<int>(r.ptr - buffer));
}

// Reads the whole text as one finite float. On false, why holds the message and value must not be
// used: it may have been written already, as with "5m", where the 5 is read before the rest is
// refused.
bool SelectionGrid::ParseFloat(const QString& text, float& value, QString& why)
{
    // The user's own decimal separator ("2,5" in Russian) as well as the point.
    QString typed = text.trimmed();
    // The separator is replaced only if no point was typed. In a comma locale "2,5" becomes "2.5",
    // while "1,000.5" stays as it is and is refused at the comma.
    if (const QString point = QLocale().decimalPoint(); point != QStringLiteral(".") && !typed.contains(QLatin1Char('.')))
        typed.replace(point, QStringLiteral("."));
    const std::string bytes = typed.toStdString();
    const char* end = bytes.data() + bytes.size();
    // from_chars takes a minus sign but not a plus, so "+3" is read from its second character.
    const char* first = bytes.data() + (!bytes.empty() && bytes[0] == '+' ? 1 : 0);
    const auto r = std::from_chars(first, end, value);
    // Text left over after the number is an error too. A number too large, such as 1e50, is read
    // to its end and goes on to the range test below.
    if (bytes.empty() || r.ec == std::errc::invalid_argument || r.ptr != end)
    {
        why = QObject::tr("\"%1\" is not a number").arg(text);
        return false;
    }
    // from_chars accepts "inf" and "nan" without an error, so finiteness is tested separately.
    if (r.ec == std::errc::result_out_of_range || !std::isfinite(value))
    {
        why = QObject::tr("%1 is beyond what a map can hold").arg(text);
        return false;
    }
    return true;
}

// Text that identifies what the rows are built for. Positions and names are left out, since
// Refresh can update those without new rows; the properties revision is in, because custom
// properties can add or remove rows.
std::string SelectionGrid::TargetKey(CMapEditorDoc* doc)
{
    if (!doc || !doc->GetWorld())
        return {};
    // Objects' rows follow their custom properties too.
    const std::string properties = " properties " + std::to_string(doc->GetPropertiesRevision());
    // Made of the count, the first and last id and the single selection's id, so the cost does not
    // grow with the selection. Ids 4, 7 and 9 with 9 as the selection, at revision 2, give
    // "objects 3 4 9 9 properties 2".
    if (const std::vector<unsigned>& ids = doc->GetSelectedIds(); ids.size() > 1)
        return "objects " + std::to_string(ids.size()) + " " + std::to_string(ids.front()) + " " +
               std::to_string(ids.back()) + " " + std::to_string(doc->GetSelection() ? doc->GetSelection()->GetId() : 0) +
               properties;
    if (const ObjHandle<IMapObject> o = doc->GetSelection())
        return "object " + std::to_string(o->GetId()) + properties;
    const ObjHandle<vel::edit::ITraceItem> shown = doc->GetShownTraceItem();
    if (const ObjHandle<IWayPoint> w = HandleCast<IWayPoint>(shown))
        return "waypoint " + std::to_string(w->GetNumber());
    // Nodes and paths are told apart by their identity's hash key, while a waypoint uses its
    // number.
    if (HandleCast<IPathNode>(shown))
        return "node " + std::to_string(shown->GetIdentity()->GetHashKey());
    if (HandleCast<IPath>(shown))
        return "path " + std::to_string(shown->GetIdentity()->GetHashKey());
    return "map";
}

// Adds a text row to the group being built. m_category must point to that group, and the group
// owns the row; the returned pointer is only for the lookup maps.
GridProperty* SelectionGrid::Row(const QString& name, const QVariant& value, bool editable, const QString& description)
{
    GridProperty* row = m_category->AddSubItem(GridProperty::Make(GridProperty::Kind::Text, name, value, description));
    row->Enable(editable);
    return row;
}

QString SelectionGrid::TypeLabel(vel::edit::PropertyType type)
{
    using T = vel::edit::PropertyType;
    switch (type)
    {
    case T::String: return QObject::tr("Text");
    case T::Int: return QObject::tr("Whole number");
    case T::Float: return QObject::tr("Number");
    case T::Bool: return QObject::tr("Yes or no");
    case T::Colour: return QObject::tr("Colour");
    case T::Object: return QObject::tr("Object");
    }
    // Reached only by a value outside the enum. With no default case, a compiler can warn when a
    // new type lacks a label.
    return {};
}

// Turns a property's stored text into what its row's editor works with. CustomText is the way
// back, so a change to the form here needs one there.
QVariant SelectionGrid::CustomValue(CMapEditorDoc* doc, const vel::edit::PropertyInfo& p)
{
    using T = vel::edit::PropertyType;
    switch (p.type)
    {
    case T::Bool: return p.value == "true";
    case T::Colour:
    {
        // "#rrggbb" or "#rrggbbaa"; QColor reads "#aarrggbb".
        const QString text = ToCString(p.value);
        // Nine characters means an alpha pair at the end, which has to move to the front:
        // "#11223380" becomes "#80112233".
        return text.size() == 9 ? QColor(QStringLiteral("#") + text.mid(7, 2) + text.mid(1, 6)) : QColor(text);
    }
    case T::Object:
    {
        // The stored text must begin with a number, since stoul throws when it finds none.
        const unsigned id = static_cast<unsigned>(std::stoul(p.value));
        if (id == 0)
            return QObject::tr("0 (none)");
        const ObjHandle<IMapObject> target = MapOf(doc)->GetObjectById(id);
        // An id whose object is not in the map is shown as the bare number, so the reference stays
        // visible.
        return target ? QStringLiteral("%1 (%2)").arg(id).arg(ToCString(target->GetName())) : QString::number(id);
    }
    default: return ToCString(p.value);
    }
}

std::string SelectionGrid::CustomText(vel::edit::PropertyType type, const QVariant& value)
{
    using T = vel::edit::PropertyType;
    switch (type)
    {
    case T::Bool: return value.toBool() ? "true" : "false";
    case T::Colour:
    {
        const QColor c = value.value<QColor>();
        QString text = c.name(QColor::HexRgb);
        // Alpha is written only when the colour is not opaque, as two digits at the end: "#112233"
        // with alpha 128 becomes "#11223380".
        if (c.alpha() != 255)
            text += QStringLiteral("%1").arg(c.alpha(), 2, 16, QLatin1Char('0'));
        return ToStdString(text);
    }
    case T::Object:
    {
        // "12 (Crate 3)" as shown, or just the id typed.
        const QString text = value.toString().trimmed();
        // Takes the text up to the first space, so "12 (Crate 3)" gives "12" and "0 (none)" gives
        // "0".
        return ToStdString(text.section(QLatin1Char(' '), 0, 0));
    }
    case T::Float:
    {
        // The user's own decimal separator as well as the point.
        QString typed = value.toString().trimmed();
        // The same rule as in ParseFloat. The text is not checked here; SetSelectedProperty gets
        // it as typed and can refuse it with a reason.
        if (const QString point = QLocale().decimalPoint(); point != QStringLiteral(".") && !typed.contains(QLatin1Char('.')))
            typed.replace(point, QStringLiteral("."));
        return ToStdString(typed);
    }
    default: return ToStdString(value.toString());
    }
}

// Null for a row that is not a custom property, which is how Apply tells the two sorts apart. The
// pointer goes into m_custom and is good only until the next Fill clears it.
const vel::edit::PropertyInfo* SelectionGrid::CustomOf(const GridProperty* row) const
{
    // The map's keys are non-const pointers; the cast serves the lookup and changes nothing.
    const auto it = m_custom.find(const_cast<GridProperty*>(row));
    return it == m_custom.end() ? nullptr : &it->second;
}

// Merges the custom properties of the selected objects into one row per name, sorted by name
// because the map is. Each entry keeps the first value met and a flag that stays true only while
// every object read has the name with the same type and value.
std::unique_ptr<GridProperty> SelectionGrid::FillCustom(CMapEditorDoc* doc)
{
    const std::vector<unsigned>& ids = doc->GetSelectedIds();
    // Beyond a few thousand objects the values are not compared (as above).
    constexpr std::size_t MostCompared = 2000;
    // The first value, and whether all share it (their own or the default).
    std::map<std::string, std::pair<vel::edit::PropertyInfo, bool>> byName;
    const auto same = [](const vel::edit::PropertyInfo& a, const vel::edit::PropertyInfo& b) {
        return a.type == b.type && a.value == b.value;
    };
    // Declared outside the loop because its final value tells later whether every object was read.
    std::size_t k = 0;
    for (; k < ids.size() && k < MostCompared; ++k)
    {
        std::vector<vel::edit::PropertyInfo> list = doc->GetObjectProperties(ids[k]);
        for (const vel::edit::PropertyInfo& p : list)
        {
            // A name first met after the first object starts as not shared, since the first object
            // lacks it. With values "a" and "b" on two objects the entry keeps "a", but its flag
            // turns false.
            const auto [at, added] = byName.try_emplace(p.name, p, k == 0);
            if (!added && !same(at->second.first, p))
                at->second.second = false;
            if (!added && !p.isDefault)
                at->second.first.isDefault = false; // greyed only when no object has its own
        }
        // A name this object lacks is not shared.
        for (auto& [name, entry] : byName)
            if (std::none_of(list.begin(), list.end(), [&](const vel::edit::PropertyInfo& p) { return p.name == name; }))
                entry.second = false;
    }
    auto category = GridProperty::Group(QObject::tr("Custom"));
    // Row and the loop below add through this pointer while the local unique_ptr keeps ownership.
    m_category = category.get();
    if (byName.empty())
        Row(QObject::tr("(none)"), QObject::tr("Add one with the fields above"), false);
    for (const auto& [name, entry] : byName)
    {
        const auto& [p, shared] = entry;
        using T = vel::edit::PropertyType;
        // Whole numbers, numbers, objects and plain text all use the text editor; only yes-or-no
        // and colours have their own.
        const GridProperty::Kind kind = p.type == T::Bool ? GridProperty::Kind::Bool
                                        : p.type == T::Colour ? GridProperty::Kind::Colour
                                                              : GridProperty::Kind::Text;
        // False when the loop stopped at its limit: with 2500 objects k ends at 2000. Values are
        // then blank, though the names found so far are still listed.
        const bool comparable = k == ids.size();
        GridProperty* row = m_category->AddSubItem(GridProperty::Make(
            kind, ToCString(name), shared && comparable ? CustomValue(doc, p) : QVariant(kind == GridProperty::Kind::Text ? QString() : QVariant()),
            TypeLabel(p.type) + QStringLiteral(". ") +
                (p.isDefault ? QObject::tr("The kind's default (greyed); a typed value becomes the object's own.")
                 : ids.size() > 1 ? QObject::tr("Shown when every selected object has the same; typed, given to all.")
                                  : QObject::tr("A custom property: the game reads it from the map."))));
        row->SetInherited(p.isDefault);
        // Keeps the name and type that Apply needs to write the value back. The row is a stable
        // key: it stays at its address when the group moves into the grid.
        m_custom[row] = p;
    }
    m_category = nullptr;
    return category;
}

// Adds the prefab row to the group being built, or nothing when the assembly was not placed from a
// prefab. Fill calls it for a selected group and for a single object inside one.
void SelectionGrid::PrefabRow(CMapEditorDoc* doc, unsigned group)
{
    using vel::edit::PrefabState;
    const PrefabState state = doc->Assemblies()->GetPrefabState(group);
    if (state == PrefabState::None)
        return;
    const QString name = ToCString(doc->Assemblies()->GetAssembly(group)->prefab);
    const QString text = state == PrefabState::Changed ? QObject::tr("%1 (changed here)").arg(name)
                         : state == PrefabState::Missing ? QObject::tr("%1 (file missing)").arg(name)
                                                         : name;
    Row(QObject::tr("Prefab"), text, false,
        state == PrefabState::Missing
            ? QObject::tr("The prefab file is not in the prefab folder: a box stands in for it, and the map keeps "
                          "its place.")
            : QObject::tr("Placed from the prefab folder; Edit > Update Prefab writes this copy into the file."));
}

// Rebuilds the grid from nothing. Rows for editable fields start blank or with a first value, and
// Refresh at the end fills in the numbers, so each value is formatted in one place. Without a
// document or world the grid stays empty.
void SelectionGrid::Fill(CMapEditorDoc* doc)
{
    m_grid.Clear();
    // The maps hold plain pointers to rows that Clear has just removed, so they must be emptied
    // with it.
    m_fields.clear();
    m_rows.clear();
    m_custom.clear();
    if (!doc || !doc->GetWorld())
        return;
    // Records the pair both ways: Apply looks up a field by its row, Show a row by its field. A
    // row not added here is only for display.
    auto add = [&](Field field, GridProperty* row) {
        m_fields[row] = field;
        m_rows[field] = row;
    };
    std::unique_ptr<GridProperty> category;
    // The branches go from the most specific target to the least: several objects, one object, the
    // shown trace item, and the map when there is none. TargetKey tests in the same order, and the
    // two must agree.
    if (const std::vector<unsigned>& ids = doc->GetSelectedIds(); ids.size() > 1)
    {
        category = GridProperty::Group(QObject::tr("Objects"));
        m_category = category.get();
        Row(QObject::tr("Selected"), QString::number(ids.size()), false);
        // Nonzero only when the selection as a whole is one group.
        if (const unsigned group = doc->SelectedAssembly())
        {
            // The selection is one group: its name is typed here.
            const auto info = doc->Assemblies()->GetAssembly(group);
            add(Field::GroupName, Row(QObject::tr("Group name"), ToCString(info->name), true,
                                      QObject::tr("A click picks the whole group; a double-click opens it to "
                                                  "pick its members.")));
            if (info->copies > 1)
                Row(QObject::tr("Linked copies"), QString::number(info->copies), false,
                    QObject::tr("An edit inside one copy is made in all; Edit > Make Unique separates this one."));
            PrefabRow(doc, group);
        }
        add(Field::Name, Row(QObject::tr("Name"), QString(), true,
                             QObject::tr("A value typed here goes to every selected object.")));
        // Counts up from PositionX, so the Field values must follow the order of TransformNames: i
        // = 3 is the yaw.
        for (int i = 0; i < 9; ++i)
            add(static_cast<Field>(static_cast<int>(Field::PositionX) + i),
                Row(QObject::tr(TransformNames[i]), QString(), true,
                    QObject::tr("Shown when every selected object has the same; typed, given to all.")));
    }
    else if (const ObjHandle<IMapObject> o = doc->GetSelection())
    {
        category = GridProperty::Group(QObject::tr("Object"));
        m_category = category.get();
        add(Field::Name, Row(QObject::tr("Name"), QString(), true,
                             QObject::tr("Names need not be unique: objects are told apart by their id.")));
        const auto library = o->GetLibraryObject();
        Row(QObject::tr("Kind"), library ? ToCString(o->GetKindKey()) : QObject::tr("(unknown) %1").arg(ToCString(o->GetKindKey())),
            false, QObject::tr("The library object it is made of."));
        // A negative group number means the object is in none, and has no name to look up.
        Row(QObject::tr("Group"), o->GetMapGroup() < 0 ? QObject::tr("(none)") : ToCString(MapOf(doc)->GetGroupName(o->GetMapGroup())), false);
        Row(QObject::tr("Id"), QString::number(o->GetId()), false);
        if (const unsigned group = doc->Assemblies()->GetObjectAssembly(o->GetId()))
        {
            Row(QObject::tr("In group"), ToCString(doc->AssemblyText(group)), false,
                QObject::tr("A click picks the whole group; a double-click opens it to pick its members."));
            PrefabRow(doc, group);
        }
        for (int i = 0; i < 9; ++i)
            add(static_cast<Field>(static_cast<int>(Field::PositionX) + i),
                Row(QObject::tr(TransformNames[i]), QString(), true,
                    i >= 3 && i < 6 ? QObject::tr("Degrees: yaw about Y, pitch about X, roll about Z.") : QString()));
    }
    else if (const ObjHandle<IWayPoint> w = HandleCast<IWayPoint>(doc->GetShownTraceItem()))
    {
        category = GridProperty::Group(QObject::tr("Waypoint"));
        m_category = category.get();
        Row(QObject::tr("Number"), QString::number(w->GetNumber()), false);
        add(Field::WayPointX, Row(QObject::tr("Position X"), QString(), true));
        add(Field::WayPointY, Row(QObject::tr("Position Y"), QString(), true));
        add(Field::WayPointZ, Row(QObject::tr("Position Z"), QString(), true));
        add(Field::Parameter, Row(QObject::tr("Parameter"), QString(), true, QObject::tr("The radius it is drawn and picked with.")));
        QStringList users;
        // Paths are numbered by their place in the list, starting at 1, and the count goes up for
        // paths that do not use the waypoint too.
        int place = 1;
        for (ObjHandle<IPath> p = MapOf(doc)->GetTrace()->GetFirstPath(); p; MapOf(doc)->GetTrace()->GetNextPath(p), ++place)
            for (ObjHandle<IPathNode> n = p->GetFirstNode(); n; p->GetNextNode(n))
                if (n->GetWayPoint() && n->GetWayPoint()->GetNumber() == w->GetNumber())
                {
                    users << QObject::tr("path %1").arg(place);
                    // One mention per path is enough, even if several of its nodes use the
                    // waypoint.
                    break;
                }
        Row(QObject::tr("Used by"), users.isEmpty() ? QObject::tr("(no path)") : users.join(QStringLiteral(", ")), false);
    }
    else if (const ObjHandle<IPathNode> n = HandleCast<IPathNode>(doc->GetShownTraceItem()))
    {
        category = GridProperty::Group(QObject::tr("Node"));
        m_category = category.get();
        Row(QObject::tr("Waypoint"), QString::number(n->GetWayPoint() ? n->GetWayPoint()->GetNumber() : 0), false);
        add(Field::WayPointX, Row(QObject::tr("Position X"), QString(), true));
        add(Field::WayPointY, Row(QObject::tr("Position Y"), QString(), true));
        add(Field::WayPointZ, Row(QObject::tr("Position Z"), QString(), true));
    }
    else if (const ObjHandle<IPath> p = HandleCast<IPath>(doc->GetShownTraceItem()))
    {
        category = GridProperty::Group(QObject::tr("Path"));
        m_category = category.get();
        const QString list = WayPointList(p);
        // One more than the commas: "3, 0, 7" has two, so three nodes. An empty list has to be
        // handled apart, or it would count as one.
        Row(QObject::tr("Nodes"), QString::number(list.isEmpty() ? 0 : list.count(',') + 1), false);
        Row(QObject::tr("Waypoints"), list, false, QObject::tr("The waypoints of its nodes, in order."));
    }
    else
    {
        category = GridProperty::Group(QObject::tr("Map"));
        m_category = category.get();
        Row(QObject::tr("File"), doc->GetPathName().isEmpty() ? QObject::tr("(untitled)") : doc->GetPathName(), false);
        // Counts the map keeps: no walk over a million objects per change.
        unsigned total = 0;
        std::vector<std::pair<QString, unsigned>> groups;
        // Starts at -1, the group of objects with unknown kinds, so that the total includes them.
        for (int g = -1; g < MapOf(doc)->GetGroupCount(); ++g)
        {
            const unsigned count = MapOf(doc)->GetObjectCount(g);
            total += count;
            groups.emplace_back(g < 0 ? QObject::tr("(unknown kinds)") : ToCString(MapOf(doc)->GetGroupName(g)), count);
        }
        Row(QObject::tr("Objects"), QString::number(total), false);
        // Groups without objects are left out.
        for (const auto& [name, count] : groups)
            if (count)
                Row(name, QString::number(count), false);
        const unsigned wayPoints = MapOf(doc)->GetTrace()->GetWayPointCount(), paths = MapOf(doc)->GetTrace()->GetPathCount();
        Row(QObject::tr("Waypoints"), QString::number(wayPoints), false);
        Row(QObject::tr("Paths"), QString::number(paths), false);
    }
    // The group is about to move into the grid, so no row may be added through this pointer any
    // more.
    m_category = nullptr;
    std::vector<std::unique_ptr<GridProperty>> groups;
    groups.push_back(std::move(category));
    if (!doc->GetSelectedIds().empty())
        groups.push_back(FillCustom(doc));
    m_grid.AddProperties(std::move(groups));
    // Comes after the rows are in the grid, because Show also repaints each row it changes.
    Refresh(doc);
}

// Sets a field's value and repaints its row. A field without a row is ignored, so Refresh can
// offer values without knowing which rows Fill made, and an equal value is skipped to spare the
// repaint.
void SelectionGrid::Show(Field field, const QVariant& value)
{
    const auto it = m_rows.find(field);
    if (it == m_rows.end() || it->second->Value() == value)
        return;
    it->second->SetValue(value);
    m_grid.RefreshItem(it->second);
}

// Reads the values again into the existing rows and neither adds nor removes any. A path or the
// map has no editable fields, so m_rows is empty and there is nothing to do.
void SelectionGrid::Refresh(CMapEditorDoc* doc)
{
    if (!doc || !doc->GetWorld() || m_rows.empty())
        return;
    if (const std::vector<unsigned>& ids = doc->GetSelectedIds(); ids.size() > 1)
    {
        // Values all share are shown, the others are blank. Beyond a few
        // thousand objects every row is blank: reading them all on each
        // frame of a drag would cost more than the drag.
        constexpr std::size_t MostCompared = 2000;
        QString name;
        float values[9] = {};
        // Entries 0 to 8 are the transform rows in order, and entry 9 is the name.
        bool same[10];
        // Beyond the limit all start as false and the loop is skipped, which leaves every row
        // blank.
        std::fill(std::begin(same), std::end(same), ids.size() <= MostCompared);
        for (std::size_t k = 0; k < ids.size() && ids.size() <= MostCompared; ++k)
        {
            const ObjHandle<IMapObject> o = MapOf(doc)->GetObjectById(ids[k]);
            if (!o)
                continue;
            const plat::Vector3 p = o->GetPosition(), sc = o->GetScale();
            const plat::YawPitchRoll a = plat::YawPitchRollOf(o->GetRotation());
            // Must keep the order of TransformNames, as the index is what links a number to its
            // row.
            const float now[] = {p.x, p.y, p.z, a.yaw * Degrees, a.pitch * Degrees, a.roll * Degrees, sc.x, sc.y, sc.z};
            const QString oName = ToCString(o->GetName());
            // The first object sets the values that the others are compared with.
            if (k == 0)
            {
                name = oName;
                std::copy(std::begin(now), std::end(now), values);
                continue;
            }
            same[9] = same[9] && oName == name;
            // An exact comparison: objects that differ by the smallest step count as different,
            // and the row goes blank. Once false, an entry stays false.
            for (int i = 0; i < 9; ++i)
                same[i] = same[i] && now[i] == values[i];
        }
        Show(Field::Name, same[9] ? name : QString());
        for (int i = 0; i < 9; ++i)
            Show(static_cast<Field>(static_cast<int>(Field::PositionX) + i), same[i] ? FloatText(values[i]) : QString());
        return;
    }
    if (const ObjHandle<IMapObject> o = doc->GetSelection())
    {
        Show(Field::Name, ToCString(o->GetName()));
        const plat::Vector3 p = o->GetPosition(), s = o->GetScale();
        const plat::YawPitchRoll a = plat::YawPitchRollOf(o->GetRotation());
        const float values[] = {p.x, p.y, p.z, a.yaw * Degrees, a.pitch * Degrees, a.roll * Degrees, s.x, s.y, s.z};
        for (int i = 0; i < 9; ++i)
            Show(static_cast<Field>(static_cast<int>(Field::PositionX) + i), FloatText(values[i]));
        return;
    }
    // Serves the rows of a waypoint and those of a node alike. A node has no Parameter row, so
    // Show drops that value.
    if (const ObjHandle<IWayPoint> w = doc->GetValueWayPoint())
    {
        const plat::Vector3 p = w->GetPosition();
        Show(Field::WayPointX, FloatText(p.x));
        Show(Field::WayPointY, FloatText(p.y));
        Show(Field::WayPointZ, FloatText(p.z));
        Show(Field::Parameter, FloatText(w->GetParameter()));
    }
}

// Takes a value typed into a row. It returns false on every path, so the grid does not keep the
// typed text itself; the row gets its value from the document instead. Refusals are reported
// through m_refuse.
bool SelectionGrid::Apply(CMapEditorDoc* doc, GridProperty* row, const QVariant& value)
{
    if (const vel::edit::PropertyInfo* p = CustomOf(row); p && doc && doc->GetWorld())
    {
        // One step for all selected objects; the grid is built again from
        // what the map then holds.
        std::string why;
        if (!doc->SetSelectedProperty(p->name, p->type, CustomText(p->type, value), why))
            m_refuse(ToCString(why));
        return false;
    }
    // Rows that only display something are not in m_fields, so they end here.
    const auto it = m_fields.find(row);
    if (it == m_fields.end() || !doc || !doc->GetWorld())
        return false;
    // Copied out, like the step name below, so nothing after the change depends on the row or on
    // the map entry.
    const Field field = it->second;
    // One undo step, named after the row.
    const std::string stepName = ToStdString(QObject::tr("Set %1").arg(row->Name()));
    if (field == Field::Name)
        doc->RenameSelected(ToStdString(value.toString()), stepName);
    else if (field == Field::GroupName)
        doc->RenameSelectedAssembly(ToStdString(value.toString()), stepName);
    else
    {
        float number = 0;
        QString why;
        std::string refused;
        // The cast takes one from the field, so SelectionValue must list its values in Field's
        // order, one lower. A failure that leaves refused empty is passed over without a message.
        if (!ParseFloat(value.toString(), number, why))
            m_refuse(why);
        else if (!doc->SetSelectedValue(static_cast<SelectionValue>(static_cast<int>(field) - 1), number, stepName,
                                        refused) &&
                 !refused.empty())
            m_refuse(ToCString(refused));
    }
    // Runs after a refusal too, so that the fields are read from the map again.
    Refresh(doc);
    return false; // the row shows the engine's value
}
