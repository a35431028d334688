/*
 * Stores meshes as binary files in the cache folder and reads them back while the model file is
 * unchanged. Reading and writing both derive the file's name and an identity text from the model's
 * path, size and modification time; the text is stored in the file and compared before the mesh is
 * used. The two must agree on one layout: magic, identity, colour, positions, normals, indices.
 * Failures are not reported as errors: a failed read counts as not found, and a failed write
 * leaves the model uncached.
 */
#include "game/MeshCache.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iomanip>
#include <sstream>

namespace fs = std::filesystem;

namespace vel::game
{

namespace
{

constexpr char Magic[8] = {'V', 'E', 'L', 'M', 'E', 'S', 'H', '1'};
// Bigger counts are a damaged file, not a model.
constexpr std::uint32_t MostElements = 1u << 26;

// Reads a 32-bit count and then that many raw elements. The limit is checked before the resize, so
// a damaged count cannot ask for a huge allocation; a file that ends early gives false.
template <class T>
bool ReadArray(std::istream& in, std::vector<T>& items)
{
    std::uint32_t count = 0;
    if (!in.read(reinterpret_cast<char*>(&count), sizeof count) || count > MostElements)
        return false;
    items.resize(count);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(items.data()), static_cast<std::streamsize>(count * sizeof(T))));
}

// The counterpart of ReadArray. Count and elements are written as they lie in memory, so the files
// suit only builds with the same byte order and element layout.
template <class T>
void WriteArray(std::ostream& out, const std::vector<T>& items)
{
    const auto count = static_cast<std::uint32_t>(items.size());
    out.write(reinterpret_cast<const char*>(&count), sizeof count);
    out.write(reinterpret_cast<const char*>(items.data()), static_cast<std::streamsize>(count * sizeof(T)));
}

} // namespace

fs::path MeshCache::Entry(const fs::path& model, std::string& identity) const
{
    if (m_folder.empty())
        return {};
    std::error_code error;
    const fs::path absolute = fs::absolute(model, error);
    const auto size = fs::file_size(model, error);
    if (error)
        return {};
    const auto time = fs::last_write_time(model, error);
    if (error)
        return {};
    identity = absolute.string() + '\n' + std::to_string(size) + '\n' +
               std::to_string(time.time_since_epoch().count());
    // Padded to 16 hex digits, so a hash of 0x2a gives "000000000000002a.mesh".
    std::ostringstream name;
    name << std::hex << std::setw(16) << std::setfill('0') << std::hash<std::string>{}(identity) << ".mesh";
    return fs::path(m_folder) / name.str();
}

// Use `mesh` and `colour` only when this returns true.
bool MeshCache::Find(const fs::path& model, Mesh& mesh, glm::vec3& colour) const
{
    std::string identity;
    const fs::path file = Entry(model, identity);
    std::error_code error;
    // Only a regular file is read: a pipe in its place would hold the
    // reader forever.
    if (file.empty() || !fs::is_regular_file(file, error))
        return false;
    std::ifstream in(file, std::ios::binary);
    char magic[sizeof Magic] = {};
    std::vector<char> kept;
    if (!in.read(magic, sizeof magic) || std::memcmp(magic, Magic, sizeof Magic) != 0 || !ReadArray(in, kept) ||
        std::string(kept.begin(), kept.end()) != identity)
        return false;
    Mesh read;
    if (!in.read(reinterpret_cast<char*>(&colour), sizeof colour) || !ReadArray(in, read.positions) ||
        !ReadArray(in, read.normals) || !ReadArray(in, read.indices) || read.normals.size() != read.positions.size())
        return false;
    // An index past the positions would make users of the mesh read outside the array, so one bad
    // index rejects the file.
    for (const std::uint32_t index : read.indices)
        if (index >= read.positions.size())
            return false;
    // The bounds are not in the file and have to be worked out from the positions.
    read.ComputeBounds();
    mesh = std::move(read);
    return !mesh.indices.empty();
}

void MeshCache::Keep(const fs::path& model, const Mesh& mesh, const glm::vec3& colour) const
{
    std::string identity;
    const fs::path file = Entry(model, identity);
    if (file.empty())
        return;
    std::error_code error;
    // The error is not looked at: without the folder the stream below fails to open, and the
    // function gives up there.
    fs::create_directories(file.parent_path(), error);
    // Written aside and renamed: a reader never sees half a mesh. Whatever
    // is not a regular file in either place (a pipe would hold the writer)
    // is left alone, and the mesh is not kept.
    const fs::path part = file.string() + ".part";
    // symlink_status looks at the entry itself and not at its target, so a symbolic link also
    // stops the write. A missing file passes.
    for (const fs::path& p : {file, part})
        if (fs::exists(fs::symlink_status(p, error)) && !fs::is_regular_file(fs::symlink_status(p, error)))
            return;
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(Magic, sizeof Magic);
        WriteArray(out, std::vector<char>(identity.begin(), identity.end()));
        out.write(reinterpret_cast<const char*>(&colour), sizeof colour);
        WriteArray(out, mesh.positions);
        WriteArray(out, mesh.normals);
        WriteArray(out, mesh.indices);
        if (!out)
        {
            // Closed first, since some platforms refuse to remove an open file.
            out.close();
            fs::remove(part, error);
            return;
        }
    }
    // The block above has ended, so the stream is closed by now. An older mesh of the same name is
    // replaced.
    fs::rename(part, file, error);
    if (error)
        fs::remove(part, error);
}

} // namespace vel::game
