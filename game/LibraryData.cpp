/*
 * Builds and searches the catalogue of placeable kinds. Entries sit in one vector, and both the
 * key map and the groups refer to them by index, so entries may be appended or changed in place
 * but not reordered or removed. Folder definitions are kept apart as well as merged, which lets
 * WithBaseDefinitions put a different base beneath them later.
 */
#include "game/LibraryData.h"

#include <memory>

namespace vel::game
{

const LibraryEntry* LibraryData::Find(const std::string& key) const
{
    const int index = FindIndex(key);
    // The pointer lasts only until an entry is added, as the vector may then move its storage.
    return index < 0 ? nullptr : &m_entries[static_cast<std::size_t>(index)];
}

int LibraryData::FindIndex(const std::string& key) const
{
    const auto it = m_byKey.find(key);
    return it == m_byKey.end() ? -1 : it->second;
}

int LibraryData::GroupOfKey(const std::string& key) const
{
    // "Props/Crate" gives "Props"; a key without a slash is taken whole.
    const std::string top = key.substr(0, key.find('/'));
    for (std::size_t i = 0; i < m_groups.size(); ++i)
    {
        if (m_groups[i]->name == top)
            return static_cast<int>(i);
    }
    return -1;
}

LibraryGroupData& LibraryData::AddGroup(const std::string& name)
{
    for (auto& g : m_groups)
    {
        if (g->name == name)
            return *g;
    }
    // Groups are held by pointer, so references returned earlier stay valid when the vector grows.
    m_groups.push_back(std::make_unique<LibraryGroupData>());
    m_groups.back()->name = name;
    return *m_groups.back();
}

bool LibraryData::AddEntry(LibraryGroupData& group, int topGroup, LibraryEntry entry)
{
    if (m_byKey.count(entry.key))
        return false;
    entry.mapGroup = topGroup;
    const int index = static_cast<int>(m_entries.size());
    // The key must be copied into the map before the entry is moved from on the next line.
    m_byKey.emplace(entry.key, index);
    m_entries.push_back(std::move(entry));
    group.objects.push_back(index);
    return true;
}

bool LibraryData::ReplaceBuiltin(const LibraryEntry& entry)
{
    const auto found = m_byKey.find(entry.key);
    if (found == m_byKey.end())
        return false;
    LibraryEntry& builtin = m_entries[static_cast<std::size_t>(found->second)];
    if (!builtin.sourceFile.empty())
        return false; // another folder's model: the first one stays
    builtin.mesh = entry.mesh;
    builtin.colour = entry.colour;
    builtin.sourceFile = entry.sourceFile;
    return true;
}

namespace
{

// Recurses because owned subgroups cannot be copied with the vector. The object indices stay right
// since the entries are copied in the same order.
std::unique_ptr<LibraryGroupData> CopyGroup(const LibraryGroupData& group)
{
    auto copy = std::make_unique<LibraryGroupData>();
    copy->name = group.name;
    copy->objects = group.objects;
    for (const auto& sub : group.subgroups)
        copy->subgroups.push_back(CopyGroup(*sub));
    return copy;
}

} // namespace

void LibraryData::AddDefinitions(const KindDefinitions& definitions)
{
    DeclareKinds(m_folderDefinitions, definitions);
    DeclareKinds(m_definitions, definitions);
}

std::shared_ptr<const LibraryData> LibraryData::WithBaseDefinitions(const KindDefinitions& base) const
{
    auto copy = std::make_shared<LibraryData>();
    for (const auto& group : m_groups)
        copy->m_groups.push_back(CopyGroup(*group));
    copy->m_entries = m_entries;
    copy->m_byKey = m_byKey;
    copy->m_folderDefinitions = m_folderDefinitions;
    copy->m_definitions = base;
    // The folders go on last and so win: a base health of 100 with a folder's 50 ends as 50.
    DeclareKinds(copy->m_definitions, m_folderDefinitions);
    return copy;
}

} // namespace vel::game
