/*
 * Presents a map's objects to a tree view as folders followed by root-level rows, reading names,
 * icons and state from the engine on request. Single reported changes become row inserts or
 * removals, while ApplyFilter rebuilds counts, folders and matches inside a model reset. A change
 * that cannot be placed sets m_stale, and Sync, run by a zero timer or called directly, brings the
 * rows back in step. Until then IndexOf gives no index. An index's internal id tells where its row
 * sits: RootRow for folders and root rows, otherwise the group number itself.
 */
#include "panes/MapObjectListModel.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>

#include "app/QtStrings.h"
#include "engine/Assemblies.h"
#include "engine/Layers.h"
#include "engine/Properties.h"

using vel::edit::IMapObject;

namespace
{

// Past this many changes before the event loop runs again, placing rows
// one by one costs more than counting once (a bulk delete, paste or undo).
constexpr int OneByOneLimit = 200;

// Object rows carry their group + 1 (0: unknown kinds at the root); folder
// rows and root rows carry RootRow.
constexpr quintptr RootRow = ~quintptr(0);

} // namespace

CMapObjectListModel::CMapObjectListModel(QObject* parent)
    : QAbstractItemModel(parent), m_folderIcon(QStringLiteral(":/icons/tree-folder.svg")),
      m_objectIcon(QStringLiteral(":/icons/file-page.svg"))
{
}

// The map pointer is kept, not owned. The group count is read only here, so a map whose number of
// groups changes has to be set again. A sync still pending from before finds m_stale cleared and
// does nothing.
void CMapObjectListModel::SetMap(vel::edit::IMap* map)
{
    beginResetModel();
    m_map = map;
    m_groupCount = map ? map->GetGroupCount() : 0;
    m_namesStale = true;
    ApplyFilter();
    m_stale = false;
    endResetModel();
    if (IsFiltered() && m_afterFilter)
        m_afterFilter();
}

// Also runs the afterFilter callback when the text becomes empty and the filter goes off. The
// rebuild reads the map as it stands, so it settles changes still waiting for a sync.
void CMapObjectListModel::SetFilter(const QString& text)
{
    if (text == m_filter)
        return;
    beginResetModel();
    m_filter = text;
    if (m_stale)
        m_namesStale = true;
    ApplyFilter();
    m_stale = false;
    endResetModel();
    if (m_afterFilter)
        m_afterFilter();
}

// Must run between beginResetModel and endResetModel, since it replaces everything that rowCount
// and index answer from. With 3 groups there are 4 counts: slots 0 to 2 for the groups and slot 3
// for group -1. Without a map the counts are all zero and there are no folders.
void CMapObjectListModel::ApplyFilter()
{
    const std::size_t slotCount = static_cast<std::size_t>(m_groupCount) + 1;
    m_counts.assign(slotCount, 0);
    m_filterRows.clear();
    m_folders.clear();
    m_folderRow.assign(static_cast<std::size_t>(m_groupCount), -1);
    if (!m_map)
        return;
    if (!IsFiltered())
    {
        for (int g = -1; g < m_groupCount; ++g)
            m_counts[CountSlot(g)] = static_cast<int>(m_map->GetObjectCount(g));
    }
    else
    {
        // Names are read from the engine once and reused while the map stays unchanged, so typing
        // further letters only matches again. The row stored with each name is its position in the
        // walk, which has to agree with the map's own row order.
        if (m_namesStale)
        {
            m_names.Clear();
            m_names.Reserve(m_map->GetTotalObjectCount());
            for (int g = -1; g < m_groupCount; ++g)
            {
                unsigned row = 0;
                m_map->ForEachObjectName(g, [&](const std::string& name) { m_names.Add({g, row++}, name); });
            }
            m_namesStale = false;
        }
        m_filterRows.assign(slotCount, {});
        for (const std::uint32_t entry : m_names.Match(m_filter))
        {
            const NameFilter::Place& place = m_names.PlaceOf(entry);
            m_filterRows[CountSlot(place.group)].push_back(place.row);
        }
        AddPropertyMatches();
        AddAssemblyMatches();
        // Names, properties and groups may each have found a row.
        for (std::vector<unsigned>& rows : m_filterRows)
        {
            // Sorting lets unique drop the duplicates and lets IndexOf search by halves: {1, 4, 2,
            // 4} becomes {1, 2, 4}. It also keeps the matches in map order.
            std::sort(rows.begin(), rows.end());
            rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        }
        for (std::size_t slot = 0; slot < slotCount; ++slot)
            m_counts[slot] = static_cast<int>(m_filterRows[slot].size());
    }
    // Without a filter an empty group keeps its folder; with one it is left out. Filtered counts
    // of {0, 3, 1} give m_folders {1, 2} and m_folderRow {-1, 0, 1}.
    for (int g = 0; g < m_groupCount; ++g)
    {
        if (IsFiltered() && m_counts[static_cast<std::size_t>(g)] == 0)
            continue;
        m_folderRow[static_cast<std::size_t>(g)] = static_cast<int>(m_folders.size());
        m_folders.push_back(g);
    }
}

