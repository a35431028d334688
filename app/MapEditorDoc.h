#pragma once

#include <map>
#include <functional>
#include <memory>
#include <vector>

#include <string>

#include "app/Document.h"
#include "app/MapDocObserver.h"
#include "engine/Conflicts.h"
#include "engine/Layers.h"
#include "engine/Properties.h"
#include "engine/Map.h"
#include "engine/Trace.h"
#include "foundation/Container.h"

namespace vel::edit
{
class IEdit;
class IManipulator;
}
namespace vel::game
{
class IWorld;
}

// A value typed for the selection: of every selected object, or of the
// selected waypoint (or the edited node's).
enum class SelectionValue
{
    PositionX, PositionY, PositionZ, Yaw, Pitch, Roll, ScaleX, ScaleY, ScaleZ,
    WayPointX, WayPointY, WayPointZ, Parameter,
};

// The map document: the engine holds the map; the document holds the
// selections and the panes that observe it.
class HistoryMirror;
class QUndoStack;

class CMapEditorDoc : public CDocument
{
public:
    // Handed to the engine with the control of the selected object.
    class MapContrEvent : public vel::edit::IMap::ControlEvent
    {
    public:
        explicit MapContrEvent(CMapEditorDoc* doc) : m_pDoc(doc) {}
        void OnObjectCreated(const ObjHandle<vel::edit::IMapObject>& object) override;
        void OnCloneDiscarding(const ObjHandle<vel::edit::IMapObject>& clone,
                               const ObjHandle<vel::edit::IMapObject>& original) override;

        CMapEditorDoc* m_pDoc;
    };

    CMapEditorDoc();
    ~CMapEditorDoc() override;

