#include "panes/ClassView.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "app/EditorContext.h"
#include "app/RunGuarded.h"
#include "app/LibraryFolders.h"
#include "app/LibraryKinds.h"
#include "app/MessageService.h"
#include "app/PreviewCache.h"
#include "app/MapEditorDoc.h"
#include "app/QtStrings.h"
#include "engine/Engine.h"
#include "frame/FilterBox.h"
#include "frame/MainFrame.h"
#include "frame/ViewTree.h"
#include "platform/VirtualKeys.h"

using vel::edit::ILibraryGroup;
using vel::edit::ILibraryObject;
using vel::edit::IMapObject;

namespace
{

// The sort commands in the order of the "Sorting" menu, with their pictures.
struct SortChoice
{
    UINT id;
    const char* text;
    const char* icon;
};
const SortChoice SortChoices[] = {{146, QT_TRANSLATE_NOOP("CClassView", "&Sort Alphabeticaly"), "sort-alphabetical"},
                                    {147, QT_TRANSLATE_NOOP("CClassView", "Sort by &Type"), "sort-type"},
                                    {148, QT_TRANSLATE_NOOP("CClassView", "Sort by Acc&ess"), "sort-access"},
                                    {145, QT_TRANSLATE_NOOP("CClassView", "Group by t&ype"), "sort-group"}};

QIcon SortIcon(UINT id)
{
    for (const SortChoice& c : SortChoices)
        if (c.id == id)
            return QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromLatin1(c.icon)));
    return {};
}

bool IsKindItem(const QTreeWidgetItem* item)
{
    const auto* data = static_cast<const ObjHandlePair*>(CViewTree::ItemData(item));
    return data && data->second;
}

// Same object: the same pointer, and either none or one the engine calls the same.
bool SameKind(const ObjHandle<ILibraryObject>& wanted, const ObjHandle<ILibraryObject>& current)
{
    if (wanted.Get() != current.Get())
        return false;
    return !wanted || wanted->GetIdentity()->IsSame(current->GetIdentity());
}

} // namespace

void CClassView::MapDocEvent::OnMapClosing()
{
    m_pView->EndPlacement();
}

CClassView::CClassView(EditorContext& context, QWidget* parent)
    : CViewPane(tr("Class View"), parent), m_context(context), m_pDocEvent(new MapDocEvent(this))
{
    OnCreate();
}

vel::edit::ILibrary* CClassView::Library() const
{
    return m_pDoc->GetWorld()->GetEdit()->GetLibrary();
}

CClassView::~CClassView()
{
    EndPlacement();
    ClearTree();
    if (m_pDoc)
        m_pDoc->RemoveObserver(m_pDocEvent);
    delete m_pDocEvent;
}

