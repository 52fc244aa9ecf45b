#pragma once
// TrueType fonts through SDL_ttf: one open font per file, resized on demand. Used for the scene's text
// labels and for the rank glyphs of the card art. Fonts come from the system's DejaVu family
// (package fonts-dejavu-core); SPIDER_FONT_DIR may point elsewhere.
#include "art/Glyphs.h"

#include <map>
#include <set>
#include <string>

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace Tindra::Host::Sdl {

class FontCache : public Art::IGlyphs
{
  public:
    FontCache();           // initialises SDL_ttf (reference-counted by the library)
    ~FontCache() override; // closes the fonts and releases SDL_ttf
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    bool Ready() const { return _ready; }

    // The font file at a point size (pixels, as we render at 72 dpi); null when it cannot be opened,
    // which is logged once per file.
    TTF_Font* Get(const std::string& file, int pointSize);

    Art::Canvas RenderInk(const std::string& file, const std::string& text, int pointSize) override;

    // One line of text, white, blended; the caller frees it. Null when the font is missing or the text
    // is empty.
    SDL_Surface* RenderLine(const std::string& file, const std::string& text, int pointSize);
    // Width and height in pixels of one line at the size; {0, 0} when the font is missing.
    std::pair<int, int> Measure(const std::string& file, const std::string& text, int pointSize);

    static std::string PathOf(const std::string& file);
    static constexpr const char* Regular = "DejaVuSans.ttf";
    static constexpr const char* Bold = "DejaVuSans-Bold.ttf";

  private:
    struct Open
    {
        TTF_Font* font = nullptr;
        int pointSize = 0;
    };
    bool _ready = false;
    std::map<std::string, Open> _fonts;
    std::set<std::string> _missing;
};

} // namespace Tindra::Host::Sdl