void CMapObjectListModel::AddPropertyMatches()
{
    // "team" also finds the objects with a property of that name, and
    // "team=2" those whose value of it reads 2.
    vel::edit::IProperties* properties = m_map->GetProperties();
    if (!properties || properties->GetPropertiesRevision() == 0)
        return;
    // Only the first '=' splits the text, so "a=b=c" looks for property "a" with value "b=c". With
    // no '=' a null value is passed, which differs from "team=", where an empty value is passed.
    const qsizetype equals = m_filter.indexOf(QLatin1Char('='));
    const std::string name = ToStdString((equals < 0 ? m_filter : m_filter.left(equals)).trimmed());
    const std::string value = equals < 0 ? std::string() : ToStdString(m_filter.mid(equals + 1).trimmed());
    const std::vector<unsigned> ids = properties->FindObjects(name, equals < 0 ? nullptr : &value);
    if (ids.empty())
        return;
    for (unsigned id : ids)
    {
        const ObjHandle<IMapObject> object = m_map->GetObjectById(id);
        const int row = object ? m_map->GetObjectRow(object) : -1;
        // Rows are appended unsorted and may repeat ones found by name; ApplyFilter sorts and
        // merges them afterwards. Ids that lead to no object or no row are passed over.
        if (row >= 0)
            m_filterRows[CountSlot(object->GetMapGroup())].push_back(static_cast<unsigned>(row));
    }
}

void CMapObjectListModel::AddAssemblyMatches()
{
    // A group's name finds its objects, as the name beside theirs shows.
    vel::edit::IAssemblies* groups = m_map->GetAssemblies();
    std::vector<unsigned> matching;
    for (const vel::edit::AssemblyInfo& g : groups->GetAssemblies())
        if (ToCString(g.name).contains(m_filter, Qt::CaseInsensitive))
            matching.push_back(g.id);
    if (matching.empty())
        return;
    for (unsigned id : groups->GetAssembliesObjects(matching))
    {
        const ObjHandle<IMapObject> object = m_map->GetObjectById(id);
        const int row = object ? m_map->GetObjectRow(object) : -1;
        if (row >= 0)
            m_filterRows[CountSlot(object->GetMapGroup())].push_back(static_cast<unsigned>(row));
    }
}

// Turns a row counted within its group into the map's row. With matches {2, 5, 9}, row 1 is map
// row 5. There is no range check, so the row must be below the group's count.
unsigned CMapObjectListModel::MapRow(int group, int row) const
{
    return IsFiltered() ? m_filterRows[CountSlot(group)][static_cast<std::size_t>(row)] : static_cast<unsigned>(row);
}

QModelIndex CMapObjectListModel::FirstObjectIndex() const
{
    for (int folder = 0; folder < FolderCount(); ++folder)
    {
        if (m_counts[static_cast<std::size_t>(m_folders[static_cast<std::size_t>(folder)])] > 0)
            return index(0, 0, index(folder, 0));
    }
    // The last slot holds the root-level objects, whose first row comes right after the folders.
    return m_counts.empty() || m_counts.back() == 0 ? QModelIndex() : index(FolderCount(), 0);
}

std::size_t CMapObjectListModel::CountSlot(int group) const
{
    return group < 0 ? static_cast<std::size_t>(m_groupCount) : static_cast<std::size_t>(group);
}

QModelIndex CMapObjectListModel::ParentOf(int group) const
{
    return group < 0 ? QModelIndex() : FolderIndex(group);
}

// Root-level objects share their parent with the folders, so they start below them: with 2
// folders, row 3 of group -1 is root row 5.
int CMapObjectListModel::FirstRow(int group) const
{
    return group < 0 ? FolderCount() : 0;
}

