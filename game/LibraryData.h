#pragma once

#include <cstdint>
#include <functional>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/Geometry.h"
#include "game/KindDefinitions.h"

namespace vel::game
{

// One placeable kind of object.
struct LibraryEntry
{
    std::string key;  // stable lookup name, "Props/Crate"
    std::string name; // display name, "Crate"
    int mapGroup = 0; // index of its top-level group
    glm::vec3 colour{0.7f};
    std::shared_ptr<const Mesh> mesh;
    std::string sourceFile; // the model file it was read from; empty for built-in kinds
};

struct LibraryGroupData
{
    std::string name;
    std::vector<int> objects; // indices into LibraryData::entries
    std::vector<std::unique_ptr<LibraryGroupData>> subgroups;
};

// The catalogue: top-level groups (one map group each) with their objects
// and subgroups. Immutable once built; a new catalogue replaces it when the
// folders change.
class LibraryData
{
public:
    const std::vector<std::unique_ptr<LibraryGroupData>>& Groups() const { return m_groups; }
    const std::vector<LibraryEntry>& Entries() const { return m_entries; }
    const LibraryEntry* Find(const std::string& key) const;
    int FindIndex(const std::string& key) const;
    // The top-level group whose name starts `key` ("Props/..."), or -1.
    int GroupOfKey(const std::string& key) const;
    // The properties each kind declares, with their defaults: the built-in
    // kinds' definitions file, then the library folders' files (a later
    // declaration of a property replaces an earlier one).
    const KindDefinitions& Definitions() const { return m_definitions; }
    const PropertyList* Defaults(const std::string& kindKey) const
    {
        const auto it = m_definitions.find(kindKey);
        return it == m_definitions.end() ? nullptr : &it->second;
    }
    // A library folder's definitions file.
    void AddDefinitions(const KindDefinitions& definitions);
    // This catalogue with `base` under the folders' definitions, in place
    // of the base it had: a copy sharing the meshes.
    std::shared_ptr<const LibraryData> WithBaseDefinitions(const KindDefinitions& base) const;

    // Building.
    LibraryGroupData& AddGroup(const std::string& name);
    // Returns false when the key is taken (the first entry wins).
    bool AddEntry(LibraryGroupData& group, int topGroup, LibraryEntry entry);
    // A model file's kind takes the place of the built-in kind of its key:
    // its mesh, colour and file; the kind keeps its name, group and place.
    // False when the key is no built-in kind's.
    bool ReplaceBuiltin(const LibraryEntry& entry);

private:
    std::vector<std::unique_ptr<LibraryGroupData>> m_groups;
    std::vector<LibraryEntry> m_entries;
    std::unordered_map<std::string, int> m_byKey;
    KindDefinitions m_definitions;       // the base, then the folders'
    KindDefinitions m_folderDefinitions; // the folders' alone
};

// The objects that are always there: procedural meshes in Buildings,
// Nature, Props and Markers.
void AddBuiltinLibrary(LibraryData& library);

// A catalogue of the built-in objects alone, made once and shared.
std::shared_ptr<const LibraryData> BuiltinLibrary();

// Adds the model files under `folder`: each subfolder is a group (nested
// subfolders are subgroups), each model file an object keyed by its group
// path and file stem. Files that cannot be imported are skipped and logged.
// A model whose key a built-in kind has takes that kind's place (logged
// once as a warning). Returns the number of objects added, and counts the
// built-in kinds replaced into `replaced`.
// Told once per model file tried, read or skipped, as it is taken up; it
// may stop the walk by throwing.
using ModelRead = std::function<void()>;
// A model file bigger than this, or a model with more triangles, is
// skipped with a log line: one such file would hold the editor for minutes
// and take gigabytes (a library is for props, not scanned terrain).
inline constexpr std::uintmax_t MaxModelBytes = std::uintmax_t{64} << 20;
inline constexpr std::size_t MaxModelTriangles = 2'000'000;
// With a mesh cache folder, files read before and unchanged since come
// from there (see MeshCache).
int AddFolderLibrary(LibraryData& library, const std::string& folder, const ModelRead& read = {},
                     const std::string& meshCacheFolder = {}, int* replaced = nullptr);
// The model files under a folder, for telling how far reading it has come.
int CountModelFiles(const std::string& folder);

} // namespace vel::game
