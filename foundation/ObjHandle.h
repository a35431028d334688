#pragma once

#include <concepts>
#include <utility>

#include "foundation/HandleLink.h"
#include "foundation/Object.h"

namespace zep
{

// A counted reference to `T` together with an owner that decides what
// happens when the object's count drops to zero. Handles with an owner also
// keep the copy tree of HandleLink. An empty handle has a null object.
template <class T>
class ObjHandle : public HandleLink
{
public:
    ObjHandle() = default;

    ObjHandle(T* object, Object* owner) : m_object(object), m_owner(owner) { Acquire(); }

    ObjHandle(const ObjHandle& other) : HandleLink() { TakeFrom(other, other.m_object, other.m_owner); }

    template <class U>
        requires std::convertible_to<U*, T*>
    ObjHandle(const ObjHandle<U>& other) // NOLINT: converts like a pointer
    {
        TakeFrom(other, other.m_object, other.m_owner);
    }

    ObjHandle& operator=(const ObjHandle& other)
    {
        if (&other != this)
        {
            Release();
            TakeFrom(other, other.m_object, other.m_owner);
        }
        return *this;
    }

    template <class U>
        requires std::convertible_to<U*, T*>
    ObjHandle& operator=(const ObjHandle<U>& other)
    {
        if (static_cast<const HandleLink*>(&other) != this)
        {
            Release();
            TakeFrom(other, other.m_object, other.m_owner);
        }
        return *this;
    }

    ~ObjHandle() { Release(); }

    T* Get() const { return m_object; }
    Object* GetOwner() const { return m_owner; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

    // Drops the object and the owner, leaving an empty handle.
    void Release()
    {
        Object* owner = std::exchange(m_owner, nullptr);
        T* object = std::exchange(m_object, nullptr);
        if (owner)
            --static_cast<ObjReference*>(owner)->refCount;
        Detach(owner);
        if (object && --static_cast<ObjReference*>(object)->refCount == 0 && owner)
            owner->ReleaseObject(object);
    }

private:
    template <class U>
    friend class ObjHandle;

    void Acquire()
    {
        if (m_owner)
            ++static_cast<ObjReference*>(m_owner)->refCount;
        if (m_object)
            ++static_cast<ObjReference*>(m_object)->refCount;
    }

    // Copies `source`'s object and owner and, when there is an owner, joins
    // the tree as its last copy. Copies change the tree but not the value of
    // `source`, hence the const_cast.
    void TakeFrom(const HandleLink& source, T* object, Object* owner)
    {
        m_object = object;
        m_owner = owner;
        Acquire();
        if (m_owner)
            LinkAsCopyOf(const_cast<HandleLink&>(source));
    }

    T* m_object = nullptr;
    Object* m_owner = nullptr;
};

// Two handles kept together, the item data of the library and trace trees.
struct ObjHandlePair
{
    ObjHandlePair() = default;

    template <class A, class B>
    ObjHandlePair(const ObjHandle<A>& a, const ObjHandle<B>& b) : first(a), second(b)
    {
    }

    // Members are destroyed in reverse order: `second` goes before `first`.
    ObjHandle<Object> first;
    ObjHandle<Object> second;
};

// A new handle on the same object and owner, seen as a `T`; empty when the
// object is not one.
template <class T, class U>
ObjHandle<T> HandleCast(const ObjHandle<U>& handle)
{
    T* object = dynamic_cast<T*>(handle.Get());
    return object ? ObjHandle<T>(object, handle.GetOwner()) : ObjHandle<T>();
}

} // namespace zep

using zep::HandleCast;
using zep::ObjHandle;
using zep::ObjHandlePair;
