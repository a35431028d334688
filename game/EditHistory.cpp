/*
 * Turns the changes a map reports into steps, and replays them backwards for undo and forwards for
 * redo. The map calls Record, which hands the change to Add; Add gathers changes in the open step,
 * folding repeated moves into one, and the Close that matches the first Open passes the step to
 * Push to be tidied, named and stored. A cursor splits the list into done and undone steps. While
 * Undo or Redo drives the map, m_applying makes Record ignore what the map reports back. A state
 * number on each step lets IsClean compare the current place with the saved one.
 */
#include "game/EditHistory.h"

#include <algorithm>
#include <type_traits>

#include "foundation/Overloaded.h"

namespace vel::game
{

EditHistory::~EditHistory()
{
    // The map is held by a plain pointer and is called here, so it must outlive the history or be
    // detached first with Attach(nullptr).
    if (m_map)
        m_map->SetChangeSink(nullptr);
}

void EditHistory::Attach(MapModel* map)
{
    // The old map is told to stop reporting before the pointer changes, so it too must still be
    // alive at this call.
    if (m_map)
        m_map->SetChangeSink(nullptr);
    m_map = map;
    if (m_map)
        m_map->SetChangeSink(this);
    // The kept steps describe the previous map's objects by id, so replaying them on another map
    // would change the wrong things.
    Clear();
}

// Also abandons a step that is still open: its changes are lost, and with the depth back at 0 the
// Close that belonged to it returns without doing anything. The step limit stays as it was.
void EditHistory::Clear()
{
    m_steps.clear();
    m_cursor = 0;
    m_depth = 0;
    m_open = Step{};
    m_openMoves.clear();
    m_openWayPointMoves.clear();
    // Whatever the map was is no state the history can reach any more.
    m_baseState = m_nextState++;
    // From here IsClean answers false until MarkClean is called, so whoever loads or saves a map
    // has to mark its state afterwards.
    m_cleanState = ~0ull;
    m_lastObject = 0;
    m_lastWayPoint = 0;
    ++m_serial;
}

void EditHistory::Open(const std::string& name)
{
    // The depth counts nested calls, and the outermost one starts the step. Open("") followed by
    // Open("Paste") gives one step called "Paste", stored at the second Close.
    if (m_depth++ == 0)
        m_open = Step{name, {}};
    else if (m_open.name.empty())
        m_open.name = name; // a gesture without a name of its own takes its command's
}

void EditHistory::Continue(const std::string& name)
{
    // Joining needs the newest step to be the last one done. With undone steps after the cursor,
    // or a step already open, this is a plain Open, and the caller owes one Close either way.
    if (m_depth > 0 || name.empty() || m_cursor == 0 || m_cursor != m_steps.size() || m_steps.back().name != name)
    {
        Open(name);
        return;
    }
    // The step's old state number is given up here, and Push hands out a new one. If the map was
    // marked clean after the first key press, a repeat that changes something therefore makes it
    // count as changed again.
    m_open = std::move(m_steps.back());
    m_steps.pop_back();
    --m_cursor;
    ++m_serial; // the step leaves the list until it closes again
    m_depth = 1;
    // Close emptied the lookup tables, so they are rebuilt from the step's changes. Say the step
    // moved object 7 from x = 0 to 1 and a repeat moves it to 2: Add finds the entry and sets its
    // end to 2, and one undo goes back to 0.
    for (std::size_t i = 0; i < m_open.changes.size(); ++i)
    {
        if (const auto* moved = std::get_if<ObjectMoved>(&m_open.changes[i]))
            m_openMoves.emplace(moved->id, i);
        else if (const auto* w = std::get_if<WayPointChanged>(&m_open.changes[i]))
            m_openWayPointMoves.emplace(w->before.number, i);
        else if (const auto* c = std::get_if<ObjectSetMoved>(&m_open.changes[i]))
            m_openSetMoves.emplace(c->set.get(), i);
    }
}

void EditHistory::NameOpen(const std::string& name)
{
    if (m_depth > 0)
        m_open.name = name;
}

void EditHistory::Close()
{
    // A Close without an Open is ignored, and an inner Close just lowers the depth; the step ends
    // when the depth reaches 0.
    if (m_depth == 0 || --m_depth > 0)
        return;
    Step step = std::move(m_open);
    m_open = Step{};
    m_openMoves.clear();
    m_openWayPointMoves.clear();
    m_openSetMoves.clear();
    if (!step.changes.empty())
        Push(std::move(step));
}

// Takes a finished step, strips what cancels out, and puts the rest at the end of the list. The
// clean-up comes before the naming, so that NameOf counts just the changes that remain.
void EditHistory::Push(Step&& step)
{
    // An object made and removed again in one step (a copy whose drag was
    // cancelled) was never there.
    std::unordered_set<ObjectId> made, transient;
    // The order matters: a removal counts as transient when the addition came earlier in the step.
    // An object removed first and then added back existed before the step, so both changes are
    // kept.
    for (const MapChange& c : step.changes)
    {
        if (const auto* a = std::get_if<ObjectAdded>(&c))
            made.insert(a->object.id);
        else if (const auto* r = std::get_if<ObjectRemoved>(&c); r && made.count(r->object.id))
            transient.insert(r->object.id);
    }
    if (!transient.empty())
        std::erase_if(step.changes, [&](const MapChange& c) {
            if (const auto* a = std::get_if<ObjectAdded>(&c))
                return transient.count(a->object.id) > 0;
            if (const auto* r = std::get_if<ObjectRemoved>(&c))
                return transient.count(r->object.id) > 0;
            if (const auto* m = std::get_if<ObjectMoved>(&c))
                return transient.count(m->id) > 0;
            // A set's move goes only when all its objects were transient. If one of them remains,
            // the change is still needed to carry that one back.
            if (const auto* m = std::get_if<ObjectSetMoved>(&c))
                return std::all_of(m->set->ids.begin(), m->set->ids.end(),
                                   [&](ObjectId id) { return transient.count(id) > 0; });
            return false;
        });
    // A gesture that ends where it began changes nothing.
    std::erase_if(step.changes, [](const MapChange& c) {
        // The comparison is exact, so a drag that ends very close to its start still makes a step.
        if (const auto* m = std::get_if<ObjectMoved>(&c))
            return m->before.position == m->after.position && m->before.rotation == m->after.rotation &&
                   m->before.scale == m->after.scale;
        if (const auto* w = std::get_if<WayPointChanged>(&c))
            return w->before.position == w->after.position && w->before.parameter == w->after.parameter;
        if (const auto* m = std::get_if<ObjectSetMoved>(&c))
            return m->before == m->after;
        return false;
    });
    // Leaving before the list is touched means that a gesture without effect keeps the undone
    // steps, and redo still works after it.
    if (step.changes.empty())
        return;
    if (step.name.empty())
        step.name = NameOf(step);
    // A new step replaces the undone ones, which started from a map that no longer exists. State
    // numbers are not reused, so if the saved state was among the dropped steps, IsClean cannot
    // become true by chance.
    m_steps.erase(m_steps.begin() + static_cast<std::ptrdiff_t>(m_cursor), m_steps.end());
    step.state = m_nextState++;
    m_steps.push_back(std::move(step));
    // The oldest steps go first, and the state of the last one dropped becomes the base. Undoing
    // all that is left then ends at that state, and a map saved at that point is still recognised
    // as clean.
    while (m_steps.size() > m_limit)
    {
        m_baseState = m_steps.front().state;
        m_steps.pop_front();
    }
    m_cursor = m_steps.size();
    ++m_serial;
}

// A limit of 0 is raised to 1. Steps are dropped from the done end only, so undone ones survive:
// with 10 steps, 3 of them done, and a new limit of 5, the 3 done steps go and 7 remain until the
// next Push trims the list.
void EditHistory::SetLimit(std::size_t steps)
{
    m_limit = std::max<std::size_t>(steps, 1);
    // The serial moves only when steps go: the editor's list is rebuilt
    // from it.
    bool dropped = false;
    while (m_steps.size() > m_limit && m_cursor > 0)
    {
        // The base state takes over the dropped step's number, so State() gives the same answer
        // before and after even when the cursor reaches 0.
        m_baseState = m_steps.front().state;
        m_steps.pop_front();
        --m_cursor;
        dropped = true;
    }
    if (dropped)
        ++m_serial;
}

// The map's entry point for reporting a change, whether or not a step is open.
void EditHistory::Record(MapChange&& change)
{
    // Undo and redo change the map through its ordinary methods. Recording those changes would
    // push a new step in the middle of a replay and erase the steps being walked through.
    if (m_applying)
        return;
    if (m_depth == 0)
    {
        // Outside any step: a step of its own, so nothing slips past.
        Open(std::string());
        // The step was opened without a name, so Push names it from this single change.
        Add(std::move(change));
        Close();
        return;
    }
    Add(std::move(change));
}

// Keeps one change for each object, waypoint or set that moves repeatedly in the open step. The
// first move is stored whole; a later one replaces only its end. Moves from 0 to 1, 1 to 2 and 2
// to 5 become one change from 0 to 5.
void EditHistory::Add(MapChange&& change)
{
    if (const auto* moved = std::get_if<ObjectMoved>(&change))
    {
        // The table holds the place the change is about to take in the list. Such places stay
        // valid because changes are only appended while the step is open.
        const auto [it, first] = m_openMoves.try_emplace(moved->id, m_open.changes.size());
        if (!first)
        {
            std::get<ObjectMoved>(m_open.changes[it->second]).after = moved->after;
            return;
        }
    }
    else if (const auto* w = std::get_if<WayPointChanged>(&change))
    {
        const auto [it, first] = m_openWayPointMoves.try_emplace(w->before.number, m_open.changes.size());
        if (!first)
        {
            std::get<WayPointChanged>(m_open.changes[it->second]).after = w->after;
            return;
        }
    }
    else if (const auto* carried = std::get_if<ObjectSetMoved>(&change))
    {
        // Sets are told apart by address, not by content: two sets with the same objects keep
        // separate changes. The stored change holds on to its set, so the address stays taken
        // while the step is open.
        const auto [it, first] = m_openSetMoves.try_emplace(carried->set.get(), m_open.changes.size());
        if (!first)
        {
            std::get<ObjectSetMoved>(m_open.changes[it->second]).after = carried->after;
            return;
        }
    }
    else if (const auto* removed = std::get_if<ObjectRemoved>(&change))
        m_openMoves.erase(removed->object.id); // a later move is another change
    // This lands at the index that try_emplace noted above, so nothing may be appended between the
    // two.
    m_open.changes.push_back(std::move(change));
}

bool EditHistory::Undo()
{
    // An open step is not in the list yet, so undoing now would reverse an older step beneath it.
    // The caller gets false and the map is untouched.
    if (m_depth > 0 || m_cursor == 0 || !m_map)
        return false;
    // Moving the cursor first makes it point at the step being undone, which is where Redo looks
    // next. With 5 steps done, this takes index 4 and leaves the cursor at 4.
    const Step& step = m_steps[--m_cursor];
    m_applying = true;
    // The last change is reversed first, because later changes may rest on earlier ones: a node
    // added to a new path has to go before the path does.
    for (auto it = step.changes.rbegin(); it != step.changes.rend(); ++it)
        Apply(*it, false);
    m_applying = false;
    NoteSubject(step, false);
    return true;
}

// Erases the undone steps without adding a new one. The cursor does not move, so the current state
// and its clean mark stay as they are.
void EditHistory::DropRedo()
{
    if (m_cursor == m_steps.size())
        return;
    m_steps.erase(m_steps.begin() + static_cast<std::ptrdiff_t>(m_cursor), m_steps.end());
    ++m_serial;
}

bool EditHistory::Redo()
{
    if (m_depth > 0 || m_cursor == m_steps.size() || !m_map)
        return false;
    // The mirror of Undo: the step at the cursor is replayed in its recorded order, and the cursor
    // ends up just after it.
    const Step& step = m_steps[m_cursor++];
    m_applying = true;
    for (const MapChange& change : step.changes)
        Apply(change, true);
    m_applying = false;
    NoteSubject(step, true);
    return true;
}

// Carries out one change, forward for redo and backward for undo. Additions and removals are
// mirror images: undoing one does what redoing the other does. Changes with a before and an after
// just set the matching value. It uses the map unchecked, so callers test for null first.
void EditHistory::Apply(const MapChange& change, bool forward)
{
    MapModel& map = *m_map;
    std::visit(zep::Overloaded{
                   [&](const ObjectAdded& c) {
                       forward ? map.RestoreObject(c.object) : map.DeleteObject(c.object.id);
                   },
                   [&](const ObjectRemoved& c) {
                       forward ? map.DeleteObject(c.object.id) : map.RestoreObject(c.object);
                   },
                   [&](const ObjectMoved& c) { map.SetTransform(c.id, forward ? c.after : c.before); },
                   [&](const ObjectRenamed& c) { map.SetName(c.id, forward ? c.after : c.before); },
                   [&](const WayPointAdded& c) {
                       // The stored index puts the waypoint back at its old place in the order.
                       // Such indices fit because steps are replayed strictly in sequence, so the
                       // list looks as it did when the change was recorded.
                       forward ? map.RestoreWayPoint(c.wayPoint, c.index) : map.DeleteWayPoint(c.wayPoint.number);
                   },
                   [&](const WayPointRemoved& c) {
                       forward ? map.DeleteWayPoint(c.wayPoint.number) : map.RestoreWayPoint(c.wayPoint, c.index);
                   },
                   [&](const WayPointChanged& c) {
                       const WayPointRecord& w = forward ? c.after : c.before;
                       map.SetWayPoint(w.number, w.position, w.parameter);
                   },
                   [&](const PathAdded& c) { forward ? map.RestorePath(c.path, c.index) : map.DeletePath(c.path.id); },
                   [&](const PathRemoved& c) {
                       forward ? map.DeletePath(c.path.id) : map.RestorePath(c.path, c.index);
                   },
                   [&](const NodeAdded& c) {
                       forward ? map.RestoreNode(c.path, c.node, c.index) : map.RemoveNode(c.path, c.node.id);
                   },
                   [&](const NodeRemoved& c) {
                       forward ? map.RemoveNode(c.path, c.node.id) : map.RestoreNode(c.path, c.node, c.index);
                   },
                   [&](const ObjectLayered& c) { map.SetLayerState(c.id, forward ? c.after : c.before); },
                   [&](const LayerAdded& c) {
                       forward ? map.RestoreLayer(c.layer, c.index) : map.DeleteLayer(c.layer.id);
                   },
                   [&](const LayerRemoved& c) {
                       forward ? map.DeleteLayer(c.layer.id) : map.RestoreLayer(c.layer, c.index);
                   },
                   [&](const LayerChanged& c) { map.SetLayer(forward ? c.after : c.before); },
                   [&](const LayerMoved& c) { map.MoveLayer(c.id, forward ? c.to : c.from); },
                   [&](const ObjectPropertiesChanged& c) { map.SetProperties(c.id, forward ? c.after : c.before); },
                   [&](const ObjectKindChanged& c) { map.SetKind(c.id, forward ? c.after : c.before); },
                   [&](const ConflictSettled& c) {
                       // Settling takes a conflict off the map's list, so forward removes and
                       // backward restores. It is found by its index alone, which makes the replay
                       // order essential here.
                       forward ? map.RemoveConflict(c.index) : map.RestoreConflict(c.conflict, c.index);
                   },
                   [&](const ObjectSetMoved& c) { map.CarrySet(c.set, forward ? c.after : c.before); },
                   [&](const AssemblyAdded& c) {
                       forward ? map.RestoreAssembly(c.assembly, c.index) : map.DeleteAssembly(c.assembly.id);
                   },
                   [&](const AssemblyRemoved& c) {
                       forward ? map.DeleteAssembly(c.assembly.id) : map.RestoreAssembly(c.assembly, c.index);
                   },
                   [&](const AssemblyChanged& c) { map.SetAssembly(forward ? c.after : c.before); },
               },
               change);
}

// Works out what a step just undone or redone was about, starting from empty results each time.
// The single object and waypoint are the first the step names, with 0 standing for none yet; the
// lists gather all of them.
void EditHistory::NoteSubject(const Step& step, bool forward)
{
    m_lastObject = 0;
    m_lastWayPoint = 0;
    m_lastAdded.clear();
    m_lastRemoved.clear();
    m_lastObjects.clear();
    for (const MapChange& change : step.changes)
    {
        std::visit(zep::Overloaded{
                       [&](const ObjectAdded& c) { m_lastObjects.push_back(c.object.id); },
                       [&](const ObjectRemoved& c) { m_lastObjects.push_back(c.object.id); },
                       [&](const ObjectMoved& c) { m_lastObjects.push_back(c.id); },
                       [&](const ObjectRenamed& c) { m_lastObjects.push_back(c.id); },
                       [&](const ObjectLayered& c) { m_lastObjects.push_back(c.id); },
                       [&](const ObjectPropertiesChanged& c) { m_lastObjects.push_back(c.id); },
                       [&](const ObjectKindChanged& c) { m_lastObjects.push_back(c.id); },
                       [&](const ObjectSetMoved& c) {
                           m_lastObjects.insert(m_lastObjects.end(), c.set->ids.begin(), c.set->ids.end());
                       },
                       [](const auto&) {},
                   },
                   change);
        // Added and removed are meant as seen on the map after the replay: undoing an addition
        // makes the object vanish, so its id goes to the removed list.
        if (const auto* a = std::get_if<ObjectAdded>(&change))
            (forward ? m_lastAdded : m_lastRemoved).push_back(a->object.id);
        else if (const auto* r = std::get_if<ObjectRemoved>(&change))
            (forward ? m_lastRemoved : m_lastAdded).push_back(r->object.id);
        std::visit(zep::Overloaded{
                       [&](const ObjectAdded& c) { m_lastObject = m_lastObject ? m_lastObject : c.object.id; },
                       [&](const ObjectRemoved& c) { m_lastObject = m_lastObject ? m_lastObject : c.object.id; },
                       [&](const ObjectMoved& c) { m_lastObject = m_lastObject ? m_lastObject : c.id; },
                       [&](const ObjectRenamed& c) { m_lastObject = m_lastObject ? m_lastObject : c.id; },
                       [&](const ObjectPropertiesChanged& c) { m_lastObject = m_lastObject ? m_lastObject : c.id; },
                       [&](const ObjectKindChanged& c) { m_lastObject = m_lastObject ? m_lastObject : c.id; },
                       [&](const ObjectSetMoved& c) {
                           if (!m_lastObject && !c.set->ids.empty())
                               m_lastObject = c.set->ids.front();
                       },
                       [&](const WayPointAdded& c) { m_lastWayPoint = m_lastWayPoint ? m_lastWayPoint : c.wayPoint.number; },
                       [&](const WayPointRemoved& c) { m_lastWayPoint = m_lastWayPoint ? m_lastWayPoint : c.wayPoint.number; },
                       [&](const WayPointChanged& c) { m_lastWayPoint = m_lastWayPoint ? m_lastWayPoint : c.after.number; },
                       [](const auto&) {},
                   },
                   change);
    }
    // An object that was both moved and renamed is listed twice. Sorting brings equal ids
    // together, which unique needs to drop the repeats.
    std::sort(m_lastObjects.begin(), m_lastObjects.end());
    m_lastObjects.erase(std::unique(m_lastObjects.begin(), m_lastObjects.end()), m_lastObjects.end());
}

// Makes a name for a step that was given none. One pass counts and notes what the step holds, then
// the tests below run from the most telling kind of change to the least, and the first that fits
// wins. The pointers refer into the step's own changes, so the step must not change meanwhile.
std::string EditHistory::NameOf(const Step& step)
{
    std::size_t added = 0, removed = 0, moved = 0;
    const ObjectSnapshot* object = nullptr;
    // The first move's transforms before and after: an object's, or a set's pivot.
    const Transform* moveBefore = nullptr;
    const Transform* moveAfter = nullptr;
    const ObjectRenamed* renamed = nullptr;
    int wayPoint = 0;
    const char* wayPointVerb = nullptr;
    const char* traceName = nullptr;
    const char* layerName = nullptr;
    const char* assemblyName = nullptr;
    bool properties = false, kindChanged = false, settled = false;
    for (const MapChange& change : step.changes)
    {
        std::visit(zep::Overloaded{
                       [&](const ObjectAdded& c) { ++added, object = object ? object : &c.object; },
                       [&](const ObjectRemoved& c) { ++removed, object = object ? object : &c.object; },
                       [&](const ObjectMoved& c) {
                           ++moved;
                           if (!moveBefore)
                               moveBefore = &c.before, moveAfter = &c.after;
                       },
                       [&](const ObjectSetMoved& c) {
                           // A set counts as many moves as it has objects, but its pivot alone
                           // decides between Move, Rotate and Scale.
                           moved += c.set->ids.size();
                           if (!moveBefore)
                               moveBefore = &c.before, moveAfter = &c.after;
                       },
                       [&](const ObjectRenamed& c) { renamed = renamed ? renamed : &c; },
                       [&](const WayPointAdded& c) {
                           // An addition or a deletion replaces a noted move, while the first of
                           // those two stays. Moving waypoint 3 and adding waypoint 4 gives "Add
                           // Waypoint 4".
                           if (!wayPointVerb || wayPointVerb[0] == 'M')
                               wayPointVerb = "Add", wayPoint = c.wayPoint.number;
                       },
                       [&](const WayPointRemoved& c) {
                           if (!wayPointVerb || wayPointVerb[0] == 'M')
                               wayPointVerb = "Delete", wayPoint = c.wayPoint.number;
                       },
                       [&](const WayPointChanged& c) {
                           if (!wayPointVerb)
                               wayPointVerb = "Move", wayPoint = c.after.number;
                       },
                       [&](const PathAdded&) { traceName = traceName ? traceName : "Add Path"; },
                       [&](const PathRemoved&) { traceName = traceName ? traceName : "Delete Path"; },
                       [&](const NodeAdded&) { traceName = traceName ? traceName : "Add Node"; },
                       [&](const NodeRemoved&) { traceName = traceName ? traceName : "Delete Node"; },
                       [&](const ObjectLayered& c) {
                           // One kind of change covers both layers and groups. If layer and flags
                           // are equal before and after, the difference is taken to be the group.
                           if (c.before.layer != c.after.layer || c.before.flags != c.after.flags)
                               layerName = layerName ? layerName : "Change Layer";
                           else
                               assemblyName = assemblyName ? assemblyName : "Change Group";
                       },
                       [&](const AssemblyAdded&) { assemblyName = "Group"; },
                       [&](const AssemblyRemoved&) { assemblyName = "Ungroup"; },
                       [&](const AssemblyChanged&) { assemblyName = assemblyName ? assemblyName : "Rename Group"; },
                       [&](const LayerAdded&) { layerName = "Add Layer"; },
                       [&](const LayerRemoved&) { layerName = "Delete Layer"; },
                       [&](const LayerChanged&) { layerName = layerName ? layerName : "Change Layer"; },
                       [&](const LayerMoved&) { layerName = layerName ? layerName : "Move Layer"; },
                       [&](const ObjectPropertiesChanged&) { properties = true; },
                       [&](const ObjectKindChanged&) { kindChanged = true; },
                       [&](const ConflictSettled&) { settled = true; },
                   },
                   change);
    }
    if (wayPointVerb)
        return std::string(wayPointVerb) + " Waypoint " + std::to_string(wayPoint);
    if (traceName)
        return traceName;
    // Group and layer names give way when objects were also added, removed, renamed or moved:
    // deleting a layer along with its 3 objects is called "Delete 3 objects".
    if (assemblyName && !added && !removed && !renamed && !moved)
        return assemblyName;
    if (layerName && !added && !removed && !renamed && !moved)
        return layerName;
    if (kindChanged && !added && !removed && !moved)
        return "Replace Kind";
    if (properties && !added && !removed && !renamed && !moved)
        return "Change Properties";
    // An addition together with a move reads as a copy dragged into place, hence "Copy". The name
    // comes from the first object added or removed, which exists whenever either count is above 0.
    if (added == 1 && !removed)
        return (moved ? "Copy " : "Add ") + object->name;
    if (removed == 1 && !added)
        return "Delete " + object->name;
    if (added > 1 && !removed)
        return (moved ? "Copy " : "Add ") + std::to_string(added) + " objects";
    if (removed > 1 && !added)
        return "Delete " + std::to_string(removed) + " objects";
    if (renamed && !moveBefore && !added && !removed)
        return "Rename " + renamed->before;
    if (moveBefore && !added && !removed)
    {
        // Position is tested before rotation, so a move that also turns the object is called
        // "Move".
        if (moveBefore->position != moveAfter->position)
            return "Move";
        if (moveBefore->rotation != moveAfter->rotation)
            return "Rotate";
        return "Scale";
    }
    // Mixed steps end here: one object added and another removed matches no test above and is
    // called "Edit".
    return settled ? "Settle Conflict" : "Edit";
}

std::string EditHistory::UndoName(std::size_t back) const
{
    // With 3 steps done, back = 0 reads index 2 and back = 2 reads index 0; from 3 on the name is
    // empty. Testing first keeps the unsigned subtraction from wrapping.
    return back < m_cursor ? m_steps[m_cursor - 1 - back].name : std::string();
}

std::string EditHistory::RedoName(std::size_t forward) const
{
    return m_cursor + forward < m_steps.size() ? m_steps[m_cursor + forward].name : std::string();
}

namespace
{

std::size_t ListBytes(const PropertyList& list)
{
    // Names with a capacity of 15 or less are taken to fit inside the string object, which the
    // first term already counts.
    std::size_t bytes = list.capacity() * sizeof(Property);
    for (const Property& p : list)
        bytes += p.name.capacity() > 15 ? p.name.capacity() : 0;
    return bytes;
}

} // namespace

std::size_t EditHistory::MemoryBytes() const
{
    std::size_t bytes = sizeof(*this);
    auto stepBytes = [](const Step& s) {
        // Capacities are used instead of sizes, because reserved room takes memory too. The
        // changes' own heap data is added below for the kinds listed there; a set is counted in
        // full for each change that refers to it.
        std::size_t b = sizeof(Step) + s.name.capacity() + s.changes.capacity() * sizeof(MapChange);
        for (const MapChange& c : s.changes)
        {
            if (const auto* a = std::get_if<ObjectAdded>(&c))
                b += a->object.kind.capacity() + a->object.name.capacity() + ListBytes(a->object.properties);
            else if (const auto* r = std::get_if<ObjectRemoved>(&c))
                b += r->object.kind.capacity() + r->object.name.capacity() + ListBytes(r->object.properties);
            else if (const auto* o = std::get_if<ObjectPropertiesChanged>(&c))
                b += ListBytes(o->before) + ListBytes(o->after);
            else if (const auto* p = std::get_if<PathAdded>(&c))
                b += p->path.nodes.capacity() * sizeof(PathNodeRecord);
            else if (const auto* q = std::get_if<PathRemoved>(&c))
                b += q->path.nodes.capacity() * sizeof(PathNodeRecord);
            else if (const auto* m = std::get_if<ObjectSetMoved>(&c))
                b += m->set->ids.capacity() * sizeof(ObjectId) + m->set->before.capacity() * sizeof(Transform) +
                     m->set->slotHints.capacity() * sizeof(std::uint32_t);
        }
        return b;
    };
    for (const Step& s : m_steps)
        bytes += stepBytes(s);
    return bytes + stepBytes(m_open);
}

} // namespace vel::game
