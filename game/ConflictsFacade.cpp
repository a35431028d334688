/*
 * Presents the conflicts of the map the world holds as rows of text, and settles chosen rows
 * through SettleConflict. A row is a position in the map's conflict list, so settling one moves
 * the rows after it. The map is looked up on each call.
 */
#include "game/ConflictsFacade.h"

#include <algorithm>
#include <functional>

#include "game/MapConflicts.h"
#include "game/World.h"

namespace vel::game
{

MapModel& ConflictsFacade::Map() const
{
    // The world must hold a map whenever one of these methods is called.
    return *m_world.Map();
}

std::vector<edit::ConflictInfo> ConflictsFacade::GetConflicts()
{
    std::vector<edit::ConflictInfo> rows;
    for (const auto& c : Map().Conflicts())
    {
        edit::ConflictInfo row{ConflictSubjectText(*c, Map()), ConflictFieldText(*c), ConflictValueText(*c, c->base),
                               ConflictValueText(*c, c->ours), ConflictValueText(*c, c->theirs)};
        // Paths and layers leave all three ids at their defaults.
        if (c->on == ConflictOn::Object)
            row.object = c->id;
        else if (c->on == ConflictOn::WayPoint)
            row.wayPoint = static_cast<int>(c->id);
        else if (c->on == ConflictOn::Group)
            row.group = c->id;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> ConflictsFacade::Settle(const std::vector<unsigned>& rows, bool theirs)
{
    // From the last row up, so the rows not yet settled keep their places.
    std::vector<unsigned> order = rows;
    std::sort(order.begin(), order.end(), std::greater<>());
    // A row named twice would otherwise settle the conflict that moved into its place: 2, 5, 2
    // becomes 5, 2.
    order.erase(std::unique(order.begin(), order.end()), order.end());
    std::vector<std::string> refused;
    for (unsigned row : order)
    {
        std::string why = SettleConflict(Map(), row, theirs ? ConflictTake::Theirs : ConflictTake::Ours);
        // Put in front, so the reasons read in ascending row order.
        if (!why.empty())
            refused.insert(refused.begin(), std::move(why));
    }
    m_world.SetGhost(nullptr);
    return refused;
}

bool ConflictsFacade::SettlingAddsOrRemoves(unsigned row)
{
    const auto& list = Map().Conflicts();
    return row < list.size() && list[row]->on == ConflictOn::Object && list[row]->field.empty();
}

void ConflictsFacade::ShowTheirs(int row)
{
    const auto& list = Map().Conflicts();
    // A negative row, one past the end, or a side without an object clears the ghost.
    const bool shows = row >= 0 && static_cast<std::size_t>(row) < list.size() &&
                       list[static_cast<std::size_t>(row)]->on == ConflictOn::Object &&
                       list[static_cast<std::size_t>(row)]->theirs.present;
    m_world.SetGhost(shows ? &list[static_cast<std::size_t>(row)]->theirs.object : nullptr);
}

unsigned long long ConflictsFacade::GetConflictsRevision()
{
    return Map().ConflictsRevision();
}

} // namespace vel::game
