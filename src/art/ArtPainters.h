#pragma once
// The painters behind CardArt, one family per file (FaceArt, BackArt, TableArt, UiArt). Internal to the
// art: sizes are pixels, styles come from ArtSet.
#include "art/ArtStyle.h"
#include "art/Canvas.h"

#include <string>
#include <vector>

namespace Tindra::Art {

class IGlyphs;

namespace Painters {

// FaceArt.cpp
Canvas Basis(const ArtSet& set, const FaceStyle& style, int w, int h);
Canvas Face(const FaceStyle& style, IGlyphs& glyphs, int suit, int rank, int w, int h);
Canvas Rank(const FaceStyle& style, IGlyphs& glyphs, bool red, int rank, int w, int h);
Canvas SuitGlyph(const FaceStyle& style, int suit, int w, int h);

// BackArt.cpp
Canvas Back(const ArtSet& set, const BackStyle& style, int w, int h);

// TableArt.cpp
Canvas Table(const TableStyle& style, int w, int h);

// UiArt.cpp
Canvas Shadow(const ArtSet& set, int w, int h);
Canvas Overlay(const ArtSet& set, int w, int h);
Canvas Highlight(const ArtSet& set, int w, int h, float pixelsPerUnit);
Canvas HintFrame(const ArtSet& set, int w, int h, float pixelsPerUnit);
Canvas SpiderEmblem(const ArtSet& set, int w, int h);
Canvas Foundation(const ArtSet& set, int w, int h);
Canvas EmptyPile(const ArtSet& set, int w, int h);
Canvas StockPile(const ArtSet& set, int w, int h);

// UiShapes.cpp, UiIcons.cpp: the pictures of the screen-space UI, painted white with alpha so that the
// sprite's tint colours them (the shadow black, the cups in their own metals). The name lists are the
// ids after "ui/", "ui/icon/" and "ui/cup/", in the order of the index the painters take.
const std::vector<std::string>& UiShapeNames();
const std::vector<std::string>& UiIconNames();
const std::vector<std::string>& UiCupNames();
// pixelsPerPoint turns the radii and strokes given in UI points into pixels.
Canvas UiShape(int shape, int w, int h, float pixelsPerPoint);
// How far in from its ends a shape painted at this size is alike: every column at least x pixels in from
// both sides is the same, and so is every row y pixels in; painted at any other size at least as large
// as twice that, the ends are the same pixels. Zero on an axis where no such margin holds. Where both
// hold, the pixels in from both are opaque white.
struct UiShapeAlike
{
    int x = 0, y = 0;
};
UiShapeAlike UiShapeAlikeBeyond(int shape, int w, int h, float pixelsPerPoint);
Canvas UiIcon(int icon, int w, int h);
Canvas UiCup(int cup, int w, int h);

// Shared by the painters: the corner radius of anything card-shaped at this size. A slot or frame may
// be stretched over a row or a column, so the card width is guessed from the shorter side.
float CardCornerRadius(const ArtSet& set, int w, int h);

// A suit shape with the style's finish (flat, gradient, outline, emboss) at a pixel centre and height.
void DrawSuit(Canvas& canvas, const FaceStyle& style, int suit, Vec2 centre, float height, bool upsideDown = false);
// The spider emblem centred in a box of the given height.
void DrawSpider(Canvas& canvas, Vec2 centre, float height, Rgba colour);

} // namespace Painters
} // namespace Tindra::Art
