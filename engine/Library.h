#pragma once

#include <string>
#include <vector>

#include "engine/EngineObject.h"

namespace vel::edit
{

class ILibraryGroup;
class ILibraryObject;

// The engine's catalogue of placeable objects: groups of objects and
// subgroups. Cursors are handles that GetNext... replaces by the next item
// and empties after the last.
class ILibrary
{
public:
    virtual ObjHandle<ILibraryGroup> GetGroup(int index) = 0;
    virtual unsigned GetGroupCount() = 0;

protected:
    ~ILibrary() = default;
};

class ILibraryGroup : public IEngineObject
{
public:
    virtual ObjHandle<ILibraryObject> GetFirstObject() = 0;
    virtual void GetNextObject(ObjHandle<ILibraryObject>& cursor) = 0;
    virtual ObjHandle<ILibraryGroup> GetFirstSubgroup() = 0;
    virtual void GetNextSubgroup(ObjHandle<ILibraryGroup>& cursor) = 0;
    virtual std::string GetName() = 0;
};

class ILibraryObject : public IEngineObject
{
public:
    // The map group that lists objects of this kind.
    virtual int GetMapGroup() = 0;
    // The stable lookup key ("Props/Crate"); never a file path.
    virtual std::string GetKey() = 0;
    virtual std::string GetName() = 0;
    // The model file it was read from; empty for the built-in kinds.
    virtual std::string GetSourceFile() = 0;
};

// Draws small pictures of library kinds off-screen, without a display:
// the kind's model alone, lit from above, seen from three-quarters above.
// Made on the UI thread from the library as it stands; used afterwards by
// one thread at a time, any thread (it makes its own OpenGL context).
class IPreviewMaker
{
public:
    virtual ~IPreviewMaker() = default;
    // RGBA rows, top first, `size` pixels square; the background is
    // transparent. False when the kind is not in the library or nothing
    // could be drawn (no OpenGL without a display, say).
    virtual bool Render(const std::string& kindKey, int size, std::vector<unsigned char>& rgba) = 0;
};

// Visits every library object through every group and subgroup until
// `visit` returns true; returns that object (empty when none did).
template <class Visit>
ObjHandle<ILibraryObject> FindInLibrary(ILibrary& library, Visit visit)
{
    std::vector<ObjHandle<ILibraryGroup>> pending;
    for (unsigned g = 0; g < library.GetGroupCount(); ++g)
        pending.push_back(library.GetGroup(static_cast<int>(g)));
    while (!pending.empty())
    {
        ObjHandle<ILibraryGroup> group = pending.back();
        pending.pop_back();
        for (ObjHandle<ILibraryObject> o = group->GetFirstObject(); o; group->GetNextObject(o))
            if (visit(o))
                return o;
        for (ObjHandle<ILibraryGroup> s = group->GetFirstSubgroup(); s; group->GetNextSubgroup(s))
            pending.push_back(s);
    }
    return {};
}

// The library object with `key`; empty when there is none.
inline ObjHandle<ILibraryObject> FindLibraryObject(ILibrary& library, const std::string& key)
{
    return FindInLibrary(library, [&](const ObjHandle<ILibraryObject>& o) { return o->GetKey() == key; });
}

} // namespace vel::edit
