/*
 * Declares the editor's view of the conflicts in the world's map; it keeps no conflicts or map of
 * its own and asks the world on each call.
 */
#pragma once

#include "engine/Conflicts.h"
#include "game/MapModel.h"

namespace vel::game
{

class World;

// The world's IConflicts, over whatever map the world holds.
class ConflictsFacade final : public edit::IConflicts
{
public:
    explicit ConflictsFacade(World& world) : m_world(world) {}

    std::vector<edit::ConflictInfo> GetConflicts() override;
    std::vector<std::string> Settle(const std::vector<unsigned>& rows, bool theirs) override;
    bool SettlingAddsOrRemoves(unsigned row) override;
    void ShowTheirs(int row) override;
    unsigned long long GetConflictsRevision() override;

private:
    MapModel& Map() const;

    // Must outlive this object.
    World& m_world;
};

} // namespace vel::game
