#pragma once

#include "engine/Map.h"

namespace vel::edit
{

// The gizmo. Modes: 0 none, 1 placement, 2 move, 3 rotate, 4 scale.
class IManipulator
{
public:
    enum Mode
    {
        ModeNone = 0,
        ModePlacement = 1,
        ModeMove = 2,
        ModeRotate = 3,
        ModeScale = 4,
    };

    // An empty handle detaches.
    virtual void Attach(const ObjHandle<IControl>& control) = 0;
    virtual int GetMode() = 0;
    virtual void SetMode(int mode) = 0;
    virtual bool GetMagnetOption() = 0;
    virtual void SetMagnetOption(bool on) = 0;
    // The magnet's step for positions, in units: a power of two from
    // MinGridStep to MaxGridStep (others are brought to the nearest). The
    // ground grid's lines follow it.
    static constexpr float MinGridStep = 0.125f, MaxGridStep = 64.0f;
    virtual float GetGridStep() = 0;
    virtual void SetGridStep(float step) = 0;

protected:
    ~IManipulator() = default;
};

} // namespace vel::edit
