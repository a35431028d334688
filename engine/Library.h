#pragma once

#include <string>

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

} // namespace vel::edit
