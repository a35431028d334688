/*
 * Builds map records from RapidJSON's events with a state machine. Key moves from a "Key" state to
 * its "Value" state; the value events fill the members for the current record, and Member or Root
 * goes back to await the next name. When a record's object ends, its required members are checked
 * and it is handed to m_records. Lists of numbers gather in m_list, with m_return holding the
 * state to resume. Refusals throw ParseFailure with an offset taken from the stream, so events
 * must arrive while it is being read. Finish must follow the last event.
 */
#pragma once

// The map reader's event handler: it builds the map as RapidJSON reads the
// text, knowing each value's place for exact error positions.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <rapidjson/reader.h>

#include "game/MapFile.h"
#include "game/MapNumbers.h"
#include "game/MapPrefabs.h"
#include "game/MapReadConflicts.h"
#include "game/MapReadList.h"
#include "game/MapReadRecords.h"
#include "game/MapReadStream.h"
#include "game/StorableValues.h"
#include "game/Utf8.h"

namespace vel::game::reading
{

// Reads the document as a stream of events, so every value's place in the
// text is known and nothing but the map itself is built.
class MapHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, MapHandler>
{
public:
    // A fragment: see MapRecords. The "conflicts" list is handed to `conflicts` (MapEvents routes its
    // events there while it lasts).
    MapHandler(MapModel& map, const PlaceStream& stream, ConflictCapture& conflicts,
               const ReadProgress* progress = nullptr, double from = 0, bool fragment = false)
        : m_records(map, fragment), m_stream(stream), m_progress(progress), m_progressFrom(from),
          m_conflicts(conflicts)
    {
    }

    // Escapes of lone surrogates ("\\udc00") decode to bytes that are not
    // UTF-8; a file holding them could not be saved and read back. Checked
    // for every string and member name before it is handed on.
    void RefuseBadUtf8(const char* text, rapidjson::SizeType length, bool key) const
    {
        if (IsValidUtf8(std::string_view(text, length)))
            return;
        if (key)
            FailAt(Here() - length - 2, "a member name that is not valid UTF-8");
        Fail("text that is not valid UTF-8 (a lone surrogate?)");
    }
    // The conflicts list has ended.
    bool EndConflicts() { return Root(); }

    // In the map's own events null has no place in any state, so it is refused at once.
    bool Null() { Unexpected("null"); }
    bool Bool(bool value)
    {
        // The value goes on as text, so that PropertyItem takes bools, numbers and strings alike.
        if (m_state == State::PropertyValue)
            return PropertyItem(PropertyType::Bool, value ? "true" : "false");
        const std::uint8_t flag = m_key == "hidden" ? ObjectHidden : m_key == "locked" ? ObjectLocked : 0;
        if (flag && m_state == State::ObjectValue)
        {
            // Changes one bit and leaves the other, so "hidden" and "locked" may come in either
            // order.
            m_layerState.flags = static_cast<std::uint8_t>(value ? m_layerState.flags | flag : m_layerState.flags & ~flag);
            return Member();
        }
        if (flag && m_state == State::LayerValue)
        {
            (flag == ObjectHidden ? m_layer.hidden : m_layer.locked) = value;
            return Member();
        }
        Unexpected("true or false");
    }
    // Numbers arrive as their text only (the reader is told to keep them so).
    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        // Each JSON number comes with the form Int here. Whether it suits the declared type is
        // settled in PropertyItem.
        if (m_state == State::PropertyValue)
            return PropertyItem(PropertyType::Int, std::string_view(text, length));
        const bool inList = m_state == State::Numbers;
        // A path's nodes are taken one by one as they arrive and do not pass through
        // m_list.numbers, unlike positions, rotations and scales.
        if (inList && m_return == State::PathValue && m_key == "nodes")
            return m_list.ReadNode(m_key, std::string_view(text, length));
        // List entries such as a position's and the single member "parameter" are wanted as reals,
        // other single members as whole numbers. Number then looks at the matching half of the
        // result.
        const bool whole = inList ? m_key == "nodes" : m_key != "parameter";
        return Number(ConvertNumber(text, length, whole, !whole || m_key == "parameter"));
    }

