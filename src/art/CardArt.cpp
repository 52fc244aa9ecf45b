/*
 * Turns picture ids such as face/3/2/11 into a kind with numbers and hands that to the painter
 * which draws it. The string form of Paint is a parse followed by the typed form. Numbers are
 * range-checked in ParseArtId alone; the typed Paint checks just the size, so an ArtId built by
 * hand must already be in range. AllIds spells out the same forms that ParseArtId reads, so the
 * two have to change together.
 */
#include "art/CardArt.h"

#include "art/ArtPainters.h"

#include <charconv>
#include <string_view>

namespace Tindra::Art {

namespace {

// The views point into the caller's string, which must outlive them. Empty parts are kept: back/3/
// gives three parts and so fails to match the two-part form, and an empty string gives one empty
// part.
std::vector<std::string_view> Split(std::string_view s)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        const size_t slash = s.find('/', start);
        parts.push_back(s.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return parts;
}

// A decimal number in [0, limit); no sign, no leading zeros beyond "0".
std::optional<int> Index(std::string_view text, int limit)
{
    if (text.empty() || (text.size() > 1 && text[0] == '0'))
        return std::nullopt;
    int v = -1;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end pointer is compared because from_chars stops at the first non-digit, and 3x would
    // otherwise pass as 3. A number too large for int comes back as an error in ec.
    if (ec != std::errc{} || ptr != text.data() + text.size() || v < 0 || v >= limit)
        return std::nullopt;
    return v;
}

// The position in the list becomes ArtId::style, so the order of the names is the numbering the UI
// painters receive.
std::optional<int> IndexOfName(const std::vector<std::string>& names, std::string_view name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return int(i);
    return std::nullopt;
}

} // namespace

std::optional<ArtId> ParseArtId(const std::string& id)
{
    // UI names are compared with the whole rest of the id, before any splitting. A name that is no
    // shape falls through, because ui/highlight, ui/hintframe and ui/spider_emblem are recognised
    // by their parts further down; after the icon and cup prefixes a miss is final.
    if (std::string_view(id).substr(0, 3) == "ui/") {
        const std::string_view rest = std::string_view(id).substr(3);
        if (auto shape = IndexOfName(Painters::UiShapeNames(), rest))
            return ArtId{ArtKind::UiShape, *shape};
        if (rest.substr(0, 5) == "icon/") {
            if (auto icon = IndexOfName(Painters::UiIconNames(), rest.substr(5)))
                return ArtId{ArtKind::UiIcon, *icon};
            return std::nullopt;
        }
        if (rest.substr(0, 4) == "cup/") {
            if (auto cup = IndexOfName(Painters::UiCupNames(), rest.substr(4)))
                return ArtId{ArtKind::UiCup, *cup};
            return std::nullopt;
        }
    }
    const auto p = Split(id);
    const size_t n = p.size();
    auto one = [](ArtKind kind) { return ArtId{kind}; };
    if (n == 2) {
        if (p[0] == "card" && p[1] == "shadow")
            return one(ArtKind::Shadow);
        if (p[0] == "card" && p[1] == "overlay")
            return one(ArtKind::Overlay);
        if (p[0] == "ui" && p[1] == "highlight")
            return one(ArtKind::Highlight);
        if (p[0] == "ui" && p[1] == "hintframe")
            return one(ArtKind::HintFrame);
        if (p[0] == "ui" && p[1] == "spider_emblem")
            return one(ArtKind::SpiderEmblem);
        if (p[0] == "pile" && p[1] == "foundation")
            return one(ArtKind::Foundation);
        if (p[0] == "pile" && p[1] == "empty")
            return one(ArtKind::EmptyPile);
        if (p[0] == "pile" && p[1] == "stock")
            return one(ArtKind::StockPile);
        if (p[0] == "back") {
            if (auto i = Index(p[1], ArtSet::BackCount))
                return ArtId{ArtKind::Back, *i};
        }
        if (p[0] == "table") {
            if (auto i = Index(p[1], ArtSet::TableCount))
                return ArtId{ArtKind::Table, *i};
        }
        return std::nullopt;
    }
    if (n == 3 && p[0] == "card" && p[1] == "basis") {
        if (auto s = Index(p[2], ArtSet::FaceStyleCount))
            return ArtId{ArtKind::Basis, *s};
        return std::nullopt;
    }
    if (n == 3 && p[0] == "suit") {
        auto s = Index(p[1], ArtSet::FaceStyleCount);
        auto suit = Index(p[2], 4);
        if (s && suit)
            return ArtId{ArtKind::Suit, *s, *suit};
        return std::nullopt;
    }
    if (n == 4 && p[0] == "face") {
        auto s = Index(p[1], ArtSet::FaceStyleCount);
        auto suit = Index(p[2], 4);
        auto rank = Index(p[3], 13);
        if (s && suit && rank)
            return ArtId{ArtKind::Face, *s, *suit, *rank};
        return std::nullopt;
    }
    if (n == 4 && p[0] == "rank" && (p[2] == "red" || p[2] == "black")) {
        auto s = Index(p[1], ArtSet::FaceStyleCount);
        auto rank = Index(p[3], 13);
        // The colour word stands where other ids have a suit, so suit stays 0 and red carries the
        // choice.
        if (s && rank)
            return ArtId{ArtKind::Rank, *s, 0, *rank, p[2] == "red"};
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Canvas> CardArt::Paint(const std::string& id, int w, int h, float pixelsPerUnit)
{
    if (auto parsed = ParseArtId(id))
        return Paint(*parsed, w, h, pixelsPerUnit);
    return std::nullopt;
}

std::pair<int, int> CardArt::AlikeBeyond(const std::string& id, int w, int h, float pixelsPerUnit)
{
    const std::optional<ArtId> art = ParseArtId(id);
    if (!art || art->kind != ArtKind::UiShape || w < 1 || h < 1)
        return {0, 0};
    // The same fallback as in Paint, one pixel per point, so that the answer describes the picture
    // Paint would make from these arguments.
    const Painters::UiShapeAlike alike =
        Painters::UiShapeAlikeBeyond(art->style, w, h, pixelsPerUnit > 0.f ? pixelsPerUnit : 1.f);
    return {alike.x, alike.y};
}

// Ranks 10 to 12 are the courts, and Painters::Face reaches for the glyphs just for them and just
// when courtKind is letter. This test has to follow any change to that choice, or a letter could
// be painted on the wrong thread.
bool CardArt::NeedsGlyphs(const ArtId& id) const
{
    if (id.kind == ArtKind::Rank)
        return true;
    return id.kind == ArtKind::Face && id.rank >= 10 && _set.Face(id.style).courtKind == "letter";
}

// These are the kinds whose painters are given a scale in Paint; a new kind that takes one belongs
// here too.
bool CardArt::DependsOnScale(const ArtId& id)
{
    return id.kind == ArtKind::UiShape || id.kind == ArtKind::Highlight || id.kind == ArtKind::HintFrame;
}

std::optional<Canvas> CardArt::Paint(const ArtId& id, int w, int h, float pixelsPerUnit)
{
    // The upper limit holds one canvas to 4096 x 4096 x 4 floats, which is 256 MiB.
    if (w < 1 || h < 1 || w > 4096 || h > 4096)
        return std::nullopt;
    // Without a scale the UI's points are pixels, and a world unit covers a hundred of them.
    const float pixelsPerPoint = pixelsPerUnit > 0.f ? pixelsPerUnit : 1.f;
    // Written as a negation so that NaN takes the default as well. pixelsPerPoint has to be worked
    // out before this line, since its own fallback is 1 and not 100.
    if (!(pixelsPerUnit > 0.f))
        pixelsPerUnit = 100.f;
    // There is no default case, which lets a compiler warn about a kind without a painter; a value
    // outside the enum ends at the return below the switch.
    switch (id.kind) {
    case ArtKind::UiShape:
        return Painters::UiShape(id.style, w, h, pixelsPerPoint);
    case ArtKind::UiIcon:
        return Painters::UiIcon(id.style, w, h);
    case ArtKind::UiCup:
        return Painters::UiCup(id.style, w, h);
    case ArtKind::Face:
        return Painters::Face(_set.Face(id.style), _glyphs, id.suit, id.rank, w, h);
    case ArtKind::Rank:
        return Painters::Rank(_set.Face(id.style), _glyphs, id.red, id.rank, w, h);
    case ArtKind::Suit:
        return Painters::SuitGlyph(_set.Face(id.style), id.suit, w, h);
    case ArtKind::Basis:
        return Painters::Basis(_set, _set.Face(id.style), w, h);
    case ArtKind::Shadow:
        return Painters::Shadow(_set, w, h);
    case ArtKind::Overlay:
        return Painters::Overlay(_set, w, h);
    case ArtKind::Back:
        return Painters::Back(_set, _set.Back(id.style), w, h);
    case ArtKind::Table:
        return Painters::Table(_set.Table(id.style), w, h);
    case ArtKind::Highlight:
        return Painters::Highlight(_set, w, h, pixelsPerUnit);
    case ArtKind::HintFrame:
        return Painters::HintFrame(_set, w, h, pixelsPerUnit);
    case ArtKind::SpiderEmblem:
        return Painters::SpiderEmblem(_set, w, h);
    case ArtKind::Foundation:
        return Painters::Foundation(_set, w, h);
    case ArtKind::EmptyPile:
        return Painters::EmptyPile(_set, w, h);
    case ArtKind::StockPile:
        return Painters::StockPile(_set, w, h);
    }
    return std::nullopt;
}

std::vector<std::string> CardArt::AllIds()
{
    std::vector<std::string> ids = {"card/shadow",      "card/overlay",    "ui/highlight", "ui/hintframe",
                                    "ui/spider_emblem", "pile/foundation", "pile/empty",   "pile/stock"};
    // The counts, and the bounds 4 and 13, are the limits ParseArtId checks against. One style
    // adds 1 basis, 4 x 14 suits and faces, and 26 ranks: 83 ids.
    for (int s = 0; s < ArtSet::FaceStyleCount; ++s) {
        const std::string st = std::to_string(s);
        ids.push_back("card/basis/" + st);
        for (int suit = 0; suit < 4; ++suit) {
            ids.push_back("suit/" + st + "/" + std::to_string(suit));
            for (int rank = 0; rank < 13; ++rank)
                ids.push_back("face/" + st + "/" + std::to_string(suit) + "/" + std::to_string(rank));
        }
        for (int rank = 0; rank < 13; ++rank) {
            ids.push_back("rank/" + st + "/red/" + std::to_string(rank));
            ids.push_back("rank/" + st + "/black/" + std::to_string(rank));
        }
    }
    for (int b = 0; b < ArtSet::BackCount; ++b)
        ids.push_back("back/" + std::to_string(b));
    for (int t = 0; t < ArtSet::TableCount; ++t)
        ids.push_back("table/" + std::to_string(t));
    for (const std::string& shape : Painters::UiShapeNames())
        ids.push_back("ui/" + shape);
    for (const std::string& icon : Painters::UiIconNames())
        ids.push_back("ui/icon/" + icon);
    for (const std::string& cup : Painters::UiCupNames())
        ids.push_back("ui/cup/" + cup);
    return ids;
}

} // namespace Tindra::Art
