// velmap: inspect, check and generate .velMap files without the editor.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <iostream>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "game/MapConflicts.h"
#include "game/MapDiff.h"
#include "game/KindDefinitions.h"
#include "game/MapFile.h"
#include "game/MapMerge.h"
#include "game/MapGenerator.h"
#include "game/OffscreenSurface.h"
#include "game/World.h"
#include "tools/PngFile.h"
#ifdef VEL_SCRIPTS
#include "tools/VelmapScripts.h"
#endif

using namespace vel::game;

namespace
{

// Runs one velmap command per process: main matches the first argument against a table and returns
// the chosen handler's result as the exit status. The handlers here check their arguments before
// they load a map, then print a report or write a map or a picture, and share no mutable state of
// their own. Bad arguments give 2 everywhere. Other failures caught in info, validate, generate,
// render and format give 1, whereas diff, merge and conflicts give 2 for them, because there 1
// means that differences or conflicts were found.
const char* const Usage =
    "usage: velmap info FILE [--json]\n"
    "       velmap validate [--definitions properties.json]... FILE...\n"
    "       velmap generate --objects N [--waypoints N] [--seed S] OUT\n"
    "       velmap render FILE -o OUT.png [--size WxH] [--camera 0|3|4]\n"
    "       velmap format IN [-o OUT] [--force]\n"
    "       velmap diff [--stat] OLD NEW\n"
    "       velmap merge [--ours | --theirs] BASE OURS THEIRS [-o OUT]\n"
    "       velmap conflicts FILE\n"
#ifdef VEL_SCRIPTS
    "       velmap run SCRIPT.js (MAP | --new) [-o OUT] [--library DIR]... [--] [ARGS...]\n"
    "       velmap export --format NAME MAP OUT [--extensions DIR] [--library DIR]...\n"
#endif
    ;

// Returns the exit status as well as printing, so a handler can stop with a single return
// statement. The text goes to standard error, which keeps standard output for results that scripts
// read.
int BadArguments(const std::string& why)
{
    std::cerr << "velmap: " << why << "\n" << Usage;
    return 2;
}

// Builds a JSON string literal: quotes and backslashes get a backslash in front, and control
// characters below 0x20 are dropped rather than escaped. A name holding a, a quote, a newline and
// b comes out as "a\"b".
std::string Quote(const std::string& s)
{
    std::string out = "\"";
    for (char c : s)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        // The cast matters where char is signed: bytes of a multi-byte UTF-8 character would
        // compare as negative and be lost.
        if (static_cast<unsigned char>(c) >= 0x20)
            out += c;
    }
    return out + "\"";
}

// Shortest text that reads back to the same float, as in map files.
std::string Num(float v)
{
    char buffer[32];
    // Adding 0.0f turns negative zero into plain zero, so the output never shows "-0". to_chars
    // writes no terminator, hence the string is built from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v + 0.0f);
    return std::string(buffer, result.ptr);
}

// Makes a JSON array of numbers; {1, 0.5} gives "[1, 0.5]". The opening bracket already makes the
// size 1, so a size above 1 means that an element has been written and a comma is due.
std::string Vec(std::initializer_list<float> values)
{
    std::string out = "[";
    for (float v : values)
        out += (out.size() > 1 ? ", " : "") + Num(v);
    return out + "]";
}