    // The engine world the map lives in; null until the editor has made
    // one (every map operation does nothing until then).
    void SetWorld(vel::game::IWorld* world);
    vel::game::IWorld* GetWorld() const { return m_world; }

    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const QString& path) override;
    BOOL OnSaveDocument(const QString& path) override;
    void OnCloseDocument() override;

    void AddObserver(MapDocObserver* observer);
    void RemoveObserver(MapDocObserver* observer);

    ObjHandle<vel::edit::IMapObject> CreateMapObject(const ObjHandle<vel::edit::ILibraryObject>& libraryObject);
    // A placement: the object of `kind` that follows the mouse, at `at`
    // when given. It is no part of the map (never saved, counted, listed,
    // selected or copied); the manipulator moves it and the selection is
    // emptied. PlaceObject adds a map object where it stands (within the
    // caller's step) and tells the panes; EndPlacement leaves nothing.
    ObjHandle<vel::edit::IMapObject> StartPlacement(const ObjHandle<vel::edit::ILibraryObject>& kind,
                                                    const plat::Vector3* at);
    ObjHandle<vel::edit::IMapObject> PlaceObject();
    void EndPlacement();

    // The file the map was opened from (empty for a new map), as it was
    // when the observers heard OnMapOpened.
    const QString& GetOpenedPath() const { return m_openedPath; }

    // Told after a new map or another map replaced the open one, after a
    // save, and when the map is closed.
    std::function<void()> onMapReplaced, onClosed;
    std::function<void(const QString& path)> onSaved; // the file written

    // Edit history: a step around each user gesture (an empty name: named
    // after what it changed). Steps nest.
    // `continuing`: IHistory::ContinueStep (a held key's repeat).
    void BeginStep(const std::string& name = std::string(), bool continuing = false);
    void EndStep();
    // Ends the outermost step taking back all it changed, as an undo the
    // user cannot redo (a script's transaction that failed); the selection
    // stays as it was.
    void RollBackStep();
    // Names the step being made (known once the gesture is under way).
    void NameStep(const std::string& name);
    QUndoStack* GetUndoStack();
    // Brings the undo stack in step with the engine's history.
    void SyncHistory();
    // The engine may have changed the map outside the document's own calls
    // (the 3D view handed it the user's input): brings the history in step
    // and tells the observers what changed. Cheap when nothing did.
    void AnnounceChanges();
    // The map counts as changed exactly when the history stands away from
    // where it was last opened, made new or saved (also after undoing back
    // there), or when it was recovered from a backup and not saved since.
    void MarkClean();
    void MarkClean(unsigned long long historyState);
    void MarkRecovered();
    // Another library is in use: objects may have changed kinds' groups,
    // so the panes take the map as newly opened (the selection is emptied).
    void OnLibraryChanged();
    // Steps kept in the history (setting "History/limit").
    // Also puts it into effect on the engine's history.
    void SetHistoryLimit(int steps);
    void DeleteMapObject(const ObjHandle<vel::edit::IMapObject>& object);
    void RenameMapObject(const ObjHandle<vel::edit::IMapObject>& object, const std::string& name);
    // The one-object selection: the object picked last. Everything built on
    // one selected object (the panes, the manipulator) follows it.
    ObjHandle<vel::edit::IMapObject> GetSelection() const { return m_selection; }
    // Selects one object (or none), ending a selection of many.
    void SetSelection(const ObjHandle<vel::edit::IMapObject>& object);

    // Every selected object by id, sorted (one or none when GetSelection is
    // all there is). Many move, turn, scale, copy and go as one.
    const std::vector<unsigned>& GetSelectedIds() const { return m_selectedIds; }
    // Selects these objects; `primary` (one of them) becomes the one-object
    // selection. One id or none is the same as SetSelection.
    void SetSelectedIds(std::vector<unsigned> ids, unsigned primary);
    // Ctrl+click: in or out of the set; Shift+click: into it.
    void ToggleSelected(const ObjHandle<vel::edit::IMapObject>& object);
    void AddSelected(const ObjHandle<vel::edit::IMapObject>& object);
    void SelectAll();
    // Every object that is not selected, and none of those that are.
    void InvertSelection();
    // Deletes every selected object.
    void DeleteSelected();

    // The clipboard: the selected objects as a map file's text; a paste
    // adds and selects copies (at `groundAt` with their layout kept, when
    // given). False with `why` set when the text is no map.
    std::string CopySelected();
    // The step is named `stepName` ("Paste", "Duplicate"). Copies go to the
    // active layer, or with `originals` (the copied ids, in the text's
    // order) each to its original's layer.
    bool Paste(const std::string& text, const plat::Vector3* groundAt, std::string& why,
               const std::string& stepName = "Paste", const std::vector<unsigned>* originals = nullptr);
    // Typed values, each one named step of the edit history. Angles are in
    // degrees. False when there is nothing to take the value, or with `why`
    // set when the value is refused (a scale or parameter not above 0).
    void RenameSelected(const std::string& name, const std::string& stepName);
    bool SetSelectedValue(SelectionValue field, float value, const std::string& stepName, std::string& why);
    // Alt+arrows: the selected objects (or else the waypoint shown) move one
    // grid step along the level axis nearest the view's left, right,
    // forward or back, or up and down. `repeat` (a held key) joins the step
    // of the press before. False when nothing moves.
    enum class Nudge { Left, Right, Forward, Back, Up, Down };
    bool NudgeSelection(Nudge direction, bool repeat);
    // Align, Distribute and Drop to Surface on the selected objects, lined
    // up with the primary one (IMap::ArrangeObjects): one step, named
    // `stepName`. False with `why` set when too few are selected or nothing
    // moves.
    bool ArrangeSelection(vel::edit::Arrangement how, int axis, const std::string& stepName, std::string& why);
    // The trace item the panes show: of the selected waypoint and the path
    // or node being edited, the one chosen last (a node before its path).
    ObjHandle<vel::edit::ITraceItem> GetShownTraceItem() const;
    // The waypoint whose values the panes show: the one shown, or the
    // waypoint of the node shown.
    ObjHandle<vel::edit::IWayPoint> GetValueWayPoint() const;

    // The traces: editing on or off, the path and node being edited, and
    // the layout's changes (each a step of its own unless inside another).
    // DeleteWayPoint throws when a path uses the waypoint.
    void SetTraceEditing(bool editing);
    void SetEditPath(const ObjHandle<vel::edit::IPath>& path);
    void SetEditNode(const ObjHandle<vel::edit::IPathNode>& node);
    ObjHandle<vel::edit::IWayPoint> AddWayPoint();
    ObjHandle<vel::edit::IPath> AddPath();
    void DeleteWayPoint(const ObjHandle<vel::edit::IWayPoint>& wayPoint);
    void DeletePath(const ObjHandle<vel::edit::IPath>& path);
    void RemovePathNode(const ObjHandle<vel::edit::IPathNode>& node);

    // Layers (MapDocLayers.cpp), each change a named step. New objects go
    // to the active layer (not a step, not saved). Isolate hides every
    // other layer; again on the same layer shows them as they were.
    std::vector<vel::edit::LayerInfo> GetLayers() const;
    bool FindLayer(unsigned id, vel::edit::LayerInfo& layer) const;
    unsigned AddLayer(const std::string& name, unsigned colour);
    // Name, colour, hide or lock of `layer.id`.
    void ChangeLayer(const vel::edit::LayerInfo& layer, const std::string& stepName);
    void DeleteLayer(unsigned id);
    void MoveLayer(unsigned id, unsigned index);
    unsigned GetActiveLayer() const;
    void SetActiveLayer(unsigned id);
    unsigned GetIsolatedLayer() const { return m_isolated; }
    void IsolateLayer(unsigned id);
    void MoveSelectionToLayer(unsigned id);
    void SelectAllInLayer(unsigned id);
    // Groups (MapDocAssemblies.cpp). A click picks the whole group directly
    // inside the open one (none open: the map); opening a group lets its
    // members be picked alone, and a click outside it closes it. Grouping
    // and ungrouping are named steps; the open group is not saved.
    vel::edit::IAssemblies* Assemblies() const;
    unsigned GetOpenAssembly() const { return m_openAssembly; }
    // The ids (sorted) a click on the object selects: its group's objects,
    // or itself.
    std::vector<unsigned> PickUnit(unsigned objectId);
    // Each id's unit, for the ids inside the open group (a rubber band).
    std::vector<unsigned> PickUnits(const std::vector<unsigned>& ids);
    // A click on the object: its unit becomes the selection, or with
    // `add` (Shift) joins it, or with `toggle` (Ctrl) goes in or out.
    void SelectUnit(unsigned objectId, bool add, bool toggle);
    // Ctrl+G: the selection (whole groups as they are) into a new group
    // inside the open one; the id made, 0 when nothing could go in (or the
    // open group is a linked copy).
    unsigned GroupSelected(const std::string& stepName);
    // Ctrl+Shift+G: each selected group directly inside the open one
    // gives its members to its own group. False when none is selected.
    bool UngroupSelected(const std::string& stepName);
    // The group a click on the object picks, opened, with the object's unit
    // inside it selected; false when the object is in no such group.
    bool OpenAssemblyOf(unsigned objectId);
    // Enter: opens the group of the one-object selection.
    bool OpenSelectedAssembly();
    // Escape: closes the open group (its own group is open then), selecting
    // it; false when none is open.
    bool CloseAssembly();
    // The name of the group directly holding the object, or "".
    std::string AssemblyNameOf(unsigned objectId) const;
    // The group the selection is, whole (directly inside the open one); 0
    // when it is not one group.
    unsigned SelectedAssembly() const;
    // How the panes name a group: "Stall", "Stall (linked: 3 copies)",
    // "Stall, open"; "" for none.
    std::string AssemblyText(unsigned group) const;
    // Ctrl+Alt+D: a linked copy of the selected group, selected; an edit
    // inside the open copy is made in every copy at the end of each step
    // (and as a drag goes). 0 with `why` set when none was made.
    unsigned DuplicateSelectedLinked(const std::string& stepName, std::string& why);
    // Renames the selected group (one step); false when the selection is
    // no group.
    bool RenameSelectedAssembly(const std::string& name, const std::string& stepName);
    // The selected linked copy shares nothing any more; false when the
    // selection is no linked copy.
    bool MakeSelectedUnique(const std::string& stepName);
    // The duplicate menu's "linked" switch: while on, Duplicate and a
    // Shift+drag copy of a whole group make linked copies.
    void SetCopiesLinked(bool on);
    bool GetCopiesLinked() const { return m_copiesLinked; }
    // Prefabs (MapDocPrefabs.cpp): groups kept as small maps in the prefab
    // folder and placed as linked copies of them.
    // Saves the selected group as the prefab `name` (".velMap" added when
    // it lacks it) and makes it a copy of it, one step; a name another
    // prefab has is refused. False with `why`.
    bool SaveSelectedAsPrefab(const std::string& name, const std::string& stepName, std::string& why);
    // Writes what the selected (or open) prefab copy holds into its file.
    bool UpdateSelectedPrefab(std::string& why);
    // A copy of the prefab standing at `at` (one step), selected; 0 with `why`.
    unsigned PlacePrefab(const std::string& name, const plat::Vector3& at, const std::string& stepName,
                         std::string& why);
    // The selected group, else the open one, when it places a prefab; 0 otherwise.
    unsigned SelectedPrefabCopy() const;
    // A prefab copy whose file is missing: its box is kept, never edited.
    bool IsMissingPrefab(unsigned group) const;

    // What a merge left to settle (MapDocConflicts.cpp). Taking a side is
    // one named step for all the rows given; those that cannot be taken stay
    // and why is returned. ShowConflict selects and frames the row's object
    // and draws theirs' version of it as a ghost (-1: no ghost).
    std::vector<vel::edit::ConflictInfo> GetConflicts() const;
    std::vector<std::string> SettleConflicts(const std::vector<unsigned>& rows, bool theirs,
                                             const std::string& stepName);
    void ShowConflict(int row);
    // Only the ghost (-1: none), the selection and camera as they are.
    void ShowConflictGhost(int row);
    // Custom properties of the selected objects (MapDocProperties.cpp),
    // each change one named step; refusals leave the map as it was.
    std::vector<vel::edit::PropertyInfo> GetObjectProperties(unsigned id) const;
    unsigned long long GetPropertiesRevision() const;
    bool SetSelectedProperty(const std::string& name, vel::edit::PropertyType type, const std::string& value,
                             std::string& why);
    void RemoveSelectedProperty(const std::string& name);
    bool RenameSelectedProperty(const std::string& from, const std::string& to, std::string& why);
    // Edit > Select Same: the objects of the selected one's kind, or with
    // its value of a property (shown and unlocked ones only).
    void SelectSameKind();
    bool SelectSamePropertyValue(const std::string& name);
    // Edit > Replace Kind: one step for every selected object.
    void ReplaceSelectedKind(const std::string& kindKey);
    // Picking an object reference: while it lasts, the next object clicked
    // in the 3D view or chosen in the File View becomes the value of the
    // selected objects' property `name` (one step) instead of being
    // selected. Taking a target, Escape, or any change of the selection
    // ends it (OnTargetPickChanged); a target refused (the selection
    // itself) leaves the reason in TargetPickRefusal.
    void BeginTargetPick(const std::string& name);
    void EndTargetPick();
    bool IsPickingTarget() const { return !m_pickingFor.empty(); }
    const std::string& TargetPickProperty() const { return m_pickingFor; }
    bool TakeTarget(unsigned id);
    const std::string& TargetPickRefusal() const { return m_pickRefusal; }
    // H, Shift+H, Alt+H; Lock Selection, Unlock All.
    void HideSelected();
    void HideUnselected();
    void ShowHidden();
    void LockSelected();
    void UnlockAll();
    unsigned GetHiddenCount() const;

    void SetTraceSelection(const ObjHandle<vel::edit::ITraceItem>& item,
                           const ObjHandle<vel::edit::ITrace::ControlEvent>& controlEvent);
    ObjHandle<vel::edit::ITraceItem> GetTraceSelection() const { return m_traceSelection; }
    ObjHandle<vel::edit::IMapObject> PickMapObject(const CPoint& point);
    std::string GetGroupName(int group);
    ObjHandle<vel::edit::IMapObject> GetFirstObject(int group);
    int GetEditMode();
    void SetEditMode(int mode);

    std::size_t ObserverCount() const { return m_observers.Size(); }

