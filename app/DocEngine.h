#pragma once

// The document's way to the engine, shared by its files.
#include "app/MapEditorApp.h"
#include "engine/Edit.h"
#include "engine/World.h"

namespace docengine
{

inline vel::edit::IEdit* Edit()
{
    return theApp.m_pWorld->GetEdit();
}

inline vel::edit::IMap* Map()
{
    return Edit()->GetMap();
}

inline vel::edit::IManipulator* Manipulator()
{
    return Edit()->GetManipulator();
}

// Same object: the same pointer, or two handles the engine calls the same.
template <class T>
bool IsSame(const ObjHandle<T>& a, const ObjHandle<T>& b)
{
    if (a.Get() == b.Get())
        return true;
    return a && b && a->GetIdentity()->IsSame(b->GetIdentity());
}

} // namespace docengine
