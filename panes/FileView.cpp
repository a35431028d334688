/*
 * Lists the open map's objects in a tree and ties the tree's selection to the document's in both
 * directions. Document events arrive through MapDocEvent, which updates the list model or calls
 * ShowSelection and ShowSelectedSet; the user's own selection goes back through
 * OnListSelectionChanged. Two flags, m_following and m_ignoreCurrentChange, stop the one direction
 * from setting off the other. Until SetDocument binds a first document the tree shows a fixed
 * sample, and the handlers do nothing while no document is bound.
 */
#include "panes/FileView.h"

#include <QContextMenuEvent>
#include <QItemSelection>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QFileInfo>
#include <QMenu>
#include <QStandardItemModel>
#include <QToolBar>

#include "app/EditorContext.h"
#include "app/RunGuarded.h"
#include "app/Framing.h"
#include "app/LibraryFolders.h"
#include "app/PreviewCache.h"
#include "app/SelectionClipboard.h"
#include "app/MapEditorDoc.h"
#include "app/MessageService.h"
#include "app/QtStrings.h"
#include "engine/Engine.h"
#include "frame/FilterBox.h"
#include "frame/ModelTree.h"
#include "panes/MapObjectListModel.h"
#include "platform/VirtualKeys.h"

using vel::edit::IMapObject;

void CFileView::MapDocEvent::OnMapObjAdded(const ObjHandle<IMapObject>& object)
{
    if (m_pView->m_pDoc)
        m_pView->m_model->ObjectAdded(object);
}

void CFileView::MapDocEvent::OnMapObjDeleting(const ObjHandle<IMapObject>& object)
{
    if (!m_pView->m_pDoc)
        return;
    // Removing a row can change the tree's selection at once, which calls OnListSelectionChanged;
    // the flag makes that return, so the document's selection is not rewritten from inside a
    // delete.
    m_pView->m_ignoreCurrentChange = true;
    m_pView->m_model->ObjectDeleting(object);
    m_pView->m_ignoreCurrentChange = false;
}

void CFileView::MapDocEvent::OnSelectionChanged(const ObjHandle<IMapObject>& selection)
{
    if (m_pView->m_pDoc)
        m_pView->ShowSelection(selection);
}

void CFileView::MapDocEvent::OnSelectionSetChanged()
{
    if (m_pView->m_pDoc)
        m_pView->ShowSelectedSet();
}

void CFileView::MapDocEvent::OnMapObjRestored(const ObjHandle<IMapObject>& object)
{
    OnMapObjAdded(object);
}

void CFileView::MapDocEvent::OnMapObjRenamed(const ObjHandle<IMapObject>& object)
{
    if (m_pView->m_pDoc)
        m_pView->m_model->ObjectRenamed(object);
}

void CFileView::MapDocEvent::OnLayersChanged()
{
    if (m_pView->m_pDoc)
        m_pView->m_model->LookChanged();
}

void CFileView::MapDocEvent::OnAssembliesChanged()
{
    if (m_pView->m_pDoc)
        m_pView->m_model->GroupsChanged();
}

void CFileView::MapDocEvent::OnObjectsRegrouped()
{
    // Regrouping moves objects between folders, so the whole list is set again rather than one
    // row.
    if (m_pView->m_pDoc)
        m_pView->FillObjectTree();
}

void CFileView::MapDocEvent::OnMapOpened()
{
    if (m_pView->m_pDoc)
        m_pView->FillObjectTree();
}

void CFileView::MapDocEvent::OnMapClosing()
{
    // The model lets go of the map before it closes. The document stays bound, so OnMapOpened can
    // fill the list again without another SetDocument.
    if (m_pView->m_pDoc)
        m_pView->m_model->SetMap(nullptr);
}

CFileView::CFileView(EditorContext& context, QWidget* parent)
    : CViewPane(tr("File View"), parent), m_context(context), m_pDocEvent(new MapDocEvent(this))
{
    OnCreate();
}

