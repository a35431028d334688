#pragma once

// The document's way to the engine, shared by its files.
#include "app/MapEditorDoc.h"
#include "engine/Assemblies.h"
#include "engine/Edit.h"
#include "engine/World.h"

inline vel::edit::IEdit* CMapEditorDoc::Edit() const
{
    return m_world->GetEdit();
}

inline vel::edit::IMap* CMapEditorDoc::Map() const
{
    return Edit()->GetMap();
}

inline vel::edit::IManipulator* CMapEditorDoc::Manipulator() const
{
    return Edit()->GetManipulator();
}

namespace docengine
{

// Same object: the same pointer, or two handles the engine calls the same.
template <class T>
bool IsSame(const ObjHandle<T>& a, const ObjHandle<T>& b)
{
    if (a.Get() == b.Get())
        return true;
    return a && b && a->GetIdentity()->IsSame(b->GetIdentity());
}

} // namespace docengine