void CClassView::OnCreate()
{
    m_wndToolBar = new QToolBar(this);
    m_wndToolBar->setObjectName(QStringLiteral("toolbar-171"));
    m_wndToolBar->setIconSize(QSize(16, 16));
    m_wndToolBar->setMovable(false);

    // Command 144's place: the sorting drop-down, showing the chosen command's picture.
    m_sortButton = new QToolButton(m_wndToolBar);
    m_sortButton->setPopupMode(QToolButton::InstantPopup);
    m_sortButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto* sorting = new QMenu(tr("Sorting"), m_sortButton);
    for (const SortChoice& c : SortChoices)
    {
        QAction* action = sorting->addAction(SortIcon(c.id), tr(c.text));
        action->setData(c.id);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, id = c.id] { OnSortCommand(id); });
    }
    connect(sorting, &QMenu::aboutToShow, this, [this, sorting] {
        for (QAction* a : sorting->actions())
        {
            CCmdUI ui{a->data().toUInt(), a};
            OnUpdateSortCommand(&ui);
        }
    });
    m_sortButton->setMenu(sorting);
    m_sortButton->setIcon(SortIcon(m_nSort));
    m_wndToolBar->addWidget(m_sortButton);
    QAction* show = m_wndToolBar->addAction(QIcon(QStringLiteral(":/icons/pane-new-folder.svg")), tr("Class View"));
    show->setData(143);
    connect(show, &QAction::triggered, this, [this] {
        this->show();
        raise();
        m_wndLibrary->setFocus();
    });

    m_wndLibrary = new CViewTree(this);
    m_wndLibrary->setObjectName(QStringLiteral("tree-311"));
    m_wndLibrary->setRootIsDecorated(true);
    m_wndLibrary->setIconSize(QSize(24, 24)); // room for the kinds' pictures
    m_wndLibrary->setUniformRowHeights(true); // thousands of kinds lay out at once
    m_wndLibrary->viewport()->installEventFilter(this);
    m_wndLibrary->setContextMenuPolicy(Qt::DefaultContextMenu);
    m_wndLibrary->installEventFilter(this);
    connect(m_wndLibrary, &QTreeWidget::currentItemChanged, this, [this] { OnLibrarySelChanged(); });
    // A kind dragged into the 3D view is placed where it is dropped.
    m_wndLibrary->SetDragData({QString::fromLatin1(KindMimeType), QString::fromLatin1(PrefabMimeType)},
                              [](const QList<QTreeWidgetItem*>& items) {
        if (!items.isEmpty() && IsPrefabItem(items.front()))
        {
            auto* mime = new QMimeData;
            mime->setData(QString::fromLatin1(PrefabMimeType), items.front()->data(0, PrefabRole).toString().toUtf8());
            return mime;
        }
        const auto* data = items.isEmpty() ? nullptr : static_cast<const ObjHandlePair*>(CViewTree::ItemData(items.front()));
        const ObjHandle<ILibraryObject> kind = data ? HandleCast<ILibraryObject>(data->second) : ObjHandle<ILibraryObject>();
        if (!kind)
            return static_cast<QMimeData*>(nullptr);
        auto* mime = new QMimeData;
        mime->setData(QString::fromLatin1(KindMimeType), QByteArray::fromStdString(kind->GetKey()));
        return mime;
    });
    m_previews = m_context.Previews() ? m_context.Previews() : new PreviewCache(this);
    connect(m_previews, &PreviewCache::Ready, this, [this](const QString& key, const QString& file) {
        const auto shown = m_prefabIcons.equal_range(key.toStdString());
        for (auto at = shown.first; at != shown.second && !file.isEmpty(); ++at)
            ShowPreview(at->second, file);
        const auto it = m_kindItems.find(key.toStdString());
        if (it == m_kindItems.end())
            return;
        if (!file.isEmpty())
            ShowPreview(it->second, file);
        else
        {
            // Drawn and failed: a placeholder that says so, not the one of
            // a picture still to come.
            it->second->setIcon(0, PreviewCache::Missing());
            it->second->setToolTip(0, tr("%1: no picture could be drawn of this model").arg(it->second->text(0)));
        }
    });
    // Model files dropped from a file manager offer their folder to the library.
    m_wndLibrary->viewport()->setAcceptDrops(true);

    SetContent(MakeFilterHeader(m_wndToolBar, m_filter, "class-view-filter", this), m_wndLibrary);
    connect(m_filter, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    LoadPaneImages();
    // Prefabs saved, copied in or removed: the folder's rows follow.
    WatchPrefabFolder();
    // Library folders added or removed: the tree shows the new library.
    if (LibraryFolders* folders = m_context.Library())
    {
        connect(folders, &LibraryFolders::LibraryChanged, this, [this] {
            if (!m_pDoc)
                return;
            EndPlacement();
            FillLibraryTree();
        });
    }
}

void CClassView::LoadPaneImages()
{
    m_images.assign(3, QIcon());
    m_images[ObjectImage] = QIcon(QStringLiteral(":/icons/tree-object.svg"));
    m_images[FolderImage] = QIcon(QStringLiteral(":/icons/tree-folder.svg"));
}

QString CClassView::DroppedModelFolder(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    for (const QUrl& url : mime->urls())
    {
        const QFileInfo file(url.toLocalFile());
        const QString suffix = file.suffix().toLower();
        if (url.isLocalFile() && (suffix == "gltf" || suffix == "glb" || suffix == "obj"))
            return file.absolutePath();
    }
    return {};
}

bool CClassView::eventFilter(QObject* watched, QEvent* event)
{
    // While placing, Escape anywhere in this window ends the placement.
    if (m_placing && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window())
    {
        EndPlacementByKey();
        return true;
    }
    if (watched == m_wndLibrary->viewport() &&
        (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop))
    {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString folder = DroppedModelFolder(drop->mimeData());
        if (folder.isEmpty())
            return CViewPane::eventFilter(watched, event);
        drop->acceptProposedAction();
        if (event->type() == QEvent::Drop)
            OfferLibraryFolder(folder);
        return true;
    }
    // A right click selects the item under the cursor and shows no menu.
    if (event->type() == QEvent::ContextMenu && watched == m_wndLibrary->viewport())
    {
        m_wndLibrary->SelectForContextMenu(static_cast<QContextMenuEvent*>(event));
        return true;
    }
    return CViewPane::eventFilter(watched, event);
}

void CClassView::OfferLibraryFolder(const QString& folder)
{
    LibraryFolders* folders = m_context.Library();
    if (!folders)
        return;
    // Asked after the drop has finished, so no box runs inside the drag.
    QTimer::singleShot(0, this, [folders, folder] {
        if (AfxMessageBox(tr("Add the folder %1 to the object library?").arg(QDir::toNativeSeparators(folder)),
                          MB_YESNO) == IDYES)
            folders->AddFolder(folder);
    });
}