CFileView::~CFileView()
{
    // Leaving clears the list's selection, and with it the document's.
    if (m_pDoc)
    {
        m_wndObjects->setCurrentIndex({});
        // The current row is cleared first, while the observer is still registered; the observer
        // then leaves the document's list before it is deleted below, or the document would keep a
        // dangling pointer.
        m_pDoc->RemoveObserver(m_pDocEvent);
    }
    delete m_pDocEvent;
}

void CFileView::OnCreate()
{
    m_wndObjects = new CModelTree(this);
    m_wndObjects->setObjectName(QStringLiteral("tree-312"));
    // Shift and Ctrl with the mouse and the keys select many.
    m_wndObjects->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A scroll area receives its mouse and context menu events on the viewport, so eventFilter has
    // to watch that and not the tree itself.
    m_wndObjects->viewport()->installEventFilter(this);
    m_model = new CMapObjectListModel(this);
    m_model->SetObjectIcon([this](const ObjHandle<IMapObject>& object) { return KindIcon(object); });
    if (PreviewCache* previews = m_context.Previews())
    {
        // A picture drawn after its rows were shown: they show it now.
        connect(previews, &PreviewCache::Ready, this, [this](const QString& key, const QString& file) {
            // Replaces the null icon that KindIcon stored when it found no file. An empty file
            // name stores a null icon again. The model is not told of the change, so the viewport
            // is asked to repaint.
            m_kindIcons[key] = file.isEmpty() ? QIcon() : QIcon(file);
            m_wndObjects->viewport()->update();
        });
    }
    // Pictures are dropped when the library changes; KindIcon looks each one up again when its row
    // next asks.
    if (LibraryFolders* folders = m_context.Library())
        connect(folders, &LibraryFolders::LibraryChanged, this, [this] { m_kindIcons.clear(); });
    // A sync may change which rows there are, so the row of the document's selection is looked up
    // anew.
    m_model->SetAfterSync([this] {
        if (m_pDoc)
            ShowSelection(m_pDoc->GetSelection());
    });

    m_wndToolBar = new QToolBar(this);
    m_wndToolBar->setObjectName(QStringLiteral("toolbar-169"));
    m_wndToolBar->setIconSize(QSize(16, 16));
    m_wndToolBar->setMovable(false);
    QAction* properties = m_wndToolBar->addAction(QIcon(QStringLiteral(":/icons/pane-lists.svg")), tr("Properties"));
    properties->setData(135);
    connect(properties, &QAction::triggered, this, [this] { OnCommand(ExplorerProperties); });

    QWidget* header = MakeFilterHeader(m_wndToolBar, m_filter, "file-view-filter", this);
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) { OnFilterChanged(text); });
    connect(m_filter, &QLineEdit::returnPressed, this, [this] { FrameFirstMatch(); });
    m_model->SetAfterFilter([this] {
        // The matches are what the user is looking for: their folders open.
        if (m_model->IsFiltered() && m_wndObjects->model() == m_model)
            m_wndObjects->expandAll();
    });
    connect(m_wndObjects, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        const ObjHandle<IMapObject> object = m_model->ObjectAt(index);
        if (!m_pDoc || !object)
            return;
        // A member of a group: the group is selected, as a click in the view picks it.
        m_pDoc->SelectUnit(object->GetId(), false, false);
        framing::FrameSelection(*m_pDoc);
    });

    SetContent(header, m_wndObjects);

    if (QMenu* explorer = m_context.ContextMenu(QStringLiteral("Explorer")))
    {
        // The menu is shared and reports whichever entry was triggered; OnCommand ignores the ids
        // it has no case for.
        connect(explorer, &QMenu::triggered, this, [this](QAction* a) { OnCommand(a->data().toUInt()); });
        connect(explorer, &QMenu::aboutToShow, this, [this, explorer] { UpdateMenu(explorer); });
    }
    FillSampleTree();
}

