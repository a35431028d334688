#include <algorithm>
#include <assimp/Importer.hpp>

#include "game/MeshCache.h"
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <filesystem>
#include <fstream>
#include <set>

#include "foundation/Error.h"
#include "foundation/Log.h"
#include "game/LibraryData.h"
#include "game/Utf8.h"

namespace fs = std::filesystem;

namespace vel::game
{

namespace
{

bool IsModelFile(const fs::path& path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".gltf" || ext == ".glb" || ext == ".obj" || ext == ".fbx" || ext == ".dae" ||
           ext == ".ply" || ext == ".stl";
}

void LogLine(const std::string& line)
{
    try
    {
        zep::appLog << line;
    }
    catch (const std::exception&)
    {
        // A log that cannot be written must not stop the library from loading.
    }
}

void LogSkipped(const fs::path& file, const std::string& reason)
{
    LogLine("Library: skipped " + file.string() + ": " + reason + "\n");
}

// Imports one model file into a single mesh in the file's own units.
bool Import(const fs::path& file, Mesh& mesh, glm::vec3& colour)
{
    // One importer per thread for all files: making one sets up every
    // format Assimp knows, which cost more than reading a small model.
    static thread_local Assimp::Importer importer;
    const aiScene* scene =
        importer.ReadFile(file.string(), aiProcess_Triangulate | aiProcess_PreTransformVertices |
                                             aiProcess_GenSmoothNormals | aiProcess_JoinIdenticalVertices);
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE))
    {
        LogSkipped(file, importer.GetErrorString());
        return false;
    }
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
    {
        const aiMesh* part = scene->mMeshes[m];
        if (!(part->mPrimitiveTypes & aiPrimitiveType_TRIANGLE))
            continue;
        const auto base = static_cast<std::uint32_t>(mesh.positions.size());
        for (unsigned v = 0; v < part->mNumVertices; ++v)
        {
            const aiVector3D& p = part->mVertices[v];
            mesh.positions.emplace_back(p.x, p.y, p.z);
            const aiVector3D n = part->mNormals ? part->mNormals[v] : aiVector3D(0, 1, 0);
            mesh.normals.emplace_back(n.x, n.y, n.z);
        }
        for (unsigned f = 0; f < part->mNumFaces; ++f)
        {
            const aiFace& face = part->mFaces[f];
            if (face.mNumIndices != 3)
                continue;
            for (unsigned k = 0; k < 3; ++k)
                mesh.indices.push_back(base + face.mIndices[k]);
        }
        if (m == 0 && part->mMaterialIndex < scene->mNumMaterials)
        {
            aiColor4D diffuse;
            if (scene->mMaterials[part->mMaterialIndex]->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) == AI_SUCCESS)
                colour = {diffuse.r, diffuse.g, diffuse.b};
        }
    }
    if (mesh.indices.empty())
    {
        LogSkipped(file, "no triangles");
        return false;
    }
    mesh.ComputeBounds();
    return true;
}

