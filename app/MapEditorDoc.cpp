#include "app/MapEditorDoc.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QMainWindow>
#include <QSettings>
#include <algorithm>
#include <functional>

#include "app/CameraMemory.h"
#include "app/DocEngine.h"
#include "app/HistoryMirror.h"
#include "app/MapEditorApp.h"
#include "app/MapReading.h"
#include "app/MessageService.h"
#include "app/SettingValues.h"
#include "app/QtStrings.h"
#include "engine/Edit.h"
#include "engine/World.h"
#include "foundation/Error.h"

using vel::edit::IMapObject;
using namespace docengine;

namespace
{

// Runs an engine load or save; a failure shows the engine's reason (the
// error logged itself) and returns false.
bool EngineFileStep(const std::function<void()>& step)
{
    try
    {
        step();
        return true;
    }
    catch (const zep::Error& e)
    {
        AfxMessageBox(ToCString(e.what()), MB_ICONERROR);
        return false;
    }
    catch (const std::exception& e)
    {
        // Anything else (memory, the file system) is a failed step too: the
        // map that was open stays, the editor goes on.
        AfxMessageBox(ToCString(zep::Error(std::string("Cannot complete the file operation: ") + e.what()).what()),
                      MB_ICONERROR);
        return false;
    }
}

} // namespace

CMapEditorDoc::CMapEditorDoc()
    : m_history(std::make_unique<HistoryMirror>(
          [this] { return m_world ? m_world->GetEdit()->GetHistory() : nullptr; },
          [this](bool) { AfterUndoRedo(); }))
{
    m_historyLimit = settings::ReadInt(settings::HistoryLimit);
}

void CMapEditorDoc::SetWorld(vel::game::IWorld* world)
{
    if (world == m_world)
        return;
    if (m_world)
        ClearSelection();
    m_world = world;
    if (m_world)
    {
        Edit()->GetHistory()->SetLimit(m_historyLimit);
        Assemblies()->SetCopiesLinked(m_copiesLinked);
    }
    m_history->Sync();
}

void CMapEditorDoc::SetCopiesLinked(bool on)
{
    m_copiesLinked = on;
    if (m_world)
        Assemblies()->SetCopiesLinked(on);
}

void CMapEditorDoc::SetHistoryLimit(int steps)
{
    m_historyLimit = steps > 0 ? steps : 1000;
    if (m_world)
        Edit()->GetHistory()->SetLimit(m_historyLimit);
    m_history->Sync();
}

QUndoStack* CMapEditorDoc::GetUndoStack()
{
    return m_history->Stack();
}

void CMapEditorDoc::SyncHistory()
{
    m_history->Sync();
    UpdateModified();
}

void CMapEditorDoc::MarkClean()
{
    if (m_world)
        MarkClean(Edit()->GetHistory()->GetState());
}

void CMapEditorDoc::MarkClean(unsigned long long state)
{
    m_recovered = false;
    if (m_world)
        Edit()->GetHistory()->MarkClean(state);
    UpdateModified();
}

void CMapEditorDoc::OnLibraryChanged()
{
    NotifyMapClosing();
    NotifyMapOpened();
}

void CMapEditorDoc::MarkRecovered()
{
    m_recovered = true;
    UpdateModified();
}

void CMapEditorDoc::UpdateModified()
{
    const bool clean = m_world && Edit()->GetHistory()->IsClean();
    SetModifiedFlag(m_recovered || !clean);
}

void CMapEditorDoc::BeginStep(const std::string& name, bool continuing)
{
    if (!m_world)
        return;
    ++m_openSteps;
    if (continuing)
        Edit()->GetHistory()->ContinueStep(name);
    else
        Edit()->GetHistory()->OpenStep(name);
}

void CMapEditorDoc::EndStep()
{
    if (!m_world)
        return;
    if (m_openSteps == 1)
        SpreadLinkedEdits(); // in the same step: one undo takes back the edit in every copy
    m_openSteps = std::max(m_openSteps - 1, 0);
    Edit()->GetHistory()->CloseStep();
    // A step inside another is half of a gesture: the observers hear of it
    // when the whole is done.
    if (m_openSteps == 0)
        AnnounceChanges();
}

