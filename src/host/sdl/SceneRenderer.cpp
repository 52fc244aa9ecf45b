#include "host/sdl/SceneRenderer.h"

#include "art/CardArt.h"
#include "host/Camera.h"
#include "host/Log.h"
#include "host/Node.h"
#include "host/Scene.h"
#include "host/UiLayer.h"
#include "host/sdl/SdlFonts.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>

namespace Tindra::Host::Sdl {

namespace {

constexpr size_t CacheBudgetBytes = size_t(192) << 20;

// Sprites first, then meshes, then texts at equal layer and order: a label sits on its own panel.
enum class Kind
{
    Sprite,
    Mesh,
    Text
};

struct Item
{
    int layer, order;
    Kind kind;
    size_t index;
};

SDL_Color ToSdl(Color c)
{
    auto b = [](float v) { return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

struct Projector
{
    const Camera& camera;
    const WindowMetrics& metrics;
    SDL_FPoint operator()(const Node& node, Vec2 local) const
    {
        const Vec3 world = node.TransformPoint(Vec3(local.x, local.y, 0));
        const Vec2 screen = ScreenPixelsToRenderPixels(metrics, camera.WorldToScreenPoint(world));
        return {screen.x, screen.y};
    }
};

// Two triangles over the quad (corners in order: top-left, top-right, bottom-right, bottom-left).
void DrawQuad(SDL_Renderer* r, SDL_Texture* t, const SDL_FPoint (&p)[4], SDL_Color colour, bool flipX, int texW,
              int texH)
{
    SDL_FPoint q[4] = {p[0], p[1], p[2], p[3]};
    // An unturned quad whose size matches the texture is snapped to whole pixels: one texel per pixel
    // keeps the painted edges exactly as sharp as they were painted.
    const bool axisAligned = std::fabs(q[0].y - q[1].y) < 0.01f && std::fabs(q[0].x - q[3].x) < 0.01f;
    const float w = q[1].x - q[0].x, h = q[3].y - q[0].y;
    if (axisAligned && std::fabs(std::fabs(w) - float(texW)) < 1.f && std::fabs(std::fabs(h) - float(texH)) < 1.f &&
        w > 0 && h > 0) {
        const float x0 = std::round(q[0].x), y0 = std::round(q[0].y);
        q[0] = {x0, y0}, q[1] = {x0 + float(texW), y0}, q[2] = {x0 + float(texW), y0 + float(texH)},
        q[3] = {x0, y0 + float(texH)};
    }
    const float u0 = flipX ? 1.f : 0.f, u1 = flipX ? 0.f : 1.f;
    const SDL_Vertex v[4] = {
        {q[0], colour, {u0, 0}}, {q[1], colour, {u1, 0}}, {q[2], colour, {u1, 1}}, {q[3], colour, {u0, 1}}};
    static const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r, t, v, 4, indices, 6);
}

// The toolkit's plain rectangle: opaque white, shown in its tint.
const std::string PlainPicture = "ui/white";

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos)
            break;
        start = nl + 1;
    }
    return lines;
}

} // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, CardArt& art, FontCache& fonts)
    : _renderer(renderer), _art(art), _fonts(fonts)
{
}

SceneRenderer::~SceneRenderer()
{
    ClearCache();
}

void SceneRenderer::ClearCache()
{
    for (auto& [key, e] : _textures)
        if (e.texture)
            SDL_DestroyTexture(e.texture);
    _textures.clear();
    _keysById.clear();
    _bytes = 0;
}

std::pair<int, int> SceneRenderer::PicturePixels(float sizeX, float sizeY, float scaleX, float scaleY, float ppu)
{
    auto px = [ppu](float size, float scale) {
        const float v = std::fabs(size * scale) * ppu;
        if (!std::isfinite(v))
            return 1;
        return std::clamp(int(std::lround(v)), 1, 4096);
    };
    return {px(sizeX, scaleX), px(sizeY, scaleY)};
}

SDL_Texture* SceneRenderer::Upload(const std::vector<uint8_t>& rgba, int w, int h)
{
    SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        Log::Warning(std::string("render: cannot make a texture (") + SDL_GetError() + ")");
        return nullptr;
    }
    SDL_UpdateTexture(t, nullptr, rgba.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    _bytes += size_t(w) * size_t(h) * 4;
    return t;
}

