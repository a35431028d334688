/*
 * Shows the map's traces in two trees and ties their current items to the document's selection.
 * Tree items carry a heap-allocated handle, or pair of handles, that the pane must free itself
 * before the item goes. Tree selection flows out through the change handlers to the document;
 * changes made elsewhere come back through the two event classes, which add items or refill the
 * trees. A stored layout revision tells the pane's own edits, already shown, from others that need
 * a refill. Whatever reaches Trace() needs a document with an open world.
 */
#include "panes/TraceView.h"

#include <QPointer>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/Framing.h"
#include "app/RunGuarded.h"
#include "app/MapEditorDoc.h"
#include "engine/Engine.h"
#include "foundation/Error.h"
#include "frame/ViewTree.h"
#include "panes/TraceSplitView.h"

using vel::edit::IPath;
using vel::edit::IPathNode;
using vel::edit::ITraceItem;
using vel::edit::IWayPoint;

namespace
{

// A path item has only the first handle set and a node item only the second, which is how the
// callers tell the two kinds apart.
const ObjHandlePair* PairOf(const QTreeWidgetItem* item)
{
    return static_cast<const ObjHandlePair*>(CViewTree::ItemData(item));
}

} // namespace

void CTraceView::PathControlEvent::OnWayPointAdded(const ObjHandle<IWayPoint>& wayPoint)
{
    if (!m_pView->m_pDoc || !m_pView->m_wndPaths)
        return;
    m_pView->AddWayPointItem(wayPoint);
    m_pView->SelectWayPoint(m_pView->FindWayPointItem(wayPoint));
}

void CTraceView::PathControlEvent::OnPathsChanged()
{
    if (!m_pView->m_pDoc || !m_pView->m_wndPaths)
        return;
    m_pView->FillPaths();
    // A waypoint the same click made was listed by OnWayPointAdded: both
    // trees show the traces now, and the idle pass need not fill them again.
    m_pView->m_layoutRevision = m_pView->Trace()->GetLayoutRevision();
}

void CTraceView::MapDocEvent::OnMapOpened()
{
    m_pView->FillTrees();
}

void CTraceView::MapDocEvent::OnMapClosing()
{
    m_pView->ClearTrees();
}

void CTraceView::MapDocEvent::OnTraceLayoutChanged()
{
    m_pView->FollowTraceLayout();
}

vel::edit::ITrace* CTraceView::Trace() const
{
    return m_pDoc->GetWorld()->GetEdit()->GetMap()->GetTrace();
}

CTraceView::CTraceView(QWidget* parent) : CViewPane(tr("Trace View"), parent), m_pDocEvent(new MapDocEvent(this))
{
    OnCreate();
}

CTraceView::~CTraceView()
{
    // The trace selection goes first: the engine then drops its control and
    // with it every PathControlEvent that points at this pane.
    if (m_pDoc)
    {
        Detach();
        // With no document, the selection handlers return at once if the trees still raise a
        // change while they are destroyed.
        m_pDoc = nullptr;
    }
    delete m_pDocEvent;
}