void CMapEditorDoc::RollBackStep()
{
    if (!m_world || m_openSteps == 0)
        return;
    vel::edit::IHistory* history = Edit()->GetHistory();
    const unsigned long long serial = history->GetSerial();
    EndStep();
    // An empty step was dropped; one that changed something is undone
    // through the undo stack, so that the panes hear of it as of an undo.
    if (m_openSteps == 0 && history->GetSerial() != serial && GetUndoStack()->canUndo())
    {
        // Taken back as if it never ran: the selection stays (an undo would
        // select what the step changed), as far as its objects still exist.
        const std::vector<unsigned> selected = m_selectedIds;
        const unsigned primary = m_selection ? m_selection->GetId() : 0;
        GetUndoStack()->undo();
        history->DropRedo();
        SyncHistory();
        std::vector<unsigned> kept;
        for (unsigned id : selected)
            if (Map()->GetObjectById(id))
                kept.push_back(id);
        SetSelectedIds(std::move(kept), primary);
    }
}

void CMapEditorDoc::NameStep(const std::string& name)
{
    if (m_world)
        Edit()->GetHistory()->NameOpenStep(name);
}

void CMapEditorDoc::AnnounceChanges()
{
    if (!m_world)
        return;
    if (m_openSteps > 0)
        SpreadLinkedEdits(); // a drag inside a linked copy shows in every copy as it goes
    SyncHistory();
    const unsigned long long revision = Map()->GetRevision(), layout = Map()->GetTrace()->GetLayoutRevision();
    const bool layoutChanged = layout != m_announcedLayout;
    const bool valuesChanged = revision != m_announcedRevision;
    const unsigned long long layers = Layers()->GetLayersRevision();
    const bool layersChanged = layers != m_announcedLayers;
    m_announcedLayers = layers;
    const unsigned long long assemblies = Assemblies()->GetAssembliesRevision();
    const bool assembliesChanged = assemblies != m_announcedAssemblies;
    m_announcedAssemblies = assemblies;
    if (m_openAssembly && !Assemblies()->GetAssembly(m_openAssembly))
    {
        m_openAssembly = 0; // undone, or emptied: the map is open again
        Assemblies()->EndLinkedEdit();
    }
    const unsigned long long grouping = Map()->GetGroupingRevision();
    const bool regrouped = grouping != m_announcedGrouping;
    m_announcedGrouping = grouping;
    const unsigned long long conflicts = Conflicts()->GetConflictsRevision();
    const bool conflictsChanged = conflicts != m_announcedConflicts;
    m_announcedConflicts = conflicts;
    m_announcedRevision = revision;
    m_announcedLayout = layout;
    const std::size_t focus = TraceFocus();
    const bool focusChanged = focus != m_announcedTraceFocus;
    if (focusChanged && focus != 0)
        m_pathChosenLast = true; // a click in the 3D view picked a path's node
    m_announcedTraceFocus = focus;
    if (layoutChanged)
        ForEachObserver([](MapDocObserver* o) { o->OnTraceLayoutChanged(); });
    if (focusChanged)
        ForEachObserver([](MapDocObserver* o) { o->OnTraceSelectionChanged(); });
    if (layersChanged)
        ForEachObserver([](MapDocObserver* o) { o->OnLayersChanged(); });
    if (regrouped)
        ForEachObserver([](MapDocObserver* o) { o->OnObjectsRegrouped(); });
    if (assembliesChanged)
        ForEachObserver([](MapDocObserver* o) { o->OnAssembliesChanged(); });
    if (conflictsChanged)
        ForEachObserver([](MapDocObserver* o) { o->OnConflictsChanged(); });
    if (valuesChanged)
        ForEachObserver([](MapDocObserver* o) { o->OnMapValuesChanged(); });
}

void CMapEditorDoc::AnnounceOutsideSteps()
{
    if (m_openSteps == 0)
        AnnounceChanges();
}

