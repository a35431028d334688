#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "game/MapChanges.h"
#include "game/ObjectProperties.h"

namespace vel::game
{

class LibraryData;
class MapModel;

// What a prefab holds: the objects a placed copy is made of, each seen
// from the first one's place and turn (its size counts as one), as linked
// copies see their objects.
struct PrefabContent
{
    struct Item
    {
        std::string kind, name;
        Transform local;
        std::uint8_t flags = 0; // hide and lock
        PropertyList properties;
    };
    std::vector<Item> items;
    // The file could not be read: one marked box stands in for it, and
    // the map's copies keep their place until it is back.
    bool missing = false;
};

// A name a map may give a prefab: a relative path inside the prefab folder
// ending in ".velMap", without ".." or an absolute start, so that reading
// or updating a prefab never reaches outside the folder.
bool IsPrefabName(const std::string& name);
// The name shown for a prefab: its file name without folder or ending.
std::string PrefabTitle(const std::string& name);
// The kind of the box standing in for a prefab whose file is missing (no
// library holds it, so it is drawn as a placeholder box).
std::string MissingPrefabKind(const std::string& name);
bool IsMissingPrefabKind(const std::string& kind);
PrefabContent MissingPrefabContent(const std::string& name);

// A prefab file's objects, in creation order, seen from its first.
PrefabContent ContentOfMap(const MapModel& prefab);
// What a linked copy holds, seen from its frame.
PrefabContent ContentOfCopy(const MapModel& map, AssemblyId copy);
// A map of the content around its origin: the text of a prefab file.
std::unique_ptr<MapModel> MapOfContent(const PrefabContent& content, std::shared_ptr<const LibraryData> library);
// The same objects, kinds, names, places (within rounding) and properties.
bool SameContent(const PrefabContent& a, const PrefabContent& b);

// Fills the empty copy with the content, placed by `frame`.
void PlaceContent(MapModel& map, AssemblyId copy, const Transform& frame, const PrefabContent& content);
// Each link placing the prefab `name` whose copies hold nothing (the map
// names them by reference) is filled from the content the map keeps for
// that prefab, every copy at the frame its file line gave.
void FillPrefabCopies(MapModel& map, const std::string& name);
// The copies whose objects a file leaves out: every linked copy but the
// first of its link, and the first too when it holds just what its prefab
// holds (the prefab file gives it back).
std::unordered_set<AssemblyId> LeftOutCopies(const MapModel& map);

} // namespace vel::game
