#pragma once

#include <filesystem>
#include <string>

#include "game/Geometry.h"

namespace vel::game
{

// Imported model files kept as plain binary meshes, so a library folder
// opens again without importing its files anew. Each file's mesh is named
// by a hash of its path, size and modification time and holds them again,
// so a changed file (or a hash shared by two) is never taken for another.
// An empty folder keeps nothing.
class MeshCache
{
public:
    explicit MeshCache(std::string folder) : m_folder(std::move(folder)) {}
    bool Find(const std::filesystem::path& model, Mesh& mesh, glm::vec3& colour) const;
    // Best effort: a cache that cannot be written is only slower.
    void Keep(const std::filesystem::path& model, const Mesh& mesh, const glm::vec3& colour) const;

private:
    // The cache file and the identity it must hold; empty when the model
    // cannot be looked at.
    std::filesystem::path Entry(const std::filesystem::path& model, std::string& identity) const;
    std::string m_folder;
};

} // namespace vel::game