// Invalid for a group the filter has hidden, and for -1, which has no folder.
QModelIndex CMapObjectListModel::FolderIndex(int group) const
{
    if (group < 0 || group >= m_groupCount)
        return {};
    const int row = m_folderRow[static_cast<std::size_t>(group)];
    return row < 0 ? QModelIndex() : createIndex(row, 0, RootRow);
}

// However many changes come in one turn of the event loop, one timer is pending. The model is the
// timer's context, so the call is dropped if the model is destroyed first.
void CMapObjectListModel::ScheduleSync()
{
    if (m_syncScheduled)
        return;
    m_syncScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_syncScheduled = false;
        m_changesThisTurn = 0;
        Sync();
    });
}

// Called once per reported change, before it is placed. On false the caller must leave the rows
// alone, because a sync will settle them. It marks the names as out of date in either case, so the
// next filter reads them again.
bool CMapObjectListModel::Counted()
{
    // Names read for a filter are kept for the next one only while the map
    // stays as it was.
    if (!m_namesStale && !IsFiltered())
        m_names.Clear();
    m_namesStale = true;
    if (IsFiltered())
    {
        // The matches are listed afresh once the changes are in.
        m_stale = m_namesStale = true;
        ScheduleSync();
        return false;
    }
    ScheduleSync(); // also ends the burst count when the event loop runs
    // The first 200 changes of a turn are placed singly; the 201st sets m_stale, and later ones
    // skip placing until Sync has run.
    if (!m_stale && ++m_changesThisTurn > OneByOneLimit)
        m_stale = true;
    return !m_stale;
}

// Expects the engine to hold the object already, since its row is asked for here. Counted stands
// last in the test so that a call without a map or object does not add to the burst.
void CMapObjectListModel::ObjectAdded(const ObjHandle<IMapObject>& object)
{
    if (!m_map || !object || !Counted())
        return;
    const int group = object->GetMapGroup();
    const int row = m_map->GetObjectRow(object);
    int& count = m_counts[CountSlot(group)];
    // A row equal to the count is an append and is fine. A larger one means the counts have fallen
    // behind the map, so the whole list is left to Sync.
    if (row < 0 || row > count)
    {
        m_stale = true;
        return;
    }
    // The count changes only between the begin and end calls, as Qt requires: views must see the
    // old number of rows before and the new one after.
    beginInsertRows(ParentOf(group), FirstRow(group) + row, FirstRow(group) + row);
    ++count;
    endInsertRows();
}

// Needs to be told before the engine drops the object, while its row can still be looked up.
void CMapObjectListModel::ObjectDeleting(const ObjHandle<IMapObject>& object)
{
    if (!m_map || !object || !Counted())
        return;
    const int row = m_map->GetObjectRow(object);
    if (row < 0)
    {
        m_stale = true; // gone already: its row is not known any more
        return;
    }
    const int group = object->GetMapGroup();
    int& count = m_counts[CountSlot(group)];
    if (row >= count)
    {
        m_stale = true;
        return;
    }
    beginRemoveRows(ParentOf(group), FirstRow(group) + row, FirstRow(group) + row);
    --count;
    endRemoveRows();
}

void CMapObjectListModel::ObjectRenamed(const ObjHandle<IMapObject>& object)
{
    if (!Counted() || IsFiltered())
        return; // while filtering, the new name may match or not
    const QModelIndex index = IndexOf(object);
    if (index.isValid())
        emit dataChanged(index, index, {Qt::DisplayRole});
}

