#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/History.h"
#include "engine/Library.h"
#include "engine/Manipulator.h"
#include "engine/Map.h"
#include "engine/Trace.h"

namespace vel::edit
{

// Library folders read apart from any world, on any thread (ReadLibrary
// Folders), for IEdit::UseLibrary.
class ILibraryRead
{
public:
    virtual ~ILibraryRead() = default;
};

class IEdit
{
public:
    virtual ILibrary* GetLibrary() = 0;
    virtual IMap* GetMap() = 0;
    virtual IManipulator* GetManipulator() = 0;
    virtual IHistory* GetHistory() = 0;
    // Loads the built-in library and the model files of these folders, in
    // order, replacing the folders given before. Returns the number of
    // objects read from the folders; files that cannot be read are skipped
    // and logged.
    // A model whose key a built-in kind has takes that kind's place.
    virtual int SetLibraryFolders(const std::vector<std::string>& folders) = 0;
    // How many built-in kinds the folders' models replaced at the last
    // SetLibraryFolders or UseLibrary.
    virtual int GetReplacedKindCount() = 0;
    // SetLibraryFolders with the folders read already (ReadLibraryFolders):
    // the library is put in use and the open map bound to it. Returns the
    // number of objects read from the folders.
    virtual int UseLibrary(std::unique_ptr<ILibraryRead> read) = 0;
    // The definitions file of the built-in kinds' properties (empty: none),
    // declared under what the library folders' files declare. Returns why
    // the file was refused ("FILE: REASON"; the definitions stay as they
    // were), else empty. Kept for every library read later.
    virtual std::string SetKindDefinitionsFile(const std::string& path) = 0;
    // Where imported model files are kept as meshes, so that library
    // folders open again without importing each file anew (empty: nowhere).
    virtual void SetMeshCacheFolder(const std::string& folder) = 0;
    // A preview maker over the library as it is now.
    virtual std::unique_ptr<IPreviewMaker> CreatePreviewMaker() = 0;

protected:
    ~IEdit() = default;
};

} // namespace vel::edit
