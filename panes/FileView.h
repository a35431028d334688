#pragma once

#include <QHash>
#include <QIcon>

#include <QCoreApplication>

#include "app/MapDocObserver.h"
#include "frame/ViewPane.h"

class CMapEditorDoc;
class EditorContext;
class CMapObjectListModel;
class CModelTree;
class QLineEdit;
class QMenu;
class QStandardItemModel;
class QToolBar;

// The "File View" pane: the map's objects in one folder per map group,
// listed through a model that reads the engine only for the rows on screen.
// It keeps its current row in step with the document's selection both
// ways; Delete in it deletes the selected object.
class CFileView : public CViewPane
{
    Q_DECLARE_TR_FUNCTIONS(CFileView)
public:
    class MapDocEvent : public MapDocObserver
    {
    public:
        explicit MapDocEvent(CFileView* view) : m_pView(view) {}
        void OnMapObjAdded(const ObjHandle<vel::edit::IMapObject>& object) override;
        void OnMapObjDeleting(const ObjHandle<vel::edit::IMapObject>& object) override;
        void OnSelectionChanged(const ObjHandle<vel::edit::IMapObject>& selection) override;
        void OnSelectionSetChanged() override;
        void OnMapObjRestored(const ObjHandle<vel::edit::IMapObject>& object) override;
        void OnMapObjRenamed(const ObjHandle<vel::edit::IMapObject>& object) override;
        // Hidden and locked rows are drawn greyed.
        void OnLayersChanged() override;
        void OnAssembliesChanged() override;
        void OnObjectsRegrouped() override;
        void OnMapOpened() override;
        void OnMapClosing() override;

        CFileView* m_pView;
    };

    explicit CFileView(EditorContext& context, QWidget* parent = nullptr);
    ~CFileView() override;

    void SetDocument(CMapEditorDoc* doc) override;
    // Lists the document's map as it stands.
    void FillObjectTree();
    void FillSampleTree();

    void OnTreeKeyDown(QAbstractItemView* tree, UINT virtualKey) override;
    // The entries of the shared "Explorer" context menu, by their ids.
    enum ExplorerCommand : UINT
    {
        ExplorerProperties = 135, ExplorerOpen = 136, ExplorerOpenWith = 137, ExplorerCompile = 138,
        ExplorerRemove = 57632, ExplorerCopy = 57634, ExplorerCut = 57635,
    };
    // The toolbar's Properties button and the context menu's entries, on
    // the selected objects: Open
    // frames them, Cut and Copy use the clipboard, Remove deletes them as one
    // step, Properties shows the Properties pane.
    void OnCommand(UINT id);
    // Greys the entries that have nothing to act on.
    void UpdateMenu(QMenu* menu) const;

    CModelTree* Tree() const { return m_wndObjects; }
    QToolBar* ToolBar() const { return m_wndToolBar; }
    QLineEdit* FilterBox() const { return m_filter; }
    // The map's list (the sample tree is shown while no document is bound).
    CMapObjectListModel* Model() const { return m_model; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnCreate();
    // The preview of the object's kind as the Class View shows it; null
    // while there is none (the row keeps the generic icon).
    QIcon KindIcon(const ObjHandle<vel::edit::IMapObject>& object);
    // Pictures by kind key; a null icon for a kind without one so far.
    QHash<QString, QIcon> m_kindIcons;
    // Makes the document's selection the current row.
    void ShowSelection(const ObjHandle<vel::edit::IMapObject>& selection);
    // Selects the rows of every object the document has selected.
    void ShowSelectedSet();
    // The rows the user selected become the document's selection.
    void OnListSelectionChanged();
    void OnFilterChanged(const QString& text);
    // Enter in the filter: the first match is selected and shown in the 3D view.
    void FrameFirstMatch();

    CMapEditorDoc* m_pDoc = nullptr;
    EditorContext& m_context;
    MapDocEvent* m_pDocEvent;
    CModelTree* m_wndObjects = nullptr;
    CMapObjectListModel* m_model = nullptr;
    QStandardItemModel* m_sample = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    QLineEdit* m_filter = nullptr;
    // Rows going away move Qt's current row; that is not the user's choice.
    bool m_ignoreCurrentChange = false;
    // Set while the list follows the document (not the user's choice).
    bool m_following = false;
};
