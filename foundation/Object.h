#pragma once

#include <cstdint>

namespace zep
{

// The one reference count of a counted object. Every counted class derives
// from it virtually, so an object that implements several counted interfaces
// still has a single count.
struct ObjReference
{
    std::int32_t refCount = 0;
};

// Base of every counted object that handles can name as object or owner.
class Object : public virtual ObjReference
{
public:
    virtual ~Object();

    // Called on an owner when a handle naming it has dropped the last count
    // of `object`. The default deletes the object.
    virtual void ReleaseObject(Object* object);
};

} // namespace zep
