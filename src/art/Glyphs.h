#pragma once
// Where the art gets its letters: the rank glyphs and the court letters come from a TrueType font that
// the art cannot open itself (no host library here). The SDL backend answers with SDL_ttf; tests answer
// with a deterministic stand-in, so every picture can be painted and checked without a display.
#include "art/Canvas.h"

#include <string>

namespace Tindra::Art {

class IGlyphs
{
  public:
    virtual ~IGlyphs() = default;

    // The text's coverage in white, cropped to its ink (no side bearings or line gap): what a glyph
    // picture scales into its box. `font` is a file name as art.json gives it, `pixelSize` the size to
    // rasterise at. Empty when the font is missing.
    virtual Canvas RenderInk(const std::string& font, const std::string& text, int pixelSize) = 0;
};

// Scales a white coverage mask (from RenderInk) into the box (x, y, w, h) in the colour, by area
// averaging, so a glyph rendered large stays smooth when it lands small.
void DrawMask(Canvas& target, const Canvas& mask, float x, float y, float w, float h, Rgba colour);

} // namespace Tindra::Art
