/*
 * Gives counted objects their default end: deletion through the virtual destructor.
 */
#include "foundation/Object.h"

namespace zep
{

Object::~Object() = default;

void Object::ReleaseObject(Object* object)
{
    delete object;
}

} // namespace zep
