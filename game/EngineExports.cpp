// The engine library's two exported functions.
#include "game/MapFile.h"
#include "game/World.h"

namespace vel
{

// The caller owns the new world and gives it back through ReleaseWorld. The second argument is
// ignored.
game::IWorld* CreateWorld(const game::IView::Desc& desc, bool)
{
    return new game::World(desc);
}

void ReleaseWorld(game::IWorld* world)
{
    // The cast makes the delete run on the type that CreateWorld made, so pass only its pointers
    // here; null does nothing.
    delete static_cast<game::World*>(world);
}

std::unique_ptr<game::IMapFile> ReadMapFile(const std::string& path, const std::function<bool(double)>& progress)
{
    auto read = std::make_unique<game::ReadMap>();
    // Object kinds come from the built-in library, not from library folders.
    read->map = game::LoadMapFile(path, game::BuiltinLibrary(), progress);
    return read;
}

std::unique_ptr<edit::ILibraryRead> ReadLibraryFolders(const std::vector<std::string>& folders,
                                                       const std::string& meshCacheFolder,
                                                       const std::function<bool(double)>& progress)
{
    return game::ReadLibrary(folders, meshCacheFolder, progress);
}

} // namespace vel
