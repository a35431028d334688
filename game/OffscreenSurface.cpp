/*
 * Creates an OpenGL 3.3 core context with no window behind it and gives it a framebuffer object to
 * draw into. The constructor opens the display, makes the context, attaches colour and depth
 * storage and then releases the context, so a caller must call MakeCurrent before its own GL
 * calls. Drawing goes to DefaultFramebuffer; ReadPixels then copies the picture out and releases
 * the context again.
 */
#include "game/OffscreenSurface.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "foundation/Error.h"

namespace vel::game
{

OffscreenSurface::OffscreenSurface(int width, int height) : m_width(width), m_height(height)
{
    // The function belongs to an EGL extension, so it is looked up at run time. A null result
    // leads to EGL_NO_DISPLAY and the error below.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = getPlatformDisplay
                             ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                             : EGL_NO_DISPLAY;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        throw zep::Error("Off-screen rendering needs EGL with Mesa's surfaceless platform");
    m_display = display;
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // EGL's current API starts out as OpenGL ES, so desktop OpenGL must be bound before
    // eglCreateContext, or the core profile attributes would not apply.
    eglBindAPI(EGL_OPENGL_API);
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs == 0)
        config = nullptr; // surfaceless contexts need no config
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        eglTerminate(display);
        throw zep::Error("Off-screen rendering: no OpenGL 3.3 core context");
    }
    m_context = context;
    MakeCurrent();

    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glGenRenderbuffers(1, &m_colour);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colour);
    glGenRenderbuffers(1, &m_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth);
    // The status is kept in a variable because it has to be read while the context is current, and
    // the context is released before the throw.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    DoneCurrent();
    if (!complete)
        throw zep::Error("Off-screen rendering: the framebuffer is incomplete");
}

OffscreenSurface::~OffscreenSurface()
{
    // Names can be deleted only in the context that owns them, so they are skipped when it cannot
    // be made current.
    if (MakeCurrent())
    {
        glDeleteFramebuffers(1, &m_framebuffer);
        glDeleteRenderbuffers(1, &m_colour);
        glDeleteRenderbuffers(1, &m_depth);
    }
    DoneCurrent();
    // The display stays initialised: it is shared by the whole process, and
    // terminating it unloads Mesa's driver under any other user.
    eglDestroyContext(m_display, m_context);
}

bool OffscreenSurface::MakeCurrent()
{
    // With no surface for drawing or reading, GL output has nowhere to go until a framebuffer
    // object is bound.
    return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE;
}

void OffscreenSurface::DoneCurrent()
{
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void OffscreenSurface::SwapBuffers()
{
    // Nothing to present: the pixels stay in the framebuffer for ReadPixels.
    MakeCurrent();
    // Waits until the drawing is done. The context stays current afterwards, unlike after
    // ReadPixels.
    glFinish();
}

IRenderSurface::GLProc OffscreenSurface::GetProcAddress(const char* name)
{
    return reinterpret_cast<GLProc>(eglGetProcAddress(name));
}

std::vector<std::uint8_t> OffscreenSurface::ReadPixels()
{
    // Four bytes a pixel: at 100 by 50 a row is 400 bytes and the buffer 20000.
    const std::size_t row = static_cast<std::size_t>(m_width) * 4;
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(m_height));
    MakeCurrent();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_framebuffer);
    // Rows must be packed without gaps to fit the buffer. An alignment of 8 left over from drawing
    // would stretch a 12-byte row, at width 3, to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    DoneCurrent();
    // GL's rows run bottom to top.
    for (int y = 0; y < m_height / 2; ++y)
        std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(row * y),
                         pixels.begin() + static_cast<std::ptrdiff_t>(row * (y + 1)),
                         pixels.begin() + static_cast<std::ptrdiff_t>(row * (m_height - 1 - y)));
    return pixels;
}

} // namespace vel::game
