/*
 * Converts property values to and from text and keeps property lists in order. Parsing takes the
 * wanted type and gives either a value of that type or nothing, with a reason for the user if one
 * is asked for. The list functions find their place by binary search, so a list from elsewhere
 * must first pass through NormaliseProperties; adding and removing then preserve the order.
 */
#include "game/ObjectProperties.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "foundation/Overloaded.h"
#include "game/MapNumbers.h"

namespace vel::game
{

namespace
{

// Indexed by PropertyType's number, so the order must match the enumeration. TypeName and
// ParseTypeName both rely on it.
constexpr const char* TypeNames[PropertyTypeCount] = {"string", "int", "float", "bool", "colour", "object"};

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool ByName(const Property& a, const Property& b)
{
    return a.name < b.name;
}

} // namespace

const char* TypeName(PropertyType type)
{
    return TypeNames[static_cast<int>(type)];
}

// The name must match exactly, including case; anything else gives nothing.
std::optional<PropertyType> ParseTypeName(std::string_view name)
{
    for (int i = 0; i < PropertyTypeCount; ++i)
    {
        if (name == TypeNames[i])
            return static_cast<PropertyType>(i);
    }
    return std::nullopt;
}

PropertyValue DefaultValue(PropertyType type)
{
    switch (type)
    {
    case PropertyType::String: return std::string();
    case PropertyType::Int: return std::int64_t{0};
    case PropertyType::Float: return 0.0;
    case PropertyType::Bool: return false;
    // A colour starts as opaque white and an object reference as 0, which names none, through the
    // defaults of their types.
    case PropertyType::Colour: return ColourValue{};
    case PropertyType::Object: return ObjectRef{};
    }
    // Reached only by a number outside the enumeration, as the cases cover each of its types.
    return std::string();
}

std::string ValueText(const PropertyValue& value)
{
    return std::visit(zep::Overloaded{
                          [](const std::string& s) { return s; },
                          [](std::int64_t i) { return std::to_string(i); },
                          [](double d) { return reading::ShortestText(d); },
                          [](bool b) { return std::string(b ? "true" : "false"); },
                          [](ColourValue c) {
                              // The lowest byte is the alpha, so it is shifted out for the colour
                              // part. 0x11223380 becomes "#112233" followed by "80", while an
                              // alpha of 0xFF is left out.
                              std::string text = reading::ColourText(c.rgba >> 8);
                              if ((c.rgba & 0xFF) != 0xFF)
                              {
                                  // Two hex digits and the terminating zero.
                                  char alpha[3];
                                  std::snprintf(alpha, sizeof alpha, "%02x", c.rgba & 0xFF);
                                  text += alpha;
                              }
                              return text;
                          },
                          [](ObjectRef r) { return std::to_string(r.id); },
                      },
                      value);
}

// Checks only the form and leaves the text to ParseValue. Without it the text 12 written as a
// string would pass for an int, since ParseValue cannot tell how it was written.
std::optional<PropertyValue> ParseValueInForm(PropertyType type, PropertyType form, std::string_view text,
                                              std::string* why)
{
    const bool textForm = type == PropertyType::String || type == PropertyType::Colour;
    const bool fits = form == PropertyType::String ? textForm
                      : form == PropertyType::Bool ? type == PropertyType::Bool
                                                   : !textForm && type != PropertyType::Bool;
    if (fits)
        return ParseValue(type, text, why);
    if (why)
        *why = std::string("a ") + TypeName(type) + " value is expected";
    return std::nullopt;
}

std::optional<PropertyValue> ParseValue(PropertyType type, std::string_view text, std::string* why)
{
    const auto refuse = [&](const char* reason) -> std::optional<PropertyValue> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // Returned before the trimming, because spaces around a string are part of its value.
    if (type == PropertyType::String)
        return PropertyValue(std::string(text));
    text = Trimmed(text);
    const char* begin = text.data();
    const char* end = begin + text.size();
    switch (type)
    {
    case PropertyType::Int:
    {
        std::int64_t v = 0;
        const auto r = std::from_chars(begin, end, v);
        // Told apart from other failures so that the reason can name the limits.
        if (r.ec == std::errc::result_out_of_range)
            return refuse("must be a whole number from -9223372036854775808 to 9223372036854775807");
        // from_chars stops at the first character it cannot use, so "12abc" reads 12 and is caught
        // only by comparing the pointer with the end. Empty text fails through the error code.
        if (r.ec != std::errc() || r.ptr != end)
            return refuse("must be a whole number");
        return PropertyValue(v);
    }
    case PropertyType::Float:
    {
        double v = 0;
        const auto r = std::from_chars(begin, end, v);
        // from_chars also accepts "inf" and "nan", hence the separate check for a finite number.
        if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v))
            return refuse("must be a finite number");
        // Adding 0.0 turns -0.0 into 0.0 and leaves other numbers as they are.
        return PropertyValue(v + 0.0);
    }
    case PropertyType::Bool:
        if (text == "true")
            return PropertyValue(true);
        if (text == "false")
            return PropertyValue(false);
        return refuse("must be true or false");
    case PropertyType::Colour:
    {
        if (text.size() == 7)
        {
            // Without alpha digits the colour is opaque: "#112233" becomes 0x112233FF.
            if (const auto rgb = reading::ParseColour(text))
                return PropertyValue(ColourValue{*rgb << 8 | 0xFF});
        }
        else if (text.size() == 9)
        {
            const auto rgb = reading::ParseColour(text.substr(0, 7));
            unsigned alpha = 0;
            const auto r = std::from_chars(text.data() + 7, text.data() + 9, alpha, 16);
            // Both alpha digits must be used up; "#1122338g" stops after the 8 and is refused.
            if (rgb && r.ec == std::errc() && r.ptr == text.data() + 9)
                return PropertyValue(ColourValue{*rgb << 8 | alpha});
        }
        return refuse("must be a colour \"#rrggbb\" or \"#rrggbbaa\"");
    }
    case PropertyType::Object:
    {
        std::uint32_t v = 0;
        const auto r = std::from_chars(begin, end, v);
        // The number is unsigned, so a minus sign is refused, as is an id above 4294967295.
        // Whether such an object exists is not checked here.
        if (r.ec != std::errc() || r.ptr != end)
            return refuse("must be an object's id (0 for none)");
        return PropertyValue(ObjectRef{v});
    }
    case PropertyType::String: break;
    }
    return refuse("has an unknown type");
}

