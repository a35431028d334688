// Imported meshes kept in the cache folder: found again while the model
// file is unchanged, not once it changed, and never from a damaged file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "game/LibraryData.h"
#include "game/MeshCache.h"

namespace fs = std::filesystem;
using namespace vel::game;

namespace
{

struct TempFolder
{
    TempFolder() : path(fs::temp_directory_path() / ("vel-mesh-cache-" + std::to_string(::getpid()))) { fs::create_directories(path); }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

void WriteModel(const fs::path& file, const char* extra = "")
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "v 0 0 0\nv 1 0 0\nv 0 2 0\nv 0 0 1\nf 1 2 3\nf 1 3 4\nf 1 4 2\nf 2 4 3\n" << extra;
}

} // namespace

TEST(MeshCacheTest, KeepsMeshesWhileTheirFilesStayTheSame)
{
    TempFolder temp;
    const fs::path model = temp.path / "models/Rocks/Menhir.obj";
    WriteModel(model);
    const MeshCache cache((temp.path / "cache").string());
    Mesh mesh;
    glm::vec3 colour(0);
    EXPECT_FALSE(cache.Find(model, mesh, colour));

    // Reading the folder keeps what it imported; the next read finds it.
    LibraryData first;
    ASSERT_EQ(AddFolderLibrary(first, (temp.path / "models").string(), {}, (temp.path / "cache").string()), 1);
    ASSERT_TRUE(cache.Find(model, mesh, colour));
    const Mesh& imported = *first.Entries().back().mesh;
    EXPECT_EQ(mesh.positions, imported.positions);
    EXPECT_EQ(mesh.normals, imported.normals);
    EXPECT_EQ(mesh.indices, imported.indices);
    EXPECT_EQ(colour, first.Entries().back().colour);

    // A changed file is imported again.
    WriteModel(model, "v 0 3 0\nf 2 3 5\n");
    fs::last_write_time(model, fs::last_write_time(model) + std::chrono::seconds(5));
    EXPECT_FALSE(cache.Find(model, mesh, colour));
    LibraryData second;
    ASSERT_EQ(AddFolderLibrary(second, (temp.path / "models").string(), {}, (temp.path / "cache").string()), 1);
    EXPECT_GT(second.Entries().back().mesh->indices.size(), imported.indices.size());

    // Damaged cache files are passed over.
    for (const auto& e : fs::directory_iterator(temp.path / "cache"))
    {
        std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << "VELMESH1\xff\xff\xff\x7f";
    }
    EXPECT_FALSE(cache.Find(model, mesh, colour));
}

// What a reader meets in a library folder or the cache that is no regular
// file (a pipe, links looping back up or fanning out) is passed over at
// once: nothing hangs, every model is read once.
TEST(MeshCacheTest, PipesAndLoopingLinksAreNeverFollowedTwice)
{
    TempFolder temp;
    const fs::path models = temp.path / "models";
    WriteModel(models / "Rocks" / "Menhir.obj");
    ASSERT_EQ(::mkfifo((models / "Rocks" / "Pipe.obj").c_str(), 0600), 0);
    // Three links back to the folder itself on each level: followed
    // blindly, 3^40 paths.
    for (const char* name : {"again", "and again", "once more"})
        fs::create_directory_symlink(".", models / "Rocks" / name);
    fs::create_directory_symlink("..", models / "Rocks" / "up");
    EXPECT_EQ(CountModelFiles(models.string()), 1);
    LibraryData library;
    const std::string cacheFolder = (temp.path / "cache").string();
    EXPECT_EQ(AddFolderLibrary(library, models.string(), {}, cacheFolder), 1);
    EXPECT_EQ(library.Entries().size(), 1u);

    // A pipe in place of the mesh kept for the model: the model is read
    // from its file again, and the pipe is left alone.
    fs::path kept;
    for (const auto& e : fs::directory_iterator(cacheFolder))
        kept = e.path();
    ASSERT_FALSE(kept.empty());
    fs::remove(kept);
    ASSERT_EQ(::mkfifo(kept.c_str(), 0600), 0);
    LibraryData again;
    EXPECT_EQ(AddFolderLibrary(again, models.string(), {}, cacheFolder), 1);
    EXPECT_TRUE(fs::is_fifo(kept));
}
