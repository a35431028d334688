/*
 * Turns the JSON text of a definitions file into a map from kind key to typed defaults, merges
 * such maps and checks a property against one. ReadKindDefinitionsFile loads the bytes and hands
 * them to ReadKindDefinitions, which validates the document from the outside in and reads each
 * default through ValueOf. A fault ends the read with a thrown zep::Error that starts with the
 * file's name, so a caller gets a complete map or none.
 */
#include "game/KindDefinitions.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "foundation/Error.h"

#include <fstream>
#include <iterator>

namespace vel::game
{

namespace
{

// The value's JSON form read for its declared type, as the map file reads
// properties: text for strings and colours, true or false, numbers.
std::optional<PropertyValue> ValueOf(PropertyType type, const rapidjson::Value& v, std::string& why)
{
    if (v.IsString())
        return ParseValueInForm(type, PropertyType::String, std::string_view(v.GetString(), v.GetStringLength()), &why);
    if (v.IsBool())
        return ParseValueInForm(type, PropertyType::Bool, v.GetBool() ? "true" : "false", &why);
    // RapidJSON holds 100 as an integer but 100.0 as a double, so 100.0 falls through to the
    // whole-number refusal below, just as 1.5 does.
    if (type == PropertyType::Int && v.IsInt64())
        return PropertyValue(v.GetInt64());
    if (type == PropertyType::Int && v.IsNumber())
        return why = "must be a whole number", std::nullopt;
    // Integers are taken here too, 3 becoming 3.0. Adding 0.0 turns a negative zero into plain
    // zero.
    if (type == PropertyType::Float && v.IsNumber())
        return PropertyValue(v.GetDouble() + 0.0);
    // Null, arrays and objects end here, as do numbers given for a type that is neither int nor
    // float.
    why = std::string("a ") + TypeName(type) + " value is expected";
    return std::nullopt;
}

} // namespace

KindDefinitions ReadKindDefinitionsFile(const std::string& path)
{
    // Binary mode leaves line ends untouched, so the byte offset in a parse error matches the
    // file.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw zep::Error(path + ": cannot be read");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadKindDefinitions(text, path);
}

void DeclareKinds(KindDefinitions& into, const KindDefinitions& definitions)
{
    for (const auto& [kind, list] : definitions)
    {
        // The lookup creates the kind when it is new, even if its list is empty.
        PropertyList& declared = into[kind];
        for (const Property& p : list)
            PutProperty(declared, p);
    }
}

KindDefinitions ReadKindDefinitions(const std::string& text, const std::string& fileName)
{
    // Always throws, so the code after each check may rely on what was checked.
    const auto fail = [&](const std::string& reason) { throw zep::Error(fileName + ": " + reason); };
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseFullPrecisionFlag>(text.c_str(), text.size());
    if (doc.HasParseError())
        fail(std::string(rapidjson::GetParseError_En(doc.GetParseError())) + " (at byte " +
             std::to_string(doc.GetErrorOffset()) + ")");
    // HasMember has to come before the [] lookup, which RapidJSON does not allow for an absent
    // member.
    if (!doc.IsObject() || !doc.HasMember("format") || !doc["format"].IsString() ||
        std::string(doc["format"].GetString()) != "velProperties")
        fail("format \"velProperties\" is missing");
    if (!doc.HasMember("kinds") || !doc["kinds"].IsObject())
        fail("\"kinds\" must list kinds with their properties");
    KindDefinitions out;
    for (const auto& kind : doc["kinds"].GetObject())
    {
        const std::string key(kind.name.GetString(), kind.name.GetStringLength());
        if (!kind.value.IsObject())
            fail("kind \"" + key + "\" must map property names to [\"type\", default]");
        PropertyList list;
        for (const auto& property : kind.value.GetObject())
        {
            const std::string name(property.name.GetString(), property.name.GetStringLength());
            const std::string where = "kind \"" + key + "\", property \"" + name + "\": ";
            const rapidjson::Value& v = property.value;
            if (!v.IsArray() || v.Size() != 2 || !v[0].IsString())
                fail(where + "must be [\"type\", default]");
            const auto type = ParseTypeName(v[0].GetString());
            if (!type)
                fail(where + "unknown type \"" + std::string(v[0].GetString()) + "\"");
            if (*type == PropertyType::Object)
                fail(where + "an object reference has no default");
            std::string why;
            std::optional<PropertyValue> value = ValueOf(*type, v[1], why);
            if (!value)
                fail(where + why);
            list.push_back({name, std::move(*value)});
        }
        // RapidJSON keeps repeated members of an object, so a name given twice reaches the list
        // and is caught only here.
        if (!NormaliseProperties(list))
            fail("kind \"" + key + "\": a property name is empty or given twice");
        out[key] = std::move(list);
    }
    return out;
}

std::string DefinitionMismatch(const KindDefinitions& definitions, const std::string& kindKey, const Property& p)
{
    const auto kind = definitions.find(kindKey);
    if (kind == definitions.end())
        return {};
    // Only the types are compared; an undeclared kind or property counts as fitting.
    const Property* declared = FindProperty(kind->second, p.name);
    if (!declared || declared->Type() == p.Type())
        return {};
    return "\"" + p.name + "\" is declared " + TypeName(declared->Type()) + " for " + kindKey;
}

} // namespace vel::game
