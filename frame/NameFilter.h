#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

// Finds items (map objects, library kinds) by part of their name, ignoring
// case (Unicode case folding, so "ёл" finds "Ёлка"), quickly enough to run on every keystroke
// in a list of 100,000: names are folded once into one buffer, and a text
// that extends the previous one searches only the previous matches.
class NameFilter
{
public:
    // Where an item stands in its list: for map objects their group (-1:
    // kinds no library knows) and row in that group.
    struct Place
    {
        int group = 0;
        unsigned row = 0;
    };

    // Starts a list; names are added in list order.
    void Clear();
    void Reserve(std::size_t names);
    void Add(const Place& place, const std::string& utf8Name);
    std::size_t Size() const { return m_places.size(); }

    // The entries whose name contains `text` (all for an empty text), in
    // list order, as indexes for PlaceOf.
    const std::vector<std::uint32_t>& Match(const QString& text);
    const Place& PlaceOf(std::uint32_t entry) const { return m_places[entry]; }

private:
    QString m_folded;                    // every name folded, one after the other
    std::vector<std::uint32_t> m_starts; // where each name starts in m_folded; one more at the end
    std::vector<Place> m_places;
    QString m_lastText;
    std::vector<std::uint32_t> m_lastMatches;
    bool m_lastValid = false;
};