    bool String(const char* text, rapidjson::SizeType length, bool)
    {
        const std::string value(text, length);
        switch (m_state)
        {
        // The type has to come first in the list, because the value after it is read by that type.
        case State::PropertyType:
        {
            const auto type = ParseTypeName(value);
            if (!type)
                FailAt(m_keyAt, "property \"" + m_property.name + "\": unknown type \"" + value +
                                    "\" (string, int, float, bool, colour or object)");
            m_propertyType = *type;
            m_state = State::PropertyValue;
            return true;
        }
        case State::PropertyValue: return PropertyItem(PropertyType::String, value);
        case State::RootValue:
            // "format" need not be the first member: it is just noted here, and the end of the
            // root object checks that it was seen.
            if (m_key == "format")
            {
                if (value != "velMap")
                    Fail("format must be \"velMap\"");
                m_sawFormat = true;
                return Root();
            }
            break;
        case State::ObjectValue:
            if (m_key == "kind")
            {
                if (value.empty())
                    Fail("kind must not be empty");
                m_kind = value;
                m_have |= HaveKind;
                return Member();
            }
            if (m_key == "name")
            {
                m_name = value;
                return Member();
            }
            break;
        case State::AssemblyValue:
            if (m_key == "name")
            {
                m_assembly.name = value;
                return Member();
            }
            if (m_key == "prefab")
            {
                // Read and written inside the prefab folder only.
                if (!IsPrefabName(value))
                    Fail("prefab must name a .velMap file inside the prefab folder (no \"..\", no \"/\" first)");
                m_assembly.prefab = value;
                return Member();
            }
            break;
        case State::LayerValue:
            if (m_key == "name")
            {
                m_layer.name = value;
                return Member();
            }
            if (m_key == "colour")
            {
                const auto colour = ParseColour(value);
                if (!colour)
                    Fail("must be a colour \"#rrggbb\"");
                m_layer.colour = *colour;
                return Member();
            }
            break;
        default:
            break;
        }
        Unexpected("text");
    }

    bool StartObject()
    {
        switch (m_state)
        {
        case State::Document: m_state = State::RootKey; return true;
        case State::Objects:
            // The members are reused from object to object, so optional ones must go back to their
            // defaults or they would carry over from the last object. m_kind needs no clearing, as
            // an object without a kind is refused.
            m_name.clear();
            m_transform = Transform{};
            m_layerState = ObjectLayerState{};
            m_properties.clear();
            return BeginRecord(State::ObjectKey);
        case State::Layers: m_layer = LayerRecord{}; return BeginRecord(State::LayerKey);
        case State::Assemblies: m_assembly = AssemblyRecord{}; return BeginRecord(State::AssemblyKey);
        case State::ObjectValue:
            if (m_key != "properties")
                Unexpected("object");
            // Names inside "properties" are free, so they get a state of their own, apart from the
            // object's members.
            m_state = State::PropertyKey;
            return true;
        case State::WayPoints: m_wayPoint = WayPointRecord{}; return BeginRecord(State::WayPointKey);
        case State::Paths: m_list.nodes.clear(); return BeginRecord(State::PathKey);
        default: Unexpected("object");
        }
    }

    bool Key(const char* text, rapidjson::SizeType length, bool)
    {
        // The reader stands just past the closing quote, so the name's length and two quotes back
        // is the opening one. For "kind" read up to offset 20 that is 20 - 4 - 2 = 14.
        const std::size_t at = Here() - length - 2;
        // Property names cannot be tracked by KeyBit, so a repeated one is found by comparing with
        // those already read for this object.
        if (m_state == State::PropertyKey)
        {
            const std::string_view name(text, length);
            if (name.empty())
                FailAt(at, "a property name must not be empty");
            for (const Property& p : m_properties)
                if (p.name == name)
                    FailAt(at, "property \"" + p.name + "\" is given twice");
            // From here on, refusals about this property point at its name.
            m_keyAt = at;
            m_property.name.assign(text, length);
            m_state = State::PropertyList;
            return true;
        }
        m_key.assign(text, length);
        m_keyAt = at;
        // The same member twice in one object: which one counts is unclear.
        // Members the format does not know are refused anyway.
        unsigned& seen = m_state == State::RootKey ? m_rootKeys : m_memberKeys;
        // Root members have a set of their own because BeginRecord clears m_memberKeys for each
        // record, while the root's must last through all the lists inside it.
        const unsigned bit = KeyBit(m_key);
        if (seen & bit)
            FailAt(m_keyAt, m_key + " is given twice");
        seen |= bit;
        // A name is accepted where a "Key" state awaits one; whether the member is known and fits
        // is found out when its value comes.
        switch (m_state)
        {
        case State::RootKey: m_state = State::RootValue; return true;
        case State::ObjectKey: m_state = State::ObjectValue; return true;
        case State::WayPointKey: m_state = State::WayPointValue; return true;
        case State::PathKey: m_state = State::PathValue; return true;
        case State::LayerKey: m_state = State::LayerValue; return true;
        case State::AssemblyKey: m_state = State::AssemblyValue; return true;
        default: Unexpected("member");
        }
    }

