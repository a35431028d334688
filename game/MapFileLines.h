#pragma once

// The text of the map file's items, each as the writer puts it on its own
// line: shared by the map's lists and the conflicts a merge records.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/MapConflict.h"
#include "game/MapModel.h"

namespace vel::game::writing
{

// A float in its shortest round-trip form; -0 as 0, so the text is stable.
void Number(std::string& out, float value);
// "[a, b, c]".
void Numbers(std::string& out, std::initializer_list<float> values);
// A JSON string, escaped.
void Quoted(std::string& out, const std::string& text);
// `, "properties": {"team": ["int", 2], ...}`: name order, one line.
void WriteProperties(std::string& out, const PropertyList& properties);
void ObjectLine(std::string& out, ObjectId id, const std::string& kind, const std::string& name, const Transform& t,
                ObjectLayerState layerState, const PropertyList* properties);
void LayerLine(std::string& out, const LayerRecord& l);
void AssemblyLine(std::string& out, const AssemblyRecord& a);
void WayPointLine(std::string& out, const WayPointRecord& w);
void PathLine(std::string& out, const std::vector<int>& numbers);
// A conflict over four lines: what and where, then each side's record.
// Paths are named by their place in the map (0: no longer in it).
void ConflictLines(std::string& out, const MapConflict& c, std::size_t pathPlace);

} // namespace vel::game::writing
