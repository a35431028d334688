#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <functional>
#include <vector>

#include "engine/Map.h"

// The map's objects as a two-level list for a tree view: a folder per map
// group, then the objects of kinds no library knows at the root level, all
// in map order. Rows are read from the engine when they are shown, so the
// list costs nothing per object: the model keeps only each group's row
// count, in step with the changes the document reports.
class CMapObjectListModel : public QAbstractItemModel
{
public:
    explicit CMapObjectListModel(QObject* parent = nullptr);

    // Lists `map` as it stands (null: nothing).
    void SetMap(vel::edit::IMap* map);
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
    // Slot of the counts: groups 0..n-1, then n for unknown kinds (-1).
    std::size_t CountSlot(int group) const;
    QModelIndex ParentOf(int group) const;
    int FirstRow(int group) const; // where the group's row 0 stands under its parent
    bool Counted();                // false once a burst turned to a sync
    void ScheduleSync();

    vel::edit::IMap* m_map = nullptr;
    int m_groupCount = 0;
    std::vector<int> m_counts;
    int m_changesThisTurn = 0;
    bool m_syncScheduled = false;
    bool m_stale = false;
    std::function<void()> m_afterSync;
    QIcon m_folderIcon, m_objectIcon;
};