std::vector<fs::directory_entry> SortedEntries(const fs::path& folder)
{
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    for (const auto& e : fs::directory_iterator(folder, error))
        entries.push_back(e);
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

// Only regular files are read: a pipe or a device named like a model would
// hold the reader forever.
bool IsModel(const fs::directory_entry& e)
{
    std::error_code error;
    return IsModelFile(e.path()) && e.is_regular_file(error);
}

// The folders a walk has entered, by their real path: a link leading back
// up, or many links to one folder, are entered once.
class Visited
{
public:
    // False for a folder entered before (or one that cannot be resolved).
    bool Enter(const fs::path& folder)
    {
        std::error_code error;
        const fs::path real = fs::canonical(folder, error);
        return !error && m_folders.insert(real.string()).second;
    }

private:
    std::set<std::string> m_folders;
};

bool IsFolder(const fs::directory_entry& e)
{
    std::error_code error;
    return e.is_directory(error);
}

// What every model file of a folder is read with.
struct Reading
{
    const ModelRead& read;
    const MeshCache& cache;
    int& replaced; // built-in kinds whose place a model took
    Visited& visited;
};

enum class Added
{
    No,
    New,
    Replaced,
};

Added AddModel(LibraryData& library, LibraryGroupData& group, int top, const fs::path& file,
               const std::string& keyPath, const Reading& how)
{
    // Told as each file is taken up; the reader may stop the walk here.
    if (how.read)
        how.read();
    LibraryEntry entry;
    entry.name = FileNameText(file.stem().string());
    entry.key = keyPath + "/" + entry.name;
    entry.sourceFile = file.string();
    std::error_code error;
    const std::uintmax_t bytes = fs::file_size(file, error);
    if (!error && bytes > MaxModelBytes)
    {
        LogSkipped(file, std::to_string(bytes >> 20) + " MB is more than the " + std::to_string(MaxModelBytes >> 20) +
                             " MB a model file may have");
        return Added::No;
    }
    Mesh mesh;
    if (!how.cache.Find(file, mesh, entry.colour))
    {
        if (!Import(file, mesh, entry.colour))
            return Added::No;
        how.cache.Keep(file, mesh, entry.colour);
    }
    if (mesh.indices.size() / 3 > MaxModelTriangles)
    {
        LogSkipped(file, std::to_string(mesh.indices.size() / 3) + " triangles are more than the " +
                             std::to_string(MaxModelTriangles) + " a model may have");
        return Added::No;
    }
    entry.mesh = std::make_shared<const Mesh>(std::move(mesh));
    // The designer's model is what they added the folder for: it takes the
    // built-in kind's place, and maps using the key show it.
    if (library.ReplaceBuiltin(entry))
    {
        ++how.replaced;
        LogLine("Warning: Library: " + file.string() + " replaces the built-in kind " + entry.key + "\n");
        return Added::Replaced;
    }
    const std::string key = entry.key;
    if (library.AddEntry(group, top, std::move(entry)))
        return Added::New;
    LogSkipped(file, "another object has the key " + key);
    return Added::No;
}

int AddFiles(LibraryData& library, LibraryGroupData& group, int top, const fs::path& folder,
             const std::string& keyPath, const Reading& how)
{
    int added = 0;
    for (const auto& e : SortedEntries(folder))
    {
        if (IsFolder(e))
        {
            if (!how.visited.Enter(e.path()))
                continue;
            group.subgroups.push_back(std::make_unique<LibraryGroupData>());
            LibraryGroupData& sub = *group.subgroups.back();
            sub.name = FileNameText(e.path().filename().string());
            added += AddFiles(library, sub, top, e.path(), keyPath + "/" + sub.name, how);
        }
        else if (IsModel(e) && AddModel(library, group, top, e.path(), keyPath, how) == Added::New)
            ++added;
    }
    return added;
}

int CountIn(const fs::path& folder, Visited& visited)
{
    int count = 0;
    for (const auto& e : SortedEntries(folder))
    {
        if (IsFolder(e))
            count += visited.Enter(e.path()) ? CountIn(e.path(), visited) : 0;
        else
            count += IsModel(e) ? 1 : 0;
    }
    return count;
}

int TopGroupIndex(const LibraryData& library, const LibraryGroupData& group)
{
    const auto& groups = library.Groups();
    for (std::size_t i = 0; i < groups.size(); ++i)
    {
        if (groups[i].get() == &group)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

int CountModelFiles(const std::string& folderName)
{
    // Walked as AddFolderLibrary walks it, so the two agree.
    Visited visited;
    return visited.Enter(folderName) ? CountIn(folderName, visited) : 0;
}

int AddFolderLibrary(LibraryData& library, const std::string& folderName, const ModelRead& read,
                     const std::string& meshCacheFolder, int* replaced)
{
    const MeshCache cache(meshCacheFolder);
    int replacedHere = 0;
    Visited visited;
    const Reading how{read, cache, replacedHere, visited};
    struct Count
    {
        int& from;
        int* to;
        ~Count()
        {
            if (to)
                *to += from;
        }
    } count{replacedHere, replaced};
    const fs::path folder(folderName);
    std::error_code error;
    if (!fs::is_directory(folder, error) || !visited.Enter(folder))
        return 0;
    // The kinds' declared properties, beside the models.
    if (const fs::path definitions = folder / KindDefinitionsFileName; fs::is_regular_file(definitions, error))
    {
        const zep::QuietErrors quiet; // logged below, once
        try
        {
            library.AddDefinitions(ReadKindDefinitionsFile(definitions.string()));
        }
        catch (const zep::Error& e)
        {
            LogLine(std::string("Kind properties not read: ") + e.what());
        }
    }
    int added = 0;
    // Model files directly in the folder form a group named after it.
    bool hasLooseFiles = false;
    for (const auto& e : SortedEntries(folder))
    {
        if (IsFolder(e))
        {
            if (!visited.Enter(e.path()))
                continue;
            LibraryGroupData& group = library.AddGroup(FileNameText(e.path().filename().string()));
            added += AddFiles(library, group, TopGroupIndex(library, group), e.path(), group.name, how);
        }
        else if (IsModel(e))
            hasLooseFiles = true;
    }
    if (hasLooseFiles)
    {
        const std::string name = FileNameText(folder.filename().empty() ? folder.parent_path().filename().string()
                                                                         : folder.filename().string());
        LibraryGroupData& group = library.AddGroup(name);
        for (const auto& e : SortedEntries(folder))
        {
            if (!IsFolder(e) && IsModel(e) &&
                AddModel(library, group, TopGroupIndex(library, group), e.path(), name, how) == Added::New)
                ++added;
        }
    }
    return added;
}

} // namespace vel::game
