#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vel::edit
{

// A group as the editor shows it: objects and groups gathered (Ctrl+G) so
// that a click picks them all and the gizmo moves them as one. Called an
// assembly here, since a map group is the list of a kind's objects.
struct AssemblyInfo
{
    unsigned id = 0;
    std::string name;
    unsigned parent = 0; // the group holding it; 0: the map
    unsigned members = 0; // objects and groups directly inside
    // Linked copies share what they hold: `link` is not 0, and `copies`
    // counts the copies sharing it, this one too (1 otherwise).
    unsigned link = 0;
    unsigned copies = 1;
    // A placed prefab: its file's name inside the prefab folder.
    std::string prefab;
    bool operator==(const AssemblyInfo&) const = default;
};

// How a placed prefab stands against its file.
enum class PrefabState
{
    None, // not a prefab
    Same, // holds what the file holds: a save names the file only
    Changed, // edited here since; a save keeps the edit in the map
    Missing, // the file could not be read: a marked box stands in for it
};

// The map's groups. Each change is one change of the map (an edit-history
// step when the caller opens one). Objects keep their places in the world:
// joining or leaving a group moves nothing.
class IAssemblies
{
public:
    // In the order they were made.
    virtual std::vector<AssemblyInfo> GetAssemblies() = 0;
    virtual std::optional<AssemblyInfo> GetAssembly(unsigned id) = 0;
    // Gathers the objects into a new group inside `within` (0: the map):
    // each goes in with the group directly inside `within` that holds it,
    // so groups nest. Objects not inside `within` stay where they are.
    // Returns the new group's id, 0 when no object could go in.
    virtual unsigned GroupObjects(const std::vector<unsigned>& ids, unsigned within, const std::string& name) = 0;
    // Puts the objects into the group `into`: each with the outermost group
    // that holds it, or alone when it is in none (pasted copies going into
    // the open group); into a linked copy, each alone.
    virtual void PutInto(const std::vector<unsigned>& ids, unsigned into) = 0;
    // Its members go to the group holding it (or the map); it goes.
    virtual void Ungroup(unsigned id) = 0;
    virtual bool RenameAssembly(unsigned id, const std::string& name) = 0;
    // The group directly holding the object; 0 for none or no such object.
    virtual unsigned GetObjectAssembly(unsigned objectId) = 0;
    // What a click on the object picks while the group `open` is open (0:
    // none): the group directly inside `open` that holds the object, or 0
    // when the object itself is picked (it sits directly in `open`, or
    // outside it).
    virtual unsigned GetPickedAssembly(unsigned objectId, unsigned open) = 0;
    // True when `inner` is `outer` or lies inside it; everything lies
    // inside 0, the map.
    virtual bool IsWithin(unsigned inner, unsigned outer) = 0;
    // Every object inside the group, at any depth, in map order.
    virtual std::vector<unsigned> GetAssemblyObjects(unsigned id) = 0;
    // The same for many groups at once (one walk of the map), sorted.
    virtual std::vector<unsigned> GetAssembliesObjects(const std::vector<unsigned>& ids) = 0;
    // The name a new group takes: "Group N", N the lowest not in use.
    virtual std::string NextAssemblyName() = 0;
    // Ctrl+Alt+D: a copy of the group, where it stands, linked with it
    // (the group becomes linked when it was not): an edit inside any copy
    // is made in all. Returns the copy, 0 for a group holding groups.
    virtual unsigned DuplicateLinked(unsigned id) = 0;
    // The copy no longer shares what it holds with the others.
    virtual void MakeUnique(unsigned id) = 0;
    // While the linked copy `id` is open for editing: where each of its
    // copies stands is taken when the editing begins, and SpreadLinkedEdit
    // makes every other copy hold what this one holds now (each at its own
    // place). Ended by EndLinkedEdit, or by beginning another.
    virtual void BeginLinkedEdit(unsigned id) = 0;
    virtual void SpreadLinkedEdit() = 0;
    virtual void EndLinkedEdit() = 0;
    // Raised by every change to groups and to which group objects are in.
    virtual unsigned long long GetAssembliesRevision() = 0;
    // The group open for editing its members (0: none): the view dims
    // every object outside it.
    virtual void SetOpenAssembly(unsigned id) = 0;
    // The duplicate menu's "linked" switch: while on, a Shift+drag copy of
    // a whole group (holding no groups) is linked with its original.
    virtual void SetCopiesLinked(bool on) = 0;

    // Prefabs: groups kept as small maps of their own in a prefab folder
    // and placed as linked copies of them. `name` is a file's path inside
    // `folder`. Each returns false (0) with `why` and changes nothing
    // when it cannot go on.
    virtual PrefabState GetPrefabState(unsigned id) = 0;
    // Writes the group's objects as the prefab, and makes the group and
    // its linked copies copies of it (a change of the map).
    virtual bool SaveAsPrefab(unsigned id, const std::string& folder, const std::string& name, std::string& why) = 0;
    // A new copy of the prefab standing at `at`, linked with the copies the
    // map already has of it. Returns the copy.
    virtual unsigned PlacePrefab(const std::string& folder, const std::string& name, const float at[3],
                                 std::string& why) = 0;
    // Writes what the copy holds now into its prefab's file.
    virtual bool UpdatePrefab(unsigned id, const std::string& folder, std::string& why) = 0;
    // Right after a map is read: the copies it names by reference are
    // made from their files (a missing file gives a marked box). Returns a
    // line per file that could not be read.
    virtual std::vector<std::string> LoadPrefabs(const std::string& folder) = 0;
    // The kinds of a prefab file's objects, in its order (the library's
    // picture of the first shows it); empty when it cannot be read.
    virtual std::vector<std::string> GetPrefabKinds(const std::string& folder, const std::string& name) = 0;

protected:
    ~IAssemblies() = default;
};

} // namespace vel::edit
