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
    // While on, placement, drops, Paste Here and the move gizmo's centre
    // rest what they move on the surface under the cursor (any shown
    // object, else the ground), snapped within the surface's plane.
    virtual bool GetSurfaceOption() = 0;
    virtual void SetSurfaceOption(bool on) = 0;
    // Turned to the surface's normal too (one object or a whole set).
    virtual bool GetAlignToNormalOption() = 0;
    virtual void SetAlignToNormalOption(bool on) = 0;
    // While true (Alt held), surfaces are passed over: the ground and the
    // view's plane as without the option.
    virtual void SetSurfacesHeldOff(bool off) = 0;
    // The gizmo along the target's own axes; a set's are its primary
    // object's, except for scaling, which a set does along the world's.
    virtual bool GetLocalAxesOption() = 0;
    virtual void SetLocalAxesOption(bool on) = 0;
    // Where placement would rest an object's base under a client point;
    // false when the ray meets nothing.
    virtual bool GetRestPoint(const POINT& point, plat::Vector3& at) = 0;
    // How far the move being dragged has taken its target; false outside one.
    virtual bool GetDragOffset(plat::Vector3& offset) = 0;

protected:
    ~IManipulator() = default;
};

} // namespace vel::edit
