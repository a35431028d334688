#pragma once

#include <QCoreApplication>

#include <QIcon>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/MapDocObserver.h"
#include "engine/Library.h"
#include "frame/CmdUI.h"
#include "frame/NameFilter.h"
#include "frame/PlacementFlags.h"
#include "frame/ViewPane.h"
#include "platform/VectorMath.h"

class CMapEditorDoc;
class EditorContext;
class CViewTree;
class PreviewCache;
class QFileSystemWatcher;
class QLineEdit;
class QMimeData;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;

// The "Class View" pane: the engine's object library as a tree, and the
// tool that places objects of the selected kind into the map.
class CClassView : public CViewPane, public PlacementFlags
{
    Q_DECLARE_TR_FUNCTIONS(CClassView)
public:
    // Ends a placement before the map it lives in is dropped.
    class MapDocEvent : public MapDocObserver
    {
    public:
        explicit MapDocEvent(CClassView* view) : m_pView(view) {}
        void OnMapClosing() override;

        CClassView* m_pView;
    };

    // The images of the tree: objects and groups.
    enum Image
    {
        ObjectImage = 1,
        FolderImage = 2,
    };

    explicit CClassView(EditorContext& context, QWidget* parent = nullptr);
    ~CClassView() override;

    void SetDocument(CMapEditorDoc* doc) override;
    void FillLibraryTree();
    // The "Prefabs" folder: the prefab folder's files, filled again when
    // files come or go there.
    void FillPrefabs();
    // The prefab of the selected row (its name in the prefab folder), or "".
    QString SelectedPrefab() const;
    QTreeWidgetItem* PrefabsItem() const { return m_prefabsItem; }
    // A prefab row carries its file's name inside the prefab folder.
    static constexpr int PrefabRole = Qt::UserRole + 7;
    static bool IsPrefabItem(const QTreeWidgetItem* item);
    void AddLibraryGroup(const ObjHandle<vel::edit::ILibraryGroup>& group, QTreeWidgetItem* parent);
    void ClearTree();
    void FreeItemData(QTreeWidgetItem* item);

    // Placement.
    // Starts placing the selected kind (at `at` when given, else once the
    // mouse moves over the ground) unless that kind is being placed.
    void BeginPlacement(const plat::Vector3* at);
    void EndPlacement();
    void SetEditActive(bool active) override;
    bool OnMapMouseButton(int button, bool up, const CPoint& point) override;
    bool OnMapKey(UINT virtualKey, bool up) override;

    // The sorting drop-down: it only changes its picture and check marks.
    void OnSortCommand(UINT id);
    void OnUpdateSortCommand(CCmdUI* cmdUI);

    // The folder of the first model file (.gltf, .glb, .obj) among dropped
    // files; empty when there is none.
    static QString DroppedModelFolder(const QMimeData* mime);
    // Asks whether to add the folder to the library, and does.
    void OfferLibraryFolder(const QString& folder);

    // The kind of object to place: the selected object item's library object.
    ObjHandle<vel::edit::ILibraryObject> SelectedLibraryObject() const;
    CViewTree* Tree() const { return m_wndLibrary; }
    QLineEdit* FilterBox() const { return m_filter; }
    PreviewCache* Previews() const { return m_previews; }
    const ObjHandle<vel::edit::IMapObject>& Placing() const { return m_placing; }
    UINT SortCommand() const { return m_nSort; }
    QToolButton* SortButton() const { return m_sortButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnCreate();
    void LoadPaneImages();
    void OnLibrarySelChanged();
    // Escape: no pane is active any more, and the placement is over.
    void EndPlacementByKey();
    // Shows the kinds whose name contains the filter's text and the folders
    // leading to them (all for an empty text).
    void ApplyFilter();
    // Each kind's picture (see PreviewCache), as its icon and in its tooltip.
    void ShowPreviews();
    void ShowPreview(QTreeWidgetItem* item, const QString& file);
    QTreeWidgetItem* InsertItem(QTreeWidgetItem* parent, const std::string& name, Image image,
                                const ObjHandlePair& data);

    CMapEditorDoc* m_pDoc = nullptr;
    // The library in use; only while the pane has a document with a world.
    vel::edit::ILibrary* Library() const;
    EditorContext& m_context;
    MapDocEvent* m_pDocEvent;
    ObjHandle<vel::edit::IMapObject> m_placing;
    QLineEdit* m_filter = nullptr;
    NameFilter m_names;
    // The tree's rows in order as the filter sees them; empty until a
    // filter needs them.
    struct FilterRow
    {
        QTreeWidgetItem* item = nullptr;
        int parent = -1; // its folder's row
        bool kind = false;
        bool hidden = false;
    };
    std::vector<FilterRow> m_filterRows;
    PreviewCache* m_previews = nullptr;
    std::unordered_map<std::string, QTreeWidgetItem*> m_kindItems; // by kind key
    // Prefab rows, by the kind whose picture they show.
    std::unordered_multimap<std::string, QTreeWidgetItem*> m_prefabIcons;
    QTreeWidgetItem* m_prefabsItem = nullptr;
    QFileSystemWatcher* m_prefabWatch = nullptr;
    void PlacePrefabAt(const CPoint& point);
    // Fills the prefab rows again when the folder's files change.
    void WatchPrefabFolder();
    QToolBar* m_wndToolBar = nullptr;
    CViewTree* m_wndLibrary = nullptr;
    std::vector<QIcon> m_images;
    UINT m_nSort = 145;
    QToolButton* m_sortButton = nullptr;
};
