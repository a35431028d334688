#pragma once

// Custom properties on map objects: named, typed values a game reads from
// the map (a spawn point's team, a door's key, a trigger's target).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vel::game
{

enum class PropertyType : std::uint8_t
{
    String,
    Int,
    Float,
    Bool,
    Colour,
    Object,
};
inline constexpr int PropertyTypeCount = 6;

// 0xRRGGBBAA.
struct ColourValue
{
    std::uint32_t rgba = 0xFFFFFFFFu;
    bool operator==(const ColourValue&) const = default;
};

// Another object of the map by id; 0 names none.
struct ObjectRef
{
    std::uint32_t id = 0;
    bool operator==(const ObjectRef&) const = default;
};

// The alternatives stand in PropertyType's order.
using PropertyValue = std::variant<std::string, std::int64_t, double, bool, ColourValue, ObjectRef>;

inline PropertyType TypeOf(const PropertyValue& value)
{
    return static_cast<PropertyType>(value.index());
}

struct Property
{
    std::string name;
    PropertyValue value;
    PropertyType Type() const { return TypeOf(value); }
    bool operator==(const Property&) const = default;
};

// An object's properties: names unique, in name order (byte order, so the
// file's order is stable everywhere).
using PropertyList = std::vector<Property>;

// "string", "int", "float", "bool", "colour", "object": as the file and
// the definitions name the types.
const char* TypeName(PropertyType type);
std::optional<PropertyType> ParseTypeName(std::string_view name);
PropertyValue DefaultValue(PropertyType type);

// A value as text: strings as they are, numbers in their shortest exact
// form, "true"/"false", colours "#rrggbb" (or "#rrggbbaa" when not opaque),
// objects by id.
std::string ValueText(const PropertyValue& value);
// Text typed for a value of `type`; empty, with the reason in `why`, when
// it does not fit ("must be a whole number", ...).
std::optional<PropertyValue> ParseValue(PropertyType type, std::string_view text, std::string* why = nullptr);
// The same for a value written in a file, whose form must suit the type:
// `form` String for JSON text (strings, colours), Bool for true or false,
// Int for a number (the other types). Refused: "a colour value is
// expected".
std::optional<PropertyValue> ParseValueInForm(PropertyType type, PropertyType form, std::string_view text,
                                              std::string* why);

// Sorts by name; false when a name is empty or given twice.
bool NormaliseProperties(PropertyList& list);
const Property* FindProperty(const PropertyList& list, std::string_view name);
// Sets (adds or replaces) one property, keeping the order.
void PutProperty(PropertyList& list, Property property);
bool RemoveProperty(PropertyList& list, std::string_view name);

} // namespace vel::game
