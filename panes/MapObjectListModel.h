#pragma once

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QIcon>
#include <functional>
#include <vector>

#include "engine/Map.h"
#include "frame/NameFilter.h"

// The map's objects as a two-level list for a tree view: a folder per map
// group, then the objects of kinds no library knows at the root level, all
// in map order. Rows are read from the engine when they are shown, so the
// list costs nothing per object: the model keeps only each group's row
// count, in step with the changes the document reports. A filter shows
// only objects whose name contains a text, and the folders holding them.
class CMapObjectListModel : public QAbstractItemModel
{
    Q_DECLARE_TR_FUNCTIONS(CMapObjectListModel)
public:
    explicit CMapObjectListModel(QObject* parent = nullptr);

    // Lists `map` as it stands (null: nothing).
    void SetMap(vel::edit::IMap* map);
    // Objects' hide or lock changed: every shown row is drawn again.
    void LookChanged();
    // Groups changed (names beside objects' own): the same, and with a
    // filter on, the matches are listed afresh.
    void GroupsChanged();
    vel::edit::IMap* Map() const { return m_map; }

    // Changes as the document reports them: an object added or put back
    // (after the engine made it), one about to go (it may be gone already
    // after an undo), one renamed.
    void ObjectAdded(const ObjHandle<vel::edit::IMapObject>& object);
    void ObjectDeleting(const ObjHandle<vel::edit::IMapObject>& object);
    void ObjectRenamed(const ObjHandle<vel::edit::IMapObject>& object);
    // Brings the row counts in step after changes the model could not
    // place row by row (many at once, or objects already gone). Runs by
    // itself once control is back in the event loop; callers that read
    // the list at once call it first. `afterSync` runs after each sync
    // that changed something (views restore their current row).
    void Sync();
    void SetAfterSync(std::function<void()> afterSync) { m_afterSync = std::move(afterSync); }
    // The picture an object's row shows (its kind's preview); the generic
    // object icon when none is set or it gives a null icon.
    void SetObjectIcon(std::function<QIcon(const ObjHandle<vel::edit::IMapObject>&)> icon)
    {
        m_iconOf = std::move(icon);
    }

    // Shows only the objects whose name contains `text`, ignoring case
    // (empty: all). While a filter is on, every change to the map lists
    // the matches afresh when control is back in the event loop;
    // `afterFilter` runs after each such listing (views open the folders).
    void SetFilter(const QString& text);
    QString Filter() const { return m_filter; }
    bool IsFiltered() const { return !m_filter.isEmpty(); }
    void SetAfterFilter(std::function<void()> afterFilter) { m_afterFilter = std::move(afterFilter); }
    // Folder rows shown (all the map's groups without a filter).
    int FolderCount() const { return static_cast<int>(m_folders.size()); }
    // The first object row from the top; invalid when there is none.
    QModelIndex FirstObjectIndex() const;

    QModelIndex IndexOf(const ObjHandle<vel::edit::IMapObject>& object) const;
    QModelIndex FolderIndex(int group) const;
    // The object of a row; empty for folders and invalid indexes.
    ObjHandle<vel::edit::IMapObject> ObjectAt(const QModelIndex& index) const;
    // The group a folder row shows; -2 for anything else.
    int FolderGroup(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void AddAssemblyMatches();
    enum class RowLook { Plain, Hidden, Locked };
    RowLook Look(vel::edit::IMapObject& object) const;
    // The row icon of a hidden object (an eye struck through) or a locked
    // one (a padlock).
    QIcon StateIcon(bool hidden) const;
    mutable QIcon m_stateIcons[2]; // made at first use
    // Slot of the counts: groups 0..n-1, then n for unknown kinds (-1).
    std::size_t CountSlot(int group) const;
    QModelIndex ParentOf(int group) const;
    int FirstRow(int group) const; // where the group's row 0 stands under its parent
    bool Counted();                // false once a burst turned to a sync
    void ScheduleSync();
    // Counts, folders and rows shown for the filter as the map stands.
    void ApplyFilter();
    // The map's row of a row shown.
    unsigned MapRow(int group, int row) const;

    vel::edit::IMap* m_map = nullptr;
    int m_groupCount = 0;
    std::vector<int> m_counts;
    int m_changesThisTurn = 0;
    bool m_syncScheduled = false;
    bool m_stale = false;
    std::function<void()> m_afterSync, m_afterFilter;
    QString m_filter;
    // Rows of objects the filter names by a property ("name" or
    // "name=value"), merged into the rows found by name.
    void AddPropertyMatches();
    NameFilter m_names;
    bool m_namesStale = true;
    // With a filter: the map rows shown, per count slot.
    std::vector<std::vector<unsigned>> m_filterRows;
    std::vector<int> m_folders;   // the group of each folder row
    std::vector<int> m_folderRow; // the folder row of each group; -1: hidden
    QIcon m_folderIcon, m_objectIcon;
    std::function<QIcon(const ObjHandle<vel::edit::IMapObject>&)> m_iconOf;
};
