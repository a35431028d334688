/*
 * Passes the edit history's interface on to the history the World holds. Steps, undo and redo go
 * straight through, while counts and positions are converted between the interface's int and the
 * history's unsigned sizes. Queries about the last change turn ids and way point numbers into
 * handles on the world's current map.
 */
#include "game/HistoryFacade.h"

#include "game/Controls.h"
#include "game/Proxies.h"
#include "game/World.h"

namespace vel::game
{

void HistoryFacade::OpenStep(const std::string& name)
{
    m_world.History().Open(name);
}

void HistoryFacade::ContinueStep(const std::string& name)
{
    m_world.History().Continue(name);
}

void HistoryFacade::CloseStep()
{
    m_world.History().Close();
}

void HistoryFacade::NameOpenStep(const std::string& name)
{
    m_world.History().NameOpen(name);
}

void HistoryFacade::DropRedo()
{
    m_world.History().DropRedo();
}

bool HistoryFacade::Undo()
{
    return m_world.History().Undo();
}

bool HistoryFacade::Redo()
{
    return m_world.History().Redo();
}

int HistoryFacade::GetUndoCount()
{
    return static_cast<int>(m_world.History().UndoCount());
}

int HistoryFacade::GetRedoCount()
{
    return static_cast<int>(m_world.History().RedoCount());
}

// A negative position gives an empty name; cast to size_t, -1 would become a huge index instead.
std::string HistoryFacade::GetUndoName(int back)
{
    return back < 0 ? std::string() : m_world.History().UndoName(static_cast<std::size_t>(back));
}

std::string HistoryFacade::GetRedoName(int forward)
{
    return forward < 0 ? std::string() : m_world.History().RedoName(static_cast<std::size_t>(forward));
}

unsigned long long HistoryFacade::GetSerial()
{
    return m_world.History().Serial();
}

void HistoryFacade::Clear()
{
    m_world.History().Clear();
}

void HistoryFacade::SetLimit(int steps)
{
    // Limits below 1 count as 1, which also keeps a negative number from turning into a huge one
    // in the cast.
    m_world.History().SetLimit(steps < 1 ? 1 : static_cast<std::size_t>(steps));
}

unsigned long long HistoryFacade::GetState()
{
    return m_world.History().State();
}

void HistoryFacade::MarkClean(unsigned long long state)
{
    m_world.History().MarkClean(state);
}

bool HistoryFacade::IsClean()
{
    return m_world.History().IsClean();
}

std::vector<unsigned> HistoryFacade::GetLastObjectIds()
{
    return m_world.History().LastObjects();
}

ObjHandle<edit::IMapObject> HistoryFacade::GetLastObject()
{
    const ObjectId id = m_world.History().LastObject();
    // An id of 0 means no object. The map is asked too, as the history may name an object that is
    // no longer there; either way the handle returned is empty.
    return id && m_world.Map()->Find(id) ? MakeMapObjectHandle(m_world.Map(), id) : ObjHandle<edit::IMapObject>();
}

// Appends to both lists without clearing them. Ids are not looked up first, unlike in
// GetLastObject, because removed objects are to be reported too.
void HistoryFacade::GetLastObjectChanges(std::vector<ObjHandle<edit::IMapObject>>& added,
                                         std::vector<ObjHandle<edit::IMapObject>>& removed)
{
    for (ObjectId id : m_world.History().LastAdded())
        added.push_back(MakeMapObjectHandle(m_world.Map(), id));
    for (ObjectId id : m_world.History().LastRemoved())
        removed.push_back(MakeMapObjectHandle(m_world.Map(), id));
}

ObjHandle<edit::IWayPoint> HistoryFacade::GetLastWayPoint()
{
    const int number = m_world.History().LastWayPoint();
    // Number 0 stands for no way point, and one gone from the map also gives an empty handle.
    return number && m_world.Map()->FindWayPoint(number) ? MakeWayPointHandle(m_world.Map(), number)
                                                          : ObjHandle<edit::IWayPoint>();
}

} // namespace vel::game
