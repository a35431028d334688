#pragma once

#include <string>
#include <unordered_map>

#include "game/ObjectProperties.h"

namespace vel::game
{

// The file a library folder may hold to declare, per kind, the properties
// its objects have and their defaults:
//   {"format": "velProperties",
//    "kinds": {"Props/Crate": {"health": ["int", 100], "loot": ["string", ""]}}}
inline constexpr const char* KindDefinitionsFileName = "properties.json";

// By kind key, its declared properties in name order.
using KindDefinitions = std::unordered_map<std::string, PropertyList>;

// Reads a definitions file's text; throws zep::Error "FILE: REASON" naming
// the kind and property that are wrong.
KindDefinitions ReadKindDefinitions(const std::string& text, const std::string& fileName);

// The same from a file; one that cannot be read throws "FILE: cannot be
// read".
KindDefinitions ReadKindDefinitionsFile(const std::string& path);

// Adds `definitions` to `into`: a property declared again replaces the
// declaration before it, the kind's other properties stay.
void DeclareKinds(KindDefinitions& into, const KindDefinitions& definitions);

// Why a value does not fit what its kind declares ("\"health\" is declared
// int"), or empty when it fits or is not declared.
std::string DefinitionMismatch(const KindDefinitions& definitions, const std::string& kindKey, const Property& p);

} // namespace vel::game
