#include "panes/FileView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QToolBar>

#include "app/MapEditorApp.h"
#include "app/MapEditorDoc.h"
#include "app/MessageService.h"
#include "app/QtStrings.h"
#include "engine/Engine.h"
#include "frame/ViewTree.h"
#include "platform/VirtualKeys.h"

using vel::edit::IMapObject;

namespace
{

vel::edit::IMap* Map()
{
    return theApp.m_pWorld->GetEdit()->GetMap();
}

std::uint64_t HashOf(const ObjHandle<IMapObject>& object)
{
    return object->GetIdentity()->GetHashKey();
}

} // namespace

bool CFileView::MapDocEvent::Ready() const
{
    return m_pView->m_pDoc && m_pView->m_wndObjects;
}

void CFileView::MapDocEvent::OnMapObjAdded(const ObjHandle<IMapObject>& object)
{
    if (!Ready())
        return;
    // Kinds no library knows (-1) have no folder: they go to the root level.
    m_pView->AddObjectItem(object, m_pView->FindGroupItem(object->GetMapGroup()));
}

void CFileView::MapDocEvent::OnMapObjDeleting(const ObjHandle<IMapObject>& object)
{
    if (!Ready())
        return;
    if (QTreeWidgetItem* item = m_pView->FindObjectItem(object))
    {
        m_pView->FreeItemData(item);
        delete item;
    }
}

void CFileView::MapDocEvent::OnSelectionChanged(const ObjHandle<IMapObject>& selection)
{
    if (!Ready())
        return;
    CViewTree* tree = m_pView->m_wndObjects;
    if (QTreeWidgetItem* item = m_pView->FindObjectItem(selection))
    {
        // A selection made elsewhere does not open a folder the user left
        // closed (opening a big one takes milliseconds); in an open one, or
        // at the root, the item is scrolled into view.
        tree->setAutoScroll(false);
        tree->setCurrentItem(item);
        tree->setAutoScroll(true);
        if (!item->parent() || item->parent()->isExpanded())
            tree->scrollToItem(item);
        return;
    }
    // A selected folder stays selected; a selected object item does not.
    const MapItemData* data = DataOf(tree->currentItem());
    if (data && data->handle)
        tree->setCurrentItem(nullptr);
}

void CFileView::MapDocEvent::OnMapObjRestored(const ObjHandle<IMapObject>& object)
{
    if (!Ready())
        return;
    // Right after the object it follows in its group, as the map lists it.
    const int group = object->GetMapGroup();
    QTreeWidgetItem* folder = m_pView->FindGroupItem(group);
    const ObjHandle<IMapObject> previous = Map()->GetPreviousObject(group, object);
    QTreeWidgetItem* after = m_pView->FindObjectItem(previous);
    CViewTree* tree = m_pView->m_wndObjects;
    int index = 0;
    if (after)
        index = (folder ? folder->indexOfChild(after) : tree->indexOfTopLevelItem(after)) + 1;
    else if (!folder)
    {
        // Unknown kinds: after the folders.
        while (index < tree->topLevelItemCount() && DataOf(tree->topLevelItem(index)) &&
               !DataOf(tree->topLevelItem(index))->handle)
            ++index;
    }
    m_pView->AddObjectItem(object, folder, index);
}

void CFileView::MapDocEvent::OnMapObjRenamed(const ObjHandle<IMapObject>& object)
{
    if (!Ready())
        return;
    if (QTreeWidgetItem* item = m_pView->FindObjectItem(object))
        item->setText(0, ToCString(object->GetName()));
}

void CFileView::MapDocEvent::OnMapOpened()
{
    if (Ready())
        m_pView->FillObjectTree();
}

void CFileView::MapDocEvent::OnMapClosing()
{
    if (Ready())
        m_pView->ClearTree();
}

CFileView::CFileView(QWidget* parent) : CViewPane(tr("File View"), parent), m_pDocEvent(new MapDocEvent(this))
{
    OnCreate();
}

CFileView::~CFileView()
{
    // Leaving clears the list's selection, and with it the document's.
    if (m_wndObjects)
        m_wndObjects->setCurrentItem(nullptr);
    ClearTree();
    if (m_pDoc)
        m_pDoc->RemoveObserver(m_pDocEvent);
    delete m_pDocEvent;
}

void CFileView::OnCreate()
{
    m_wndObjects = new CViewTree(this);
    m_wndObjects->setObjectName(QStringLiteral("tree-312"));
    m_wndObjects->viewport()->installEventFilter(this);
    // Big maps: every row is one line high, so the view need not measure them.
    m_wndObjects->setUniformRowHeights(true);
    connect(m_wndObjects, &QTreeWidget::currentItemChanged, this, [this] { OnObjectSelChanged(); });

    m_wndToolBar = new QToolBar(this);
    m_wndToolBar->setObjectName(QStringLiteral("toolbar-169"));
    m_wndToolBar->setIconSize(QSize(16, 16));
    m_wndToolBar->setMovable(false);
    QAction* properties = m_wndToolBar->addAction(QIcon(QStringLiteral(":/icons/pane-lists.svg")), tr("Properties"));
    properties->setData(135);
    connect(properties, &QAction::triggered, this, [this] { OnCommand(135); });
    LoadPaneImages();

    SetContent(m_wndToolBar, m_wndObjects);

    if (QMenu* explorer = theApp.GetContextMenu(QStringLiteral("Explorer")))
        connect(explorer, &QMenu::triggered, this, [this](QAction* a) { OnCommand(a->data().toUInt()); });
    FillSampleTree();
}