// Sorting brings equal names side by side, so comparing neighbours finds each duplicate. On false
// the list stays sorted but still holds the offending entries.
bool NormaliseProperties(PropertyList& list)
{
    std::stable_sort(list.begin(), list.end(), ByName);
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        if (list[i].name.empty() || (i > 0 && list[i].name == list[i - 1].name))
            return false;
    }
    return true;
}

// The list must be sorted by name. The pointer leads into the list and may dangle once properties
// are added or removed.
const Property* FindProperty(const PropertyList& list, std::string_view name)
{
    const auto at = std::lower_bound(list.begin(), list.end(), name,
                                     [](const Property& p, std::string_view n) { return p.name < n; });
    return at != list.end() && at->name == name ? &*at : nullptr;
}

// lower_bound gives the first entry whose name is not smaller, which is either the one to replace
// or the place where a new one keeps the order.
void PutProperty(PropertyList& list, Property property)
{
    const auto at = std::lower_bound(list.begin(), list.end(), property, ByName);
    if (at != list.end() && at->name == property.name)
        *at = std::move(property);
    else
        list.insert(at, std::move(property));
}

// Returns whether there was such a property; the order of the others is unaffected.
bool RemoveProperty(PropertyList& list, std::string_view name)
{
    const auto at = std::lower_bound(list.begin(), list.end(), name,
                                     [](const Property& p, std::string_view n) { return p.name < n; });
    if (at == list.end() || at->name != name)
        return false;
    list.erase(at);
    return true;
}

} // namespace vel::game