// Fills the tree with made-up entries to show before a document is bound. SetDocument deletes this
// model at the first binding.
void CFileView::FillSampleTree()
{
    m_sample = new QStandardItemModel(this);
    const QIcon folderIcon(QStringLiteral(":/icons/tree-folder.svg"));
    auto* root = new QStandardItem(folderIcon, QStringLiteral("FakeApp files"));
    QFont bold = root->font();
    bold.setBold(true);
    root->setFont(bold);
    m_sample->appendRow(root);
    struct Folder
    {
        const char* name;
        const char* icon;
        std::vector<const char*> files;
    };
    const Folder folders[] = {
        {"FakeApp Source Files", ":/icons/file-source.svg",
         {"FakeApp.cpp", "FakeApp.rc", "FakeAppDoc.cpp", "FakeAppView.cpp", "MainFrm.cpp", "StdAfx.cpp"}},
        {"FakeApp Header Files", ":/icons/file-page.svg",
         {"FakeApp.h", "FakeAppDoc.h", "FakeAppView.h", "Resource.h", "MainFrm.h", "StdAfx.h"}},
        {"FakeApp Resource Files", ":/icons/file-page.svg",
         {"FakeApp.ico", "FakeApp.rc2", "FakeAppDoc.ico", "FakeToolbar.bmp"}},
    };
    for (const Folder& f : folders)
    {
        auto* folder = new QStandardItem(folderIcon, QString::fromLatin1(f.name));
        const QIcon fileIcon{QString::fromLatin1(f.icon)};
        for (const char* file : f.files)
            folder->appendRow(new QStandardItem(fileIcon, QString::fromLatin1(file)));
        root->appendRow(folder);
    }
    m_wndObjects->setModel(m_sample);
    // The root and its first two folders start open; the third stays closed.
    m_wndObjects->expand(m_sample->index(0, 0));
    m_wndObjects->expand(m_sample->index(0, 0, m_sample->index(0, 0)));
    m_wndObjects->expand(m_sample->index(1, 0, m_sample->index(0, 0)));
}

void CFileView::SetDocument(CMapEditorDoc* doc)
{
    if (doc == m_pDoc)
        return;
    // The old document is left before the pointer changes, so the observer is registered with one
    // document at a time. Binding the same document again returned above and adds no second
    // registration.
    if (m_pDoc)
        m_pDoc->RemoveObserver(m_pDocEvent);
    m_pDoc = doc;
    if (!m_pDoc)
    {
        m_model->SetMap(nullptr);
        return;
    }
    // The first binding drops the sample tree for the map's list.
    if (m_wndObjects->model() != m_model)
    {
        m_wndObjects->setModel(m_model);
        // setModel gives the view a new selection model, so the connection can be made only after
        // it. This branch runs at the first binding alone, which keeps OnListSelectionChanged from
        // being connected twice.
        connect(m_wndObjects->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { OnListSelectionChanged(); });
        // Deleted once the view has moved to the other model.
        delete m_sample;
        m_sample = nullptr;
    }
    m_pDoc->AddObserver(m_pDocEvent);
    FillObjectTree();
}

// Needs a bound document. One without a world gives the model a null map, which empties the list.
void CFileView::FillObjectTree()
{
    m_model->SetMap(m_pDoc->GetWorld() ? m_pDoc->GetWorld()->GetEdit()->GetMap() : nullptr);
    ShowSelection(m_pDoc->GetSelection());
}

void CFileView::OnFilterChanged(const QString& text)
{
    // Filtering changes which rows exist, so the selected object's row is looked up again below;
    // while the filter hides it, the document's selection is not touched.
    m_model->SetFilter(text);
    if (m_pDoc)
        ShowSelection(m_pDoc->GetSelection());
}

void CFileView::FrameFirstMatch()
{
    // Enter without a matching object, or without a document, leaves selection and view as they
    // are.
    const QModelIndex first = m_model->FirstObjectIndex();
    const ObjHandle<IMapObject> object = m_model->ObjectAt(first);
    if (!m_pDoc || !object)
        return;
    m_pDoc->SetSelection(object);
    framing::FrameSelection(*m_pDoc);
}

