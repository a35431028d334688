#pragma once

#include <cstdint>
#include <vector>

#include "engine/RenderSurface.h"

namespace vel::game
{

// An OpenGL 3.3 core context without any display (EGL surfaceless, as Mesa
// offers it) drawing into a framebuffer object of a fixed size. Used by the
// engine's tests and the command-line renderer.
class OffscreenSurface final : public IRenderSurface
{
public:
    // Throws zep::Error when no such context can be made.
    OffscreenSurface(int width, int height);
    ~OffscreenSurface();
    OffscreenSurface(const OffscreenSurface&) = delete;
    OffscreenSurface& operator=(const OffscreenSurface&) = delete;

    bool MakeCurrent() override;
    void DoneCurrent() override;
    void SwapBuffers() override;
    GLProc GetProcAddress(const char* name) override;
    unsigned DefaultFramebuffer() const override { return m_framebuffer; }
    int PixelWidth() const override { return m_width; }
    int PixelHeight() const override { return m_height; }
    double DevicePixelRatio() const override { return 1.0; }

    // The framebuffer's pixels as RGBA rows, top row first.
    std::vector<std::uint8_t> ReadPixels();

private:
    int m_width;
    int m_height;
    void* m_display = nullptr;
    void* m_context = nullptr;
    unsigned m_framebuffer = 0;
    unsigned m_colour = 0;
    unsigned m_depth = 0;
};

} // namespace vel::game
