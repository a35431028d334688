#pragma once

#include <string>
#include <vector>

#include "engine/Map.h"
#include "engine/Trace.h"

namespace vel::edit
{

// The map's edit history. Every change to the map is recorded with what it
// replaced; the editor groups changes into named steps, one per user
// gesture, that undo and redo as a whole. A step opened inside another
// joins it; a step that changed nothing is dropped; a change made outside
// any step is a step of its own. New and open start an empty history.
class IHistory
{
public:
    // An empty name: the step is named after what it changed ("Move",
    // "Delete Crate 12", "Add Waypoint 4").
    virtual void OpenStep(const std::string& name) = 0;
    virtual void CloseStep() = 0;
    // Opens the newest step again when it has this name and no step is
    // open, so that the repeats of a held key join its first press (one
    // undo takes them all); otherwise OpenStep.
    virtual void ContinueStep(const std::string& name) = 0;
    // Names the step being made, for a gesture whose name is known only
    // once under way ("Place Barrel 2"); nothing when no step is open.
    virtual void NameOpenStep(const std::string& name) = 0;
    virtual bool Undo() = 0;
    virtual bool Redo() = 0;
    virtual int GetUndoCount() = 0;
    virtual int GetRedoCount() = 0;
    // Step names counted back from the next undo (0), forward from the
    // next redo (0).
    virtual std::string GetUndoName(int back) = 0;
    virtual std::string GetRedoName(int forward) = 0;
    // Changes whenever a step is added or steps are dropped (not by undo
    // and redo), so the editor can bring its own list in step.
    virtual unsigned long long GetSerial() = 0;
    virtual void Clear() = 0;
    // Forgets the steps undone: none of them can be redone (a step taken
    // back because the command that made it failed).
    virtual void DropRedo() = 0;
    // Older steps go beyond this many (at least 1).
    virtual void SetLimit(int steps) = 0;
    // Names the map as the history has it now; a save takes it with its
    // snapshot, so edits made while the file is written still count.
    virtual unsigned long long GetState() = 0;
    // The map in `state` is the one on disk (opened, made new or saved);
    // IsClean says whether the history stands there now (also after undoing
    // back to it) with no step half made.
    virtual void MarkClean(unsigned long long state) = 0;
    virtual bool IsClean() = 0;
    // What the last undo or redo was about, when it still exists: the
    // editor selects it. Empty handles otherwise.
    virtual ObjHandle<IMapObject> GetLastObject() = 0;
    virtual ObjHandle<IWayPoint> GetLastWayPoint() = 0;
    // Every object the last undo or redo changed (added, removed, moved,
    // renamed), by id, sorted: the editor selects those that exist.
    virtual std::vector<unsigned> GetLastObjectIds() = 0;
    // The objects the last undo or redo brought back and took away (these
    // are gone: only their identity and id remain).
    virtual void GetLastObjectChanges(std::vector<ObjHandle<IMapObject>>& added,
                                      std::vector<ObjHandle<IMapObject>>& removed) = 0;

protected:
    ~IHistory() = default;
};

} // namespace vel::edit
