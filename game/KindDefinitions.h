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

// Why a value does not fit what its kind declares ("\"health\" is declared
// int"), or empty when it fits or is not declared.
std::string DefinitionMismatch(const KindDefinitions& definitions, const std::string& kindKey, const Property& p);

} // namespace vel::game
