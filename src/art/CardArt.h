#pragma once
// The procedural picture set: every picture id the game names, painted at the exact pixel size it will be
// drawn at, from the style parameters of art.json. Ids:
//   face/<style>/<suit>/<rank>      the centre of a face: pips 2–10, the ace's big suit, a court figure
//   rank/<style>/red|black/<rank>   corner rank glyph        suit/<style>/<suit>   corner suit glyph
//   card/basis/<style>  card/shadow  card/overlay            back/<n> (0..7)       table/<n> (0..8)
//   ui/highlight  ui/hintframe (sliced)  ui/spider_emblem  pile/foundation  pile/empty  pile/stock
//   ui/<shape>  ui/icon/<name>  ui/cup/<metal>   the screen-space UI's shapes, icons and cups
// style 0..16, suit 0..3 (Hearts, Diamonds, Clubs, Spades), rank 0..12 (Ace..King).
#include "art/ArtStyle.h"
#include "art/Canvas.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Tindra::Art {

class IGlyphs;

enum class ArtKind
{
    Face,
    Rank,
    Suit,
    Basis,
    Shadow,
    Overlay,
    Back,
    Table,
    Highlight,
    HintFrame,
    SpiderEmblem,
    Foundation,
    EmptyPile,
    StockPile,
    UiShape,
    UiIcon,
    UiCup
};

struct ArtId
{
    ArtKind kind = ArtKind::Face;
    int style = 0; // face style, back or table number; the shape, icon or cup of a UI picture
    int suit = 0;
    int rank = 0;
    bool red = false;
    bool operator==(const ArtId&) const = default;
};

// None for an id outside the set (unknown word, number out of range, trailing parts).
std::optional<ArtId> ParseArtId(const std::string& id);

class CardArt
{
  public:
    CardArt(ArtSet set, IGlyphs& glyphs) : _set(std::move(set)), _glyphs(glyphs) {}

    const ArtSet& Set() const { return _set; }

    // The picture at the size. pixelsPerUnit tells how many pixels one world unit covers on screen: the
    // sliced frames keep their glow width in world units, as nine-slice corners keep their size. For the
    // screen-space UI's pictures it is the pixels per UI point, which their radii and strokes are given in.
    // None for an unknown id or a size outside 1..4096.
    std::optional<Canvas> Paint(const std::string& id, int widthPixels, int heightPixels, float pixelsPerUnit);
    std::optional<Canvas> Paint(const ArtId& id, int widthPixels, int heightPixels, float pixelsPerUnit);

    // How far in from its ends a picture painted at this size is alike (columns x pixels in from both
    // sides are all the same, rows y pixels in too), so that it may be painted smaller and its middle
    // stretched; zero on an axis where that does not hold, and for every picture but the UI's plain boxes.
    // Where both hold, the pixels in from both are opaque white (the box's inside, shown in its tint).
    static std::pair<int, int> AlikeBeyond(const std::string& id, int widthPixels, int heightPixels,
                                           float pixelsPerUnit);
    // Whether painting the picture asks the glyphs for letters (the corner ranks, a court drawn as a
    // letter). A host whose glyphs belong to one thread paints only the others elsewhere; everything
    // else Paint reads is the art set, which never changes.
    bool NeedsGlyphs(const ArtId& id) const;
    // Whether pixelsPerUnit changes the picture (the sliced frames' glow, the UI shapes' radii); the
    // others depend on their pixel size alone.
    static bool DependsOnScale(const ArtId& id);

    // Every id of the set, for tests and the asset check.
    static std::vector<std::string> AllIds();

  private:
    ArtSet _set;
    IGlyphs& _glyphs;
};

} // namespace Tindra::Art
