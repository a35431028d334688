// velmap: inspect, check and generate .velMap files without the editor.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "game/MapFile.h"

using namespace vel::game;

namespace
{

const char* const Usage =
    "usage: velmap info FILE [--json]\n"
    "       velmap validate FILE...\n"
    "       velmap generate --objects N [--waypoints N] [--seed S] OUT\n";

int BadArguments(const std::string& why)
{
    std::cerr << "velmap: " << why << "\n" << Usage;
    return 2;
}

std::shared_ptr<const LibraryData> Builtin()
{
    auto library = std::make_shared<LibraryData>();
    AddBuiltinLibrary(*library);
    return library;
}

std::string Quote(const std::string& s)
{
    std::string out = "\"";
    for (char c : s)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20)
            out += c;
    }
    return out + "\"";
}

int Info(const std::vector<std::string>& args)
{
    bool json = false;
    std::string file;
    for (const std::string& a : args)
    {
        if (a == "--json")
            json = true;
        else if (file.empty())
            file = a;
        else
            return BadArguments("info takes one file");
    }
    if (file.empty())
        return BadArguments("info needs a file");
    std::unique_ptr<MapModel> map;
    try
    {
        map = LoadMapFile(file, Builtin());
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << "\n";
        return 1;
    }
    const Aabb box = map->Bounds();
    if (json)
    {
        std::cout << "{\"objects\": " << map->ObjectCount() << ", \"groups\": {";
        for (int g = 0; g < map->GroupCount(); ++g)
        {
            int n = 0;
            for (std::uint32_t s = map->FirstInGroup(g); s != NoSlot; s = map->NextInGroup(s))
                ++n;
            std::cout << (g ? ", " : "") << Quote(map->GroupName(g)) << ": " << n;
        }
        std::cout << "}, \"waypoints\": " << map->WayPoints().size() << ", \"paths\": " << map->Paths().size();
        if (!box.IsEmpty())
            std::cout << ", \"bounds\": [[" << box.min.x << ", " << box.min.y << ", " << box.min.z << "], ["
                      << box.max.x << ", " << box.max.y << ", " << box.max.z << "]]";
        std::cout << "}\n";
        return 0;
    }
    std::cout << file << ": " << map->ObjectCount() << " objects\n";
    for (int g = 0; g < map->GroupCount(); ++g)
    {
        int n = 0;
        for (std::uint32_t s = map->FirstInGroup(g); s != NoSlot; s = map->NextInGroup(s))
            ++n;
        std::cout << "  " << map->GroupName(g) << ": " << n << "\n";
    }
    std::cout << map->WayPoints().size() << " waypoints, " << map->Paths().size() << " paths\n";
    if (!box.IsEmpty())
        std::cout << "bounds: " << box.min.x << " " << box.min.y << " " << box.min.z << " to " << box.max.x << " "
                  << box.max.y << " " << box.max.z << "\n";
    return 0;
}

int Validate(const std::vector<std::string>& files)
{
    if (files.empty())
        return BadArguments("validate needs at least one file");
    const auto library = Builtin();
    int status = 0;
    for (const std::string& file : files)
    {
        try
        {
            LoadMapFile(file, library);
        }
        catch (const MapFileError& e)
        {
            std::cout << e.File() << ":" << e.Line() << ":" << e.Column() << ": " << e.Reason() << "\n";
            status = 1;
        }
        catch (const std::exception& e)
        {
            std::cout << file << ": " << e.what() << "\n";
            status = 1;
        }
    }
    return status;
}

bool ParseCount(const std::string& text, unsigned long long& value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 12)
        return false;
    value = std::stoull(text);
    return true;
}

int Generate(const std::vector<std::string>& args)
{
    unsigned long long objects = 0, wayPoints = 0, seed = 1;
    bool haveObjects = false;
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        unsigned long long* target = a == "--objects" ? &objects : a == "--waypoints" ? &wayPoints
                                                              : a == "--seed"        ? &seed
                                                                                     : nullptr;
        if (target)
        {
            if (i + 1 >= args.size() || !ParseCount(args[i + 1], *target))
                return BadArguments(a + " needs a whole number");
            haveObjects |= target == &objects;
            ++i;
        }
        else if (out.empty() && a.rfind("--", 0) != 0)
            out = a;
        else
            return BadArguments("unexpected argument " + a);
    }
    if (!haveObjects || out.empty())
        return BadArguments("generate needs --objects N and an output file");

    const auto library = Builtin();
    MapModel map(library);
    std::mt19937_64 random(seed);
    const auto& entries = library->Entries();
    const float side = std::sqrt(static_cast<float>(objects)) * 4 + 10;
    std::uniform_real_distribution<float> coordinate(-side / 2, side / 2);
    std::uniform_real_distribution<float> angle(0, 6.2831853f);
    for (unsigned long long i = 0; i < objects; ++i)
    {
        Transform t;
        t.position = {std::round(coordinate(random) * 4) / 4, 0, std::round(coordinate(random) * 4) / 4};
        t.rotation = glm::angleAxis(std::round(angle(random) * 8) / 8, glm::vec3(0, 1, 0));
        map.CreateObject(entries[random() % entries.size()].key, t);
    }
    for (unsigned long long i = 0; i < wayPoints; ++i)
        map.AddWayPoint({std::round(coordinate(random)), 0, std::round(coordinate(random))}, 7);
    if (wayPoints >= 2)
    {
        const std::uint32_t path = map.AddPath();
        for (unsigned long long i = 1; i <= std::min<unsigned long long>(wayPoints, 8); ++i)
            map.InsertNode(path, static_cast<int>(i), NoSlot);
    }
    try
    {
        SaveMapFile(map, out);
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return BadArguments("no command given");
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "info")
        return Info(args);
    if (command == "validate")
        return Validate(args);
    if (command == "generate")
        return Generate(args);
    if (command == "--help" || command == "-h")
    {
        std::cout << Usage;
        return 0;
    }
    return BadArguments("unknown command " + command);
}
