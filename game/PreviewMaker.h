#pragma once

#include <memory>

#include "engine/Library.h"
#include "game/LibraryData.h"

namespace vel::game
{

class OffscreenSurface;
class Renderer;

// Previews drawn by the engine's own renderer into an off-screen surface,
// made on the first render on the thread that renders.
class PreviewMaker final : public edit::IPreviewMaker
{
public:
    explicit PreviewMaker(std::shared_ptr<const LibraryData> library);
    ~PreviewMaker() override;
    bool Render(const std::string& kindKey, int size, std::vector<unsigned char>& rgba) override;

private:
    std::shared_ptr<const LibraryData> m_library;
    std::unique_ptr<OffscreenSurface> m_surface;
    std::unique_ptr<Renderer> m_renderer;
};

} // namespace vel::game