// Everything in the map, for scripts and tests: objects with their
// transforms, group sizes, waypoints, paths and bounds.
void PrintJson(const MapModel& map)
{
    std::cout << "{\"objects\": [";
    // Holds what goes before the next element: a line break for the first, a comma and a line
    // break afterwards. An empty map therefore still gives a valid empty array with no trailing
    // comma.
    const char* separator = "\n  ";
    // Objects are reached through FirstSlot and NextSlot until NoSlot, not by counting up to
    // ObjectCount; the printed id comes from the record and is not the slot number.
    for (std::uint32_t s = map.FirstSlot(); s != NoSlot; s = map.NextSlot(s))
    {
        const MapObjectRecord& r = map.Slot(s);
        const Transform& t = r.transform;
        std::cout << separator << "{\"id\": " << r.id << ", \"kind\": " << Quote(map.KindKey(r))
                  << ", \"name\": " << Quote(r.name) << ", \"group\": " << Quote(map.GroupName(r.group))
                  << ", \"position\": " << Vec({t.position.x, t.position.y, t.position.z})
                  << ", \"rotation\": " << Vec({t.rotation.x, t.rotation.y, t.rotation.z, t.rotation.w})
                  << ", \"scale\": " << Vec({t.scale.x, t.scale.y, t.scale.z}) << "}";
        separator = ",\n  ";
    }
    std::cout << "],\n\"groups\": {";
    for (int g = 0; g < map.GroupCount(); ++g)
        std::cout << (g ? ", " : "") << Quote(map.GroupName(g)) << ": " << map.GroupSize(g);
    std::cout << "},\n\"waypoints\": [";
    separator = "";
    for (const WayPointRecord& w : map.WayPoints())
    {
        std::cout << separator << "{\"number\": " << w.number << ", \"position\": "
                  << Vec({w.position.x, w.position.y, w.position.z}) << ", \"parameter\": " << Num(w.parameter)
                  << "}";
        separator = ", ";
    }
    std::cout << "],\n\"paths\": [";
    separator = "";
    for (const PathRecord& p : map.Paths())
    {
        std::cout << separator << "{\"nodes\": [";
        for (std::size_t i = 0; i < p.nodes.size(); ++i)
            std::cout << (i ? ", " : "") << p.nodes[i].wayPoint;
        std::cout << "]}";
        separator = ", ";
    }
    std::cout << "]";
    const Aabb box = map.Bounds();
    // An empty box has no meaningful corners, so the "bounds" key is left out altogether and
    // readers must allow for its absence.
    if (!box.IsEmpty())
        std::cout << ",\n\"bounds\": [" << Vec({box.min.x, box.min.y, box.min.z}) << ", "
                  << Vec({box.max.x, box.max.y, box.max.z}) << "]";
    std::cout << "}\n";
}

// "3 unresolved conflicts": what a merge left for a person to settle.
std::string UnresolvedText(const MapModel& map)
{
    const std::size_t n = map.Conflicts().size();
    // Only exactly one takes the singular, so zero reads "0 unresolved conflicts", which the
    // conflicts command does print.
    return std::to_string(n) + (n == 1 ? " unresolved conflict" : " unresolved conflicts");
}

// Prints a summary as text, or the whole map through PrintJson. The flag may stand before or after
// the file name. Finding unresolved conflicts does not change the status: it is 0 whenever the map
// loads.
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
        map = LoadMapFile(file, BuiltinLibrary());
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << "\n";
        return 1;
    }
    const Aabb box = map->Bounds();
    // JSON output ends here, so standard output holds nothing but the JSON document. The layer,
    // property and conflict summaries below belong to the text form only.
    if (json)
    {
        PrintJson(*map);
        return 0;
    }
    std::cout << file << ": " << map->ObjectCount() << " objects\n";
    for (int g = 0; g < map->GroupCount(); ++g)
        std::cout << "  " << map->GroupName(g) << ": " << map->GroupSize(g) << "\n";
    std::cout << map->WayPoints().size() << " waypoints, " << map->Paths().size() << " paths\n";
    // Layers and properties get their sections only in maps that use them, so the report on a
    // plain map stays short.
    if (map->UsesLayers())
    {
        std::cout << map->Layers().size() << " layers, " << map->HiddenObjectCount() << " objects hidden\n";
        for (const LayerRecord& l : map->Layers())
            std::cout << "  " << l.id << " \"" << l.name << "\": " << map->LayerObjectCount(l.id)
                      << (l.hidden ? ", hidden" : "") << (l.locked ? ", locked" : "") << "\n";
    }
    if (map->UsesProperties())
    {
        const auto names = map->PropertyTable().NameCounts();
        std::cout << names.size() << " property names\n";
        for (const auto& [name, count] : names)
            std::cout << "  \"" << name << "\": " << count << " objects\n";
    }
    if (!map->Conflicts().empty())
        std::cout << UnresolvedText(*map) << " (velmap conflicts " << file << " lists them)\n";
    if (!box.IsEmpty())
        std::cout << "bounds: " << box.min.x << " " << box.min.y << " " << box.min.z << " to " << box.max.x << " "
                  << box.max.y << " " << box.max.z << "\n";
    return 0;
}