// Does nothing unless m_stale is set, so calling it before reading the list costs little.
void CMapObjectListModel::Sync()
{
    if (!m_stale || !m_map)
        return;
    // Cleared before the callbacks run, because IndexOf returns nothing while it is set and they
    // could not find their rows.
    m_stale = false;
    m_changesThisTurn = 0;
    if (IsFiltered())
    {
        beginResetModel();
        ApplyFilter();
        endResetModel();
        if (m_afterFilter)
            m_afterFilter();
        if (m_afterSync)
            m_afterSync();
        return;
    }
    // Rows read the engine when shown: bringing each count in step shows
    // the map as it stands; only rows kept by views (the current one) may
    // now name another object, which afterSync puts right.
    for (int g = -1; g < m_groupCount; ++g)
    {
        int& count = m_counts[CountSlot(g)];
        const int now = static_cast<int>(m_map->GetObjectCount(g));
        const QModelIndex parent = ParentOf(g);
        // The difference is taken off or added at the end, whichever objects really changed. From
        // 10 to 7, rows 7 to 9 are removed; from 7 to 10, the same rows are inserted.
        if (now < count)
        {
            beginRemoveRows(parent, FirstRow(g) + now, FirstRow(g) + count - 1);
            count = now;
            endRemoveRows();
        }
        else if (now > count)
        {
            beginInsertRows(parent, FirstRow(g) + count, FirstRow(g) + now - 1);
            count = now;
            endInsertRows();
        }
        // Every remaining row is announced as changed, even when the count is the same, since one
        // object gone and another added leaves the count equal but the names shifted.
        if (count > 0)
            emit dataChanged(index(FirstRow(g), 0, parent), index(FirstRow(g) + count - 1, 0, parent));
    }
    if (m_afterSync)
        m_afterSync();
}

// Gives an invalid index while a sync is due, for a row outside the count and for an object the
// filter leaves out.
QModelIndex CMapObjectListModel::IndexOf(const ObjHandle<IMapObject>& object) const
{
    if (!m_map || !object || m_stale)
        return {};
    int row = m_map->GetObjectRow(object);
    const int group = object->GetMapGroup();
    if (row >= 0 && IsFiltered())
    {
        const std::vector<unsigned>& shown = m_filterRows[CountSlot(group)];
        // The search gives the first match not below the row. In {2, 5, 9}, row 5 is found at 1,
        // while 6 lands on 9, is not equal and becomes -1.
        const auto at = std::lower_bound(shown.begin(), shown.end(), static_cast<unsigned>(row));
        row = at != shown.end() && *at == static_cast<unsigned>(row) ? static_cast<int>(at - shown.begin()) : -1;
    }
    if (row < 0 || row >= m_counts[CountSlot(group)])
        return {};
    return createIndex(FirstRow(group) + row, 0, group < 0 ? RootRow : static_cast<quintptr>(group));
}

ObjHandle<IMapObject> CMapObjectListModel::ObjectAt(const QModelIndex& index) const
{
    if (!m_map || !index.isValid() || index.model() != this)
        return {};
    // Root rows below FolderCount are folders and give no object. With 2 folders, root row 5 is
    // shown row 3 of group -1.
    if (index.internalId() == RootRow)
        return index.row() >= FolderCount() ? m_map->GetObjectAt(-1, MapRow(-1, index.row() - FolderCount()))
                                            : ObjHandle<IMapObject>();
    const int group = static_cast<int>(index.internalId());
    return m_map->GetObjectAt(group, MapRow(group, index.row()));
}

// Answers -2 rather than -1, since -1 stands for the objects at the root.
int CMapObjectListModel::FolderGroup(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && index.internalId() == RootRow && index.row() < FolderCount()
               ? m_folders[static_cast<std::size_t>(index.row())]
               : -2;
}

QModelIndex CMapObjectListModel::index(int row, int column, const QModelIndex& parent) const
{
    // Object rows count no children, so an object as parent stops here and FolderGroup below
    // always gives a real group.
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, 0, RootRow);
    return createIndex(row, 0, static_cast<quintptr>(FolderGroup(parent)));
}

QModelIndex CMapObjectListModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == RootRow)
        return {};
    return FolderIndex(static_cast<int>(child.internalId()));
}

int CMapObjectListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return FolderCount() + (m_counts.empty() ? 0 : m_counts.back());
    const int group = FolderGroup(parent);
    return group >= 0 ? m_counts[static_cast<std::size_t>(group)] : 0;
}

int CMapObjectListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant CMapObjectListModel::data(const QModelIndex& index, int role) const
{
    if (!m_map || !index.isValid())
        return {};
    const int group = FolderGroup(index);
    if (role == Qt::DecorationRole)
    {
        if (group >= 0)
            return m_folderIcon;
        const ObjHandle<IMapObject> object = ObjectAt(index);
        // The hidden or locked icon takes the place of the kind's own picture, so m_iconOf is
        // asked only for plain rows.
        if (object && Look(*object) != RowLook::Plain)
            return StateIcon(Look(*object) == RowLook::Hidden);
        if (m_iconOf && object)
            if (QIcon icon = m_iconOf(object); !icon.isNull())
                return icon;
        return m_objectIcon;
    }
    if (role == Qt::ForegroundRole)
    {
        const ObjHandle<IMapObject> object = group >= 0 ? ObjHandle<IMapObject>() : ObjectAt(index);
        return object && Look(*object) != RowLook::Plain ? QVariant(QColor(128, 128, 128)) : QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    if (group >= 0)
        return ToCString(m_map->GetGroupName(group));
    const ObjHandle<IMapObject> object = ObjectAt(index);
    if (!object)
        return QString();
    QString name = ToCString(object->GetName());
    // A member of a group shows the group's name beside its own.
    vel::edit::IAssemblies* groups = m_map->GetAssemblies();
    // An id of 0 means the object is in no group. Both texts go into one arg call, so a "%2"
    // inside an object's name is not taken for a placeholder.
    if (const unsigned in = groups->GetObjectAssembly(object->GetId()))
        if (const auto group = groups->GetAssembly(in))
            name = tr("%1  [%2]").arg(name, ToCString(group->name));
    if (role != Qt::ToolTipRole)
        return name;
    switch (Look(*object))
    {
    case RowLook::Hidden: return tr("%1 (hidden)").arg(name);
    case RowLook::Locked: return tr("%1 (locked)").arg(name);
    default: return name;
    }
}

// Hidden wins over locked when both hold, and an object with no state is plain.
CMapObjectListModel::RowLook CMapObjectListModel::Look(IMapObject& object) const
{
    const auto state = m_map->GetLayers()->GetObjectState(object.GetId());
    return !state ? RowLook::Plain : !state->shown ? RowLook::Hidden : state->locked ? RowLook::Locked : RowLook::Plain;
}

// Both icons are drawn together on the first call, so testing the first is enough to know that
// both exist. Index 0 is the padlock, index 1 the struck-through eye.
QIcon CMapObjectListModel::StateIcon(bool hidden) const
{
    if (!m_stateIcons[0].isNull())
        return m_stateIcons[hidden ? 1 : 0];
    const QIcon icons[2] = {[] {
                                       QPixmap pixmap(16, 16);
                                       pixmap.fill(Qt::transparent);
                                       QPainter p(&pixmap);
                                       p.setRenderHint(QPainter::Antialiasing);
                                       p.setPen(QPen(QColor(110, 110, 110), 1.6));
                                       // Qt counts arc angles in sixteenths of a degree, so 180 *
                                       // 16 is a half circle, drawn from the right over the top.
                                       p.drawArc(QRectF(4.5, 2, 7, 8), 0, 180 * 16); // the shackle
                                       p.fillRect(QRectF(3, 7, 10, 7), QColor(110, 110, 110));
                                       return QIcon(pixmap);
                                   }(),
                                   [] {
                                       QPixmap pixmap(16, 16);
                                       pixmap.fill(Qt::transparent);
                                       QPainter p(&pixmap);
                                       p.setRenderHint(QPainter::Antialiasing);
                                       p.setPen(QPen(QColor(110, 110, 110), 1.4));
                                       QPainterPath eye;
                                       eye.moveTo(1.5, 8);
                                       eye.quadTo(8, 1.5, 14.5, 8);
                                       eye.quadTo(8, 14.5, 1.5, 8);
                                       p.drawPath(eye);
                                       p.drawEllipse(QPointF(8, 8), 2, 2);
                                       p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
                                       return QIcon(pixmap);
                                   }()};
    m_stateIcons[0] = icons[0];
    m_stateIcons[1] = icons[1];
    return m_stateIcons[hidden ? 1 : 0];
}

void CMapObjectListModel::GroupsChanged()
{
    LookChanged();
    if (IsFiltered())
    {
        // m_namesStale stays as it is: a group's change alters no object's own name, so the names
        // already read can be matched again.
        m_stale = true;
        ScheduleSync();
    }
}

// dataChanged covers rows under one parent only, so the root rows are announced first and then
// each folder's rows on their own.
void CMapObjectListModel::LookChanged()
{
    if (rowCount({}) > 0)
        emit dataChanged(index(0, 0, {}), index(rowCount({}) - 1, 0, {}));
    for (int f = 0; f < FolderCount(); ++f)
    {
        const QModelIndex folder = index(f, 0, {});
        if (const int rows = rowCount(folder))
            emit dataChanged(index(0, 0, folder), index(rows - 1, 0, folder));
    }
}
