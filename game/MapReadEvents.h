#pragma once

// The map reader's events as RapidJSON hands them over: to the map's
// handler, or to the conflicts list's capture while that list lasts.
#include "game/MapReadConflicts.h"
#include "game/MapReadHandler.h"

namespace vel::game::reading
{

// What the reader is handed: the map's events, or the conflicts list's
// while it lasts; every text is checked for UTF-8 first.
class MapEvents : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, MapEvents>
{
public:
    MapEvents(MapHandler& map, ConflictCapture& conflicts) : m_map(map), m_conflicts(conflicts) {}

    bool Null() { return m_conflicts.Active() ? m_conflicts.Null() : m_map.Null(); }
    bool Bool(bool v) { return m_conflicts.Active() ? m_conflicts.Bool(v) : m_map.Bool(v); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy)
    {
        return m_conflicts.Active() ? m_conflicts.RawNumber(text, length, copy) : m_map.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy)
    {
        m_map.RefuseBadUtf8(text, length, false);
        return m_conflicts.Active() ? m_conflicts.String(text, length, copy) : m_map.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy)
    {
        m_map.RefuseBadUtf8(text, length, true);
        return m_conflicts.Active() ? m_conflicts.Key(text, length, copy) : m_map.Key(text, length, copy);
    }
    bool StartObject() { return m_conflicts.Active() ? m_conflicts.StartObject() : m_map.StartObject(); }
    bool EndObject(rapidjson::SizeType n) { return m_conflicts.Active() ? m_conflicts.EndObject(n) : m_map.EndObject(n); }
    bool StartArray() { return m_conflicts.Active() ? m_conflicts.StartArray() : m_map.StartArray(); }
    bool EndArray(rapidjson::SizeType n)
    {
        if (!m_conflicts.Active())
            return m_map.EndArray(n);
        m_conflicts.EndArray(n);
        return m_conflicts.Active() || m_map.EndConflicts();
    }

private:
    MapHandler& m_map;
    ConflictCapture& m_conflicts;
};

} // namespace vel::game::reading
