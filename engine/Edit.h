#pragma once

#include "engine/Library.h"
#include "engine/Manipulator.h"
#include "engine/Map.h"
#include "engine/Trace.h"

namespace vel::edit
{

class IEdit
{
public:
    virtual ILibrary* GetLibrary() = 0;
    virtual IMap* GetMap() = 0;
    virtual IManipulator* GetManipulator() = 0;

protected:
    ~IEdit() = default;
};

} // namespace vel::edit
