#pragma once

#include <cstdint>

#include "foundation/ObjHandle.h"

namespace vel
{

class IIdentity;

// Base of every engine object that travels in handles.
class IEngineObject : public virtual zep::Object
{
public:
    // The object's identity: two handles name the same engine object when
    // their identities report IsSame, even if their pointers differ.
    virtual ObjHandle<IIdentity> GetIdentity() = 0;
};

class IIdentity : public IEngineObject
{
public:
    virtual bool IsSame(const ObjHandle<IIdentity>& other) = 0;
    // Equal for identities that report IsSame (different ones may share a
    // value), so that callers can index many objects by identity.
    virtual std::uint64_t GetHashKey() = 0;
};

// True when both handles hold the same engine object (equal pointers, or
// identities that report IsSame). Two empty handles are the same; an empty
// and a full one are not.
template <class A, class B>
bool IsSameObject(const ObjHandle<A>& a, const ObjHandle<B>& b)
{
    if (static_cast<const void*>(a.Get()) == static_cast<const void*>(b.Get()))
        return true;
    if (!a.Get() || !b.Get())
        return false;
    return a->GetIdentity()->IsSame(b->GetIdentity());
}

} // namespace vel