void CFileView::LoadPaneImages()
{
    m_images = {QIcon(QStringLiteral(":/icons/tree-folder.svg")), QIcon(QStringLiteral(":/icons/file-source.svg")),
                QIcon(QStringLiteral(":/icons/file-page.svg"))};
}

CFileView::MapItemData* CFileView::DataOf(const QTreeWidgetItem* item)
{
    return static_cast<MapItemData*>(CViewTree::ItemData(item));
}

QTreeWidgetItem* CFileView::InsertItem(QTreeWidgetItem* parent, const QString& label, Image image, MapItemData* data,
                                       int index)
{
    QTreeWidgetItem* item = nullptr;
    if (index < 0)
        item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_wndObjects);
    else
    {
        item = new QTreeWidgetItem;
        if (parent)
            parent->insertChild(index, item);
        else
            m_wndObjects->insertTopLevelItem(index, item);
    }
    item->setText(0, label);
    item->setIcon(0, m_images[image]);
    CViewTree::SetItemData(item, data);
    return item;
}

void CFileView::FillSampleTree()
{
    QTreeWidgetItem* root = InsertItem(nullptr, QStringLiteral("FakeApp files"), FolderImage, nullptr);
    struct Folder
    {
        const char* name;
        Image image;
        std::vector<const char*> files;
    };
    const Folder folders[] = {
        {"FakeApp Source Files", SourceImage,
         {"FakeApp.cpp", "FakeApp.rc", "FakeAppDoc.cpp", "FakeAppView.cpp", "MainFrm.cpp", "StdAfx.cpp"}},
        {"FakeApp Header Files", PageImage,
         {"FakeApp.h", "FakeAppDoc.h", "FakeAppView.h", "Resource.h", "MainFrm.h", "StdAfx.h"}},
        {"FakeApp Resource Files", PageImage, {"FakeApp.ico", "FakeApp.rc2", "FakeAppDoc.ico", "FakeToolbar.bmp"}},
    };
    std::vector<QTreeWidgetItem*> folderItems;
    for (const Folder& f : folders)
    {
        QTreeWidgetItem* folder = InsertItem(root, QString::fromLatin1(f.name), FolderImage, nullptr);
        for (const char* file : f.files)
            InsertItem(folder, QString::fromLatin1(file), f.image, nullptr);
        folderItems.push_back(folder);
    }
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);
    root->setExpanded(true);
    folderItems[0]->setExpanded(true);
    folderItems[1]->setExpanded(true);
}

void CFileView::SetDocument(CMapEditorDoc* doc)
{
    if (doc == m_pDoc)
        return;
    if (m_pDoc)
    {
        ClearTree();
        m_pDoc->RemoveObserver(m_pDocEvent);
    }
    // The first binding also drops the sample tree, whose items carry no data.
    if (!m_pDoc && doc)
    {
        const QSignalBlocker quiet(m_wndObjects);
        m_wndObjects->clear();
    }
    m_pDoc = doc;
    if (m_pDoc)
    {
        m_pDoc->AddObserver(m_pDocEvent);
        FillObjectTree();
    }
}

void CFileView::FillObjectTree()
{
    ClearTree();
    // One layout pass for the whole list instead of one per item.
    m_wndObjects->setUpdatesEnabled(false);
    for (int group = 0; static_cast<unsigned>(group) < static_cast<unsigned>(Map()->GetGroupCount()); ++group)
        AddObjectGroup(group);
    // Objects of kinds no library knows: at the root level, in map order.
    for (ObjHandle<IMapObject> object = m_pDoc->GetFirstObject(-1); object; Map()->GetNextObject(-1, object))
        AddObjectItem(object, nullptr);
    m_wndObjects->setUpdatesEnabled(true);
    WarmUpFolders();
}

void CFileView::WarmUpFolders()
{
    // Qt's tree spends milliseconds per big folder the first time one of its
    // items becomes current. That is paid here, while the list is filled,
    // instead of when a selection should reach the list at once.
    // Making an item current opens its folder; each folder is closed again
    // unless it was open.
    const QSignalBlocker quiet(m_wndObjects);
    QTreeWidgetItem* current = m_wndObjects->currentItem();
    for (int i = 0; i < m_wndObjects->topLevelItemCount(); ++i)
    {
        QTreeWidgetItem* folder = m_wndObjects->topLevelItem(i);
        if (folder->childCount() == 0)
            continue;
        const bool open = folder->isExpanded();
        m_wndObjects->setCurrentItem(folder->child(0));
        folder->setExpanded(open);
    }
    m_wndObjects->setCurrentItem(current);
}

