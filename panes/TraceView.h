#pragma once

#include <QCoreApplication>

#include <QIcon>
#include <vector>

#include "app/MapDocObserver.h"
#include "engine/Trace.h"
#include "frame/ViewPane.h"

class CFlatFrameWnd;
class CMapEditorDoc;
class CViewTree;
class QSplitter;
class QToolBar;
class QTreeWidgetItem;

// The "Trace View" pane: the map's waypoints in the upper tree, its paths
// with their nodes in the lower one. The selected waypoint is the
// document's trace selection; the selected path or node is the engine's
// edit path or node; while the pane is active, trace editing is on.
class CTraceView : public CViewPane
{
    Q_DECLARE_TR_FUNCTIONS(CTraceView)
public:
    // The engine's trace editing made a waypoint or changed the paths.
    class PathControlEvent : public vel::edit::ITrace::ControlEvent
    {
    public:
        explicit PathControlEvent(CTraceView* view) : m_pView(view) {}
        void OnWayPointAdded(const ObjHandle<vel::edit::IWayPoint>& wayPoint) override;
        void OnPathsChanged() override;

        CTraceView* m_pView;
    };

    // Keeps the trees in step with the maps the document opens and closes.
    class MapDocEvent : public MapDocObserver
    {
    public:
        explicit MapDocEvent(CTraceView* view) : m_pView(view) {}
        void OnMapOpened() override;
        void OnMapClosing() override;
        void OnTraceLayoutChanged() override;

        CTraceView* m_pView;
    };

    enum Image
    {
        NodeImage = 1,
        PathImage = 2,
    };

    explicit CTraceView(QWidget* parent = nullptr);
    ~CTraceView() override;

    void SetDocument(CMapEditorDoc* doc) override;

    void FillTrees();
    void FillWayPoints();
    void FillPaths();
    void AddWayPointItem(const ObjHandle<vel::edit::IWayPoint>& wayPoint);
    // Labelled "path N", N its place in the map's list from 1 (paths are
    // listed in that order).
    void AddPathItem(const ObjHandle<vel::edit::IPath>& path);
    // Labelled "node W", W the number of the waypoint it stands on.
    void AddNodeItem(const ObjHandle<vel::edit::IPathNode>& node, QTreeWidgetItem* pathItem);
    void FreeWayPointData(QTreeWidgetItem* item);
    void FreePathData(QTreeWidgetItem* item);
    void ClearTrees();
    void RemoveWayPointItem(QTreeWidgetItem* item);
    void RemovePathItem(QTreeWidgetItem* item);
    QTreeWidgetItem* FindWayPointItem(const ObjHandle<vel::edit::ITraceItem>& wayPoint) const;
    void SelectWayPoint(QTreeWidgetItem* item);
    void SelectEditPath(QTreeWidgetItem* item);
    void SelectEditNode(QTreeWidgetItem* item);

    // Editing.
    void OnNewTraceItem();
    void OnDeleteTraceItem();
    void SetEditActive(bool active) override;
    bool OnMapMouseButton(int button, bool up, const CPoint& point) override;

    CMapEditorDoc* Document() const { return m_pDoc; }
    CViewTree* WayPointTree() const { return m_wndWayPoints; }
    CViewTree* PathTree() const { return m_wndPaths; }
    CFlatFrameWnd* Frame() const { return m_pFrame; }
    QToolBar* ToolBar() const { return m_wndToolBar; }

private:
    void OnCreate();
    void OnWayPointSelChanged();
    void OnPathSelChanged();
    void Detach();
    void EmptyTree(CViewTree* tree, void (CTraceView::*freeData)(QTreeWidgetItem*));
    // Fills the trees again when waypoints, paths or nodes came or went by
    // any way (the 3D view, other panes), keeping what was selected.
    void FollowTraceLayout();
    // "path 1", "path 2" ... by the paths' places in the tree.
    void RelabelPaths();
    // The open map's traces; only while the pane has a document with a world.
    vel::edit::ITrace* Trace() const;
    QTreeWidgetItem* FindPathItem(const ObjHandle<vel::edit::ITraceItem>& pathOrNode) const;
    void NewWayPoint();
    void NewPath();
    void DeleteSelectedWayPoint();
    void DeleteSelectedPathItem();
    bool IsActiveTree(const CViewTree* tree) const;
    static ObjHandle<vel::edit::IWayPoint> WayPointOf(const QTreeWidgetItem* item);

    CMapEditorDoc* m_pDoc = nullptr;
    MapDocEvent* m_pDocEvent;
    QSplitter* m_wndSplitter = nullptr;
    CFlatFrameWnd* m_pFrame = nullptr;
    CViewTree* m_wndWayPoints = nullptr;
    CViewTree* m_wndPaths = nullptr;
    std::vector<QIcon> m_images;
    QToolBar* m_wndToolBar = nullptr;
    unsigned long long m_layoutRevision = 0; // of the traces the trees show
};