std::size_t CMapEditorDoc::TraceFocus() const
{
    vel::edit::ITrace* trace = Map()->GetTrace();
    const auto key = [](const auto& item) { return item ? item->GetIdentity()->GetHashKey() : std::size_t{0}; };
    return key(trace->GetEditPath()) * 31 + key(trace->GetEditNode());
}

void CMapEditorDoc::RememberAnnounced()
{
    m_announcedTraceFocus = m_world ? TraceFocus() : 0;
    m_announcedRevision = m_world ? Map()->GetRevision() : 0;
    m_announcedLayout = m_world ? Map()->GetTrace()->GetLayoutRevision() : 0;
    m_announcedLayers = m_world ? Layers()->GetLayersRevision() : 0;
    m_announcedGrouping = m_world ? Map()->GetGroupingRevision() : 0;
    m_announcedAssemblies = m_world ? Assemblies()->GetAssembliesRevision() : 0;
    m_openAssembly = 0;
    if (m_world)
        Assemblies()->EndLinkedEdit();
    m_announcedConflicts = m_world ? Conflicts()->GetConflictsRevision() : 0;
}

void CMapEditorDoc::AfterUndoRedo()
{
    vel::edit::IHistory* history = Edit()->GetHistory();
    const ObjHandle<IMapObject> subject = history->GetLastObject();
    std::vector<ObjHandle<IMapObject>> added, removed;
    history->GetLastObjectChanges(added, removed);
    constexpr std::size_t OneByOne = 1000; // beyond this, filling the lists again is quicker
    if (added.size() + removed.size() > OneByOne)
    {
        NotifyMapClosing();
        NotifyMapOpened();
    }
    else
    {
        // What went leaves the panes (it is gone from the engine already:
        // only its identity is asked), what came back takes its place.
        SetSelection({});
        for (const ObjHandle<IMapObject>& o : removed)
            ForEachObserver([&](MapDocObserver* observer) { observer->OnMapObjDeleting(o); });
        for (const ObjHandle<IMapObject>& o : added)
            ForEachObserver([&](MapDocObserver* observer) { observer->OnMapObjRestored(o); });
        if (subject)
            ForEachObserver([&](MapDocObserver* o) { o->OnMapObjRenamed(subject); });
    }
    // What the step changed is the selection, as far as it still exists;
    // the object the step was about stays the one-object selection.
    std::vector<unsigned> changed;
    for (const unsigned id : history->GetLastObjectIds())
        if (Map()->GetObjectById(id))
            changed.push_back(id);
    if (changed.size() > 1)
        SetSelectedIds(std::move(changed), subject ? subject->GetId() : 0);
    else
        SetSelection(subject);
    // An undo in the middle of a placement: the preview goes on following
    // the mouse.
    FollowPlacement();
    AnnounceChanges();
}

ObjHandle<IMapObject> CMapEditorDoc::StartPlacement(const ObjHandle<vel::edit::ILibraryObject>& kind,
                                                    const plat::Vector3* at)
{
    SetSelection({});
    ObjHandle<IMapObject> preview = Map()->StartPlacementPreview(kind, at);
    if (!preview)
        return preview;
    m_placement = preview;
    FollowPlacement();
    return preview;
}

void CMapEditorDoc::FollowPlacement()
{
    if (!m_placement)
        return;
    Manipulator()->SetMode(vel::edit::IManipulator::ModePlacement);
    Manipulator()->Attach(Map()->CreateControl(m_placement, {}));
}

ObjHandle<IMapObject> CMapEditorDoc::PlaceObject()
{
    const ObjHandle<IMapObject> placed = Map()->PlacePreview();
    if (placed)
        ForEachObserver([&](MapDocObserver* o) { o->OnMapObjAdded(placed); });
    AnnounceOutsideSteps();
    return placed;
}

void CMapEditorDoc::EndPlacement()
{
    if (!m_world)
        return;
    m_placement = ObjHandle<IMapObject>();
    Map()->EndPlacementPreview();
    if (Manipulator()->GetMode() == vel::edit::IManipulator::ModePlacement)
        Manipulator()->SetMode(vel::edit::IManipulator::ModeNone);
}