void CClassView::SetDocument(CMapEditorDoc* doc)
{
    if (doc == m_pDoc)
        return;
    if (m_pDoc)
    {
        // A placement lives in the old map: it goes before the pane lets go.
        EndPlacement();
        ClearTree();
        m_pDoc->RemoveObserver(m_pDocEvent);
    }
    m_pDoc = doc;
    if (m_pDoc)
    {
        m_pDoc->AddObserver(m_pDocEvent);
        FillLibraryTree();
    }
}

void CClassView::FillLibraryTree()
{
    ClearTree();
    if (Library()->GetGroupCount() == 0)
        return;
    for (unsigned index = 0; index < Library()->GetGroupCount(); ++index)
        AddLibraryGroup(Library()->GetGroup(static_cast<int>(index)), nullptr);
    ShowPreviews();
    FillPrefabs();
}

void CClassView::ShowPreviews()
{
    // Pictures in the cache show at once; the others are drawn in the
    // background and come in through Ready.
    m_previews->Restart(m_pDoc ? m_pDoc->GetWorld() : nullptr);
    for (QTreeWidgetItemIterator it(m_wndLibrary); *it; ++it)
    {
        if (!IsKindItem(*it))
            continue;
        const auto* data = static_cast<const ObjHandlePair*>(CViewTree::ItemData(*it));
        const ObjHandle<ILibraryObject> kind = HandleCast<ILibraryObject>(data->second);
        m_kindItems[kind->GetKey()] = *it;
        const QString file = m_previews->Request(kind);
        if (file.isEmpty())
            (*it)->setIcon(0, PreviewCache::Placeholder());
        else
            ShowPreview(*it, file);
    }
}

void CClassView::ShowPreview(QTreeWidgetItem* item, const QString& file)
{
    item->setIcon(0, QIcon(file));
    // Larger in the tooltip.
    item->setToolTip(0, QStringLiteral("<b>%1</b><br><img src=\"%2\" width=\"%3\" height=\"%3\">")
                            .arg(item->text(0).toHtmlEscaped(), QUrl::fromLocalFile(file).toString())
                            .arg(PreviewCache::Size * 2));
}

void CClassView::ApplyFilter()
{
    if (!m_wndLibrary)
        return;
    const QString text = m_filter->text();
    // The tree's rows in order, each with its folder, and the kinds' names:
    // read once per tree.
    if (m_filterRows.empty() && !text.isEmpty())
    {
        m_names.Clear();
        std::unordered_map<const QTreeWidgetItem*, int> rowOf;
        for (QTreeWidgetItemIterator it(m_wndLibrary); *it; ++it)
        {
            FilterRow row;
            row.item = *it;
            const auto parent = rowOf.find((*it)->parent());
            row.parent = parent == rowOf.end() ? -1 : parent->second;
            row.kind = IsKindItem(*it) || IsPrefabItem(*it);
            if (row.kind)
                m_names.Add({0, static_cast<unsigned>(m_filterRows.size())}, (*it)->text(0).toStdString());
            rowOf[*it] = static_cast<int>(m_filterRows.size());
            m_filterRows.push_back(row);
        }
    }
    if (m_filterRows.empty())
        return;
    // What each row should be: kinds that match, folders with such a kind
    // below them (everything for no text).
    std::vector<char> wanted(m_filterRows.size(), text.isEmpty() ? 1 : 0);
    if (!text.isEmpty())
    {
        for (const std::uint32_t entry : m_names.Match(text))
            wanted[m_names.PlaceOf(entry).row] = 1;
        for (std::size_t i = m_filterRows.size(); i-- > 0;)
            if (wanted[i] && m_filterRows[i].parent >= 0)
                wanted[static_cast<std::size_t>(m_filterRows[i].parent)] = 1;
    }
    // Only rows whose state changes are touched: hiding a row costs the
    // view a persistent index, too much to redo for thousands per
    // keystroke; the rows are laid out again once, when something changed.
    m_wndLibrary->setUpdatesEnabled(false);
    bool changing = false;
    for (std::size_t i = 0; i < m_filterRows.size(); ++i)
    {
        FilterRow& row = m_filterRows[i];
        const bool hide = !wanted[i];
        const bool expand = !hide && !row.kind && !text.isEmpty() && !row.item->isExpanded();
        if (hide == row.hidden && !expand)
            continue;
        if (!changing)
            m_wndLibrary->LayoutLater();
        changing = true;
        if (hide != row.hidden)
        {
            row.hidden = hide;
            row.item->setHidden(hide);
        }
        if (expand)
            row.item->setExpanded(true); // folders with matches open
    }
    m_wndLibrary->setUpdatesEnabled(true);
}

