#include "frame/NameFilter.h"

#include <algorithm>
#include <numeric>

namespace
{

// Qt folds case one character for one; the one full folding readers of
// German expect is added: "ß" (and capital "ẞ", folded to it) as "ss".
QString Fold(const QString& text)
{
    QString folded = text.toCaseFolded();
    folded.replace(QChar(0x00DF), QStringLiteral("ss"));
    return folded;
}

} // namespace

void NameFilter::Clear()
{
    m_folded.clear();
    m_starts.assign(1, 0);
    m_places.clear();
    m_lastMatches.clear();
    m_lastValid = false;
}

void NameFilter::Reserve(std::size_t names)
{
    m_places.reserve(names);
    m_starts.reserve(names + 1);
    m_folded.reserve(static_cast<qsizetype>(names * 12));
}

void NameFilter::Add(const Place& place, const std::string& name)
{
    if (m_starts.empty())
        m_starts.push_back(0);
    // Most names are ASCII: folded here byte by byte, without the two
    // temporary strings of the general way.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    {
        for (const char c : name)
            m_folded += QChar(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    else
        m_folded += Fold(QString::fromStdString(name));
    m_starts.push_back(static_cast<std::uint32_t>(m_folded.size()));
    m_places.push_back(place);
    m_lastValid = false;
}

const std::vector<std::uint32_t>& NameFilter::Match(const QString& text)
{
    const QString needle = Fold(text);
    // What does not contain the shorter text cannot contain the longer.
    const bool narrowing = m_lastValid && needle.startsWith(m_lastText);
    std::vector<std::uint32_t> candidates;
    if (narrowing)
        candidates.swap(m_lastMatches);
    else
    {
        candidates.resize(m_places.size());
        std::iota(candidates.begin(), candidates.end(), 0u);
    }
    if (!needle.isEmpty())
    {
        const QStringView all(m_folded);
        std::size_t kept = 0;
        for (const std::uint32_t i : candidates)
        {
            const QStringView name = all.sliced(m_starts[i], m_starts[i + 1] - m_starts[i]);
            if (name.size() >= needle.size() && name.contains(needle))
                candidates[kept++] = i;
        }
        candidates.resize(kept);
    }
    m_lastMatches = std::move(candidates);
    m_lastText = needle;
    m_lastValid = true;
    return m_lastMatches;
}