void CTraceView::OnCreate()
{
    auto* content = new QWidget(this);
    m_wndToolBar = new QToolBar(content);
    m_wndToolBar->setObjectName(QStringLiteral("toolbar-312"));
    m_wndToolBar->setIconSize(QSize(16, 16));
    m_wndToolBar->setMovable(false);
    QAction* add = m_wndToolBar->addAction(QIcon(QStringLiteral(":/icons/trace-new.svg")), tr("New item"));
    add->setData(32782);
    connect(add, &QAction::triggered, this, [this] { RunGuarded([this] { OnNewTraceItem(); }); });
    QAction* remove = m_wndToolBar->addAction(QIcon(QStringLiteral(":/icons/trace-delete.svg")), tr("Delete item"));
    remove->setData(32783);
    // "It's used by path" is reported like any error that leaves a command.
    connect(remove, &QAction::triggered, this, [this] { RunGuarded([this] { OnDeleteTraceItem(); }); });

    m_pFrame = new CFlatFrameWnd(content);
    m_wndSplitter = m_pFrame->Splitter();
    auto* upper = new CTraceSplitView(m_pFrame);
    auto* lower = new CTraceSplitView(m_pFrame);
    m_wndSplitter->addWidget(upper);
    m_wndSplitter->addWidget(lower);
    // The change callback is not set yet, so this choice does not reach it; the focus proxy for
    // the upper tree is set by hand below.
    m_pFrame->SetActiveView(upper);

    // Indexed by Image: the empty icon fills slot 0, so that NodeImage (1) and PathImage (2) find
    // theirs.
    m_images = {QIcon(), QIcon(QStringLiteral(":/icons/tree-object.svg")), QIcon(QStringLiteral(":/icons/tree-folder.svg"))};
    m_wndWayPoints = new CViewTree(upper);
    m_wndWayPoints->setObjectName(QStringLiteral("tree-313"));
    upper->SetChild(m_wndWayPoints);
    m_wndPaths = new CViewTree(lower);
    m_wndPaths->setObjectName(QStringLiteral("tree-314"));
    lower->SetChild(m_wndPaths);
    connect(m_wndWayPoints, &QTreeWidget::currentItemChanged, this, [this] { OnWayPointSelChanged(); });
    connect(m_wndPaths, &QTreeWidget::currentItemChanged, this, [this] { OnPathSelChanged(); });
    // A double-click shows the item in the 3D view.
    connect(m_wndWayPoints, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) {
                if (m_pDoc)
                    framing::FrameTraceItem(*m_pDoc, WayPointOf(item));
            });
    connect(m_wndPaths, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (const ObjHandlePair* data = PairOf(item); data && m_pDoc)
            framing::FrameTraceItem(*m_pDoc, data->second ? HandleCast<vel::edit::ITraceItem>(data->second)
                                                 : HandleCast<vel::edit::ITraceItem>(data->first));
    });

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_wndToolBar);
    layout->addWidget(m_pFrame);
    setWidget(content);
    // The pane hands the focus to the active tree, so that a click on the
    // pane's own toolbar leaves the active tree as it was.
    setFocusProxy(m_wndWayPoints);
    m_pFrame->SetActiveViewChanged([this](CTraceSplitView* view) {
        if (view && view->m_pChild)
            setFocusProxy(view->m_pChild);
    });
}

// Refills only when the revision differs from the stored one. The pane's own commands store the
// new revision once the trees show their change, so a later notice of it leaves open and selected
// items alone.
void CTraceView::FollowTraceLayout()
{
    if (m_pDoc && m_wndWayPoints && m_pDoc->GetWorld() && Trace()->GetLayoutRevision() != m_layoutRevision)
        FillTrees();
}

// Null lets the current document go. A new one must have its world open, as FillTrees reads the
// traces at once.
void CTraceView::SetDocument(CMapEditorDoc* doc)
{
    if (doc == m_pDoc)
        return;
    if (m_pDoc)
        Detach();
    m_pDoc = doc;
    if (m_pDoc)
    {
        m_pDoc->AddObserver(m_pDocEvent);
        FillTrees();
    }
}

// Must run while m_pDoc is still set: the deselection, and the changes raised as the trees empty,
// are passed on to the document.
void CTraceView::Detach()
{
    SelectWayPoint(nullptr);
    ClearTrees();
    m_pDoc->RemoveObserver(m_pDocEvent);
}

void CTraceView::FillTrees()
{
    FillWayPoints();
    FillPaths();
    m_layoutRevision = Trace()->GetLayoutRevision();
}

// The two trees keep different types behind an untyped pointer, so the caller names the free
// method that matches: FreeWayPointData for single handles, FreePathData for pairs.
void CTraceView::EmptyTree(CViewTree* tree, void (CTraceView::*freeData)(QTreeWidgetItem*))
{
    // Data goes before items: selection changes raised while the items go
    // find no data and act as for nothing selected.
    if (!tree)
        return;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        (this->*freeData)(tree->topLevelItem(i));
    tree->clear();
}

void CTraceView::FillWayPoints()
{
    // The document's trace selection stays selected if it is still there.
    const ObjHandle<ITraceItem> selected = m_pDoc ? m_pDoc->GetTraceSelection() : ObjHandle<ITraceItem>();
    QTreeWidgetItem* reselect = nullptr;
    {
        // Without the blocker, emptying the tree would report nothing selected and wipe the
        // document's trace selection before it can be restored.
        const QSignalBlocker quiet(m_wndWayPoints);
        EmptyTree(m_wndWayPoints, &CTraceView::FreeWayPointData);
        for (ObjHandle<IWayPoint> w = Trace()->GetFirstWayPoint(); w; Trace()->GetNextWayPoint(w))
            AddWayPointItem(w);
        reselect = FindWayPointItem(selected);
        m_wndWayPoints->setCurrentItem(reselect);
    }
    if (selected && !reselect && m_pDoc)
        SelectWayPoint(nullptr); // it went away
}

