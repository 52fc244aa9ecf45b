/*
 * Opens TrueType fonts on demand and turns text into sizes, SDL surfaces or cropped coverage
 * canvases. Measuring and drawing both reach their font through Get, which keeps one handle per
 * file name and resizes it in place. A returned font therefore has the requested size only until
 * the next Get for that file with another size. If SDL_ttf did not start, Get returns null and its
 * callers give back empty results.
 */
#include "host/sdl/SdlFonts.h"

#include "host/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <filesystem>

namespace Tindra::Host::Sdl {

using Art::Canvas;

FontCache::FontCache()
{
    _ready = TTF_Init() == 0;
    if (!_ready)
        Log::Error(std::string("fonts: SDL_ttf did not start (") + TTF_GetError() + "); texts are not drawn");
}

FontCache::~FontCache()
{
    // Fonts have to be closed while SDL_ttf is still running, so this loop comes before TTF_Quit.
    for (auto& [file, open] : _fonts)
        if (open.font)
            TTF_CloseFont(open.font);
    if (_ready)
        TTF_Quit();
}

std::string FontCache::PathOf(const std::string& file)
{
    // A variable set to an empty string counts as unset.
    if (const char* dir = std::getenv("SPIDER_FONT_DIR"); dir && *dir)
        return std::string(dir) + "/" + file;
    return "/usr/share/fonts/truetype/dejavu/" + file;
}

TTF_Font* FontCache::Get(const std::string& file, int pointSize)
{
    if (!_ready || pointSize < 1)
        return nullptr;
    auto it = _fonts.find(file);
    if (it == _fonts.end()) {
        // A file that failed once is not tried again by this cache, even if it is installed later.
        if (_missing.count(file))
            return nullptr;
        const std::string path = PathOf(file);
        TTF_Font* font = TTF_OpenFont(path.c_str(), pointSize);
        if (!font) {
            _missing.insert(file);
            Log::Warning("fonts: cannot open " + path + " (" + TTF_GetError() +
                         "); install fonts-dejavu-core or set SPIDER_FONT_DIR");
            return nullptr;
        }
        it = _fonts.emplace(file, Open{font, pointSize}).first;
    }
    if (it->second.pointSize != pointSize) {
        TTF_SetFontSize(it->second.font, pointSize);
        it->second.pointSize = pointSize;
    }
    return it->second.font;
}

SDL_Surface* FontCache::RenderLine(const std::string& file, const std::string& text, int pointSize)
{
    if (text.empty())
        return nullptr;
    TTF_Font* font = Get(file, pointSize);
    if (!font)
        return nullptr;
    return TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
}

std::pair<int, int> FontCache::Measure(const std::string& file, const std::string& text, int pointSize)
{
    TTF_Font* font = Get(file, pointSize);
    if (!font)
        return {0, 0};
    int w = 0, h = 0;
    // Empty text has no width but keeps the font's line height, whereas a missing font gives zero
    // for both.
    if (text.empty())
        return {0, TTF_FontHeight(font)};
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0)
        return {0, 0};
    return {w, h};
}

Canvas FontCache::RenderInk(const std::string& file, const std::string& text, int pointSize)
{
    SDL_Surface* raw = RenderLine(file, text, pointSize);
    if (!raw)
        return {};
    // ARGB8888 puts alpha in the top byte of each 32-bit pixel, which alphaAt relies on.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    if (!s)
        return {};
    auto alphaAt = [s](int x, int y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
        return uint8_t(p >> 24);
    };
    // The box starts inverted, so text without a visible pixel, such as a lone space, never sets
    // x1 and yields an empty canvas.
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (alphaAt(x, y) > 0) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    Canvas ink;
    if (x1 >= x0 && y1 >= y0) {
        // Both edges are inclusive: ink in columns 3 to 7 needs a width of 5.
        ink = Canvas(x1 - x0 + 1, y1 - y0 + 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const float a = float(alphaAt(x, y)) / 255.f;
                float* p = ink.At(x - x0, y - y0);
                p[0] = p[1] = p[2] = p[3] = a;
            }
    }
    SDL_FreeSurface(s);
    return ink;
}

} // namespace Tindra::Host::Sdl
