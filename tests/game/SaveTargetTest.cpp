// Where a save may write: files, and devices and pipes streamed into.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/Log.h"
#include "game/MapFile.h"
#include "game/World.h"
#include "tests/support/LibraryLookup.h"

namespace fs = std::filesystem;
using namespace vel::game;
using vel::game::World;

namespace
{

// A save never replaces what is not a regular file: a device or a pipe gets
// the bytes streamed (a pipe nobody reads is refused at once), a folder or
// a socket is refused by name and stays.
TEST(MapFile, ASaveStreamsIntoDevicesAndPipesAndRefusesFolders)
{
    const fs::path dir = fs::temp_directory_path() / ("velmap-targets-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto Read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    MapModel map(BuiltinLibrary());
    map.CreateObject("Props/Crate", Transform{});
    const std::string text = WriteMapText(map);

    EXPECT_NO_THROW(SaveMapFile(map, "/dev/null"));
    struct stat null{};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode)) << "/dev/null is still the device";

    const fs::path fifo = dir / "pipe.velMap";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    try
    {
        SaveMapFile(map, fifo.string());
        ADD_FAILURE() << "saved into a pipe nobody reads";
    }
    catch (const zep::Error& e)
    {
        EXPECT_NE(std::string(e.what()).find("nothing reads"), std::string::npos) << e.what();
    }
    std::string received;
    std::thread reader([&] { received = Read(fifo); });
    // The reader's open may come after the save's: try until it is there.
    for (int tries = 0; tries < 500; ++tries)
    {
        try
        {
            SaveMapFile(map, fifo.string());
            break;
        }
        catch (const zep::Error&)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    reader.join();
    EXPECT_EQ(received, text);
    struct stat info{};
    ASSERT_EQ(::stat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe is still a pipe";

    const fs::path folder = dir / "folder.velMap";
    fs::create_directories(folder / "inside");
    try
    {
        SaveMapFile(map, folder.string());
        ADD_FAILURE() << "replaced a folder";
    }
    catch (const zep::Error& e)
    {
        EXPECT_NE(std::string(e.what()).find("is a folder"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
    fs::remove_all(dir);
}

} // namespace