void CTraceView::AddWayPointItem(const ObjHandle<IWayPoint>& wayPoint)
{
    auto* item = new QTreeWidgetItem(m_wndWayPoints);
    item->setText(0, tr("wp %1").arg(wayPoint->GetNumber()));
    item->setIcon(0, m_images[NodeImage]);
    // Qt deletes the item but not this handle, so FreeWayPointData must run first.
    CViewTree::SetItemData(item, new ObjHandle<IWayPoint>(wayPoint));
}

void CTraceView::FillPaths()
{
    // The engine's edit node or path follows the tree's selection, and moves
    // to a node the engine just added: that is what stays selected. The
    // engine keeps them while the tree is filled.
    const ObjHandle<IPathNode> node = Trace()->GetEditNode();
    const ObjHandle<IPath> path = Trace()->GetEditPath();
    // Keeps the refill from reaching OnPathSelChanged, which would overwrite the engine's edit
    // path and node while the tree is being rebuilt.
    const QSignalBlocker quiet(m_wndPaths);
    EmptyTree(m_wndPaths, &CTraceView::FreePathData);
    for (ObjHandle<IPath> p = Trace()->GetFirstPath(); p; Trace()->GetNextPath(p))
        AddPathItem(p);
    QTreeWidgetItem* reselect = FindPathItem(node);
    m_wndPaths->setCurrentItem(reselect ? reselect : FindPathItem(path));
}

// Searches the paths and, one level down, their nodes by object identity, so a handle of either
// kind can be looked up. An empty handle finds nothing, and items whose data has been freed are
// passed over.
QTreeWidgetItem* CTraceView::FindPathItem(const ObjHandle<ITraceItem>& pathOrNode) const
{
    if (!pathOrNode)
        return nullptr;
    const auto identity = pathOrNode->GetIdentity();
    auto matches = [&](QTreeWidgetItem* item) {
        const ObjHandlePair* data = PairOf(item);
        const ObjHandle<ITraceItem> held = data ? HandleCast<ITraceItem>(data->first ? data->first : data->second)
                                                : ObjHandle<ITraceItem>();
        return held && held->GetIdentity()->IsSame(identity);
    };
    for (int i = 0; i < m_wndPaths->topLevelItemCount(); ++i)
    {
        QTreeWidgetItem* pathItem = m_wndPaths->topLevelItem(i);
        if (matches(pathItem))
            return pathItem;
        for (int j = 0; j < pathItem->childCount(); ++j)
            if (matches(pathItem->child(j)))
                return pathItem->child(j);
    }
    return nullptr;
}

void CTraceView::AddPathItem(const ObjHandle<IPath>& path)
{
    auto* item = new QTreeWidgetItem(m_wndPaths);
    // The new item is in the tree already and counts: added after two others it reads "path 3".
    item->setText(0, tr("path %1").arg(m_wndPaths->topLevelItemCount()));
    item->setIcon(0, m_images[PathImage]);
    CViewTree::SetItemData(item, new ObjHandlePair(path, ObjHandle<zep::Object>()));
    for (ObjHandle<IPathNode> node = path->GetFirstNode(); node; path->GetNextNode(node))
        AddNodeItem(node, item);
}

// After the second of three paths is deleted, the old third sits at index 1 and becomes "path 2".
void CTraceView::RelabelPaths()
{
    for (int i = 0; i < m_wndPaths->topLevelItemCount(); ++i)
        m_wndPaths->topLevelItem(i)->setText(0, tr("path %1").arg(i + 1));
}

void CTraceView::AddNodeItem(const ObjHandle<IPathNode>& node, QTreeWidgetItem* pathItem)
{
    auto* item = new QTreeWidgetItem(pathItem);
    const ObjHandle<IWayPoint> wayPoint = node->GetWayPoint();
    item->setText(0, tr("node %1").arg(wayPoint ? wayPoint->GetNumber() : 0));
    item->setIcon(0, m_images[NodeImage]);
    CViewTree::SetItemData(item, new ObjHandlePair(ObjHandle<zep::Object>(), node));
}

