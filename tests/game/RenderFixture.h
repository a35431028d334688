// A world drawing into an off-screen surface (Mesa's software renderer),
// with the frame's pixels at hand: what the renderer's tests share.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "game/OffscreenSurface.h"
#include "game/World.h"
#include "tests/support/LibraryLookup.h"

namespace vel::test
{

using namespace vel::edit;
using vel::game::Manipulator;

constexpr int Width = 200, Height = 150;

// Passes everything to an off-screen surface and counts the frames drawn.
struct Counting final : IRenderSurface
{
    explicit Counting(game::OffscreenSurface& s) : surface(s) {}
    bool MakeCurrent() override { return surface.MakeCurrent(); }
    void DoneCurrent() override { surface.DoneCurrent(); }
    void SwapBuffers() override
    {
        ++frames;
        surface.SwapBuffers();
    }
    GLProc GetProcAddress(const char* name) override { return surface.GetProcAddress(name); }
    unsigned DefaultFramebuffer() const override { return surface.DefaultFramebuffer(); }
    int PixelWidth() const override { return surface.PixelWidth(); }
    int PixelHeight() const override { return surface.PixelHeight(); }
    double DevicePixelRatio() const override { return 1; }
    game::OffscreenSurface& surface;
    int frames = 0;
};

struct Pixel
{
    int r, g, b;
    bool operator==(const Pixel&) const = default;
};

class RenderTest : public ::testing::Test
{
protected:
    RenderTest() : surface(Width, Height), counting(surface), world({&counting, Width, Height, false})
    {
        world.Initialize();
        sky = Frame(2, 2);
    }
    ~RenderTest() override { world.Shutdown(); }

    // Draws a frame and reads one pixel of it.
    Pixel Frame(int x, int y)
    {
        world.RunFrame();
        pixels = surface.ReadPixels();
        return At(x, y);
    }
    Pixel At(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * Width + static_cast<std::size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // How many pixels of the last frame satisfy `test`.
    int Count(const std::function<bool(const Pixel&)>& test) const
    {
        int n = 0;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                n += test(At(x, y)) ? 1 : 0;
        return n;
    }
    IMap& Map() { return *world.GetMap(); }
    ObjHandle<IMapObject> Create(const std::string& key)
    {
        return Map().CreateObject(FindLibraryObject(*world.GetLibrary(), key));
    }
    void Select(const ObjHandle<IMapObject>& object) { world.Attach(Map().CreateControl(object, {})); }
    // The middle of the move gizmo's X arrow of the attached object.
    glm::vec3 XArrowMiddle()
    {
        Manipulator::Shape shape;
        EXPECT_TRUE(world.GetManipulatorState().GetShape(world.GetCameraState(), shape));
        EXPECT_EQ(shape.lines.at(0).handle, Manipulator::Handle::AxisX);
        return (shape.lines.at(0).a + shape.lines.at(0).b) * 0.5f;
    }
    POINT Screen(const glm::vec3& p)
    {
        const glm::vec3 s = world.GetCameraState().Project(p);
        return {static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y))};
    }

    game::OffscreenSurface surface;
    Counting counting;
    game::World world;
    std::vector<std::uint8_t> pixels;
    Pixel sky{};
};

} // namespace vel::test