SDL_Texture* SceneRenderer::Picture(const std::string& id, int w, int h, float ppu, bool sliced, bool& standIn)
{
    // Sliced frames depend on the pixels per unit (their glow is in world units); others only on size.
    std::string key = id + "@" + std::to_string(w) + "x" + std::to_string(h);
    if (sliced)
        key.append("@").append(std::to_string(int(std::lround(ppu * 100)))); // UI scales lie below 1
    if (auto it = _textures.find(key); it != _textures.end()) {
        it->second.lastUsedFrame = _frame;
        return it->second.texture;
    }
    if (std::find(_unknownIds.begin(), _unknownIds.end(), id) != _unknownIds.end())
        return nullptr;

    if (_paintedThisFrame > _budgetSeconds) {
        // Over budget: show the nearest size we have, stretched, and paint the right one next frame.
        auto list = _keysById.find(id);
        if (list != _keysById.end() && !list->second.empty()) {
            const Entry* best = nullptr;
            float bestScore = 0;
            for (const std::string& k : list->second) {
                const Entry& e = _textures[k];
                const float score = std::fabs(float(e.width - w)) + std::fabs(float(e.height - h));
                if (!best || score < bestScore)
                    best = &e, bestScore = score;
            }
            standIn = true;
            return best->texture;
        }
    }

    const auto start = std::chrono::steady_clock::now();
    std::optional<Art::Canvas> canvas = _art.Paint(id, w, h, ppu);
    if (!canvas) {
        _unknownIds.push_back(id);
        Log::Warning("render: no picture '" + id + "'; sprites showing it are not drawn");
        return nullptr;
    }
    ++_picturesPainted;
    SDL_Texture* t = Upload(canvas->ToRgba8(), w, h);
    _paintedThisFrame += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!t)
        return nullptr;
    _textures[key] = Entry{t, w, h, _frame};
    _keysById[id].push_back(key);
    return t;
}

SDL_Texture* SceneRenderer::TextLine(const std::string& font, const std::string& text, int pointSize, int& w, int& h)
{
    const std::string key = "text:" + font + ":" + std::to_string(pointSize) + ":" + text;
    if (auto it = _textures.find(key); it != _textures.end()) {
        it->second.lastUsedFrame = _frame;
        w = it->second.width, h = it->second.height;
        return it->second.texture;
    }
    SDL_Surface* s = _fonts.RenderLine(font, text, pointSize);
    if (!s)
        return nullptr;
    ++_textLinesRasterised;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!rgba)
        return nullptr;
    std::vector<uint8_t> bytes(size_t(rgba->w) * size_t(rgba->h) * 4);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(&bytes[size_t(y) * size_t(rgba->w) * 4],
                    static_cast<uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch), size_t(rgba->w) * 4);
    w = rgba->w, h = rgba->h;
    SDL_FreeSurface(rgba);
    SDL_Texture* t = Upload(bytes, w, h);
    if (t)
        _textures[key] = Entry{t, w, h, _frame};
    return t;
}

void SceneRenderer::Trim()
{
    if (_bytes <= CacheBudgetBytes)
        return;
    // Oldest first, never what this frame used.
    std::vector<std::pair<uint64_t, std::string>> byAge;
    for (auto& [key, e] : _textures)
        if (e.lastUsedFrame < _frame)
            byAge.emplace_back(e.lastUsedFrame, key);
    std::sort(byAge.begin(), byAge.end());
    for (auto& [age, key] : byAge) {
        if (_bytes <= CacheBudgetBytes * 3 / 4)
            break;
        auto it = _textures.find(key);
        _bytes -= size_t(it->second.width) * size_t(it->second.height) * 4;
        SDL_DestroyTexture(it->second.texture);
        _textures.erase(it);
        for (auto& [id, keys] : _keysById)
            std::erase(keys, key);
    }
}