void CTraceView::FreeWayPointData(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        FreeWayPointData(item->child(i));
    delete static_cast<ObjHandle<IWayPoint>*>(CViewTree::ItemData(item));
    CViewTree::SetItemData(item, nullptr);
}

// Deleting a path item deletes its node items as well, so their pairs are freed here too. The
// pointer is then nulled, so that a change handler meeting the item finds no data rather than a
// dead pointer.
void CTraceView::FreePathData(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        FreePathData(item->child(i));
    delete static_cast<ObjHandlePair*>(CViewTree::ItemData(item));
    CViewTree::SetItemData(item, nullptr);
}

void CTraceView::ClearTrees()
{
    EmptyTree(m_wndPaths, &CTraceView::FreePathData);
    EmptyTree(m_wndWayPoints, &CTraceView::FreeWayPointData);
}

void CTraceView::RemoveWayPointItem(QTreeWidgetItem* item)
{
    FreeWayPointData(item);
    // For the last item the selection is cleared by hand, so that OnWayPointSelChanged runs with
    // nothing selected. While others remain, Qt makes a neighbour current when the current item is
    // deleted.
    if (m_wndWayPoints->topLevelItemCount() == 1)
        m_wndWayPoints->setCurrentItem(nullptr);
    delete item;
}

void CTraceView::RemovePathItem(QTreeWidgetItem* item)
{
    FreePathData(item);
    int count = 0;
    // Counts both levels: one path with two nodes gives 3, so the selection is cleared here only
    // for a lone path without nodes.
    for (int i = 0; i < m_wndPaths->topLevelItemCount(); ++i)
        count += 1 + m_wndPaths->topLevelItem(i)->childCount();
    if (count == 1)
        m_wndPaths->setCurrentItem(nullptr);
    delete item;
}

ObjHandle<IWayPoint> CTraceView::WayPointOf(const QTreeWidgetItem* item)
{
    const auto* data = static_cast<const ObjHandle<IWayPoint>*>(CViewTree::ItemData(item));
    return data ? *data : ObjHandle<IWayPoint>();
}

QTreeWidgetItem* CTraceView::FindWayPointItem(const ObjHandle<ITraceItem>& wayPoint) const
{
    if (!wayPoint)
        return nullptr;
    for (int i = 0; i < m_wndWayPoints->topLevelItemCount(); ++i)
    {
        QTreeWidgetItem* item = m_wndWayPoints->topLevelItem(i);
        const ObjHandle<IWayPoint> held = WayPointOf(item);
        if (held && held->GetIdentity()->IsSame(wayPoint->GetIdentity()))
            return item;
    }
    return nullptr;
}

// Makes the item current and hands its waypoint to the document; null selects nothing. The nested
// call finds the item already current, so Qt raises no further change and the recursion stops
// after one level.
void CTraceView::SelectWayPoint(QTreeWidgetItem* item)
{
    // Selecting raises the tree's change notice, which comes back here
    // with the same item before this call goes on.
    m_wndWayPoints->setCurrentItem(item);
    const ObjHandle<IWayPoint> wayPoint = WayPointOf(item);
    // Each selection, an empty one too, takes a fresh control event; through it the engine's trace
    // editing reports new waypoints and path changes to this pane.
    auto* event = new PathControlEvent(this);
    ObjHandle<vel::edit::ITrace::ControlEvent> eventHandle(event, event);
    m_pDoc->SetTraceSelection(wayPoint, eventHandle);
}

void CTraceView::OnWayPointSelChanged()
{
    if (m_pDoc && m_wndWayPoints)
        SelectWayPoint(m_wndWayPoints->currentItem());
}

// Both are set each time: a path item sets the edit path and empties the edit node, and a node
// item does the reverse.
void CTraceView::OnPathSelChanged()
{
    if (!m_pDoc || !m_wndPaths)
        return;
    SelectEditPath(m_wndPaths->currentItem());
    SelectEditNode(m_wndPaths->currentItem());
}

void CTraceView::SelectEditPath(QTreeWidgetItem* item)
{
    m_wndPaths->setCurrentItem(item);
    const ObjHandlePair* data = PairOf(item);
    m_pDoc->SetEditPath(data ? HandleCast<IPath>(data->first) : ObjHandle<IPath>());
}

