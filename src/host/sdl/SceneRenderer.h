#pragma once
// Draws the scene registry (sprites, text labels, meshes) through an SDL renderer, in the order of
// (sorting layer, sorting order, kind, registration), kind being sprites, then meshes, then texts.
// Pictures are painted at the pixel size they cover on screen and kept as textures per id and size; a
// texture not used for a while is dropped when the cache grows past its budget. The screen-space UI layer
// (host/UiLayer.h) draws last, over the table, each command inside its clip rectangle.
#include "host/sdl/SdlCoords.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace Tindra::Art {
class CardArt;
}

namespace Tindra::Host::Sdl {

using Art::CardArt;
class FontCache;

class SceneRenderer
{
  public:
    SceneRenderer(SDL_Renderer* renderer, CardArt& art, FontCache& fonts);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears to the camera's background and draws every visible component; does not present. Returns
    // false when a picture was shown from a texture of another size because this frame's painting budget
    // was spent: the caller should draw another frame soon.
    bool Draw(const WindowMetrics& metrics);

    // Drops every texture (the renderer lost them, or the art changed).
    void ClearCache();
    size_t CachedTextures() const { return _textures.size(); }
    // Text lines and pictures rasterised since the renderer was made: a frame that re-rasterises more
    // than what changed shows up here.
    uint64_t TextLinesRasterised() const { return _textLinesRasterised; }
    uint64_t PicturesPainted() const { return _picturesPainted; }

    // Painting time allowed per frame before stand-ins are used (a window resize repaints everything).
    void SetPaintBudgetSeconds(double seconds) { _budgetSeconds = seconds; }

    // The pixel size a sprite's picture is painted at: its drawn size in world units times the node's
    // scale times the camera's pixels per unit, at least one pixel, at most 4096.
    static std::pair<int, int> PicturePixels(float sizeX, float sizeY, float scaleX, float scaleY, float pixelsPerUnit);

  private:
    struct Entry
    {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        uint64_t lastUsedFrame = 0;
    };

    SDL_Texture* Picture(const std::string& id, int w, int h, float pixelsPerUnit, bool sliced, bool& standIn);
    SDL_Texture* TextLine(const std::string& font, const std::string& text, int pointSize, int& w, int& h);
    SDL_Texture* Upload(const std::vector<uint8_t>& rgba, int w, int h);
    void Trim();
    bool DrawUiLayer();

    SDL_Renderer* _renderer;
    CardArt& _art;
    FontCache& _fonts;
    std::unordered_map<std::string, Entry> _textures;
    std::unordered_map<std::string, std::vector<std::string>> _keysById; // for stand-ins
    std::vector<std::string> _unknownIds;
    uint64_t _frame = 0;
    double _budgetSeconds = 0.012;
    double _paintedThisFrame = 0;
    size_t _bytes = 0;
    uint64_t _textLinesRasterised = 0;
    uint64_t _picturesPainted = 0;
};

} // namespace Tindra::Host::Sdl