// Checks every file even after one has failed, and returns 1 if any had a problem. Problems are
// this command's result, so they go to standard output, one per line and led by the file they
// concern.
int Validate(const std::vector<std::string>& args)
{
    // Kinds' declared properties, when given: each object's own values must
    // have the declared types.
    KindDefinitions definitions;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        if (args[i] != "--definitions")
        {
            files.push_back(args[i]);
            continue;
        }
        // Steps on to the option's value, so the loop does not take it for a map file. The option
        // may be repeated: each file's declarations go into the same definitions object, before
        // any map is checked.
        if (++i == args.size())
            return BadArguments("--definitions needs a file");
        // Tries to open the file first, so that an unreadable path counts as a bad argument with
        // status 2, while a file that opens but fails to be read as definitions gives 1 below.
        if (!std::ifstream(args[i], std::ios::binary))
            return BadArguments("cannot read " + args[i]);
        try
        {
            DeclareKinds(definitions, ReadKindDefinitionsFile(args[i]));
        }
        catch (const std::exception& e)
        {
            std::cout << e.what() << "\n";
            return 1;
        }
    }
    if (files.empty())
        return BadArguments("validate needs at least one file");
    const auto library = BuiltinLibrary();
    // Once set to 1 this is never put back to 0, so a good file later in the list cannot hide an
    // earlier failure.
    int status = 0;
    for (const std::string& file : files)
    {
        try
        {
            const std::unique_ptr<MapModel> map = LoadMapFile(file, library);
            if (!map->Conflicts().empty())
            {
                std::cout << file << ": " << UnresolvedText(*map) << "\n";
                status = 1;
            }
            // Visits just the slots that the property table reports, not every object in the map.
            // An empty text from DefinitionMismatch means that the property is acceptable.
            map->PropertyTable().ForEachSlotWith([&](std::uint32_t s) {
                const MapObjectRecord& r = map->Slot(s);
                for (const Property& p : map->PropertiesAt(s))
                {
                    const std::string why = DefinitionMismatch(definitions, map->KindKey(r), p);
                    if (!why.empty())
                    {
                        std::cout << file << ": object " << r.id << ": " << why << ", not " << TypeName(p.Type()) << "\n";
                        status = 1;
                    }
                }
            });
        }
        catch (const MapFileError& e)
        {
            // Handlers are tried in order, so this one has to stay ahead of the general one below
            // to keep the file:line:column form, which editors and build tools can jump to.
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

// Accepts digits only, so signs, spaces and an empty text fail; "-1" has to be refused here
// because stoull would wrap it to a huge value. The limit of 12 digits, leading zeros included,
// keeps the value at or below 999999999999, so stoull cannot overflow. On failure value is left
// untouched.
bool ParseCount(const std::string& text, unsigned long long& value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 12)
        return false;
    value = std::stoull(text);
    return true;
}

// Fills a new map from the given counts and seed and saves it. Without --seed the seed is 1, so
// leaving it out is the same as asking for --seed 1.
int Generate(const std::vector<std::string>& args)
{
    unsigned long long objects = 0, wayPoints = 0, seed = 1;
    bool haveObjects = false;
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        // Points at the variable that the option sets, or is null if the argument is not one of
        // these options. That lets the three share one check of their value; a repeated option
        // overwrites the earlier number.
        unsigned long long* target = a == "--objects" ? &objects : a == "--waypoints" ? &wayPoints
                                                              : a == "--seed"        ? &seed
                                                                                     : nullptr;
        if (target)
        {
            if (i + 1 >= args.size() || !ParseCount(args[i + 1], *target))
                return BadArguments(a + " needs a whole number");
            // Recorded apart from the number itself, so that an explicit --objects 0 is accepted
            // while a missing --objects is an error.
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

    const auto library = BuiltinLibrary();
    MapModel map(library);
    GenerateMap(map, objects, wayPoints, seed);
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

// Splits at the first x, so "1024x768" gives 1024 and 768, while "10x20x30" fails because "20x30"
// is not all digits. Width and height change only on success.
bool ParseSize(const std::string& text, int& width, int& height)
{
    const std::size_t x = text.find('x');
    unsigned long long w = 0, h = 0;
    if (x == std::string::npos || !ParseCount(text.substr(0, x), w) || !ParseCount(text.substr(x + 1), h))
        return false;
    // Checked while the values are still unsigned long long: a 12-digit number could not be held
    // by the usual 32-bit int that the casts below produce.
    if (w < 16 || h < 16 || w > 8192 || h > 8192)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Draws the whole map off-screen, framed by the camera, into a PNG.
int Render(const std::vector<std::string>& args)
{
    std::string file, out;
    int width = 1024, height = 768, camera = 0;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        // An option given last, without its value, matches none of the option branches and ends up
        // as an unexpected argument, since a file name may not begin with a dash here.
        const bool hasValue = i + 1 < args.size();
        if (a == "-o" && hasValue)
            out = args[++i];
        else if (a == "--size" && hasValue)
        {
            if (!ParseSize(args[++i], width, height))
                return BadArguments("--size needs WxH, each from 16 to 8192");
        }
        else if (a == "--camera" && hasValue)
        {
            const std::string& mode = args[++i];
            if (mode != "0" && mode != "3" && mode != "4")
                return BadArguments("--camera takes 0, 3 or 4");
            // The check above leaves just the one-character texts 0, 3 and 4, so subtracting '0'
            // gives the mode number: "3" becomes 3.
            camera = mode[0] - '0';
        }
        else if (file.empty() && a.rfind("-", 0) != 0)
            file = a;
        else
            return BadArguments("unexpected argument " + a);
    }
    if (file.empty() || out.empty())
        return BadArguments("render needs a map and -o OUT.png");
    try
    {
        // Declared before the world, which is given its address: locals are destroyed in reverse
        // order, so the surface outlives the world even when an exception leaves this block.
        OffscreenSurface surface(width, height);
        World world({&surface, width, height, false});
        world.Initialize();
        world.LoadMap(file);
        world.SetCameraMode(camera);
        // Framing needs the bounds of the loaded map, so it comes after LoadMap, and it has to
        // precede RunFrame for the picture to show the result. The pixels are read only once that
        // frame has run.
        world.GetCameraState().Frame(world.Map()->Bounds());
        world.RunFrame();
        WritePng(out, width, height, surface.ReadPixels());
        world.Shutdown();
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

// Rewrites a map in the writer's own form: IN in place (atomically) or
// OUT. --force replaces a file without write permission.
int Format(const std::vector<std::string>& args)
{
    std::string in, out;
    SaveOptions options;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        // A second -o does not match because out is already set; it then falls through to the
        // error instead of silently replacing the first name.
        if (args[i] == "-o" && i + 1 < args.size() && out.empty())
            out = args[++i];
        else if (args[i] == "--force")
            options.replaceReadOnly = true;
        else if (in.empty() && args[i].rfind("-", 0) != 0)
            in = args[i];
        else
            return BadArguments("unexpected argument " + args[i]);
    }
    if (in.empty())
        return BadArguments("format needs a map file");
    try
    {
        const auto map = LoadMapFile(in, BuiltinLibrary());
        // The input has been loaded completely by now, so writing over it is possible, and a map
        // that fails to load is never overwritten.
        const SaveReport report = SaveMapFile(*map, out.empty() ? in : out, options);
        // A warning comes with a save that succeeded, so it is printed but the status stays 0.
        if (!report.warning.empty())
            std::cerr << "velmap: " << report.warning << "\n";
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}

// A map file, or an empty map for git's /dev/null (a file added or
// deleted).
std::unique_ptr<MapModel> LoadForComparison(const std::string& file)
{
    // Either way the caller gets a real model, so Diff and Merge need no special case for a side
    // that does not exist.
    if (file == "/dev/null")
        return std::make_unique<MapModel>(BuiltinLibrary());
    return LoadMapFile(file, BuiltinLibrary());
}

// What the changed objects had changed, the kinds there are: "  of which
// 3 moved, 1 renamed\n", or nothing.
std::string ChangedKinds(const DiffCounts& counts)
{
    const std::pair<std::size_t, const char*> kinds[] = {
        {counts.moved, "moved"},          {counts.rotated, "rotated"},
        {counts.scaled, "scaled"},        {counts.renamed, "renamed"},
        {counts.rekinded, "kind changed"}, {counts.relayered, "to another layer"},
        {counts.hiddenOrShown, "hidden or shown"}, {counts.lockedOrUnlocked, "locked or unlocked"},
        {counts.propertiesChanged, "properties changed"}, {counts.regrouped, "to another group"}};
    std::string text;
    // Kinds with a count of zero are skipped. The text being empty marks the first one printed,
    // which gets the opening words instead of a comma.
    for (const auto& [n, what] : kinds)
        if (n)
            text += (text.empty() ? "  of which " : ", ") + std::to_string(n) + " " + what;
    // The line break is added only when there is text, so Diff can place the result between two of
    // its own lines without leaving a blank one.
    return text.empty() ? text : text + "\n";
}

// velmap diff [--stat] OLD NEW: 0 equal, 1 different, 2 error. As git's
// external diff (seven arguments: path, old file, hex, mode, new file,
// hex, mode) it prints the path first and ends with 0 unless it failed.
int Diff(const std::vector<std::string>& args)
{
    bool stat = false;
    std::vector<std::string> files;
    for (const std::string& a : args)
    {
        if (a == "--stat")
            stat = true;
        else
            files.push_back(a);
    }
    // Counted after --stat has been taken out, so the flag may stand anywhere and works in git's
    // form too. Any count other than 2 or 7 is refused.
    const bool gitDriver = files.size() == 7;
    if (!gitDriver && files.size() != 2)
        return BadArguments("diff needs two map files");
    const std::string oldFile = gitDriver ? files[1] : files[0];
    // In git's order path, old file, hex, mode, new file, hex, mode, the new file is the fifth
    // argument, hence index 4.
    const std::string newFile = gitDriver ? files[4] : files[1];
    std::unique_ptr<MapModel> before, after;
    try
    {
        before = LoadForComparison(oldFile);
        after = LoadForComparison(newFile);
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << "\n";
        return 2;
    }
    DiffCounts counts;
    const std::vector<std::string> lines = DiffMaps(*before, *after, counts);
    if (gitDriver)
        std::cout << "velmap diff " << files[0] << "\n";
    if (stat)
        std::cout << "objects: " << counts.added << " added, " << counts.removed << " removed, " << counts.changed
                  << " changed\n" << ChangedKinds(counts) << "waypoints: " << counts.wayPointsAdded << " added, " << counts.wayPointsRemoved
                  << " removed, " << counts.wayPointsChanged << " changed\npaths: " << counts.pathsAdded << " added, "
                  << counts.pathsRemoved << " removed, " << counts.pathsChanged << " changed\n"
                  << (counts.layersChanged ? "layers: " + std::to_string(counts.layersChanged) + " changed\n" : "")
                  << (counts.groupsChanged ? "groups: " + std::to_string(counts.groupsChanged) + " changed\n" : "");
    else
        for (const std::string& line : lines)
            std::cout << line << "\n";
    // Only the new side's conflicts are listed; those in the old file have no effect on the output
    // or the status.
    if (!after->Conflicts().empty())
    {
        std::cout << UnresolvedText(*after) << ":\n";
        for (const auto& c : after->Conflicts())
            std::cout << "  " << ConflictLine(*c, *after) << "\n";
    }
    // Git takes a non-zero status from an external diff program as a failure and stops, so
    // differences must not be signalled this way here.
    if (gitDriver)
        return 0;
    // Conflicts count as a difference: comparing a file that has some with itself gives 1 even
    // though no change was counted.
    return counts.Total() || !after->Conflicts().empty() ? 1 : 0;
}

// velmap merge [--ours|--theirs] BASE OURS THEIRS [-o OUT]: git's merge
// driver (%O %A %B). The result goes over OURS unless -o names another
// file; 0 merged, 1 with conflicts (recorded in the result, ours in its
// fields, and listed on standard error), 2 error (nothing written). --ours
// or --theirs settles every conflict that way: the result is a plain map.
int Merge(const std::vector<std::string>& args)
{
    std::vector<std::string> files;
    std::string out;
    // Empty until one of the two flags is seen, which also makes a second flag, the same or the
    // opposite, an unexpected argument.
    std::optional<ConflictTake> settle;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        if (args[i] == "-o" && i + 1 < args.size() && out.empty())
            out = args[++i];
        else if ((args[i] == "--ours" || args[i] == "--theirs") && !settle)
            settle = args[i] == "--ours" ? ConflictTake::Ours : ConflictTake::Theirs;
        else if (args[i].rfind("-", 0) != 0)
            files.push_back(args[i]);
        else
            return BadArguments("unexpected argument " + args[i]);
    }
    if (files.size() != 3)
        return BadArguments("merge needs BASE, OURS and THEIRS");
    try
    {
        std::unique_ptr<MapModel> maps[3];
        for (int i = 0; i < 3; ++i)
        {
            // Each of the three is loaded and checked before anything is merged, BASE included, so
            // returning from this loop leaves OURS as it was.
            maps[i] = LoadForComparison(files[static_cast<std::size_t>(i)]);
            // Merging over a merge's leftovers would bury them.
            if (!maps[i]->Conflicts().empty())
            {
                std::cerr << "velmap merge: " << files[static_cast<std::size_t>(i)] << " has "
                          << UnresolvedText(*maps[i]) << ": settle them first (in the editor, or velmap merge --ours or --theirs)\n";
                return 2;
            }
        }
        MergeResult result = MergeMaps(*maps[0], *maps[1], *maps[2], BuiltinLibrary());
        MapModel& merged = *result.map;
        // The merge hands over the map and its conflicts separately. They must be joined before
        // saving, since the saved file, the listing and the exit status all rely on what the map
        // holds. The reference above stays valid only as long as result does.
        merged.LoadConflicts(std::move(result.conflicts));
        if (settle)
        {
            // Each returned text tells of a conflict where the merge's own choice was kept, and is
            // reported here because nothing later will mention it.
            for (const std::string& why : SettleAllConflicts(merged, *settle))
                std::cerr << "velmap merge: kept the merge's choice: " << why << "\n";
            // Clears the whole list, including conflicts reported just above, so with --ours or
            // --theirs the file is saved without any and the status is 0.
            merged.LoadConflicts({});
        }
        // Saving comes before the listing, so a failed save gives 2 without first announcing
        // conflicts as if they had been recorded.
        SaveMapFile(merged, out.empty() ? files[1] : out);
        for (const auto& c : merged.Conflicts())
            std::cerr << "velmap merge: conflict: " << ConflictLine(*c, merged) << "\n";
        return merged.Conflicts().empty() ? 0 : 1;
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << "\n";
        return 2;
    }
}

// velmap conflicts FILE: what a merge left to settle, one per line; 0 none,
// 1 some, 2 error.
int Conflicts(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return BadArguments("conflicts needs one map file");
    try
    {
        const auto map = LoadMapFile(args[0], BuiltinLibrary());
        // Printed even when there are none, so the command always confirms which file it read; the
        // status then tells the two cases apart.
        std::cout << args[0] << ": " << UnresolvedText(*map) << "\n";
        // Numbers start at 1 for the reader, while the list itself is indexed from 0.
        for (std::size_t i = 0; i < map->Conflicts().size(); ++i)
            std::cout << "  " << i + 1 << ". " << ConflictLine(*map->Conflicts()[i], *map) << "\n";
        return map->Conflicts().empty() ? 0 : 1;
    }
    catch (const std::exception& e)
    {
        std::cerr << e.what() << "\n";
        return 2;
    }
}

int main(int argc, char** argv)
{
    // Reports go to standard error; no log file beside the program or in
    // the working folder.
    zep::appLog.TurnOff();
    if (argc < 2)
        return BadArguments("no command given");
    const std::string command = argv[1];
    // Handlers get only what follows the command name. The argc check above guarantees that argv +
    // 2 is not past argv + argc; with a bare command the list is empty.
    const std::vector<std::string> args(argv + 2, argv + argc);
    // Every handler has the same signature, so adding a command takes one entry here and its line
    // in Usage. Without VEL_SCRIPTS, run and export are not in the table and are reported as
    // unknown commands.
    const std::pair<const char*, int (*)(const std::vector<std::string>&)> commands[] = {
        {"info", Info},     {"validate", Validate}, {"generate", Generate}, {"render", Render},
        {"format", Format}, {"diff", Diff},         {"merge", Merge},       {"conflicts", Conflicts},
#ifdef VEL_SCRIPTS
        {"run", RunScript}, {"export", ExportMap},
#endif
    };
    for (const auto& [name, run] : commands)
        if (command == name)
            return run(args);
    // Help that was asked for goes to standard output with status 0, unlike the same text after a
    // mistake, which BadArguments sends to standard error with 2.
    if (command == "--help" || command == "-h")
    {
        std::cout << Usage;
        return 0;
    }
    return BadArguments("unknown command " + command);
}
