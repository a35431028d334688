#pragma once

#include <string>
#include <vector>

namespace vel::edit
{

// The types a custom property's value can have.
enum class PropertyType
{
    String,
    Int,
    Float,
    Bool,
    Colour,
    Object, // another object of the map by id (0: none)
};

// A custom property as the editor shows it: the value as text ("2", "0.5",
// "true", "#3366cc", an object's id).
struct PropertyInfo
{
    std::string name;
    PropertyType type = PropertyType::String;
    std::string value;
    // Not set on the object: its kind's default, which follows the
    // definition until the object is given a value of its own.
    bool isDefault = false;
    bool operator==(const PropertyInfo&) const = default;
};

// Objects' custom properties: named, typed values a game reads from the
// map. Each change is one change of the map per object (an edit-history
// step when the caller opens one).
class IProperties
{
public:
    // An object's properties by name: its own values and the defaults of
    // what its kind declares; empty for an id not in the map.
    virtual std::vector<PropertyInfo> GetProperties(unsigned id) = 0;
    // Gives every object the property (added, or its value and type
    // replaced), the value read from text for its type. False, changing
    // nothing, when the text does not fit the type, the type is not the one
    // an object's kind declares for the name, or the value names an object
    // the map does not hold; `why` says so.
    virtual bool SetProperty(const std::vector<unsigned>& ids, const std::string& name, PropertyType type,
                             const std::string& value, std::string& why) = 0;
    virtual void RemoveProperty(const std::vector<unsigned>& ids, const std::string& name) = 0;
    // False when a name is empty or an object already has the new one.
    virtual bool RenameProperty(const std::vector<unsigned>& ids, const std::string& from, const std::string& to,
                                std::string& why) = 0;
    // The objects, in creation order, whose property `name` has the value
    // and type of `value` (their own, or their kind's default).
    virtual std::vector<unsigned> GetObjectsWithProperty(const PropertyInfo& value) = 0;
    // The objects that have a property `name` (with exactly the value text
    // `value`, when given), in creation order.
    virtual std::vector<unsigned> FindObjects(const std::string& name, const std::string* value) = 0;
    // The objects of a kind, in creation order.
    virtual std::vector<unsigned> GetObjectsOfKind(const std::string& kindKey) = 0;
    // Raised by every change to any object's properties.
    virtual unsigned long long GetPropertiesRevision() = 0;

protected:
    ~IProperties() = default;
};

} // namespace vel::edit
