#include <gtest/gtest.h>

#include "game/OffscreenSurface.h"
#include "game/World.h"
#include "tests/support/LibraryLookup.h"

using namespace vel;
using namespace vel::edit;

namespace
{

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
    RenderTest() : surface(160, 120), counting(surface), world(vel::CreateWorld({&counting, 160, 120, false}, false))
    {
        world->Initialize();
    }
    ~RenderTest() override
    {
        world->Shutdown();
        vel::ReleaseWorld(world);
    }
    Pixel At(int x, int y)
    {
        const auto pixels = surface.ReadPixels();
        const std::size_t i = (static_cast<std::size_t>(y) * 160 + static_cast<std::size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    IMap& Map() { return *world->GetEdit()->GetMap(); }

    game::OffscreenSurface surface;
    Counting counting;
    game::IWorld* world;
};

TEST_F(RenderTest, DrawsWhatIsPickedAndOnlyWhenSomethingChanged)
{
    const Pixel sky = [&] {
        EXPECT_TRUE(world->RunFrame());
        return At(2, 2);
    }();
    EXPECT_EQ(counting.frames, 1);
    EXPECT_TRUE(world->RunFrame());
    EXPECT_EQ(counting.frames, 1) << "nothing changed, nothing drawn";

    ObjHandle<IMapObject> house = Map().CreateObject(FindLibraryObject(*world->GetEdit()->GetLibrary(), "Buildings/House"));
    ASSERT_TRUE(house);
    world->RunFrame();
    EXPECT_EQ(counting.frames, 2);

    // The camera looks at the origin, where the house stands: the centre
    // pixel shows it, and picking there finds it.
    const POINT centre{80, 60};
    EXPECT_TRUE(IsSameObject(Map().PickObject(&centre), house));
    const Pixel plain = At(80, 60);
    EXPECT_FALSE(plain == sky);

    // Selected, it is drawn in another colour.
    world->GetEdit()->GetManipulator()->Attach(Map().CreateControl(house, {}));
    world->RunFrame();
    EXPECT_EQ(counting.frames, 3);
    EXPECT_FALSE(At(80, 60) == plain);
}

} // namespace
