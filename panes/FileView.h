#pragma once

#include <QIcon>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "app/MapDocObserver.h"
#include "frame/ViewPane.h"

class CMapEditorDoc;
class CViewTree;
class QToolBar;
class QTreeWidgetItem;

// The "File View" pane: the map's objects in one folder per map group. It
// follows the document item by item and keeps its selection in step with
// the document's both ways; Delete in it deletes the selected object.
class CFileView : public CViewPane
{
public:
    class MapDocEvent : public MapDocObserver
    {
    public:
        explicit MapDocEvent(CFileView* view) : m_pView(view) {}
        void OnMapObjAdded(const ObjHandle<vel::edit::IMapObject>& object) override;
        void OnMapObjDeleting(const ObjHandle<vel::edit::IMapObject>& object) override;
        void OnSelectionChanged(const ObjHandle<vel::edit::IMapObject>& selection) override;
        void OnMapObjRestored(const ObjHandle<vel::edit::IMapObject>& object) override;
        void OnMapObjRenamed(const ObjHandle<vel::edit::IMapObject>& object) override;
        void OnMapOpened() override;
        void OnMapClosing() override;

        CFileView* m_pView;

    private:
        bool Ready() const;
    };

    struct MapItemData
    {
        ObjHandle<vel::edit::IMapObject> handle;
        std::int32_t group = -1;
    };

    enum Image
    {
        FolderImage = 0,
        SourceImage = 1,
        PageImage = 2,
    };

    explicit CFileView(QWidget* parent = nullptr);
    ~CFileView() override;

    void SetDocument(CMapEditorDoc* doc) override;
    void FillObjectTree();
    void AddObjectGroup(int group);
    // At the end of `parent` (the root level when null), or at `index`.
    QTreeWidgetItem* AddObjectItem(const ObjHandle<vel::edit::IMapObject>& object, QTreeWidgetItem* parent,
                                   int index = -1);
    void ClearTree();
    void FreeItemData(QTreeWidgetItem* item);
    QTreeWidgetItem* FindGroupItem(int group) const;
    QTreeWidgetItem* FindObjectItem(const ObjHandle<vel::edit::IMapObject>& object) const;
    void FillSampleTree();

    void OnObjectSelChanged();
    void OnTreeKeyDown(CViewTree* tree, UINT virtualKey) override;
    // The toolbar's and the context menu's commands.
    void OnCommand(UINT id);

    CViewTree* Tree() const { return m_wndObjects; }
    QToolBar* ToolBar() const { return m_wndToolBar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnCreate();
    void LoadPaneImages();
    void WarmUpFolders();
    static MapItemData* DataOf(const QTreeWidgetItem* item);
    QTreeWidgetItem* InsertItem(QTreeWidgetItem* parent, const QString& label, Image image, MapItemData* data,
                                int index = -1);
    bool TreePrecedes(const QTreeWidgetItem* a, const QTreeWidgetItem* b) const;

    CMapEditorDoc* m_pDoc = nullptr;
    MapDocEvent* m_pDocEvent;
    CViewTree* m_wndObjects = nullptr;
    std::vector<QIcon> m_images;
    QToolBar* m_wndToolBar = nullptr;
    // Object items by the hash of their object's identity, so that finding
    // the item of an object does not walk a tree of a hundred thousand.
    std::unordered_multimap<std::uint64_t, QTreeWidgetItem*> m_itemsByIdentity;
};