bool SceneRenderer::Draw(const WindowMetrics& metrics)
{
    ++_frame;
    _paintedThisFrame = 0;
    bool complete = true;
    const Camera& camera = Camera::Main();
    const SDL_Color bg = ToSdl(camera.Background);
    SDL_SetRenderDrawColor(_renderer, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(_renderer);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);

    const auto& sprites = Scene::Sprites();
    const auto& meshes = Scene::Meshes();
    const auto& texts = Scene::Texts();
    std::vector<Item> items;
    items.reserve(sprites.size() + meshes.size() + texts.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
        const Sprite* s = sprites[i];
        if (s->Enabled && !s->PictureId.empty() && s->Tint.a > 0.f && s->GetNode().ActiveInHierarchy())
            items.push_back({s->SortingLayer, s->SortingOrder, Kind::Sprite, i});
    }
    for (size_t i = 0; i < meshes.size(); ++i) {
        const Mesh* m = meshes[i];
        if (m->Enabled && m->Vertices.size() >= 3 && m->Tint.a > 0.f && m->GetNode().ActiveInHierarchy())
            items.push_back({m->SortingLayer, m->SortingOrder, Kind::Mesh, i});
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        const TextLabel* t = texts[i];
        if (t->Enabled && !t->Text.empty() && t->Tint.a > 0.f && t->GetNode().ActiveInHierarchy())
            items.push_back({t->SortingLayer, t->SortingOrder, Kind::Text, i});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.layer != b.layer)
            return a.layer < b.layer;
        if (a.order != b.order)
            return a.order < b.order;
        return a.kind < b.kind;
    });

    const Projector project{camera, metrics};
    const float ppu = camera.PixelsPerWorldUnit();
    for (const Item& item : items) {
        if (item.kind == Kind::Sprite) {
            const Sprite& s = *sprites[item.index];
            const Node& node = s.GetNode();
            const Vec3 scale = node.LossyScale();
            const auto [w, h] = PicturePixels(s.Size.x, s.Size.y, scale.x, scale.y, ppu);
            const float nodeScale = std::sqrt(std::fabs(scale.x * scale.y));
            bool standIn = false;
            SDL_Texture* t = Picture(s.PictureId, w, h, ppu * nodeScale, s.DrawMode == SpriteDrawMode::Sliced, standIn);
            if (!t)
                continue;
            complete = complete && !standIn;
            const float hx = s.Size.x / 2, hy = s.Size.y / 2;
            const SDL_FPoint quad[4] = {project(node, {-hx, hy}), project(node, {hx, hy}), project(node, {hx, -hy}),
                                        project(node, {-hx, -hy})};
            DrawQuad(_renderer, t, quad, ToSdl(s.Tint), s.FlipX, standIn ? -1 : w, standIn ? -1 : h);
        } else if (item.kind == Kind::Mesh) {
            const Mesh& m = *meshes[item.index];
            const SDL_Color colour = ToSdl(m.Tint);
            std::vector<SDL_Vertex> v;
            v.reserve(m.Vertices.size());
            for (const Vec2& p : m.Vertices)
                v.push_back({project(m.GetNode(), p), colour, {0, 0}});
            std::vector<int> indices = m.Indices;
            if (indices.empty())
                for (int i = 1; i + 1 < int(m.Vertices.size()); ++i)
                    indices.insert(indices.end(), {0, i, i + 1});
            std::erase_if(indices, [&](int i) { return i < 0 || i >= int(v.size()); });
            indices.resize(indices.size() / 3 * 3);
            SDL_RenderGeometry(_renderer, nullptr, v.data(), int(v.size()), indices.data(), int(indices.size()));
        } else {
            const TextLabel& label = *texts[item.index];
            const Node& node = label.GetNode();
            const Vec3 scale = node.LossyScale();
            const float sx = std::fabs(scale.x) * ppu, sy = std::fabs(scale.y) * ppu; // pixels per local unit
            if (sx <= 0 || sy <= 0)
                continue;
            const char* font = label.Bold ? FontCache::Bold : FontCache::Regular;
            const std::vector<std::string> lines = SplitLines(label.Text);
            // TrueType sizes are em sizes; the label's size is a line height, so convert with the font's own ratio.
            const auto ref = _fonts.Measure(font, "Ag", 100);
            if (ref.second <= 0)
                continue;
            const float emPerLine = 100.f / float(ref.second);
            float linePx = label.FontSize * sy;
            int pt = std::max(4, int(linePx * emPerLine));
            if (label.AutoSize) {
                const float boxW = label.Box.x * sx, boxH = label.Box.y * sy;
                for (int pass = 0; pass < 4; ++pass) {
                    int widest = 0;
                    for (const std::string& line : lines)
                        widest = std::max(widest, _fonts.Measure(font, line, pt).first);
                    const int tall = _fonts.Measure(font, "Ag", pt).second * int(lines.size());
                    const float k =
                        std::min(widest > 0 ? boxW / float(widest) : 1.f, tall > 0 ? boxH / float(tall) : 1.f);
                    if (k >= 1.f || pt <= 4)
                        break;
                    pt = std::max(4, int(float(pt) * k * 0.98f));
                }
            }
            const int lineH = _fonts.Measure(font, "Ag", pt).second;
            const float blockH = float(lineH) * float(lines.size()) / sy;
            const SDL_Color colour = ToSdl(label.Tint);
            for (size_t i = 0; i < lines.size(); ++i) {
                if (lines[i].empty())
                    continue;
                int w = 0, h = 0;
                SDL_Texture* t = TextLine(font, lines[i], pt, w, h);
                if (!t)
                    continue;
                const float lw = float(w) / sx, lh = float(h) / sy;
                float x0 = -lw / 2;
                if (label.Align == TextAlign::Left)
                    x0 = -label.Box.x / 2;
                else if (label.Align == TextAlign::Right)
                    x0 = label.Box.x / 2 - lw;
                const float y0 = blockH / 2 - float(i) * float(lineH) / sy;
                const SDL_FPoint quad[4] = {project(node, {x0, y0}), project(node, {x0 + lw, y0}),
                                            project(node, {x0 + lw, y0 - lh}), project(node, {x0, y0 - lh})};
                DrawQuad(_renderer, t, quad, colour, false, w, h);
            }
        }
    }
    complete = DrawUiLayer() && complete;
    Trim();
    return complete;
}

