// The prefab half of the world's IAssemblies: prefab files are read and
// written here, the map's copies of them changed through the model.
#include <filesystem>
#include <set>

#include "game/AssembliesFacade.h"
#include "game/MapFile.h"
#include "game/MapPrefabs.h"
#include "game/World.h"

namespace vel::game
{

namespace
{

// Joins by path rules, so the folder may come with or without a closing separator.
std::string PathOf(const std::string& folder, const std::string& name)
{
    return (std::filesystem::path(folder) / name).string();
}

// Only names inside the folder are read or written.
bool CheckName(const std::string& name, std::string& why)
{
    // Both reading and writing pass through this test before a path is built from the name.
    if (IsPrefabName(name))
        return true;
    why = "\"" + name + "\" is not the name of a .velMap file inside the prefab folder";
    return false;
}

// The prefab's content as its file holds it now: ok false with `why`
// when the file cannot be read (or holds no object).
std::shared_ptr<const PrefabContent> ReadPrefab(const std::string& folder, const std::string& name,
                                                std::shared_ptr<const LibraryData> library, std::string& why)
{
    if (!CheckName(name, why))
        return nullptr;
    try
    {
        // The prefab is loaded as a map of its own, with the same library, and reduced to its
        // content. That map is dropped on return, so the open map is not touched.
        const std::unique_ptr<MapModel> prefab = LoadMapFile(PathOf(folder, name), std::move(library));
        auto content = std::make_shared<PrefabContent>(ContentOfMap(*prefab));
        // An empty prefab counts as a failure, so callers that get content can rely on at least
        // one item.
        if (content->items.empty())
        {
            why = PathOf(folder, name) + ": the prefab holds no object";
            return nullptr;
        }
        return content;
    }
    catch (const std::exception& e)
    {
        why = e.what();
        return nullptr;
    }
}

// The reverse of ReadPrefab: the content is turned into a temporary map and saved as an ordinary
// map file. Exceptions from making the folders or from saving become false with their text in
// `why`.
bool WritePrefab(const std::string& folder, const std::string& name, const PrefabContent& content,
                 std::shared_ptr<const LibraryData> library, std::string& why)
{
    if (!CheckName(name, why))
        return false;
    try
    {
        const std::string path = PathOf(folder, name);
        // Makes the file's parent folder and those above it, so the first prefab can be saved
        // before the folder exists.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        SaveMapFile(*MapOfContent(content, std::move(library)), path);
        return true;
    }
    catch (const std::exception& e)
    {
        why = e.what();
        return false;
    }
}

} // namespace

// Compares what the group holds now with the content the map keeps for its prefab name. It does
// not read the file, so a file changed on disk shows only after LoadPrefabs.
edit::PrefabState AssembliesFacade::GetPrefabState(unsigned id)
{
    const MapModel& map = Map();
    const AssemblyRecord* a = map.FindAssembly(id);
    if (!a || a->prefab.empty())
        return edit::PrefabState::None;
    const std::shared_ptr<const PrefabContent> content = map.PrefabContentOf(a->prefab);
    if (!content)
        return edit::PrefabState::Same; // not read: the map keeps what its file gave
    const PrefabContent held = ContentOfCopy(map, id);
    if (content->missing && SameContent(held, *content))
        return edit::PrefabState::Missing;
    return SameContent(held, *content) ? edit::PrefabState::Same : edit::PrefabState::Changed;
}

// Writes the group to a file and then marks it, with the copies linked to it, as placements of
// that prefab. Checks and the file write come first, so a failure leaves the map unchanged.
bool AssembliesFacade::SaveAsPrefab(unsigned id, const std::string& folder, const std::string& name, std::string& why)
{
    MapModel& map = Map();
    const AssemblyRecord* found = map.FindAssembly(id);
    if (!found)
    {
        why = "no such group";
        return false;
    }
    for (const AssemblyRecord& a : map.Assemblies())
        if (a.parent == id)
        {
            why = "a prefab holds objects only: ungroup the groups inside \"" + found->name + "\" first";
            return false;
        }
    // Without this the box standing in for the missing prefab would be saved as if it were the
    // prefab.
    if (GetPrefabState(id) == edit::PrefabState::Missing)
    {
        why = "its prefab file is missing";
        return false;
    }
    auto content = std::make_shared<PrefabContent>(ContentOfCopy(map, id));
    if (content->items.empty() || !WritePrefab(folder, name, *content, map.LibraryPtr(), why))
        return false;
    // From here GetPrefabState compares against what was just written, so the group reads as Same.
    map.KeepPrefabContent(name, content);
    // The group, and every copy sharing it, now place the prefab.
    AssemblyRecord group = *found;
    // Link 0 means the group shares with nobody. It gets a fresh link first, because the loop
    // below finds the groups to update by link, this one included.
    if (!group.link)
    {
        group.link = map.NewLink();
        map.SetAssembly(group);
    }
    for (const AssemblyId copy : map.LinkedCopies(group.link))
    {
        // The record is copied, changed and handed back through SetAssembly. Copies other than
        // this group keep their own names.
        AssemblyRecord placed = *map.FindAssembly(copy);
        placed.prefab = name;
        if (copy == id)
            placed.name = PrefabTitle(name); // named as the copies placed from now on
        map.SetAssembly(placed);
    }
    return true;
}

// Adds a group at the given point and fills it in one of two ways: from the file when the map has
// no linked copy of the prefab, otherwise from a copy already there. Returns the new group's id,
// or NoAssembly with `why` set.
unsigned AssembliesFacade::PlacePrefab(const std::string& folder, const std::string& name, const float at[3],
                                       std::string& why)
{
    MapModel& map = Map();
    // Copies already placed hold what this one should (edits made here too).
    std::uint32_t link = 0;
    for (const AssemblyRecord& a : map.Assemblies())
        if (a.link && a.prefab == name)
            link = a.link;
    std::shared_ptr<const PrefabContent> content;
    if (!link)
    {
        // Read before anything is added, so a bad file leaves no empty group behind.
        content = ReadPrefab(folder, name, map.LibraryPtr(), why);
        if (!content)
            return NoAssembly;
        link = map.NewLink();
    }
    // AddAssembly makes the bare group; its link, prefab and position are set on a copy of the
    // record and stored by SetAssembly before the objects go in.
    AssemblyRecord copy = *map.FindAssembly(map.AddAssembly(PrefabTitle(name), NoAssembly));
    copy.link = link;
    copy.prefab = name;
    copy.frame.position = glm::vec3(at[0], at[1], at[2]);
    map.SetAssembly(copy);
    // Content is set only when the file was read, that is, when no linked copy existed.
    if (content)
    {
        map.KeepPrefabContent(name, content);
        PlaceContent(map, copy.id, copy.frame, *content);
    }
    else
    {
        // The first linked copy is the source. Its own frame is passed along with the new one, so
        // its objects can be carried from one place to the other.
        const AssemblyId source = map.LinkedCopies(link).front();
        map.SpreadCopy(source, map.CopyFrame(source), {{copy.id, copy.frame}});
    }
    return copy.id;
}

// Writes this group's current objects over its prefab file, under the name it already has. Changes
// the file first and the kept content after it, so a failed write still shows the group as
// Changed.
bool AssembliesFacade::UpdatePrefab(unsigned id, const std::string& folder, std::string& why)
{
    MapModel& map = Map();
    const AssemblyRecord* found = map.FindAssembly(id);
    if (!found || found->prefab.empty())
    {
        why = "the group is not a placed prefab";
        return false;
    }
    if (GetPrefabState(id) == edit::PrefabState::Missing)
    {
        why = "its prefab file is missing: only a marked box stands in for it";
        return false;
    }
    auto content = std::make_shared<PrefabContent>(ContentOfCopy(map, id));
    if (content->items.empty() || !WritePrefab(folder, found->prefab, *content, map.LibraryPtr(), why))
        return false;
    map.KeepPrefabContent(found->prefab, content);
    return true;
}

// Reads the prefab files the map refers to and fills their copies. One bad file does not stop the
// rest: it adds a line to the returned problems.
std::vector<std::string> AssembliesFacade::LoadPrefabs(const std::string& folder)
{
    MapModel& map = Map();
    // A set, so that a prefab placed three times is read, and reported, once.
    std::set<std::string> names;
    for (const AssemblyRecord& a : map.Assemblies())
        if (!a.prefab.empty())
            names.insert(a.prefab);
    std::vector<std::string> problems;
    for (const std::string& name : names)
    {
        std::string why;
        std::shared_ptr<const PrefabContent> content = ReadPrefab(folder, name, map.LibraryPtr(), why);
        if (!content)
        {
            problems.push_back("Prefab " + name + ": " + why);
            content = std::make_shared<PrefabContent>(MissingPrefabContent(name));
        }
        map.KeepPrefabContent(name, content);
        FillPrefabCopies(map, name);
    }
    return problems;
}

// Lists one kind for each item, so two objects of the same kind give it twice. An unreadable
// prefab gives an empty list, and the reason is dropped.
std::vector<std::string> AssembliesFacade::GetPrefabKinds(const std::string& folder, const std::string& name)
{
    std::string why;
    const std::shared_ptr<const PrefabContent> content = ReadPrefab(folder, name, Map().LibraryPtr(), why);
    std::vector<std::string> kinds;
    if (content)
        for (const PrefabContent::Item& item : content->items)
            kinds.push_back(item.kind);
    return kinds;
}

} // namespace vel::game