void CFileView::ShowSelection(const ObjHandle<IMapObject>& selection)
{
    // Restores the earlier value rather than false, so a call nested in another one does not lift
    // the outer guard.
    const QScopedValueRollback following(m_following, true);
    // Pending changes go into the rows first; an index looked up before them could point at the
    // wrong row.
    m_model->Sync();
    const QModelIndex index = m_model->IndexOf(selection);
    if (index.isValid())
    {
        // A selection made elsewhere does not open a folder the user left
        // closed; in an open one, or at the root, the row is scrolled into
        // view.
        m_wndObjects->setAutoScroll(false);
        // With auto-scroll on, setting the current index makes the tree scroll to it, and
        // scrolling to a row opens its closed parents.
        m_wndObjects->setCurrentIndex(index);
        m_wndObjects->setAutoScroll(true);
        if (!index.parent().isValid() || m_wndObjects->isExpanded(index.parent()))
            m_wndObjects->scrollTo(index);
        return;
    }
    // A selected folder stays selected; a selected object row does not.
    if (m_model->ObjectAt(m_wndObjects->currentIndex()))
        m_wndObjects->setCurrentIndex({});
}

// Marks several selected objects at once. Ids are turned into ranges of neighbouring rows, because
// a selection of many single-row ranges is slow to build and to draw.
void CFileView::ShowSelectedSet()
{
    const std::vector<unsigned>& ids = m_pDoc->GetSelectedIds();
    if (ids.size() <= 1)
        return; // the current row shows it
    const QScopedValueRollback following(m_following, true);
    m_model->Sync();
    vel::edit::IMap* map = m_model->Map();
    QItemSelection rows;
    // Equal counts mean that everything is selected, so no id has to be looked up.
    if (ids.size() == map->GetTotalObjectCount())
    {
        // Everything (Select All): a range per folder and one at the root.
        const int groups = m_model->FolderCount(), all = m_model->rowCount();
        for (int f = 0; f < groups; ++f)
        {
            const QModelIndex folder = m_model->index(f, 0);
            if (const int n = m_model->rowCount(folder))
                rows.select(m_model->index(0, 0, folder), m_model->index(n - 1, 0, folder));
        }
        // Folders take the first rows at the root and objects without a folder follow. With 3
        // folders and 10 root rows, the range is rows 3 to 9.
        if (all > groups)
            rows.select(m_model->index(groups, 0), m_model->index(all - 1, 0));
    }
    else
    {
        // Rows by folder and place, then runs of neighbours as one range.
        std::vector<std::pair<int, int>> places; // folder row (-1: root), row
        places.reserve(ids.size());
        for (unsigned id : ids)
        {
            const QModelIndex index = m_model->IndexOf(map->GetObjectById(id));
            // An object without a row, such as one the filter hides, is left out of the marked
            // rows but stays selected in the document.
            if (index.isValid())
                places.emplace_back(index.parent().isValid() ? index.parent().row() : -1, index.row());
        }
        // Sorting puts rows of one folder side by side. Places (0,2), (0,3), (0,5) and (1,6)
        // become three ranges: rows 2 to 3 and row 5 of folder 0, then row 6 of folder 1.
        std::sort(places.begin(), places.end());
        for (std::size_t i = 0; i < places.size();)
        {
            std::size_t j = i + 1;
            while (j < places.size() && places[j].first == places[i].first &&
                   places[j].second == places[j - 1].second + 1)
                ++j;
            const QModelIndex parent = places[i].first < 0 ? QModelIndex() : m_model->index(places[i].first, 0);
            rows.select(m_model->index(places[i].second, 0, parent), m_model->index(places[j - 1].second, 0, parent));
            i = j;
        }
    }
    // Replaces the old marks in one step and leaves the current row where it is.
    m_wndObjects->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
}