private:
    std::vector<ObjHandle<vel::edit::IMapObject>> SelectedObjects() const;
    // The world's edit side; only called while there is a world.
    vel::edit::IEdit* Edit() const;
    vel::edit::IMap* Map() const;
    vel::edit::IManipulator* Manipulator() const;
    vel::edit::ILayers* Layers() const;
    vel::edit::IConflicts* Conflicts() const;
    vel::edit::IProperties* Properties() const;
    std::vector<unsigned> SelectableOnly(std::vector<unsigned> ids) const;
    // The objects the view may select that are not selected, sorted.
    std::vector<unsigned> UnselectedSelectable() const;
    // The selection again, after locks changed what the gizmo may take
    // (and without objects that are no longer shown, when asked).
    void RefreshSelection(bool dropHidden = false);
    // After an undo or redo: panes show the map as it now is, and what the
    // step was about is selected if it is still there.
    void AfterUndoRedo();
    // The manipulator moves the placement's preview again, if there is one.
    void FollowPlacement();
    void UpdateModified();
    void ClearSelection();
    void NotifyMapClosing();
    void NotifyMapOpened();
    // A group just made: the panes hear of its objects, which become the
    // selection.
    void SelectNewAssembly(unsigned group);
    // Right after a map is read: its prefab copies are made from their files.
    void LoadPrefabs();
    // Calls `call` on every observer in the order they were added.
    template <class F>
    void ForEachObserver(F call)
    {
        for (MapDocObserver* observer : m_observers.GetItems())
            call(observer);
    }

    zep::Container<MapDocObserver*> m_observers{zep::InsertUnique};
    ObjHandle<vel::edit::IMapObject> m_selection;
    std::vector<unsigned> m_selectedIds;
    // While a Shift+drag copies a set: the copies made so far, and the set
    // copied, to go back to when the copy is cancelled.
    std::vector<unsigned> m_copiesMade, m_setCopied;
    ObjHandle<vel::edit::ITraceItem> m_traceSelection;
    std::unique_ptr<HistoryMirror> m_history;
    int m_historyLimit = 1000; // steps; setting "History/limit"
    bool m_recovered = false;
    ObjHandle<vel::edit::IMapObject> m_placement; // the preview while placing
    vel::game::IWorld* m_world = nullptr;
    // What the observers were last told of (AnnounceChanges).
    unsigned long long m_announcedAssemblies = 0;
    bool m_copiesLinked = false;
    unsigned m_openAssembly = 0; // the group open for editing its members, or 0
    unsigned long long m_spreadRevision = 0; // the map's revision after the open copy's edit last spread
    // Opens the group (0: the map), closing the one open before.
    void SetOpenAssembly(unsigned id);
    // Closes open groups the object is not inside.
    void CloseAssembliesOutside(unsigned objectId);
    // A linked copy is open and changed: its copies take the change.
    void SpreadLinkedEdits();
    unsigned long long m_announcedRevision = 0, m_announcedLayout = 0, m_announcedLayers = 0, m_announcedGrouping = 0,
                       m_announcedConflicts = 0;
    std::string m_pickingFor; // the property a target is picked for
    std::string m_pickRefusal;
    unsigned m_isolated = 0;                        // the isolated layer, or 0
    std::map<unsigned, bool> m_beforeIsolation;      // each layer's hide before it
    std::size_t m_announcedTraceFocus = 0; // the edited path and node
    QString m_openedPath;
    bool m_pathChosenLast = false; // the edited path or node, not the selected waypoint
    int m_openSteps = 0;
    // A change made outside any step is a step of its own: told at once.
    void AnnounceOutsideSteps();
    std::size_t TraceFocus() const;
    // Sets the edited path or node; `chosen` when one (not none) was chosen.
    void ChooseEdited(const std::function<void(vel::edit::ITrace&)>& choose, bool chosen);
    void RememberAnnounced();
};

// One edit step for the life of a scope (a command), closed however the
// scope is left.
class StepScope
{
public:
    explicit StepScope(CMapEditorDoc* doc, const std::string& name = std::string()) : m_doc(doc)
    {
        if (m_doc)
            m_doc->BeginStep(name);
    }
    ~StepScope()
    {
        if (m_doc)
            m_doc->EndStep();
    }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

private:
    CMapEditorDoc* m_doc;
};