    bool EndObject(rapidjson::SizeType)
    {
        switch (m_state)
        {
        case State::RootKey:
            // Something missing has no place in the text, so these two are reported at its start.
            if (!m_sawFormat)
                FailAt(0, "format \"velMap\" is missing");
            if (!m_sawVersion)
                FailAt(0, "version is missing");
            m_state = State::Done;
            return true;
        case State::ObjectKey: return EndMapObject();
        case State::WayPointKey: return EndWayPoint();
        case State::PathKey: return EndPath();
        case State::LayerKey: return EndLayer();
        case State::AssemblyKey: return EndAssembly();
        case State::PropertyKey:
            // The state goes back to the object's value first, because Member derives the next
            // state from it.
            m_state = State::ObjectValue;
            return Member();
        default: Unexpected("end of object");
        }
    }

    bool StartArray()
    {
        // The reader is just past the bracket, so the list starts one byte back.
        m_list.Begin(Here() - 1);
        switch (m_state)
        {
        // For "conflicts" the state stays at RootValue: the events go to the capture until
        // EndConflicts calls Root.
        case State::RootValue:
            if (m_key == "objects")
                m_state = State::Objects;
            else if (m_key == "waypoints")
                m_state = State::WayPoints;
            else if (m_key == "paths")
                m_state = State::Paths;
            else if (m_key == "layers")
                m_state = State::Layers;
            else if (m_key == "groups")
                m_state = State::Assemblies;
            else if (m_key == "conflicts")
                m_conflicts.Begin();
            else
                Unexpected("list");
            return true;
        case State::PropertyList:
            m_state = State::PropertyType;
            // Cleared for each property, so that a list closed too early is noticed and a second
            // value can be told from the first.
            m_propertyTaken = false;
            return true;
        case State::ObjectValue:
        case State::WayPointValue:
        case State::PathValue:
        case State::AssemblyValue:
            // The member's name is not checked yet: EndNumbers refuses a list under a name that
            // takes none.
            m_return = m_state;
            m_state = State::Numbers;
            return true;
        default: Unexpected("list");
        }
    }

    bool EndArray(rapidjson::SizeType)
    {
        switch (m_state)
        {
        case State::Objects:
        case State::WayPoints:
        case State::Paths:
        case State::Layers:
        case State::Assemblies: return Root();
        // The state is restored before EndNumbers runs, which uses it to tell whose list has
        // ended.
        case State::Numbers: m_state = m_return; return EndNumbers();
        // Both states can meet the closing bracket: [] ends while the type is awaited, ["int"]
        // while the value is. Neither has set m_propertyTaken, so both are refused.
        case State::PropertyType:
        case State::PropertyValue:
            if (!m_propertyTaken)
                FailAt(m_keyAt, "property \"" + m_property.name + "\" needs a type and a value");
            m_properties.push_back(std::move(m_property));
            // The moved-from property is replaced, so the next one starts from defaults.
            m_property = Property{};
            m_state = State::PropertyKey;
            return true;
        default: Unexpected("end of list");
        }
    }

    // Checks that remain once everything is read.
    void Finish()
    {
        // Done is reached when the root object closes, so any other state means the text stopped
        // short.
        if (m_state != State::Done)
            FailAt(Here(), "the map is incomplete");
        m_records.Finish();
    }

