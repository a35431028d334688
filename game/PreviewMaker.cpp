/*
 * Draws one library object into a square RGBA picture with a transparent background. Each call
 * builds a small map with that object, frames it with a camera, draws it through the renderer and
 * reads the pixels back. The surface and renderer are kept between calls of the same size, since
 * making a context is slow.
 */
#include "game/PreviewMaker.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "foundation/Error.h"
#include "game/Camera.h"
#include "game/MapModel.h"
#include "game/OffscreenSurface.h"
#include "game/Renderer.h"

namespace vel::game
{

namespace
{

// Three-quarters above: 45 degrees round, 30 up.
constexpr float PreviewYaw = glm::quarter_pi<float>(), PreviewPitch = glm::pi<float>() / 6;
// The model fills this share of the picture.
constexpr float PreviewFill = 0.95f;

} // namespace

PreviewMaker::PreviewMaker(std::shared_ptr<const LibraryData> library) : m_library(std::move(library)) {}

PreviewMaker::~PreviewMaker()
{
    // GL objects go while their context is current.
    if (m_renderer && m_surface && m_surface->MakeCurrent())
    {
        m_renderer.reset();
        m_surface->DoneCurrent();
    }
    // The renderer is still here only if its context could not be made current, so it is told to
    // give the context up before it is destroyed.
    if (m_renderer)
        m_renderer->AbandonContext();
}

bool PreviewMaker::Render(const std::string& kindKey, int size, std::vector<unsigned char>& rgba)
{
    // On this and the other failures `rgba` is left as the caller passed it.
    if (size <= 0 || !m_library->Find(kindKey))
        return false;
    try
    {
        // The surface is square, so its width alone tells the size. A new size brings a new
        // context, and the renderer is made again for it.
        if (!m_surface || m_surface->PixelWidth() != size)
        {
            m_renderer.reset();
            m_surface = std::make_unique<OffscreenSurface>(size, size);
        }
        if (!m_surface->MakeCurrent())
            return false;
        if (!m_renderer)
            m_renderer = std::make_unique<Renderer>();
        // A throwaway map with one untransformed object, so its bounds are the bounds to frame.
        MapModel map(m_library);
        map.CreateObject(kindKey, Transform{});
        const Aabb box = map.Bounds();
        Camera camera;
        camera.SetViewport(size, size);
        glm::vec3 target;
        float distance = 1;
        camera.Framing(box, PreviewFill, target, distance);
        camera.Place(0, target, distance, PreviewYaw, PreviewPitch);
        FrameState state;
        state.grid = false;
        m_renderer->SetFullDetail(true); // however small, the model in full
        m_renderer->Draw(map, camera, state, nullptr, Manipulator::Handle::None, m_surface->DefaultFramebuffer(), size,
                         size);
        std::vector<std::uint8_t> pixels = m_surface->ReadPixels();
        m_surface->DoneCurrent();
        // The sky the renderer clears to becomes transparent.
        const std::uint8_t sky[3] = {pixels[0], pixels[1], pixels[2]};
        // The first pixel, the top left corner, gives the sky colour, as the framing leaves a
        // margin round the model. One step of difference a channel is allowed for rounding: with a
        // sky value of 120, 119 to 121 match.
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
        {
            if (std::abs(pixels[i] - sky[0]) <= 1 && std::abs(pixels[i + 1] - sky[1]) <= 1 &&
                std::abs(pixels[i + 2] - sky[2]) <= 1)
                pixels[i + 3] = 0;
        }
        rgba.assign(pixels.begin(), pixels.end());
        return true;
    }
    catch (const zep::Error&)
    {
        return false; // no off-screen OpenGL here
    }
}

} // namespace vel::game