QTreeWidgetItem* CClassView::InsertItem(QTreeWidgetItem* parent, const std::string& name, Image image,
                                        const ObjHandlePair& data)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_wndLibrary);
    item->setText(0, ToCString(name));
    item->setIcon(0, m_images[image]);
    CViewTree::SetItemData(item, new ObjHandlePair(data));
    return item;
}

void CClassView::AddLibraryGroup(const ObjHandle<ILibraryGroup>& group, QTreeWidgetItem* parent)
{
    QTreeWidgetItem* item = InsertItem(parent, group->GetName(), FolderImage, ObjHandlePair(group, ObjHandle<zep::Object>()));
    for (ObjHandle<ILibraryObject> object = group->GetFirstObject(); object; group->GetNextObject(object))
        InsertItem(item, object->GetName(), ObjectImage, ObjHandlePair(ObjHandle<zep::Object>(), object));
    for (ObjHandle<ILibraryGroup> subgroup = group->GetFirstSubgroup(); subgroup; group->GetNextSubgroup(subgroup))
        AddLibraryGroup(subgroup, item);
}

void CClassView::ClearTree()
{
    if (!m_pDoc || !m_wndLibrary)
        return;
    for (int i = 0; i < m_wndLibrary->topLevelItemCount(); ++i)
        FreeItemData(m_wndLibrary->topLevelItem(i));
    // Nothing is selected once the items go: no placement may start from it.
    const QSignalBlocker quiet(m_wndLibrary);
    m_wndLibrary->clear();
    m_filterRows.clear();
    m_kindItems.clear();
    m_prefabIcons.clear();
    m_prefabsItem = nullptr;
}

void CClassView::FreeItemData(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        FreeItemData(item->child(i));
    delete static_cast<ObjHandlePair*>(CViewTree::ItemData(item));
    CViewTree::SetItemData(item, nullptr);
}

ObjHandle<ILibraryObject> CClassView::SelectedLibraryObject() const
{
    const auto* data = static_cast<const ObjHandlePair*>(CViewTree::ItemData(m_wndLibrary->currentItem()));
    return data ? HandleCast<ILibraryObject>(data->second) : ObjHandle<ILibraryObject>();
}

void CClassView::OnLibrarySelChanged()
{
    BeginPlacement(nullptr);
}

void CClassView::BeginPlacement(const plat::Vector3* at)
{
    const ObjHandle<ILibraryObject> current = m_placing ? m_placing->GetLibraryObject() : ObjHandle<ILibraryObject>();
    const ObjHandle<ILibraryObject> wanted = SelectedLibraryObject();
    if (SameKind(wanted, current))
        return;
    EndPlacement();
    if (!wanted || !m_pDoc)
        return;
    m_placing = m_pDoc->StartPlacement(wanted, at);
    if (!m_placing)
        return;
    ApplyRandomPlacement(*m_placing, *this);
    // Escape ends the placement wherever the keyboard is in the window.
    qApp->installEventFilter(this);
}

void CClassView::EndPlacement()
{
    if (!m_placing)
        return;
    m_placing = ObjHandle<IMapObject>();
    qApp->removeEventFilter(this);
    if (m_pDoc)
        m_pDoc->EndPlacement();
}

void CClassView::SetEditActive(bool active)
{
    CViewPane::SetEditActive(active);
    if (active)
        BeginPlacement(nullptr);
    else
        EndPlacement();
}

bool CClassView::OnMapMouseButton(int button, bool up, const CPoint& point)
{
    if (!m_placing && button == 0 && !up && m_pDoc && !SelectedPrefab().isEmpty())
    {
        // A prefab row chosen: the click places one copy where it lands.
        // Nothing follows the mouse to say a placement goes on, so it ends
        // here; the row clicked again places another.
        PlacePrefabAt(point);
        ClearActivePane();
        return true;
    }
    if (!m_placing || button != 0 || up)
        return false;
    // One object where the preview stands (one step of the edit history);
    // the preview goes on, turned and sized anew for the next one.
    m_pDoc->PlaceObject();
    ApplyRandomPlacement(*m_placing, *this);
    return true;
}

bool CClassView::OnMapKey(UINT virtualKey, bool up)
{
    if (virtualKey == VK_ESCAPE && !up && m_placing)
    {
        // Ends the placement as choosing a tool does; the view keeps the keyboard.
        EndPlacementByKey();
        return true;
    }
    return virtualKey == VK_DELETE && !up && m_placing;
}

void CClassView::EndPlacementByKey()
{
    ClearActivePane();
    EndPlacement();
}

void CClassView::OnSortCommand(UINT id)
{
    if (id == m_nSort)
        return;
    m_nSort = id;
    m_sortButton->setIcon(SortIcon(id));
    m_wndToolBar->update();
}

void CClassView::OnUpdateSortCommand(CCmdUI* cmdUI)
{
    cmdUI->SetCheck(cmdUI->m_nID == m_nSort);
}