    std::size_t Here() const { return m_stream.Tell(); }
    // Where a number the reader refused stands: "position[1]" or "version".
    std::string NumberPlace() const
    {
        if (m_state == State::Numbers)
            return m_key + "[" + std::to_string(m_list.Count()) + "]";
        return m_key;
    }

private:
    // Each kind of record has three states: inside its list, awaiting a member's name, and
    // awaiting that member's value. A new kind needs all three, plus its cases in the event
    // methods and in Member.
    enum class State
    {
        Document, RootKey, RootValue,
        Objects, ObjectKey, ObjectValue,
        WayPoints, WayPointKey, WayPointValue,
        Paths, PathKey, PathValue,
        Layers, LayerKey, LayerValue,
        Assemblies, AssemblyKey, AssemblyValue,
        // An object's properties: {"name": ["type", value], ...}.
        PropertyKey, PropertyList, PropertyType, PropertyValue,
        Numbers, Done,
    };

    // A record of a list begins: where it is, and nothing of the last one's
    // members counts any more.
    bool BeginRecord(State key)
    {
        // One back from the reader is the opening brace, where a missing member or a refused
        // record is reported.
        m_objectAt = Here() - 1;
        m_memberKeys = 0;
        m_have = 0;
        m_state = key;
        return true;
    }

    enum : unsigned { HaveId = 1, HaveKind = 2, HavePosition = 4, HaveNumber = 8, HaveNodes = 16 };

    // A JSON form the format has no place for here ("list", "null").
    [[noreturn]] void Unexpected(const char* what) const
    {
        // Covers both {"speed": 3}, where no list was opened, and {"speed": [3]}, where the type
        // is not text.
        if (m_state == State::PropertyList || m_state == State::PropertyType)
            FailAt(m_keyAt, "property \"" + m_property.name + "\": must be [\"type\", value], not " + what);
        Fail(std::string("unexpected ") + what);
    }
    [[noreturn]] void Fail(const std::string& reason) const
    {
        // Inside a member the place is its name and the message starts with it, as in "layer: must
        // be a whole number from 0 to 65535". Elsewhere the place is where the reader stands.
        const bool inMember = m_state == State::ObjectValue || m_state == State::WayPointValue ||
                              m_state == State::PathValue || m_state == State::RootValue ||
                              m_state == State::LayerValue || m_state == State::AssemblyValue;
        FailAt(inMember ? m_keyAt : Here(), inMember ? m_key + ": " + reason : reason);
    }
    [[noreturn]] static void FailAt(std::size_t offset, const std::string& reason)
    {
        throw ParseFailure{offset, reason};
    }

    // A property's value: the JSON form must suit the declared type (text
    // for strings and colours, true or false for bools, numbers for the rest).
    bool PropertyItem(PropertyType form, std::string_view text)
    {
        // The messages are built only for a refusal: this runs for every
        // property of a big map.
        const auto refuse = [&](const std::string& reason) {
            FailAt(m_keyAt, "property \"" + m_property.name + "\": " + reason);
        };
        // The state stays at PropertyValue after the value, so the 4 in ["int", 3, 4] arrives here
        // too and is refused.
        if (m_propertyTaken)
            refuse("needs just a type and a value");
        std::string why;
        // `form` is how the value stood in the JSON, m_propertyType what the property declares;
        // the two are matched here, and `why` tells what did not fit.
        std::optional<PropertyValue> value = ParseValueInForm(m_propertyType, form, text, &why);
        if (!value)
            refuse(why);
        m_property.value = std::move(*value);
        m_propertyTaken = true;
        return true;
    }

    bool Root()
    {
        m_state = State::RootKey;
        return true;
    }

    bool Member()
    {
        // Any state not named falls through to PathKey, so this must be called in one of the five
        // records' "Value" states. A new kind of record needs a line here.
        m_state = m_state == State::ObjectValue     ? State::ObjectKey
                  : m_state == State::WayPointValue ? State::WayPointKey
                  : m_state == State::LayerValue    ? State::LayerKey
                  : m_state == State::AssemblyValue ? State::AssemblyKey
                                                    : State::PathKey;
        return true;
    }