CMapEditorDoc::~CMapEditorDoc()
{
    m_placement.Release();
    m_traceSelection.Release();
    m_selection.Release();
}

BOOL CMapEditorDoc::OnNewDocument()
{
    if (m_world)
        RememberCamera(GetPathName());
    NotifyMapClosing();
    const BOOL result = CDocument::OnNewDocument();
    m_openedPath.clear();
    Map()->NewMap();
    Map()->GetTrace()->Reset();
    NotifyMapOpened();
    SetHistoryLimit(m_historyLimit);
    MarkClean();
    if (onMapReplaced)
        onMapReplaced();
    return result;
}

BOOL CMapEditorDoc::OnOpenDocument(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    // The file is read first, on another thread; the open map, its panes
    // and its history stay as they are until the new map is in, and stay
    // when the read fails or is cancelled.
    std::unique_ptr<vel::game::IMapFile> read;
    bool cancelled = false;
    qint64 readBefore = 0; // how long a read begun at start ran before this call
    if (!EngineFileStep([&] {
            read = theApp.TakeReadMap(path, &readBefore);
            if (!read)
                read = ReadMapWithProgress(path, theApp.GetMainWnd(), cancelled);
        }))
        return FALSE;
    if (cancelled)
    {
        CMapEditorApp::LogLine(QStringLiteral("Opening %1 cancelled").arg(path));
        return FALSE;
    }
    RememberCamera(GetPathName()); // the map being left
    NotifyMapClosing();
    BOOL result = CDocument::OnOpenDocument(path);
    if (!EngineFileStep([&] {
            m_world->LoadMap(ToStdString(path), std::move(read));
            LoadPrefabs();
        }))
        result = FALSE;
    else
    {
        RestoreCamera(path); // where it was left, else the whole map as loaded
        m_openedPath = path;
    }
    NotifyMapOpened();
    SetHistoryLimit(m_historyLimit);
    if (result)
        MarkClean();
    else
        UpdateModified();
    if (result)
        CMapEditorApp::LogLine(QStringLiteral("Opened %1: %2 objects, %3 waypoints, %4 paths in %5 ms")
                                   .arg(path)
                                   .arg(Map()->GetTotalObjectCount())
                                   .arg(Map()->GetTrace()->GetWayPointCount())
                                   .arg(Map()->GetTrace()->GetPathCount())
                                   .arg(readBefore + timer.elapsed()));
    if (const std::size_t conflicts = GetConflicts().size(); result && conflicts)
        CMapEditorApp::LogLine(QStringLiteral("%1 holds %2 unresolved merge conflicts: settle them in the Conflicts pane")
                                   .arg(path)
                                   .arg(conflicts));
    if (result && onMapReplaced)
        onMapReplaced();
    return result;
}

BOOL CMapEditorDoc::OnSaveDocument(const QString& path)
{
    BOOL result = CDocument::OnSaveDocument(path);
    // The map as it is now is copied here and written on a worker thread
    // while the window goes on painting. The engine writes beside the file
    // and renames only on success, so on failure the file on disk is still
    // the last good one. A file without write permission is replaced only
    // when the user says so.
    const std::shared_ptr<const vel::edit::IMapSnapshot> snapshot = Map()->TakeSnapshot();
    const unsigned long long state = Edit()->GetHistory()->GetState();
    bool saved = false;
    std::string warning;
    auto save = [&](bool replaceReadOnly) {
        warning = SaveSnapshotWithProgress(*snapshot, path, replaceReadOnly, theApp.GetMainWnd());
        saved = true;
    };
    try
    {
        save(false);
    }
    catch (const zep::ReadOnlyFileError&)
    {
        if (AfxMessageBox(QObject::tr("%1 is read-only.\nReplace it anyway?").arg(path),
                          MB_YESNO | MB_ICONQUESTION) == IDYES)
            EngineFileStep([&] { save(true); });
    }
    catch (const zep::Error& e)
    {
        AfxMessageBox(ToCString(e.what()), MB_ICONERROR);
    }
    catch (const std::exception& e)
    {
        AfxMessageBox(ToCString(zep::Error(std::string("Cannot save the map: ") + e.what()).what()), MB_ICONERROR);
    }
    if (!saved)
        result = FALSE;
    else
    {
        // The save worked, but the user should know (other hard links of
        // the file keep the old text).
        if (!warning.empty())
            theApp.ReportWarning(ToCString(warning));
        const std::size_t conflicts = GetConflicts().size();
        CMapEditorApp::LogLine(conflicts ? QStringLiteral("Saved %1 with %2 unresolved merge conflicts").arg(path).arg(conflicts)
                                         : QStringLiteral("Saved %1").arg(path));
        RememberCamera(path);
        // What was written is the map as the snapshot had it: an edit made
        // since still counts as a change.
        MarkClean(state);
        if (onSaved)
            onSaved(path);
    }
    UpdateModified();
    return result;
}