void CFileView::AddObjectGroup(int group)
{
    QTreeWidgetItem* item = InsertItem(nullptr, ToCString(m_pDoc->GetGroupName(group)), FolderImage,
                                       new MapItemData{ObjHandle<IMapObject>(), group});
    for (ObjHandle<IMapObject> object = m_pDoc->GetFirstObject(group); object; Map()->GetNextObject(group, object))
        AddObjectItem(object, item);
}

QTreeWidgetItem* CFileView::AddObjectItem(const ObjHandle<IMapObject>& object, QTreeWidgetItem* parent, int index)
{
    QTreeWidgetItem* item =
        InsertItem(parent, ToCString(object->GetName()), PageImage, new MapItemData{object, -1}, index);
    m_itemsByIdentity.emplace(HashOf(object), item);
    return item;
}

void CFileView::ClearTree()
{
    if (!m_pDoc || !m_wndObjects)
        return;
    for (int i = 0; i < m_wndObjects->topLevelItemCount(); ++i)
        FreeItemData(m_wndObjects->topLevelItem(i));
    m_itemsByIdentity.clear();
    // The items go without a selection change: the map they show is closing.
    const QSignalBlocker quiet(m_wndObjects);
    m_wndObjects->clear();
}

void CFileView::FreeItemData(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        FreeItemData(item->child(i));
    if (MapItemData* data = DataOf(item))
    {
        if (data->handle)
        {
            auto range = m_itemsByIdentity.equal_range(HashOf(data->handle));
            for (auto it = range.first; it != range.second; ++it)
            {
                if (it->second == item)
                {
                    m_itemsByIdentity.erase(it);
                    break;
                }
            }
        }
        data->handle.Release();
        delete data;
    }
    CViewTree::SetItemData(item, nullptr);
}

QTreeWidgetItem* CFileView::FindGroupItem(int group) const
{
    for (int i = 0; i < m_wndObjects->topLevelItemCount(); ++i)
    {
        QTreeWidgetItem* item = m_wndObjects->topLevelItem(i);
        const MapItemData* data = DataOf(item);
        if (data && !data->handle && data->group == group)
            return item; // a folder; objects at the root level are never parents
    }
    return nullptr;
}

bool CFileView::TreePrecedes(const QTreeWidgetItem* a, const QTreeWidgetItem* b) const
{
    auto place = [this](const QTreeWidgetItem* item) {
        const QTreeWidgetItem* parent = item->parent();
        return parent ? std::pair{m_wndObjects->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(parent)),
                                  parent->indexOfChild(const_cast<QTreeWidgetItem*>(item))}
                      : std::pair{m_wndObjects->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)), -1};
    };
    return place(a) < place(b);
}

QTreeWidgetItem* CFileView::FindObjectItem(const ObjHandle<IMapObject>& object) const
{
    if (!object)
        return nullptr;
    // The same answer as searching the whole tree in order, by identity.
    QTreeWidgetItem* found = nullptr;
    const auto identity = object->GetIdentity();
    auto range = m_itemsByIdentity.equal_range(identity->GetHashKey());
    for (auto it = range.first; it != range.second; ++it)
    {
        const MapItemData* data = DataOf(it->second);
        if (!data || !data->handle || !data->handle->GetIdentity()->IsSame(identity))
            continue;
        if (!found || TreePrecedes(it->second, found))
            found = it->second;
    }
    return found;
}

void CFileView::OnObjectSelChanged()
{
    if (!m_pDoc || !m_wndObjects)
        return;
    const MapItemData* data = DataOf(m_wndObjects->currentItem());
    m_pDoc->SetSelection(data ? data->handle : ObjHandle<IMapObject>());
}

void CFileView::OnTreeKeyDown(CViewTree*, UINT virtualKey)
{
    if (virtualKey != VK_DELETE || !m_pDoc)
        return;
    const MapItemData* data = DataOf(m_wndObjects->currentItem());
    if (!data || !data->handle)
        return;
    const ObjHandle<IMapObject> object = data->handle;
    m_pDoc->SetSelection({});
    m_pDoc->DeleteMapObject(object);
}

void CFileView::OnCommand(UINT id)
{
    // Only "Properties..." answers; the other entries are offered and do nothing.
    if (id == 135)
        AfxMessageBox(QStringLiteral("Properties...."), MB_OK);
}

bool CFileView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu && watched == m_wndObjects->viewport())
    {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        m_wndObjects->SelectForContextMenu(menu);
        if (QMenu* explorer = theApp.GetContextMenu(QStringLiteral("Explorer")))
            explorer->popup(menu->globalPos());
        return true;
    }
    return CViewPane::eventFilter(watched, event);
}