// The UI layer lies over the table in screen space: its commands carry final pixel rectangles (the
// toolkit laid them out), so this only clips, paints and blends.
bool SceneRenderer::DrawUiLayer()
{
    bool complete = true;
    bool clipping = false;
    for (const UiDrawCommand& c : UiLayer::Commands()) {
        if (c.tint.a <= 0.f || c.rect.width <= 0 || c.rect.height <= 0)
            continue;
        if (c.clipped) {
            const SDL_Rect clip{int(std::floor(c.clip.x)), int(std::floor(c.clip.y)), int(std::ceil(c.clip.width)),
                                int(std::ceil(c.clip.height))};
            if (clip.w <= 0 || clip.h <= 0)
                continue;
            SDL_RenderSetClipRect(_renderer, &clip);
            clipping = true;
        } else if (clipping) {
            SDL_RenderSetClipRect(_renderer, nullptr);
            clipping = false;
        }
        const SDL_Color colour = ToSdl(c.tint);
        if (c.kind == UiDrawKind::Image && c.pictureId == PlainPicture) {
            // A plain colour needs no picture: a blended fill is several times cheaper than blitting a
            // tinted texture on the software renderer (a window's backdrop covers the whole screen),
            // and no screen-sized texture is kept for it.
            SDL_SetRenderDrawColor(_renderer, colour.r, colour.g, colour.b, colour.a);
            const SDL_FRect r{c.rect.x, c.rect.y, c.rect.width, c.rect.height};
            SDL_RenderFillRectF(_renderer, &r);
        } else if (c.kind == UiDrawKind::Image) {
            const int w = std::clamp(int(std::lround(c.rect.width)), 1, 4096);
            const int h = std::clamp(int(std::lround(c.rect.height)), 1, 4096);
            bool standIn = false;
            SDL_Texture* t = c.pictureId.empty() ? nullptr : Picture(c.pictureId, w, h, c.pixelsPerUnit, c.sliced, standIn);
            complete = complete && !standIn;
            if (!t) {
                // A picture the art does not paint (yet) still shows its area, so a layout is never invisible.
                SDL_SetRenderDrawColor(_renderer, colour.r, colour.g, colour.b, colour.a);
                const SDL_FRect r{c.rect.x, c.rect.y, c.rect.width, c.rect.height};
                SDL_RenderFillRectF(_renderer, &r);
                continue;
            }
            const SDL_FPoint quad[4] = {{c.rect.x, c.rect.y},
                                        {c.rect.x + c.rect.width, c.rect.y},
                                        {c.rect.x + c.rect.width, c.rect.y + c.rect.height},
                                        {c.rect.x, c.rect.y + c.rect.height}};
            DrawQuad(_renderer, t, quad, colour, false, standIn ? -1 : w, standIn ? -1 : h);
        } else if (!c.text.empty()) {
            const char* font = c.bold ? FontCache::Bold : FontCache::Regular;
            int w = 0, h = 0;
            SDL_Texture* t = TextLine(font, c.text, std::max(1, int(std::lround(c.fontPixels))), w, h);
            if (!t)
                continue;
            float x = c.rect.x + (c.rect.width - float(w)) / 2;
            if (c.align == UiTextAlign::Left)
                x = c.rect.x;
            else if (c.align == UiTextAlign::Right)
                x = c.rect.x + c.rect.width - float(w);
            const float y = c.rect.y + (c.rect.height - float(h)) / 2;
            const SDL_FPoint quad[4] = {
                {x, y}, {x + float(w), y}, {x + float(w), y + float(h)}, {x, y + float(h)}};
            DrawQuad(_renderer, t, quad, colour, false, w, h);
        }
    }
    if (clipping)
        SDL_RenderSetClipRect(_renderer, nullptr);
    return complete;
}

} // namespace Tindra::Host::Sdl