void CTraceView::SelectEditNode(QTreeWidgetItem* item)
{
    m_wndPaths->setCurrentItem(item);
    const ObjHandlePair* data = PairOf(item);
    m_pDoc->SetEditNode(data ? HandleCast<IPathNode>(data->second) : ObjHandle<IPathNode>());
}

// SetChild made each tree a direct child of its split view, so comparing the parent is enough.
bool CTraceView::IsActiveTree(const CViewTree* tree) const
{
    return m_pFrame && tree->parentWidget() == m_pFrame->GetActiveView();
}

void CTraceView::OnNewTraceItem()
{
    // Each command is one step of the edit history, whatever it changes.
    StepScope step(m_pDoc);
    if (IsActiveTree(m_wndWayPoints))
        NewWayPoint();
    if (IsActiveTree(m_wndPaths))
        NewPath();
}

void CTraceView::OnDeleteTraceItem()
{
    StepScope step(m_pDoc);
    if (IsActiveTree(m_wndWayPoints))
        DeleteSelectedWayPoint();
    if (IsActiveTree(m_wndPaths))
        DeleteSelectedPathItem();
}

void CTraceView::NewWayPoint()
{
    AddWayPointItem(m_pDoc->AddWayPoint());
    m_layoutRevision = Trace()->GetLayoutRevision(); // listed already
}

void CTraceView::NewPath()
{
    AddPathItem(m_pDoc->AddPath());
    m_layoutRevision = Trace()->GetLayoutRevision();
}

void CTraceView::DeleteSelectedWayPoint()
{
    QTreeWidgetItem* item = m_wndWayPoints->currentItem();
    if (!item)
        return;
    const ObjHandle<IWayPoint> wayPoint = WayPointOf(item);
    // Checked before anything is touched: when this throws, tree and map are as they were.
    if (wayPoint && wayPoint->IsUsedByPath())
        throw zep::Error("It's used by path");
    // The item goes before the waypoint: its removal moves the tree's current item, and with it
    // the document's trace selection, off the waypoint that is about to be deleted.
    RemoveWayPointItem(item);
    if (wayPoint)
        m_pDoc->DeleteWayPoint(wayPoint);
    m_layoutRevision = Trace()->GetLayoutRevision();
}

void CTraceView::DeleteSelectedPathItem()
{
    QTreeWidgetItem* item = m_wndPaths->currentItem();
    if (!item)
        return;
    const ObjHandlePair* data = PairOf(item);
    // Both handles are taken now because RemovePathItem frees the pair that data points to.
    const ObjHandle<IPath> path = data ? HandleCast<IPath>(data->first) : ObjHandle<IPath>();
    const ObjHandle<IPathNode> node = data ? HandleCast<IPathNode>(data->second) : ObjHandle<IPathNode>();
    RemovePathItem(item);
    if (path)
        m_pDoc->DeletePath(path);
    if (node)
        m_pDoc->RemovePathNode(node);
    // The tree shows the change already: the paths take their new places'
    // numbers, and nothing is listed again (what is open and selected stays).
    RelabelPaths();
    m_layoutRevision = Trace()->GetLayoutRevision();
}

void CTraceView::SetEditActive(bool active)
{
    CViewPane::SetEditActive(active);
    if (!m_pDoc || !m_wndWayPoints)
        return;
    m_pDoc->SetTraceEditing(active);
    // Switching off also clears the tree's current item, so switching on again starts with nothing
    // selected unless an item was chosen in between.
    SelectWayPoint(active ? m_wndWayPoints->currentItem() : nullptr);
}

// Takes only presses of button 0. A press that hits no listed waypoint clears the trace selection;
// the edit path and node are cleared in either case. True means a trace item was picked, even one
// the upper tree does not list.
bool CTraceView::OnMapMouseButton(int button, bool up, const CPoint& point)
{
    if (!m_pDoc || !m_wndWayPoints || button != 0 || up)
        return false;
    const ObjHandle<ITraceItem> handle = Trace()->PickTraceItem(&point);
    SelectWayPoint(FindWayPointItem(handle));
    SelectEditPath(nullptr);
    SelectEditNode(nullptr);
    return static_cast<bool>(handle);
}