void CMapEditorDoc::OnCloseDocument()
{
    if (m_world)
        RememberCamera(GetPathName());
    NotifyMapClosing();
    CDocument::OnCloseDocument();
    if (onClosed)
        onClosed();
}

void CMapEditorDoc::AddObserver(MapDocObserver* observer)
{
    m_observers.Add(observer);
    ++observer->refCount;
}

void CMapEditorDoc::RemoveObserver(MapDocObserver* observer)
{
    const auto& items = m_observers.GetItems();
    if (std::find(items.begin(), items.end(), observer) == items.end())
        return; // not ours: its count is not ours to change
    m_observers.Remove(observer);
    --observer->refCount;
}

ObjHandle<IMapObject> CMapEditorDoc::CreateMapObject(const ObjHandle<vel::edit::ILibraryObject>& libraryObject)
{
    ObjHandle<IMapObject> object = Map()->CreateObject(libraryObject);
    ForEachObserver([&](MapDocObserver* o) { o->OnMapObjAdded(object); });
    AnnounceOutsideSteps();
    return object;
}

void CMapEditorDoc::DeleteMapObject(const ObjHandle<IMapObject>& object)
{
    // The selection holds only objects of the map.
    if (std::binary_search(m_selectedIds.begin(), m_selectedIds.end(), object->GetId()))
    {
        std::vector<unsigned> kept = m_selectedIds;
        std::erase(kept, object->GetId());
        const unsigned primary = m_selection && m_selection->GetId() != object->GetId() ? m_selection->GetId() : 0;
        SetSelectedIds(std::move(kept), primary);
    }
    ForEachObserver([&](MapDocObserver* o) { o->OnMapObjDeleting(object); });
    Map()->DeleteObject(object);
    AnnounceOutsideSteps();
}

void CMapEditorDoc::RenameMapObject(const ObjHandle<IMapObject>& object, const std::string& name)
{
    object->SetName(name);
    ForEachObserver([&](MapDocObserver* o) { o->OnMapObjRenamed(object); });
    AnnounceOutsideSteps();
}

ObjHandle<IMapObject> CMapEditorDoc::PickMapObject(const CPoint& point)
{
    return Map()->PickObject(&point);
}

std::string CMapEditorDoc::GetGroupName(int group)
{
    return Map()->GetGroupName(group);
}

ObjHandle<IMapObject> CMapEditorDoc::GetFirstObject(int group)
{
    return Map()->GetFirstObject(group);
}

int CMapEditorDoc::GetEditMode()
{
    return Manipulator()->GetMode();
}

void CMapEditorDoc::SetEditMode(int mode)
{
    Manipulator()->SetMode(mode);
}

void CMapEditorDoc::NotifyMapClosing()
{
    ClearSelection();
    ForEachObserver([](MapDocObserver* o) { o->OnMapClosing(); });
}

void CMapEditorDoc::NotifyMapOpened()
{
    RememberAnnounced();
    ForEachObserver([](MapDocObserver* o) { o->OnMapOpened(); });
}