    bool Number(const NumberValue& n)
    {
        if (m_state == State::Numbers)
        {
            // The count before adding is the index of this number: with two already in, a bad
            // third one is reported as "position[2]", at the place of the list.
            if (!n.realOk && !n.wholeOk)
                FailAt(m_list.at, m_key + "[" + std::to_string(m_list.numbers.size()) + "]: number out of range");
            m_list.numbers.push_back(n);
            return true;
        }
        // Handled before the whole-number check below, since it may be a fraction.
        if (m_state == State::WayPointValue && m_key == "parameter")
        {
            if (!n.realOk)
                Fail("number out of range");
            m_wayPoint.parameter = n.real;
            return Member();
        }
        if (!n.wholeOk || !std::isfinite(n.whole))
            Fail("number out of range");
        const double v = n.whole;
        // Refuses 0, 2.5 and anything above `most`. That limit also keeps the casts that follow
        // within the range of their type.
        const auto fromOne = [&](double most) {
            if (v != std::floor(v) || v < 1 || v > most)
                Fail("must be a whole number from 1");
        };
        if (m_state == State::RootValue && m_key == "version")
        {
            // No upper limit here, so that a very large version gets the message about a newer
            // editor and not one about its range.
            fromOne(HUGE_VAL);
            if (v > MapFormatVersion)
                Fail("this map was written by a newer editor (version " + ShortestText(v) +
                     "; this editor reads up to " + std::to_string(MapFormatVersion) + ")");
            m_sawVersion = true;
            return Root();
        }
        if (m_state == State::ObjectValue && m_key == "id")
        {
            // The largest 32-bit unsigned value, which a double holds exactly.
            fromOne(4294967295.0);
            m_id = static_cast<ObjectId>(v);
            m_have |= HaveId;
            return Member();
        }
        if ((m_state == State::ObjectValue && m_key == "layer") || (m_state == State::LayerValue && m_key == "id"))
        {
            // Layers count from 0, unlike ids, groups and links, which start at 1. An object's
            // "layer" and a layer's own "id" share the same range.
            if (v != std::floor(v) || v < 0 || v > 65535)
                Fail("must be a whole number from 0 to 65535");
            (m_state == State::ObjectValue ? m_layerState.layer : m_layer.id) = static_cast<LayerId>(v);
            m_have |= HaveId;
            return Member();
        }
        if (m_state == State::AssemblyValue && m_key == "link")
        {
            fromOne(4294967295.0);
            m_assembly.link = static_cast<std::uint32_t>(v);
            return Member();
        }
        // Groups are numbered from 1; an object or group names its group.
        if ((m_state == State::AssemblyValue && m_key == "id") ||
            ((m_state == State::ObjectValue || m_state == State::AssemblyValue) && m_key == "group"))
        {
            fromOne(4294967295.0);
            const auto id = static_cast<AssemblyId>(v);
            // Three members meet here: an object's "group" is the group it is in, a group's "id"
            // its own number, and a group's "group" the one it lies in.
            if (m_state == State::ObjectValue)
                m_layerState.assembly = id;
            else if (m_key == "id")
                m_assembly.id = id, m_have |= HaveId;
            else
                m_assembly.parent = id;
            return Member();
        }
        if (m_state == State::WayPointValue && m_key == "number")
        {
            // The largest 32-bit int, so the cast below fits.
            fromOne(2147483647.0);
            m_wayPoint.number = static_cast<int>(v);
            m_have |= HaveNumber;
            return Member();
        }
        Unexpected("number");
    }

    bool EndNumbers()
    {
        // Objects and groups share the code for position, rotation and scale; other records give
        // null and match none of those branches.
        Transform* placed = m_state == State::ObjectValue     ? &m_transform
                            : m_state == State::AssemblyValue ? &m_assembly.frame
                                                              : nullptr;
        if (placed && m_key == "position")
        {
            placed->position = m_list.Vector3(m_key);
            // Position alone is noted, because the records that need a place require it. A missing
            // rotation or scale keeps the default set when the record began.
            m_have |= HavePosition;
        }
        else if (placed && m_key == "scale")
            placed->scale = m_list.Vector3(m_key);
        else if (placed && m_key == "rotation")
            placed->rotation = m_list.Rotation(m_key);
        else if (m_state == State::WayPointValue && m_key == "position")
        {
            m_wayPoint.position = m_list.Vector3(m_key);
            m_have |= HavePosition;
        }
        else if (m_state == State::PathValue && m_key == "nodes")
            m_have |= HaveNodes; // (read as they came, by RawNumber)
        else
            Unexpected("list");
        return Member();
    }

    void Require(unsigned flag, const char* what) const
    {
        // Reported at the record's opening brace, as the missing member has no place of its own.
        if (!(m_have & flag))
            FailAt(m_objectAt, std::string(what) + " is missing");
    }

