#pragma once
// A scene renderer drawing with SDL's software renderer into a surface of its own, in the window's usual
// pixel format: what the renderer's tests compare pixel by pixel. It paints every picture at its own size
// at once (no stand-ins of another size), so that two of them differ only by what a test sets apart.
#include "art/CardArt.h"
#include "host/sdl/SceneRenderer.h"
#include "host/sdl/SdlFonts.h"

#include <SDL.h>

#include <cstdint>
#include <memory>

namespace Tindra::Host::Sdl::Testing {

struct OffscreenScene
{
    OffscreenScene(int width, int height, Art::CardArt& art, FontCache& fonts)
        : width(width), height(height),
          surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888)),
          renderer(surface ? SDL_CreateSoftwareRenderer(surface) : nullptr)
    {
        if (renderer) {
            scene = std::make_unique<SceneRenderer>(renderer, art, fonts);
            scene->SetPaintBudgetSeconds(1e9);
        }
    }
    OffscreenScene(const OffscreenScene&) = delete;
    OffscreenScene& operator=(const OffscreenScene&) = delete;
    ~OffscreenScene()
    {
        scene.reset();
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (surface)
            SDL_FreeSurface(surface);
    }

    // A frame of a window of w x h pixels, flushed into the surface.
    void Draw(int w, int h)
    {
        WindowMetrics m;
        m.pointsWidth = m.pixelsWidth = w;
        m.pointsHeight = m.pixelsHeight = h;
        scene->Draw(m);
        SDL_RenderFlush(renderer);
    }
    void Draw() { Draw(width, height); }
    uint32_t Pixel(int x, int y) const
    {
        return static_cast<const uint32_t*>(surface->pixels)[size_t(y) * size_t(surface->pitch / 4) + size_t(x)] &
               0xffffffu;
    }

    const int width, height;
    SDL_Surface* const surface;
    SDL_Renderer* const renderer;
    std::unique_ptr<SceneRenderer> scene;
};

} // namespace Tindra::Host::Sdl::Testing
