// spider-art: paints the game's pictures into PNG files, to look at them outside the game. The same art
// and fonts as the window; no window is opened.
//
//   spider-art paint ID WxH OUT.png [--ppu N]   one picture at a pixel size (over a checkerboard)
//   spider-art sheet OUT.png [--ppu N]           every "ui/..." picture: the icons at 24, 48 and 96 px,
//                                                the shapes and cups at a few sizes, on a dark and a
//                                                light ground
#include "art/CardArt.h"
#include "host/sdl/SdlFonts.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Tindra;

namespace {

constexpr const char* Usage = "usage: spider-art paint ID WxH OUT.png [--ppu N]\n"
                              "       spider-art sheet OUT.png [--ppu N]\n";

// An opaque 8-bit picture kept row by row, three bytes a pixel with no padding, so pixel (x, y)
// starts at (y * w + x) * 3. Fill, Draw and Save all rely on that layout.
struct Image
{
    int w, h;
    std::vector<uint8_t> rgb; // opaque

    Image(int width, int height, Art::Rgba ground) : w(width), h(height), rgb(size_t(width) * size_t(height) * 3)
    {
        Fill(0, 0, w, h, ground);
    }
    // Paints the half-open rectangle from (x0, y0) up to but not including (x1, y1), cut to the
    // picture, so callers may pass tiles that run over the edge. The alpha of the colour is
    // ignored.
    void Fill(int x0, int y0, int x1, int y1, Art::Rgba c)
    {
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x) {
                uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
                // The cast cuts off the fraction: 0.09 gives 22 (from 22.95), where Draw rounds to
                // the nearest value.
                p[0] = uint8_t(c.r * 255), p[1] = uint8_t(c.g * 255), p[2] = uint8_t(c.b * 255);
            }
    }
    // Source-over, the picture tinted by multiplying its colour.
    void Draw(const Art::Canvas& c, int dx, int dy, Art::Rgba tint = {1, 1, 1, 1})
    {
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x) {
                // Pixels that land outside the picture are skipped, so a canvas may hang over any
                // edge.
                const int tx = dx + x, ty = dy + y;
                if (tx < 0 || ty < 0 || tx >= w || ty >= h)
                    continue;
                const float* s = c.At(x, y); // premultiplied
                const float a = s[3] * tint.a;
                uint8_t* p = &rgb[(size_t(ty) * size_t(w) + size_t(tx)) * 3];
                // The canvas colour already carries its own alpha, so only the tint's colour and
                // alpha are multiplied in here; multiplying by s[3] again would darken soft edges.
                const float src[3] = {s[0] * tint.r * tint.a, s[1] * tint.g * tint.a, s[2] * tint.b * tint.a};
                // What the picture does not cover lets the ground through. A half-covered white
                // pixel (0.5 in all four channels) tinted red 0.12 over a ground of 237 gives 0.06
                // + 0.929 * 0.5 = 0.525, stored as 134.
                for (int k = 0; k < 3; ++k)
                    p[k] = uint8_t(std::clamp(src[k] + float(p[k]) / 255.f * (1 - a), 0.f, 1.f) * 255.f + 0.5f);
            }
    }
    bool Save(const std::string& path) const
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
        if (!s)
            return false;
        // Copied row by row because SDL may pad a surface row: pitch can be larger than w * 3,
        // while rgb has no gaps.
        for (int y = 0; y < h; ++y)
            std::copy_n(&rgb[size_t(y) * size_t(w) * 3], size_t(w) * 3,
                        static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
        SDL_FreeSurface(s);
        return ok;
    }
};

bool StartsWith(const std::string& s, const char* prefix)
{
    // With a start position of 0, rfind can match only at the very beginning and does not search
    // the rest of the string.
    return s.rfind(prefix, 0) == 0;
}

