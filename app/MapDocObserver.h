#pragma once

#include "engine/Map.h"
#include "foundation/Object.h"

// What the document tells the panes. Every slot does nothing by default.
class MapDocObserver : public zep::Object
{
public:
    virtual void OnMapObjAdded(const ObjHandle<vel::edit::IMapObject>&) {}
    // The object still exists in the engine.
    virtual void OnMapObjDeleting(const ObjHandle<vel::edit::IMapObject>&) {}
    // The handle may be empty.
    virtual void OnSelectionChanged(const ObjHandle<vel::edit::IMapObject>&) {}
    // Back at its place in the map (an undo or redo brought it).
    virtual void OnMapObjRestored(const ObjHandle<vel::edit::IMapObject>&) {}
    // Its name (may have) changed.
    virtual void OnMapObjRenamed(const ObjHandle<vel::edit::IMapObject>&) {}
    // The set of selected objects changed (CMapEditorDoc::GetSelectedIds);
    // OnSelectionChanged has told the one-object selection already.
    virtual void OnSelectionSetChanged() {}
    // Values in the map changed (positions, names, parameters...): what
    // shows them reads them again. Told once per change the document hears
    // of (a gesture's end, a drag's move, an undo).
    virtual void OnMapValuesChanged() {}
    // The selected waypoint, or the path or node being edited, changed.
    virtual void OnTraceSelectionChanged() {}
    // Waypoints or paths came, went or were reordered.
    virtual void OnTraceLayoutChanged() {}
    // Layers, the active layer, or objects' layer, hide or lock changed.
    virtual void OnLayersChanged() {}
    // Groups (Ctrl+G) changed, objects joined or left them, or another
    // group was opened or closed.
    virtual void OnAssembliesChanged() {}
    // Objects moved between groups (their kind changed): lists by group
    // are built again.
    virtual void OnObjectsRegrouped() {}
    // Merge conflicts were settled, or came back by an undo.
    virtual void OnConflictsChanged() {}
    // Picking an object reference began or ended (IsPickingTarget).
    virtual void OnTargetPickChanged() {}
    virtual void OnMapOpened() {}
    // The selections are already empty.
    virtual void OnMapClosing() {}
};
