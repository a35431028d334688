// The engine library's two exported functions.
#include "game/World.h"

namespace vel
{

game::IWorld* CreateWorld(const game::IView::Desc& desc, bool)
{
    return new game::World(desc);
}

void ReleaseWorld(game::IWorld* world)
{
    delete static_cast<game::World*>(world);
}

} // namespace vel
