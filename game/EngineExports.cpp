// The engine library's two exported functions.
#include "game/MapFile.h"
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

std::unique_ptr<game::IMapFile> ReadMapFile(const std::string& path, const std::function<bool(double)>& progress)
{
    auto read = std::make_unique<game::ReadMap>();
    read->map = game::LoadMapFile(path, game::BuiltinLibrary(), progress);
    return read;
}

} // namespace vel
