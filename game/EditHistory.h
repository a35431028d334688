#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "game/MapModel.h"

namespace vel::game
{

// The map's edit history: every change the map reports, grouped into named
// steps that undo and redo as a whole. A step opened inside another joins
// it; a step with no change is dropped; a change made outside any open step
// is a step of its own. The map records what each change replaced, so no
// caller needs to know how to reverse anything.
class EditHistory final : public MapChangeSink
{
public:
    EditHistory() = default;
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;
    ~EditHistory();

    // Follows `map` from now on (null: none), with an empty history.
    void Attach(MapModel* map);
    void Clear();

    // An empty name: the step is named after what it changed ("Move",
    // "Delete Crate 12", "Add Waypoint 4").
    // Steps opened inside an open one are part of it; the first name given
    // names it.
    void Open(const std::string& name);
    // Opens the newest step again when it is named `name` and none is open,
    // so that a held key's repeats join its first press; otherwise Open.
    void Continue(const std::string& name);
    void Close();
    // Renames the open step (the outermost one); nothing when none is open.
    void NameOpen(const std::string& name);
    bool IsOpen() const { return m_depth > 0; }

    bool Undo();
    bool Redo();
    // Forgets the steps after the cursor.
    void DropRedo();
    std::size_t UndoCount() const { return m_cursor; }
    std::size_t RedoCount() const { return m_steps.size() - m_cursor; }
    // Step names counted back from the next undo (0) or forward from the
    // next redo (0).
    std::string UndoName(std::size_t back = 0) const;
    std::string RedoName(std::size_t forward = 0) const;
    // Raised whenever a step is added or dropped (not by undo and redo).
    std::uint64_t Serial() const { return m_serial; }

    void SetLimit(std::size_t steps);
    std::size_t Limit() const { return m_limit; }

    // Names the map as the steps done so far leave it.
    std::uint64_t State() const { return StateAt(m_cursor); }
    // The map in `state` is the one on disk; IsClean: the history stands
    // there now, with no step half made.
    void MarkClean(std::uint64_t state) { m_cleanState = state; }
    bool IsClean() const { return m_depth == 0 && m_cleanState == StateAt(m_cursor); }

    // What the last undo or redo was about, for the selection after it.
    ObjectId LastObject() const { return m_lastObject; }
    int LastWayPoint() const { return m_lastWayPoint; }
    const std::vector<ObjectId>& LastAdded() const { return m_lastAdded; }
    const std::vector<ObjectId>& LastRemoved() const { return m_lastRemoved; }
    // Every object the last undo or redo changed, sorted.
    const std::vector<ObjectId>& LastObjects() const { return m_lastObjects; }

    // MapChangeSink
    void Record(MapChange&& change) override;

    // Memory held by the steps, roughly.
    std::size_t MemoryBytes() const;

private:
    struct Step
    {
        std::string name;
        HugeVector<MapChange> changes;
        std::uint64_t state = 0; // names the map as this step leaves it
    };
    // The map's state with `cursor` steps done: the step's own, or before
    // the first kept step the state the dropped steps left.
    std::uint64_t StateAt(std::size_t cursor) const { return cursor ? m_steps[cursor - 1].state : m_baseState; }

    void Add(MapChange&& change);
    void Push(Step&& step);
    void Apply(const MapChange& change, bool forward);
    void NoteSubject(const Step& step, bool forward);
    static std::string NameOf(const Step& step);

    MapModel* m_map = nullptr;
    std::deque<Step> m_steps;
    std::size_t m_cursor = 0; // steps before it are done, after it undone
    std::size_t m_limit = 1000;
    int m_depth = 0;
    Step m_open;
    // Where a move of an object or waypoint stands in the open step, so
    // that a drag of many moves keeps one change.
    std::unordered_map<ObjectId, std::size_t> m_openMoves;
    std::unordered_map<int, std::size_t> m_openWayPointMoves;
    std::unordered_map<const CarriedSet*, std::size_t> m_openSetMoves;
    bool m_applying = false;
    std::uint64_t m_nextState = 1;
    std::uint64_t m_baseState = 0;  // the map's state before the first kept step
    std::uint64_t m_cleanState = 0; // the state on disk; ~0: none the history reaches
    std::uint64_t m_serial = 0;
    ObjectId m_lastObject = 0;
    int m_lastWayPoint = 0;
    std::vector<ObjectId> m_lastAdded, m_lastRemoved, m_lastObjects;
};

} // namespace vel::game
