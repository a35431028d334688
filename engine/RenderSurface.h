#pragma once

namespace vel
{

// What the engine renders into: a window's OpenGL surface in the editor, an
// off-screen framebuffer in tests and command-line tools. The engine makes it
// current around its drawing and resolves GL functions through it, so no GL
// or window-system header appears here.
class IRenderSurface
{
public:
    using GLProc = void (*)();

    virtual bool MakeCurrent() = 0;
    virtual void DoneCurrent() = 0;
    virtual void SwapBuffers() = 0;
    virtual GLProc GetProcAddress(const char* name) = 0;
    // The framebuffer the engine draws into while the surface is current.
    virtual unsigned DefaultFramebuffer() const = 0;
    virtual int PixelWidth() const = 0;
    virtual int PixelHeight() const = 0;
    // Device pixels per input-coordinate unit (points given to IView).
    virtual double DevicePixelRatio() const = 0;
    // Raised each time the surface's pixels were lost (the window was shown
    // or uncovered): the engine then draws even when nothing else changed.
    virtual unsigned long long ExposeCount() const { return 0; }

protected:
    ~IRenderSurface() = default;
};

} // namespace vel
