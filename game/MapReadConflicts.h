#pragma once

// The map reader's part for the "conflicts" list a merge may leave: each
// entry's own members are taken here, each side's record is kept as text
// and read afterwards by the reader itself, as the line of its list.
#include <charconv>
#include <iterator>
#include <string>
#include <vector>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "game/MapReadStream.h"

namespace vel::game::reading
{

struct RawConflict
{
    std::size_t at = 0; // where the entry starts
    std::string on, field, property;
    std::uint64_t id = 0;
    bool haveOn = false, haveId = false, haveField = false;
    unsigned seen = 0; // members read, one bit each
    std::string sides[3]; // base, ours, theirs: a record's text, "null", or "" (missing)
};

class ConflictCapture
{
public:
    explicit ConflictCapture(const PlaceStream& stream) : m_stream(stream) {}

    std::vector<RawConflict>& Entries() { return m_entries; }
    // False once the list's closing bracket has been read.
    bool Active() const { return m_active; }
    void Begin() { m_active = true; }

    bool Null()
    {
        if (m_depth > 1)
            return m_writer.Null();
        if (m_depth == 1 && Side())
        {
            *Side() = "null";
            return true;
        }
        Fail("unexpected null");
    }
    bool Bool(bool value)
    {
        if (m_depth > 1)
            return m_writer.Bool(value);
        Fail("unexpected true or false");
    }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool)
    {
        if (m_depth > 1)
            return m_writer.RawValue(text, length, rapidjson::kNumberType);
        if (m_depth == 1 && m_key == "id")
        {
            RawConflict& e = m_entries.back();
            const auto [end, error] = std::from_chars(text, text + length, e.id);
            if (error != std::errc{} || end != text + length || e.id > 0xFFFFFFFFu)
                Fail("id: must be a whole number from 0");
            e.haveId = true;
            return true;
        }
        Fail("unexpected number");
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy)
    {
        if (m_depth > 1)
            return m_writer.String(text, length, copy);
        if (m_depth == 1)
        {
            RawConflict& e = m_entries.back();
            if (m_key == "on")
                return e.on.assign(text, length), e.haveOn = true;
            if (m_key == "field")
                return e.field.assign(text, length), e.haveField = true;
            if (m_key == "property")
                return e.property.assign(text, length), true;
        }
        Fail("unexpected text");
    }
    bool StartObject()
    {
        if (m_depth == 0)
        {
            m_entries.emplace_back().at = m_stream.Tell() - 1;
            m_depth = 1;
            return true;
        }
        if (m_depth == 1)
        {
            if (!Side())
                Fail("unexpected object");
            m_text.Clear();
            m_writer.Reset(m_text);
        }
        ++m_depth;
        return m_writer.StartObject();
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy)
    {
        if (m_depth > 1)
            return m_writer.Key(text, length, copy);
        m_key.assign(text, length);
        static const char* const known[] = {"on", "id", "field", "property", "base", "ours", "theirs"};
        for (unsigned i = 0; i < std::size(known); ++i)
        {
            if (m_key != known[i])
                continue;
            // The same member twice: which one counts is unclear.
            if (m_entries.back().seen & (1u << i))
                Fail("conflict: " + m_key + " is given twice");
            m_entries.back().seen |= 1u << i;
            return true;
        }
        Fail("conflict: unknown member \"" + m_key + "\"");
    }
    bool EndObject(rapidjson::SizeType count)
    {
        if (m_depth == 1)
        {
            m_depth = 0;
            return true;
        }
        m_writer.EndObject(count);
        if (--m_depth == 1)
            *Side() = std::string(m_text.GetString(), m_text.GetSize());
        return true;
    }
    bool StartArray()
    {
        if (m_depth > 1)
            return m_writer.StartArray();
        Fail("unexpected list");
    }
    bool EndArray(rapidjson::SizeType count)
    {
        if (m_depth > 1)
            return m_writer.EndArray(count);
        m_active = false; // the end of the list
        return true;
    }

private:
    std::string* Side()
    {
        RawConflict& e = m_entries.back();
        return m_key == "base" ? &e.sides[0] : m_key == "ours" ? &e.sides[1] : m_key == "theirs" ? &e.sides[2] : nullptr;
    }
    [[noreturn]] void Fail(const std::string& reason) const { throw ParseFailure{m_stream.Tell(), reason}; }

    const PlaceStream& m_stream;
    std::vector<RawConflict> m_entries;
    int m_depth = 0; // 0 the list, 1 an entry, 2 and more inside a side's record
    bool m_active = false;
    std::string m_key;
    rapidjson::StringBuffer m_text;
    rapidjson::Writer<rapidjson::StringBuffer> m_writer;
};

} // namespace vel::game::reading
