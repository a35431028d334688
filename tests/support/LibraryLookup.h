#pragma once

#include <string>
#include <vector>

#include "engine/Library.h"

// The library object with `key`, searched through every group and
// subgroup; empty when there is none.
inline ObjHandle<vel::edit::ILibraryObject> FindLibraryObject(vel::edit::ILibrary& library, const std::string& key)
{
    using namespace vel::edit;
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