    // Every few thousand items, how far the text is read; a "no" stops.
    void Tick()
    {
        // The order matters: first no callback pointer, then an empty callback, and just then the
        // count, so m_items does not rise when nobody listens. The callback runs at items 4096,
        // 8192 and so on.
        if (!m_progress || !*m_progress || ++m_items % 4096 != 0)
            return;
        const double through = static_cast<double>(m_stream.Tell()) / static_cast<double>(m_stream.end - m_stream.head);
        // Scales the share of text read into what is left of the bar: starting from 0.2 and
        // halfway through, it reports 0.2 + 0.8 * 0.5 = 0.6.
        if (!(*m_progress)(m_progressFrom + (1 - m_progressFrom) * through))
            throw MapReadCancelled();
    }

    bool EndMapObject()
    {
        // Comes before the object is handed on, so a cancelled read stops without adding it.
        Tick();
        Require(HaveId, "id");
        Require(HaveKind, "kind");
        Require(HavePosition, "position");
        m_records.Object(m_id, m_kind, m_name, m_transform, m_layerState, m_properties, m_objectAt);
        m_state = State::Objects;
        return true;
    }

    bool EndWayPoint()
    {
        Tick();
        Require(HaveNumber, "number");
        Require(HavePosition, "position");
        m_records.WayPoint(m_wayPoint, m_objectAt);
        m_state = State::WayPoints;
        return true;
    }

    bool EndLayer()
    {
        Require(HaveId, "id");
        m_records.Layer(m_layer, m_objectAt);
        m_state = State::Layers;
        return true;
    }

    bool EndAssembly()
    {
        // A given link is at least 1, so 0 means none. Whether a plain group was given a placement
        // is read from m_memberKeys, since a value equal to the default would not show in the
        // frame itself.
        Require(HaveId, "id");
        // A linked copy stands somewhere; a plain group only holds.
        if (m_assembly.link)
            Require(HavePosition, "position");
        else if (!m_assembly.prefab.empty())
            FailAt(m_objectAt, "only a linked copy (with a link) places a prefab");
        else if (m_memberKeys & (KeyBit("position") | KeyBit("rotation") | KeyBit("scale")))
            FailAt(m_objectAt, "only a linked copy (with a link) has a position, rotation and scale");
        m_records.Assembly(m_assembly, m_objectAt);
        m_state = State::Assemblies;
        return true;
    }

    bool EndPath()
    {
        // An empty list also counts as given here; what a path must hold beyond that is left to
        // m_records.
        Require(HaveNodes, "nodes");
        m_records.Path(m_list.nodes, m_objectAt);
        m_state = State::Paths;
        return true;
    }

    MapRecords m_records;
    // Held by reference and asked for offsets at every event, so the stream must outlive the
    // handler.
    const PlaceStream& m_stream;
    // May be null, when nobody follows the progress.
    const ReadProgress* m_progress;
    double m_progressFrom; // where the parse starts on the 0..1 scale
    ConflictCapture& m_conflicts;
    std::size_t m_items = 0;
    State m_state = State::Document;
    // The state that EndArray restores after a list of numbers; it has meaning just while m_state
    // is Numbers.
    State m_return = State::Document;
    std::string m_key;
    // Offsets in the text for error messages: the name of the current member or property, and the
    // brace that opened the current record.
    std::size_t m_keyAt = 0, m_objectAt = 0;
    bool m_sawFormat = false, m_sawVersion = false;
    // The members of the current record that Require can ask for, as Have flags; cleared with
    // m_memberKeys in BeginRecord.
    unsigned m_have = 0;
    NumberList m_list; // the list of numbers being read, and a path's nodes
    unsigned m_rootKeys = 0, m_memberKeys = 0; // members seen in the current object, as KeyBit
    // From here down are the values of the record being read, reused from one record to the next
    // and handed to m_records at its end.
    ObjectId m_id = 0;
    std::string m_kind, m_name;
    Transform m_transform;
    WayPointRecord m_wayPoint;
    ObjectLayerState m_layerState;
    LayerRecord m_layer;
    AssemblyRecord m_assembly;
    PropertyList m_properties; // the current object's
    // The property being read; it joins m_properties when its list closes.
    Property m_property;
    PropertyType m_propertyType = PropertyType::String;
    bool m_propertyTaken = false;
};

} // namespace vel::game::reading