// Runs on each change of the tree's selection. Changes made by the pane itself are turned away by
// the two flags; the rest are the user's and go to the document.
void CFileView::OnListSelectionChanged()
{
    if (!m_pDoc || m_ignoreCurrentChange || m_following)
        return;
    if (m_pDoc->IsPickingTarget())
    {
        // The row names an object reference's target; the selection stays.
        if (const ObjHandle<IMapObject> target = m_model->ObjectAt(m_wndObjects->currentIndex()))
            m_pDoc->TakeTarget(target->GetId());
        // The click has already moved the tree's selection, so the row of the document's unchanged
        // selection is put back.
        ShowSelection(m_pDoc->GetSelection());
        return;
    }
    std::vector<unsigned> ids;
    for (const QModelIndex& index : m_wndObjects->selectionModel()->selectedIndexes())
    {
        // Folder rows carry no object and are skipped. Choosing just a folder therefore leaves no
        // ids and clears the document's selection.
        if (const ObjHandle<IMapObject> object = m_model->ObjectAt(index))
            ids.push_back(object->GetId());
    }
    const ObjHandle<IMapObject> current = m_model->ObjectAt(m_wndObjects->currentIndex());
    if (ids.size() <= 1)
        m_pDoc->SetSelection(ids.empty() ? ObjHandle<IMapObject>() : m_model->Map()->GetObjectById(ids.front()));
    else
        m_pDoc->SetSelectedIds(std::move(ids), current ? current->GetId() : 0);
}


void CFileView::OnTreeKeyDown(QAbstractItemView*, UINT virtualKey)
{
    if (virtualKey != VK_DELETE || !m_pDoc)
        return;
    // The selected objects go (the document's selection is the list's).
    if (!m_pDoc->GetSelectedIds().empty())
        m_pDoc->DeleteSelected();
}

// Looks up the picture by the key of the object's library kind, so objects of one kind share an
// entry. Without a preview cache or a kind the icon is null.
QIcon CFileView::KindIcon(const ObjHandle<IMapObject>& object)
{
    PreviewCache* previews = m_context.Previews();
    const ObjHandle<vel::edit::ILibraryObject> kind =
        previews ? object->GetLibraryObject() : ObjHandle<vel::edit::ILibraryObject>();
    if (!kind)
        return {};
    const QString key = ToCString(kind->GetKey());
    auto it = m_kindIcons.find(key);
    if (it == m_kindIcons.end())
    {
        const QString file = previews->CachedFile(kind);
        // A missing file is stored as a null icon too, which saves asking the disk at each
        // repaint. The Ready and LibraryChanged handlers set in OnCreate replace or drop such
        // entries.
        it = m_kindIcons.insert(key, QFileInfo::exists(file) ? QIcon(file) : QIcon());
    }
    return *it;
}

void CFileView::OnCommand(UINT id)
{
    // Commands need an open map, the Properties button included.
    if (!m_pDoc || !m_pDoc->GetWorld())
        return;
    switch (id)
    {
    case ExplorerOpen: framing::FrameSelection(*m_pDoc); break;
    case ExplorerCut: clipboard::CutSelection(*m_pDoc); break;
    case ExplorerCopy: clipboard::CopySelection(*m_pDoc); break;
    case ExplorerRemove:
        // The menu greys this entry when nothing is selected, but the check is made again for
        // calls that do not come from the menu.
        if (!m_pDoc->GetSelectedIds().empty())
            m_pDoc->DeleteSelected();
        break;
    case ExplorerProperties: m_context.ShowPane(QStringLiteral("pane-properties")); break;
    default: break;
    }
}

// Called just before the shared menu opens. Entries not named here, Properties among them, keep
// the state they have.
void CFileView::UpdateMenu(QMenu* menu) const
{
    // What acts on the selected objects is there when some are; opening
    // with another program and compiling have nothing to act on in a map.
    const bool selected = m_pDoc && m_pDoc->GetWorld() && !m_pDoc->GetSelectedIds().empty();
    for (QAction* a : menu->actions())
    {
        const UINT id = a->data().toUInt();
        if (id == ExplorerOpen || id == ExplorerCut || id == ExplorerCopy || id == ExplorerRemove)
            a->setEnabled(selected);
        else if (id == ExplorerOpenWith || id == ExplorerCompile)
            a->setEnabled(false);
    }
}

bool CFileView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu && watched == m_wndObjects->viewport())
    {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        // The row under the mouse is selected before the menu pops up, because popup emits
        // aboutToShow and UpdateMenu then reads the document's selection.
        m_wndObjects->SelectForContextMenu(menu);
        if (QMenu* explorer = m_context.ContextMenu(QStringLiteral("Explorer")))
            explorer->popup(menu->globalPos());
        // The event ends here, so the tree does not handle it a second time.
        return true;
    }
    return CViewPane::eventFilter(watched, event);
}