// Lays the sheet out in two steps: first the height of one block is added up from the cell sizes,
// then that block is drawn twice, one above the other. The drawing loops must step by the same
// cells and columns as the sum, or rows would overlap or fall off the bottom.
int Sheet(Art::CardArt& art, const std::string& out, float ppu)
{
    std::vector<std::string> icons, others;
    // Icons are told apart by prefix alone; of the other "ui/" pictures, highlights, hint frames
    // and the spider emblem are left out. Ids outside "ui/" are never parsed.
    for (const std::string& id : Art::CardArt::AllIds())
        if (StartsWith(id, "ui/icon/"))
            icons.push_back(id);
        else if (StartsWith(id, "ui/") && Art::ParseArtId(id)->kind != Art::ArtKind::Highlight &&
                 Art::ParseArtId(id)->kind != Art::ArtKind::HintFrame &&
                 Art::ParseArtId(id)->kind != Art::ArtKind::SpiderEmblem)
            others.push_back(id);
    // Rows of icons about 1100 px wide at each size, then the shapes and cups; once on the dark felt
    // tinted white, once on paper tinted ink, as the UI will show them.
    const int width = 1120;
    struct Block
    {
        int size, cell, columns, rows;
    };
    std::vector<Block> blocks;
    int blockHeight = 0;
    for (int size : {24, 48, 96}) {
        // The gap is a quarter of the size but at least 12 px: sizes 24, 48 and 96 get cells of
        // 36, 60 and 120, which makes 31, 18 and 9 columns.
        const int cell = size + std::max(12, size / 4);
        // Rows are rounded up so that a last, partly filled row still gets its height: 40 icons in
        // 31 columns need (40 + 30) / 31 = 2 rows, and no icons need none.
        const int columns = width / cell, rows = (int(icons.size()) + columns - 1) / columns;
        blocks.push_back({size, cell, columns, rows});
        blockHeight += rows * cell;
    }
    const int shapeCell = 124, shapeColumns = width / shapeCell;
    // The division runs before the multiplication, so this is whole rows times the cell height: 10
    // shapes in 9 columns take 2 rows, or 248 px.
    blockHeight += (int(others.size()) + shapeColumns - 1) / shapeColumns * shapeCell;
    Image sheet(width, blockHeight * 2, {0.09f, 0.2f, 0.13f, 1});
    sheet.Fill(0, blockHeight, sheet.w, sheet.h, {0.93f, 0.93f, 0.9f, 1});
    for (int ground = 0; ground < 2; ++ground) {
        const Art::Rgba tint = ground == 0 ? Art::Rgba{1, 1, 1, 1} : Art::Rgba{0.12f, 0.14f, 0.2f, 1};
        int top = ground * blockHeight;
        for (const Block& b : blocks) {
            for (size_t i = 0; i < icons.size(); ++i) {
                // The index runs along the row first: at 24 px, icon 31 is back in column 0, one
                // cell (36 px) further down.
                const int cx = int(i) % b.columns * b.cell, cy = top + int(i) / b.columns * b.cell;
                sheet.Draw(*art.Paint(icons[i], b.size, b.size, ppu), cx + (b.cell - b.size) / 2,
                           cy + (b.cell - b.size) / 2, tint);
            }
            top += b.rows * b.cell;
        }
        for (size_t i = 0; i < others.size(); ++i) {
            const int cx = int(i) % shapeColumns * shapeCell, cy = top + int(i) / shapeColumns * shapeCell;
            // Cups are square and keep their own colours on both grounds; the other shapes take
            // the ground's tint. The divider gets a flat box of its own, and each box is centred
            // in its 124 px cell.
            const bool cup = StartsWith(others[i], "ui/cup/");
            const int w = cup ? 64 : 100, h = cup ? 64 : (others[i] == "ui/divider" ? 20 : 72);
            sheet.Draw(*art.Paint(others[i], w, h, ppu), cx + (shapeCell - w) / 2, cy + (shapeCell - h) / 2,
                       cup ? Art::Rgba{1, 1, 1, 1} : tint);
        }
    }
    if (!sheet.Save(out)) {
        std::fprintf(stderr, "spider-art: cannot write %s (%s)\n", out.c_str(), SDL_GetError());
        return 1;
    }
    std::printf("%s: %zu icons at 24, 48, 96 px and %zu shapes, on felt above and on paper below\n", out.c_str(),
                icons.size(), others.size());
    return 0;
}

int Paint(Art::CardArt& art, const std::string& id, const std::string& size, const std::string& out, float ppu)
{
    int w = 0, h = 0;
    // Both numbers must be read: "64" alone yields one and is refused with the usage code 2, while
    // a missing picture or a failed write returns 1.
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2) {
        std::fprintf(stderr, "spider-art: size must be WxH, not %s\n", size.c_str());
        return 2;
    }
    const auto picture = art.Paint(id, w, h, ppu);
    if (!picture) {
        std::fprintf(stderr, "spider-art: no picture '%s' at %dx%d\n", id.c_str(), w, h);
        return 1;
    }
    Image image(w, h, {0.8f, 0.8f, 0.8f, 1});
    // Every second tile row starts 8 px further right, and only the darker tiles are painted; the
    // lighter ones are the ground left showing between them.
    for (int y = 0; y < h; y += 8)
        for (int x = (y / 8) % 2 * 8; x < w; x += 16)
            image.Fill(x, y, x + 8, y + 8, {0.6f, 0.6f, 0.6f, 1});
    image.Draw(*picture, 0, 0);
    if (!image.Save(out)) {
        std::fprintf(stderr, "spider-art: cannot write %s (%s)\n", out.c_str(), SDL_GetError());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    float ppu = 2.f;
    // The flag and its value are taken out wherever they stand, so the argument counts below see
    // only the command. A "--ppu" in last place has no value; it stays in the list and leads to
    // the usage text.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--ppu") {
            ppu = std::strtof(args[i + 1].c_str(), nullptr);
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
            break;
        }
    Host::Sdl::FontCache fonts;
    Art::CardArt art(Art::ArtSet::Load(Art::ArtSet::DefaultPath()), fonts);
    if (args.size() == 2 && args[0] == "sheet")
        return Sheet(art, args[1], ppu);
    if (args.size() == 4 && args[0] == "paint")
        return Paint(art, args[1], args[2], args[3], ppu);
    std::fputs(Usage, stderr);
    return 2;
}
