// The Class View's "Prefabs" folder: the prefab folder's files as rows,
// filled again as files come and go, and a click placing one copy.
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTreeWidgetItem>

#include "app/EditorContext.h"
#include "app/MapEditorDoc.h"
#include "app/PrefabFolder.h"
#include "app/PreviewCache.h"
#include "app/QtStrings.h"
#include "engine/Assemblies.h"
#include "engine/Engine.h"
#include "frame/ViewTree.h"
#include "panes/ClassView.h"

using vel::edit::ILibraryObject;

// A prefab row is known by PrefabRole alone. A null item answers false, so SelectedPrefab can pass
// currentItem() on without a test.
bool CClassView::IsPrefabItem(const QTreeWidgetItem* item)
{
    return item && !item->data(0, PrefabRole).toString().isEmpty();
}

void CClassView::WatchPrefabFolder()
{
    // The watcher starts with no paths; FillPrefabs adds them and uses m_prefabWatch untested, so
    // this has to run before the first fill.
    m_prefabWatch = new QFileSystemWatcher(this);
    connect(m_prefabWatch, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (m_pDoc)
            FillPrefabs();
    });
}

void CClassView::FillPrefabs()
{
    if (m_prefabsItem)
    {
        // The pairs are freed while the rows can still be walked, since deleting a tree item does
        // not delete the pair it points to. Deleting the folder item then takes its child rows
        // along.
        FreeItemData(m_prefabsItem);
        delete m_prefabsItem;
        m_prefabsItem = nullptr;
    }
    // These entries point at the rows just deleted; a late Ready would otherwise draw into one.
    m_prefabIcons.clear();
    m_filterRows.clear(); // the rows changed
    const QString folder = PrefabFolder();
    QDir().mkpath(folder);
    // The watch list is built anew each time, so subfolders that no longer hold a prefab drop out.
    // Qt warns when removePaths gets an empty list, hence the test.
    const QStringList watched = m_prefabWatch->directories();
    if (!watched.isEmpty())
        m_prefabWatch->removePaths(watched);
    m_prefabWatch->addPath(folder);
    // Shown once there is a prefab, so the library's own tree stays as it is.
    const QStringList names = PrefabNames();
    if (!names.isEmpty())
        m_prefabsItem = InsertItem(nullptr, tr("Prefabs").toStdString(), FolderImage, ObjHandlePair());
    for (const QString& name : names)
    {
        const std::vector<std::string> kinds =
            m_pDoc->Assemblies() ? m_pDoc->Assemblies()->GetPrefabKinds(ToStdString(folder), ToStdString(name))
                                 : std::vector<std::string>();
        QString title = name;
        title.chop(QStringLiteral(".velMap").size());
        // With an empty pair the row yields no library object, so selecting it ends a running
        // placement and starts none.
        QTreeWidgetItem* item = InsertItem(m_prefabsItem, ToStdString(title), ObjectImage, ObjHandlePair());
        item->setData(0, PrefabRole, name);
        item->setToolTip(0, tr("%1: a prefab of %n object(s)", nullptr, static_cast<int>(kinds.size())).arg(title));
        // Watching a directory does not cover its subdirectories, so each is added by itself:
        // "walls/a.velMap" has the path "walls", while "a.velMap" gives "." and needs nothing
        // more.
        if (const QDir sub(folder + QLatin1Char('/') + QFileInfo(name).path()); QFileInfo(name).path() != QLatin1String("."))
            m_prefabWatch->addPath(sub.path());
        // Shown by the picture of its first object's kind.
        const ObjHandle<ILibraryObject> first = kinds.empty() ? ObjHandle<ILibraryObject>()
                                                              : FindLibraryObject(*Library(), kinds.front());
        const QString file = first ? m_previews->Request(first) : QString();
        if (first)
            m_prefabIcons.emplace(kinds.front(), item);
        if (!file.isEmpty())
            ShowPreview(item, file);
        else
            item->setIcon(0, first ? PreviewCache::Placeholder() : PreviewCache::Missing());
    }
    // The new rows start out visible, so a filter text already typed is applied to them here.
    ApplyFilter();
}

QString CClassView::SelectedPrefab() const
{
    const QTreeWidgetItem* item = m_wndLibrary->currentItem();
    return IsPrefabItem(item) ? item->data(0, PrefabRole).toString() : QString();
}

void CClassView::PlacePrefabAt(const CPoint& point)
{
    plat::Vector3 ground{};
    std::string why;
    const QString name = SelectedPrefab();
    if (!m_pDoc->GetWorld()->GetEdit()->GetManipulator()->GetRestPoint(point, ground))
        why = ToStdString(tr("Nothing placed: click on the ground"));
    else
        m_pDoc->PlacePrefab(ToStdString(name), ground,
                            ToStdString(tr("Place %1").arg(QFileInfo(name).completeBaseName())), why);
    // Both a missed ground point and a reason given by PlacePrefab arrive here; an empty text
    // leaves the status line alone.
    if (!why.empty())
        m_context.ShowStatus(ToCString(why));
}
