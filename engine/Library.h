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
};

// The library object with `key`, searched through every group and
// subgroup; empty when there is none.
inline ObjHandle<ILibraryObject> FindLibraryObject(ILibrary& library, const std::string& key)
{
    std::vector<ObjHandle<ILibraryGroup>> pending;
    for (unsigned g = 0; g < library.GetGroupCount(); ++g)
        pending.push_back(library.GetGroup(static_cast<int>(g)));
    while (!pending.empty())
    {
        ObjHandle<ILibraryGroup> group = pending.back();
        pending.pop_back();
        for (ObjHandle<ILibraryObject> o = group->GetFirstObject(); o; group->GetNextObject(o))
            if (o->GetKey() == key)
                return o;
        for (ObjHandle<ILibraryGroup> s = group->GetFirstSubgroup(); s; group->GetNextSubgroup(s))
            pending.push_back(s);
    }
    return {};
}

} // namespace vel::edit
