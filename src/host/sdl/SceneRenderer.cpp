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
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace Tindra::Host::Sdl {

namespace {

constexpr size_t CacheBudgetBytes = size_t(192) << 20;
// Tinted copies repeat pictures the cache already holds: a share of their own of one screen's worth
// (the window that slides), oldest dropped.
constexpr size_t TintScreens = 1;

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

constexpr int QuadIndices[6] = {0, 1, 2, 0, 2, 3};

// A tag for the UI layer's operations (their part is the command's index), and for a moving run's
// picture (its part is the run's place among the frame's runs).
const char UiSource = 0;
const char UiGroupSource = 0;
// The parts of a box drawn in pieces (their part is the command's index, as the whole box's would be).
const char UiBoxPartSource[9] = {};

uint64_t KeyOf(const void* source, int part)
{
    return (uint64_t(reinterpret_cast<uintptr_t>(source)) << 12) ^ uint64_t(uint32_t(part));
}

bool SameVertex(const SDL_Vertex& a, const SDL_Vertex& b)
{
    return a.position.x == b.position.x && a.position.y == b.position.y && a.color.r == b.color.r &&
           a.color.g == b.color.g && a.color.b == b.color.b && a.color.a == b.color.a &&
           a.tex_coord.x == b.tex_coord.x && a.tex_coord.y == b.tex_coord.y;
}

bool SameColour(SDL_Color a, SDL_Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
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

bool SceneRenderer::DrawOp::SameDrawing(const DrawOp& o) const
{
    if (type != o.type || ui != o.ui || source != o.source || part != o.part || textureSerial != o.textureSerial ||
        opaque != o.opaque || clipped != o.clipped || !SameColour(colour, o.colour))
        return false;
    if (clipped && (clip.x != o.clip.x || clip.y != o.clip.y || clip.w != o.clip.w || clip.h != o.clip.h))
        return false;
    switch (type) {
    case Type::Quad:
        for (int i = 0; i < 4; ++i)
            if (!SameVertex(quad[i], o.quad[i]))
                return false;
        return true;
    case Type::Mesh:
        return vertices.size() == o.vertices.size() && indices == o.indices &&
               std::equal(vertices.begin(), vertices.end(), o.vertices.begin(), SameVertex);
    case Type::Fill:
        return fill.x == o.fill.x && fill.y == o.fill.y && fill.w == o.fill.w && fill.h == o.fill.h;
    }
    return false;
}

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, CardArt& art, FontCache& fonts)
    : _renderer(renderer), _art(art), _fonts(fonts)
{
    SDL_RendererInfo info{};
    _software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
                SDL_RenderTargetSupported(renderer);
}

SceneRenderer::~SceneRenderer()
{
    ClearCache();
}

void SceneRenderer::ClearCache()
{
    for (std::future<void>& worker : _workers)
        worker.wait(); // they paint from the art set and hand pictures over until they end
    _workers.clear();
    _prepainting.clear();
    _prepaintQueue.clear();
    _uploadedAhead.clear();
    for (auto& [key, e] : _textures)
        if (e.texture)
            SDL_DestroyTexture(e.texture);
    _textures.clear();
    _keysById.clear();
    _bytes = 0;
    _tintBytes = 0;
    // The targets may have lost their pixels with the textures (a device reset).
    DropTargets();
    DropGroups(0);
    for (GroupPicture& g : _restingGroups)
        if (g.target)
            SDL_DestroyTexture(g.target);
    _restingGroups.clear();
    _previous.clear();
    _lastChange.clear();
}

void SceneRenderer::SetLayerCaching(bool on)
{
    _caching = on;
    if (!on)
        DropTargets();
}

void SceneRenderer::DropTargets()
{
    for (Layer* layer : {&_table, &_ui}) {
        if (layer->target)
            SDL_DestroyTexture(layer->target);
        layer->target = nullptr;
        layer->ops.clear();
        layer->valid = layer->built = false;
    }
    _targetW = _targetH = 0;
    _screen.known = false;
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

SceneRenderer::Pixels SceneRenderer::ToPixels(const std::vector<uint8_t>& rgba, int w, int h)
{
    // In the renderer's own order of bytes: SDL's software blitters have fast paths only between
    // pictures that share it.
    Pixels p;
    p.argb.resize(rgba.size());
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4, SDL_PIXELFORMAT_ARGB8888, p.argb.data(), w * 4);
    p.opaque = true;
    for (size_t i = 3; i < rgba.size() && p.opaque; i += 4)
        p.opaque = rgba[i] == 255;
    p.valid = true;
    return p;
}

SDL_Texture* SceneRenderer::Upload(const Pixels& pixels, int w, int h, uint64_t& serial)
{
    SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t) {
        Log::Warning(std::string("render: cannot make a texture (") + SDL_GetError() + ")");
        return nullptr;
    }
    SDL_UpdateTexture(t, nullptr, pixels.argb.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    _bytes += size_t(w) * size_t(h) * 4;
    serial = _nextSerial++;
    return t;
}

std::string SceneRenderer::PictureKey(const std::string& id, int w, int h, float ppu, bool sliced)
{
    // Sliced frames depend on the pixels per unit (their glow is in world units); others only on size.
    std::string key = id + "@" + std::to_string(w) + "x" + std::to_string(h);
    if (sliced)
        key.append("@").append(std::to_string(int(std::lround(ppu * 100)))); // UI scales lie below 1
    return key;
}

const SceneRenderer::Entry* SceneRenderer::Picture(const std::string& id, int w, int h, float ppu, bool sliced,
                                                   bool& standIn)
{
    const std::string key = PictureKey(id, w, h, ppu, sliced);
    if (auto it = _textures.find(key); it != _textures.end()) {
        it->second.lastUsedFrame = _frame;
        if (!_uploadedAhead.empty())
            if (auto up = _uploadedAhead.find(key); up != _uploadedAhead.end()) {
                ShownAhead(up->second.guess);
                _uploadedAhead.erase(up);
            }
        return &it->second;
    }
    if (std::find(_unknownIds.begin(), _unknownIds.end(), id) != _unknownIds.end())
        return nullptr;

    const auto start = std::chrono::steady_clock::now();
    auto ahead = _prepainting.find(key);
    // A picture painted for another scale (a guess from before the scene was built) is not this one.
    if (ahead != _prepainting.end() && ahead->second.ppu != ppu) {
        const std::optional<Art::ArtId> art = Art::ParseArtId(id);
        if (art && Art::CardArt::DependsOnScale(*art))
            _prepainting.erase(ahead), ahead = _prepainting.end();
    }
    const bool onItsWay = ahead != _prepainting.end() &&
                          ahead->second.pixels.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    if (_paintedThisFrame > _budgetSeconds && (ahead == _prepainting.end() || onItsWay)) {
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
            if (ahead != _prepainting.end())
                ahead->second.askedThisFrame = true;
            standIn = true;
            return best;
        }
    }
    if (ahead != _prepainting.end()) {
        const Pixels painted = ahead->second.pixels.get(); // done, or soon: a worker has it in hand
        ShownAhead(ahead->second.guess);
        _prepainting.erase(ahead);
        if (painted.valid) {
            ++_picturesPainted, ++_picturesPaintedAhead;
            const Entry* e = Keep(id, key, painted, w, h);
            _paintedThisFrame += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            return e;
        }
    }

    std::optional<Art::Canvas> canvas = _art.Paint(id, w, h, ppu);
    if (!canvas) {
        _unknownIds.push_back(id);
        Log::Warning("render: no picture '" + id + "'; sprites showing it are not drawn");
        return nullptr;
    }
    ++_picturesPainted;
    const Entry* e = Keep(id, key, ToPixels(canvas->ToRgba8(), w, h), w, h);
    _paintedThisFrame += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return e;
}

const SceneRenderer::Entry* SceneRenderer::Keep(const std::string& id, const std::string& key, const Pixels& pixels,
                                                int w, int h)
{
    uint64_t serial = 0;
    SDL_Texture* t = Upload(pixels, w, h, serial);
    if (!t)
        return nullptr;
    Entry& e = _textures[key] = Entry{t, w, h, _frame, serial, pixels.opaque};
    _keysById[id].push_back(key);
    return &e;
}

void SceneRenderer::Prepaint(const std::string& id, int w, int h, float ppu, bool sliced)
{
    Request r{PictureKey(id, w, h, ppu, sliced), id, w, h, ppu, sliced, true};
    if (!_paintAhead || !Paintable(r) || _textures.contains(r.key) || _prepainting.contains(r.key))
        return;
    // Guessed from the screen as it is now: the window's size when the last frame was drawn.
    _guessW = _drawnW, _guessH = _drawnH;
    _guessesShownFrame = 0;
    _prepaintQueue.push_back(std::move(r));
}

void SceneRenderer::StartPrepaints()
{
    std::vector<Request> queued;
    queued.swap(_prepaintQueue);
    std::erase_if(queued, [this](const Request& r) { return _textures.contains(r.key) || _prepainting.contains(r.key); });
    PaintOffThread(std::move(queued));
}

void SceneRenderer::SetPaintAhead(bool on)
{
    _paintAhead = on;
    if (!on)
        _prepaintQueue.clear();
}

bool SceneRenderer::Paintable(const Request& r) const
{
    const std::optional<Art::ArtId> art = Art::ParseArtId(r.id);
    return art && !_art.NeedsGlyphs(*art) && r.w >= 1 && r.h >= 1 && r.w <= 4096 && r.h <= 4096;
}

void SceneRenderer::PaintOffThread(std::vector<Request> requests)
{
    std::erase_if(_workers, [](const std::future<void>& w) {
        return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    if (requests.empty())
        return;
    // Each worker paints its share one picture after another and hands each over as it is done, so the
    // frame waits only for the pictures it is about to show.
    using Job = std::pair<Request, std::promise<Pixels>>;
    const size_t workers =
        std::clamp<size_t>(std::thread::hardware_concurrency(), 2, 9) - 1; // leave the main thread its core
    std::vector<std::vector<Job>> shares(std::min(workers, requests.size()));
    std::vector<uint64_t> load(shares.size(), 0);
    std::sort(requests.begin(), requests.end(),
              [](const Request& a, const Request& b) { return uint64_t(a.w) * a.h > uint64_t(b.w) * b.h; });
    for (Request& r : requests) {
        const size_t least = size_t(std::min_element(load.begin(), load.end()) - load.begin());
        load[least] += uint64_t(r.w) * uint64_t(r.h);
        std::promise<Pixels> promise;
        const std::optional<Art::ArtId> art = Art::ParseArtId(r.id);
        _prepainting[r.key] = Ahead{promise.get_future(), r.id,    r.w,     r.h,
                                       r.ppu,                r.sliced || !Art::CardArt::DependsOnScale(*art), r.guess};
        shares[least].emplace_back(std::move(r), std::move(promise));
    }
    for (std::vector<Job>& share : shares)
        // The workers read only the art set, which nothing changes while the renderer lives; ClearCache
        // and the destructor wait for them.
        _workers.push_back(std::async(std::launch::async, [this, jobs = std::move(share)]() mutable {
            for (auto& [r, promise] : jobs) {
                std::optional<Art::Canvas> canvas = _art.Paint(r.id, r.w, r.h, r.ppu);
                ++_picturesPaintedByWorkers;
                promise.set_value(canvas ? ToPixels(canvas->ToRgba8(), r.w, r.h) : Pixels{});
            }
        }));
}

void SceneRenderer::PaintAhead()
{
    if (!_paintAhead)
        return;
    std::vector<Request> wanted;
    auto want = [&](const std::string& id, int w, int h, float ppu, bool sliced) {
        std::string key = PictureKey(id, w, h, ppu, sliced);
        if (_textures.contains(key))
            return;
        if (auto ahead = _prepainting.find(key); ahead != _prepainting.end()) {
            if (ahead->second.scaleInKey || ahead->second.ppu == ppu)
                return;
            _prepainting.erase(ahead); // guessed at another scale
        }
        for (const Request& r : wanted)
            if (r.key == key)
                return;
        Request r{std::move(key), id, w, h, ppu, sliced};
        if (Paintable(r))
            wanted.push_back(std::move(r));
    };
    // The same pictures at the same sizes as the builders below ask for.
    const float ppu = Camera::Main().PixelsPerWorldUnit();
    for (const Sprite* s : Scene::Sprites()) {
        if (!s->Enabled || s->PictureId.empty() || !(s->Tint.a > 0.f) || !s->GetNode().ActiveInHierarchy())
            continue;
        const Vec3 scale = s->GetNode().LossyScale();
        const auto [w, h] = PicturePixels(s->Size.x, s->Size.y, scale.x, scale.y, ppu);
        want(s->PictureId, w, h, ppu * std::sqrt(std::fabs(scale.x * scale.y)), s->DrawMode == SpriteDrawMode::Sliced);
    }
    for (const UiDrawCommand& c : UiLayer::Commands()) {
        if (c.kind != UiDrawKind::Image || c.pictureId.empty() || (c.pictureId == PlainPicture && !c.sliced) ||
            c.tint.a <= 0.f || c.rect.width <= 0 || c.rect.height <= 0 ||
            (c.clipped && (std::ceil(c.clip.width) <= 0 || std::ceil(c.clip.height) <= 0)))
            continue;
        const int w = std::clamp(int(std::lround(c.rect.width)), 1, 4096);
        const int h = std::clamp(int(std::lround(c.rect.height)), 1, 4096);
        // A box drawn in parts shows its small picture only: painting it whole would be work thrown away.
        const std::optional<BoxParts> parts = c.sliced && _slicedBoxes ? BoxPartsOf(c, w, h) : std::nullopt;
        if (parts)
            want(c.pictureId, parts->pictureW, parts->pictureH, c.pixelsPerUnit, true);
        else
            want(c.pictureId, w, h, c.pixelsPerUnit, c.sliced);
    }
    // One picture is painted where it is shown: a worker would only add its start to the wait.
    if (wanted.size() > 1)
        PaintOffThread(std::move(wanted));
}

void SceneRenderer::UploadAhead()
{
    for (auto it = _prepainting.begin(); it != _prepainting.end();) {
        Ahead& a = it->second;
        if (!a.scaleInKey || a.pixels.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        const Pixels painted = a.pixels.get();
        if (painted.valid && Keep(a.id, it->first, painted, a.w, a.h)) {
            ++_picturesPainted, ++_picturesPaintedAhead;
            _uploadedAhead.emplace(it->first, Uploaded{a.id, a.guess});
        }
        it = _prepainting.erase(it);
    }
}

void SceneRenderer::ShownAhead(bool guess)
{
    if (guess && _guessesShownFrame == 0)
        _guessesShownFrame = _frame;
}

void SceneRenderer::DropStaleAhead(const WindowMetrics& metrics)
{
    if (_guessW == 0 && _guessH == 0) // guessed before the first frame, which is drawn at the size guessed from
        _guessW = metrics.pixelsWidth, _guessH = metrics.pixelsHeight;
    const bool resized = metrics.pixelsWidth != _guessW || metrics.pixelsHeight != _guessH;
    const bool sceneCame = _guessesShownFrame != 0 && _frame >= _guessesShownFrame + 2;
    // A picture painted for this frame and not shown by it is for a size no longer wanted.
    auto stale = [&](bool guess, bool asked) { return guess ? resized || sceneCame : !asked; };
    for (auto it = _prepainting.begin(); it != _prepainting.end();) {
        Ahead& a = it->second;
        const bool asked = std::exchange(a.askedThisFrame, false);
        // A worker still painting it hands the pixels to no one; a future made from a promise does not
        // wait for it.
        if (stale(a.guess, asked))
            it = _prepainting.erase(it);
        else
            ++it;
    }
    for (auto it = _uploadedAhead.begin(); it != _uploadedAhead.end();) {
        if (stale(it->second.guess, false)) {
            Drop(it->first);
            it = _uploadedAhead.erase(it);
        } else
            ++it;
    }
}

void SceneRenderer::Drop(const std::string& key)
{
    auto it = _textures.find(key);
    if (it == _textures.end())
        return;
    const size_t bytes = size_t(it->second.width) * size_t(it->second.height) * 4;
    _bytes -= bytes;
    if (it->second.tinted)
        _tintBytes -= bytes;
    SDL_DestroyTexture(it->second.texture);
    _textures.erase(it);
    for (auto& [id, keys] : _keysById)
        std::erase(keys, key);
}

const SceneRenderer::Entry* SceneRenderer::TextLine(const std::string& font, const std::string& text, int pointSize)
{
    const std::string key = "text:" + font + ":" + std::to_string(pointSize) + ":" + text;
    if (auto it = _textures.find(key); it != _textures.end()) {
        it->second.lastUsedFrame = _frame;
        return &it->second;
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
    const int w = rgba->w, h = rgba->h;
    SDL_FreeSurface(rgba);
    uint64_t serial = 0;
    SDL_Texture* t = Upload(ToPixels(bytes, w, h), w, h, serial);
    if (!t)
        return nullptr;
    return &(_textures[key] = Entry{t, w, h, _frame, serial, false});
}

void SceneRenderer::Trim()
{
    if (_tintBytes > _tintBudget) {
        std::vector<std::pair<uint64_t, std::string>> byAge;
        for (auto& [key, e] : _textures)
            if (e.tinted && e.lastUsedFrame < _frame)
                byAge.emplace_back(e.lastUsedFrame, key);
        std::sort(byAge.begin(), byAge.end());
        for (auto& [age, key] : byAge) {
            if (_tintBytes <= _tintBudget * 3 / 4)
                break;
            auto it = _textures.find(key);
            const size_t bytes = size_t(it->second.width) * size_t(it->second.height) * 4;
            _bytes -= bytes, _tintBytes -= bytes;
            SDL_DestroyTexture(it->second.texture);
            _textures.erase(it);
        }
    }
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
        if (it->second.tinted)
            _tintBytes -= size_t(it->second.width) * size_t(it->second.height) * 4;
        SDL_DestroyTexture(it->second.texture);
        _textures.erase(it);
        for (auto& [id, keys] : _keysById)
            std::erase(keys, key);
    }
}

void SceneRenderer::AddQuad(const void* source, int part, bool ui, const Entry& texture, const SDL_FPoint (&corners)[4],
                            SDL_Color colour, bool flipX, bool exactSize, const SDL_Rect* clip)
{
    SDL_FPoint q[4] = {corners[0], corners[1], corners[2], corners[3]};
    // An unturned quad whose size matches the texture is snapped to whole pixels: one texel per pixel
    // keeps the painted edges exactly as sharp as they were painted.
    const int texW = texture.width, texH = texture.height;
    bool snapped = false;
    const bool axisAligned = std::fabs(q[0].y - q[1].y) < 0.01f && std::fabs(q[0].x - q[3].x) < 0.01f;
    const float w = q[1].x - q[0].x, h = q[3].y - q[0].y;
    if (exactSize && axisAligned && std::fabs(std::fabs(w) - float(texW)) < 1.f &&
        std::fabs(std::fabs(h) - float(texH)) < 1.f && w > 0 && h > 0) {
        const float x0 = std::round(q[0].x), y0 = std::round(q[0].y);
        q[0] = {x0, y0}, q[1] = {x0 + float(texW), y0}, q[2] = {x0 + float(texW), y0 + float(texH)},
        q[3] = {x0, y0 + float(texH)};
        snapped = true;
    }
    const Entry* tinted = snapped && !SameColour(colour, SDL_Color{255, 255, 255, 255}) ? Tinted(texture, colour) : nullptr;
    if (tinted)
        colour = {255, 255, 255, 255};
    const Entry& drawn = tinted ? *tinted : texture;
    DrawOp& op = _ops.emplace_back();
    op.exact = snapped;
    op.type = DrawOp::Type::Quad;
    op.ui = ui;
    op.source = source;
    op.part = part;
    op.texture = drawn.texture;
    op.textureSerial = drawn.serial;
    op.opaque = drawn.opaque && colour.a == 255;
    op.colour = colour;
    const float u0 = flipX ? 1.f : 0.f, u1 = flipX ? 0.f : 1.f;
    const SDL_FPoint uv[4] = {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}};
    op.x0 = op.x1 = q[0].x, op.y0 = op.y1 = q[0].y;
    for (int i = 0; i < 4; ++i) {
        op.quad[i] = {q[i], colour, uv[i]};
        op.x0 = std::min(op.x0, q[i].x), op.x1 = std::max(op.x1, q[i].x);
        op.y0 = std::min(op.y0, q[i].y), op.y1 = std::max(op.y1, q[i].y);
    }
    if (clip) {
        op.clipped = true;
        op.clip = *clip;
    }
}

const SceneRenderer::Entry* SceneRenderer::Tinted(const Entry& source, SDL_Color colour)
{
    if (!_software || !_tintedCopies || !source.texture || source.serial == 0)
        return nullptr;
    char name[64];
    std::snprintf(name, sizeof name, "tint:%llu:%02x%02x%02x%02x", static_cast<unsigned long long>(source.serial),
                  colour.r, colour.g, colour.b, colour.a);
    if (auto it = _textures.find(name); it != _textures.end()) {
        it->second.lastUsedFrame = _frame;
        return &it->second;
    }
    // SDL's own modulation, copied onto a transparent picture, gives the tinted texels exactly; drawing
    // them later takes the untinted blitter, several times faster than the modulating one.
    SDL_Texture* t =
        SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, source.width, source.height);
    if (!t)
        return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRenderDrawColor(_renderer, &r, &g, &b, &a);
    SDL_BlendMode drawBlend = SDL_BLENDMODE_BLEND;
    SDL_GetRenderDrawBlendMode(_renderer, &drawBlend);
    SDL_SetRenderTarget(_renderer, t);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
    SDL_RenderClear(_renderer);
    SDL_SetTextureBlendMode(source.texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(source.texture, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(source.texture, colour.a);
    SDL_RenderCopy(_renderer, source.texture, nullptr, nullptr);
    SDL_SetTextureColorMod(source.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(source.texture, 255);
    SDL_SetRenderTarget(_renderer, previous);
    SDL_SetRenderDrawBlendMode(_renderer, drawBlend);
    SDL_SetRenderDrawColor(_renderer, r, g, b, a);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const size_t bytes = size_t(source.width) * size_t(source.height) * 4;
    _bytes += bytes, _tintBytes += bytes;
    Entry& e = _textures[name] = Entry{t, source.width, source.height, _frame, _nextSerial++, source.opaque && colour.a == 255};
    e.tinted = true;
    return &e;
}

const SceneRenderer::Entry* SceneRenderer::Stretched(const Entry& source, const SDL_Rect& from, int w, int h)
{
    if (!_software || !source.texture || source.serial == 0 || w <= 0 || h <= 0 || w > 4096 || h > 4096)
        return nullptr;
    char name[96];
    std::snprintf(name, sizeof name, "stretch:%llu:%d,%d,%d,%d:%dx%d", static_cast<unsigned long long>(source.serial),
                  from.x, from.y, from.w, from.h, w, h);
    if (auto it = _textures.find(name); it != _textures.end()) {
        it->second.lastUsedFrame = _frame;
        return &it->second;
    }
    // SDL's own stretch, copied onto a transparent picture, gives the stretched texels exactly (they are
    // alike along the stretch); drawing them later takes the plain blitter, several times faster.
    SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!t)
        return nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    SDL_SetRenderTarget(_renderer, t);
    SDL_SetTextureBlendMode(source.texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(_renderer, source.texture, &from, nullptr);
    SDL_SetRenderTarget(_renderer, previous);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    _bytes += size_t(w) * size_t(h) * 4;
    return &(_textures[name] = Entry{t, w, h, _frame, _nextSerial++, source.opaque});
}

bool SceneRenderer::BuildTableOps(const WindowMetrics& metrics)
{
    bool complete = true;
    const Camera& camera = Camera::Main();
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
            const Entry* t = Picture(s.PictureId, w, h, ppu * nodeScale, s.DrawMode == SpriteDrawMode::Sliced, standIn);
            if (!t)
                continue;
            complete = complete && !standIn;
            const float hx = s.Size.x / 2, hy = s.Size.y / 2;
            const SDL_FPoint quad[4] = {project(node, {-hx, hy}), project(node, {hx, hy}), project(node, {hx, -hy}),
                                        project(node, {-hx, -hy})};
            AddQuad(&s, 0, false, *t, quad, ToSdl(s.Tint), s.FlipX, !standIn, nullptr);
        } else if (item.kind == Kind::Mesh) {
            const Mesh& m = *meshes[item.index];
            DrawOp& op = _ops.emplace_back();
            op.type = DrawOp::Type::Mesh;
            op.source = &m;
            op.colour = ToSdl(m.Tint);
            op.vertices.reserve(m.Vertices.size());
            for (const Vec2& p : m.Vertices) {
                const SDL_FPoint at = project(m.GetNode(), p);
                op.vertices.push_back({at, op.colour, {0, 0}});
                if (op.vertices.size() == 1)
                    op.x0 = op.x1 = at.x, op.y0 = op.y1 = at.y;
                op.x0 = std::min(op.x0, at.x), op.x1 = std::max(op.x1, at.x);
                op.y0 = std::min(op.y0, at.y), op.y1 = std::max(op.y1, at.y);
            }
            op.indices = m.Indices;
            if (op.indices.empty())
                for (int i = 1; i + 1 < int(m.Vertices.size()); ++i)
                    op.indices.insert(op.indices.end(), {0, i, i + 1});
            std::erase_if(op.indices, [&](int i) { return i < 0 || i >= int(op.vertices.size()); });
            op.indices.resize(op.indices.size() / 3 * 3);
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
                const Entry* t = TextLine(font, lines[i], pt);
                if (!t)
                    continue;
                const float lw = float(t->width) / sx, lh = float(t->height) / sy;
                float x0 = -lw / 2;
                if (label.Align == TextAlign::Left)
                    x0 = -label.Box.x / 2;
                else if (label.Align == TextAlign::Right)
                    x0 = label.Box.x / 2 - lw;
                const float y0 = blockH / 2 - float(i) * float(lineH) / sy;
                const SDL_FPoint quad[4] = {project(node, {x0, y0}), project(node, {x0 + lw, y0}),
                                            project(node, {x0 + lw, y0 - lh}), project(node, {x0, y0 - lh})};
                AddQuad(&label, int(i), false, *t, quad, colour, false, true, nullptr);
            }
        }
    }
    return complete;
}

// The UI layer lies over the table in screen space: its commands carry final pixel rectangles (the
// toolkit laid them out), so this only clips, paints and blends.
bool SceneRenderer::BuildUiOps()
{
    bool complete = true;
    const std::vector<UiDrawCommand>& commands = UiLayer::Commands();
    const std::vector<UiGroup>& groups = UiLayer::Groups();
    int screenW = 0, screenH = 0;
    if (!groups.empty() && SDL_GetRendererOutputSize(_renderer, &screenW, &screenH) != 0)
        screenW = screenH = 0;
    size_t nextGroup = 0, groupStart = 0;
    for (size_t index = 0; index < commands.size(); ++index) {
        if (nextGroup < groups.size() && index == groups[nextGroup].first)
            groupStart = _ops.size();
        complete = AddUiCommand(index, commands[index]) && complete;
        if (nextGroup < groups.size() && index + 1 == groups[nextGroup].first + groups[nextGroup].count) {
            const UiGroup& g = groups[nextGroup];
            AddGroup(nextGroup, groupStart, g, screenW, screenH);
            ++nextGroup;
        }
    }
    DropGroups(nextGroup);
    return complete;
}

bool SceneRenderer::AddUiCommand(size_t index, const UiDrawCommand& c)
{
    bool complete = true;
    if (c.tint.a <= 0.f || c.rect.width <= 0 || c.rect.height <= 0)
        return complete;
    SDL_Rect clipRect{};
    const SDL_Rect* clip = nullptr;
    if (c.clipped) {
        clipRect = {int(std::floor(c.clip.x)), int(std::floor(c.clip.y)), int(std::ceil(c.clip.width)),
                    int(std::ceil(c.clip.height))};
        if (clipRect.w <= 0 || clipRect.h <= 0)
            return complete;
        clip = &clipRect;
    }
    const SDL_Color colour = ToSdl(c.tint);
    const size_t before = _ops.size();
    if (c.kind == UiDrawKind::Image) {
        const int w = std::clamp(int(std::lround(c.rect.width)), 1, 4096);
        const int h = std::clamp(int(std::lround(c.rect.height)), 1, 4096);
        bool standIn = false;
        // A plain colour (the toolkit's white, tinted: every backdrop) needs no picture: a blended fill
        // is several times cheaper than a tinted screen-sized texture on the software renderer.
        const bool plain = c.pictureId == PlainPicture && !c.sliced;
        const bool inParts = !plain && c.sliced && _slicedBoxes && AddSlicedBox(index, c, w, h, colour, clip, complete);
        const Entry* t = inParts || c.pictureId.empty() || plain
                             ? nullptr
                             : Picture(c.pictureId, w, h, c.pixelsPerUnit, c.sliced, standIn);
        complete = complete && !standIn;
        if (inParts) {
            // drawn
        } else if (!t) {
            // A picture the art does not paint (yet) still shows its area, so a layout is never invisible.
            DrawOp& op = _ops.emplace_back();
            op.type = DrawOp::Type::Fill;
            op.exact = true;
            op.ui = true;
            op.source = &UiSource;
            op.part = int(index);
            op.colour = colour;
            op.fill = {c.rect.x, c.rect.y, c.rect.width, c.rect.height};
            op.x0 = c.rect.x, op.y0 = c.rect.y, op.x1 = c.rect.x + c.rect.width, op.y1 = c.rect.y + c.rect.height;
            if (clip)
                op.clipped = true, op.clip = *clip;
        } else {
            const SDL_FPoint quad[4] = {{c.rect.x, c.rect.y},
                                        {c.rect.x + c.rect.width, c.rect.y},
                                        {c.rect.x + c.rect.width, c.rect.y + c.rect.height},
                                        {c.rect.x, c.rect.y + c.rect.height}};
            AddQuad(&UiSource, int(index), true, *t, quad, colour, false, !standIn, clip);
        }
    } else if (!c.text.empty()) {
        const char* font = c.bold ? FontCache::Bold : FontCache::Regular;
        const Entry* t = TextLine(font, c.text, std::max(1, int(std::lround(c.fontPixels))));
        if (!t)
            return complete;
        const float w = float(t->width), h = float(t->height);
        float x = c.rect.x + (c.rect.width - w) / 2;
        if (c.align == UiTextAlign::Left)
            x = c.rect.x;
        else if (c.align == UiTextAlign::Right)
            x = c.rect.x + c.rect.width - w;
        const float y = c.rect.y + (c.rect.height - h) / 2;
        const SDL_FPoint quad[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        AddQuad(&UiSource, int(index), true, *t, quad, colour, false, true, clip);
    }
    for (size_t i = before; clip && i < _ops.size(); ++i) {
        DrawOp& op = _ops[i];
        op.x0 = std::max(op.x0, float(clip->x)), op.y0 = std::max(op.y0, float(clip->y));
        op.x1 = std::min(op.x1, float(clip->x + clip->w)), op.y1 = std::min(op.y1, float(clip->y + clip->h));
    }
    return complete;
}

std::optional<SceneRenderer::BoxParts> SceneRenderer::BoxPartsOf(const UiDrawCommand& c, int w, int h)
{
    const auto [mx, my] = CardArt::AlikeBeyond(c.pictureId, w, h, c.pixelsPerUnit);
    const bool cutX = mx > 0 && w > 2 * mx + BoxMiddle, cutY = my > 0 && h > 2 * my + BoxMiddle;
    const int pw = cutX ? 2 * mx + BoxMiddle : w, ph = cutY ? 2 * my + BoxMiddle : h;
    if ((!cutX && !cutY) || int64_t(pw) * int64_t(ph) * 2 > int64_t(w) * int64_t(h))
        return std::nullopt;
    return BoxParts{mx, my, pw, ph, cutX, cutY};
}

bool SceneRenderer::AddSlicedBox(size_t index, const UiDrawCommand& c, int w, int h, SDL_Color colour,
                                 const SDL_Rect* clip, bool& complete)
{
    if (w != int(std::lround(c.rect.width)) || h != int(std::lround(c.rect.height)))
        return false;
    const std::optional<BoxParts> parts = BoxPartsOf(c, w, h);
    if (!parts)
        return false;
    const auto [mx, my, pw, ph, cutX, cutY] = *parts;
    bool standIn = false;
    const Entry* t = Picture(c.pictureId, pw, ph, c.pixelsPerUnit, true, standIn);
    if (!t)
        return false;
    complete = complete && !standIn;
    if (t->width != pw || t->height != ph) {
        // A stand-in of another size until the right one is painted: stretched whole.
        const SDL_FPoint quad[4] = {{c.rect.x, c.rect.y},
                                    {c.rect.x + c.rect.width, c.rect.y},
                                    {c.rect.x + c.rect.width, c.rect.y + c.rect.height},
                                    {c.rect.x, c.rect.y + c.rect.height}};
        AddQuad(&UiSource, int(index), true, *t, quad, colour, false, false, clip);
        return true;
    }
    const SDL_Color tint = colour;
    const Entry* tinted = SameColour(colour, SDL_Color{255, 255, 255, 255}) ? nullptr : Tinted(*t, colour);
    if (tinted)
        colour = {255, 255, 255, 255};
    const Entry& drawn = tinted ? *tinted : *t;
    // Where the parts lie on screen and which texels they take, per axis: the two ends as painted, the
    // middle stretched; one part where the side is not shortened.
    struct Span
    {
        int at, size, texel, texels;
    };
    auto spans = [](bool cut, int margin, int size, int painted, Span (&out)[3]) {
        if (!cut) {
            out[0] = {0, size, 0, painted};
            return 1;
        }
        out[0] = {0, margin, 0, margin};
        out[1] = {margin, size - 2 * margin, margin + BoxMiddle / 4, BoxMiddle / 2};
        out[2] = {size - margin, margin, painted - margin, margin};
        return 3;
    };
    ++_stats.boxesInParts;
    Span xs[3], ys[3];
    const int nx = spans(cutX, mx, w, pw, xs), ny = spans(cutY, my, h, ph, ys);
    // SDL's software renderer takes a quad's source rectangle from its texture coordinates by truncation:
    // a quarter texel in keeps a texel's edge from falling to the one before it.
    auto u = [](int texel, int texels) { return texel == 0 ? 0.f : texel == texels ? 1.f : (float(texel) + 0.25f) / float(texels); };
    const float x0 = std::round(c.rect.x), y0 = std::round(c.rect.y);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const float l = x0 + float(xs[i].at), r = l + float(xs[i].size);
            const float top = y0 + float(ys[j].at), bottom = top + float(ys[j].size);
            DrawOp& op = _ops.emplace_back();
            op.ui = true;
            op.source = &UiBoxPartSource[j * 3 + i];
            op.part = int(index);
            op.x0 = l, op.x1 = r, op.y0 = top, op.y1 = bottom;
            if (clip)
                op.clipped = true, op.clip = *clip;
            if (i == 1 && j == 1) {
                // The inside is the tint itself: a fill, which SDL's software renderer draws far faster
                // than a stretched blend.
                op.type = DrawOp::Type::Fill;
                op.exact = true;
                op.colour = tint;
                op.fill = {l, top, r - l, bottom - top};
                continue;
            }
            op.type = DrawOp::Type::Quad;
            // Each part's pixels are its texels one for one, or a stretch of alike texels that Execute cuts
            // itself: a clip rectangle cuts it cleanly.
            op.exact = true;
            op.stretched = uint8_t((cutX && i == 1 ? 1 : 0) | (cutY && j == 1 ? 2 : 0));
            // The edges of a box shortened both ways are thin: as pictures of their own they blend as
            // plain copies. The middle of one shortened one way is most of the box, and SDL's plain
            // blitter leaves its opacity a unit or two short over an opaque picture, where the stretching
            // one makes it whole: that would slow every later copy of a window's picture.
            const Entry* flat = nullptr;
            if (op.stretched && cutX && cutY)
                flat = Stretched(drawn, SDL_Rect{xs[i].texel, ys[j].texel, xs[i].texels, ys[j].texels},
                                 int(r - l), int(bottom - top));
            const Entry& part = flat ? *flat : drawn;
            if (flat)
                op.stretched = 0; // a picture of the part at its size
            op.texture = part.texture;
            op.textureSerial = part.serial;
            op.opaque = part.opaque && colour.a == 255;
            op.colour = colour;
            float u0 = u(xs[i].texel, pw), u1 = u(xs[i].texel + xs[i].texels, pw);
            float v0 = u(ys[j].texel, ph), v1 = u(ys[j].texel + ys[j].texels, ph);
            if (flat)
                u0 = v0 = 0, u1 = v1 = 1;
            op.quad[0] = {{l, top}, colour, {u0, v0}};
            op.quad[1] = {{r, top}, colour, {u1, v0}};
            op.quad[2] = {{r, bottom}, colour, {u1, v1}};
            op.quad[3] = {{l, bottom}, colour, {u0, v1}};
        }
    return true;
}

void SceneRenderer::MoveBy(DrawOp& op, int dx, int dy)
{
    const float x = float(dx), y = float(dy);
    for (SDL_Vertex& v : op.quad)
        v.position.x += x, v.position.y += y;
    for (SDL_Vertex& v : op.vertices)
        v.position.x += x, v.position.y += y;
    op.fill.x += x, op.fill.y += y;
    op.clip.x += dx, op.clip.y += dy;
    op.x0 += x, op.x1 += x, op.y0 += y, op.y1 += y;
}

void SceneRenderer::AppendMoved(std::vector<DrawOp>& ops, int dx, int dy)
{
    for (DrawOp& op : ops) {
        MoveBy(op, dx, dy);
        _ops.push_back(std::move(op));
    }
    ops.clear();
}

namespace {

bool IsBoxPart(const void* source)
{
    return std::any_of(std::begin(UiBoxPartSource), std::end(UiBoxPartSource),
                       [source](const char& part) { return source == &part; });
}

// Whether two operations may touch the same pixel: their bounds, a pixel wider for soft edges.
bool Near(float ax0, float ay0, float ax1, float ay1, float bx0, float by0, float bx1, float by1)
{
    return ax0 - 1 < bx1 + 1 && bx0 - 1 < ax1 + 1 && ay0 - 1 < by1 + 1 && by0 - 1 < ay1 + 1;
}

} // namespace

void SceneRenderer::SplitGroup(GroupMotion& motion, const void* owner, std::vector<DrawOp>& ops,
                               std::vector<DrawOp>& beneath, std::vector<DrawOp>& over)
{
    const uint64_t now = _frame;
    std::unordered_map<uint64_t, GroupMotion::Change> changes;
    changes.reserve(ops.size());
    // Another window in the same place among the runs, or one that did not move on the last frame, starts
    // afresh: all in its picture.
    const bool continues = _caching && !_settling && motion.frame + 1 == now && motion.owner == owner &&
                           !motion.previous.empty();
    std::unordered_map<uint64_t, size_t> before;
    if (continues) {
        before.reserve(motion.previous.size());
        for (size_t k = 0; k < motion.previous.size(); ++k)
            before.emplace(KeyOf(motion.previous[k].source, motion.previous[k].part), k);
    }
    std::vector<char> moving(ops.size(), 0);
    for (size_t i = 0; i < ops.size() && continues; ++i) {
        const uint64_t key = KeyOf(ops[i].source, ops[i].part);
        GroupMotion::Change c{};
        if (auto was = motion.changes.find(key); was != motion.changes.end())
            c = was->second;
        const auto it = before.find(key);
        if (it == before.end() || !motion.previous[it->second].SameDrawing(ops[i])) {
            // Drawn over from its first change: the picture is drawn again where it lay once, now, and
            // once it keeps still, not on every frame of an animation in between.
            c.last = now;
            c.over = true;
        } else if (c.over && now - c.last >= KeptStillFrames) {
            c.over = false;
        }
        moving[i] = c.over;
        changes[key] = c;
    }
    motion.changes.swap(changes);
    motion.previous = ops;
    motion.frame = now;
    motion.owner = owner;

    // A see-through panel (the run's first command, a box drawn in parts) goes under the picture: SDL's
    // software renderer blends its inside, a fill of one opacity, several times faster than a picture
    // whose every pixel has its own. What lies over the panel then lands on nothing in the picture and is
    // copied in, which keeps its soft edges as they are drawn at rest.
    size_t panel = 0;
    bool seeThrough = false;
    for (; panel < ops.size() && IsBoxPart(ops[panel].source) && ops[panel].part == ops[0].part; ++panel)
        seeThrough = seeThrough || (ops[panel].source == &UiBoxPartSource[4] &&
                                    ops[panel].type == DrawOp::Type::Fill && ops[panel].colour.a < 255);
    if (!seeThrough)
        panel = 0;
    // What is drawn over the picture must not cover what the picture holds above it: whatever lies over
    // a moving operation, later in the order, is drawn over too.
    std::vector<size_t> overIndices;
    for (size_t i = panel; i < ops.size(); ++i) {
        bool isOver = moving[i];
        for (size_t k = 0; k < overIndices.size() && !isOver; ++k) {
            const DrawOp& a = ops[overIndices[k]];
            isOver = Near(a.x0, a.y0, a.x1, a.y1, ops[i].x0, ops[i].y0, ops[i].x1, ops[i].y1);
        }
        if (isOver)
            overIndices.push_back(i);
    }
    if (panel == 0 && overIndices.empty())
        return;
    std::vector<DrawOp> held;
    held.reserve(ops.size());
    size_t next = 0;
    for (size_t i = 0; i < ops.size(); ++i) {
        if (i < panel)
            beneath.push_back(std::move(ops[i]));
        else if (next < overIndices.size() && overIndices[next] == i)
            over.push_back(std::move(ops[i])), ++next;
        else
            held.push_back(std::move(ops[i]));
    }
    ops.swap(held);
}

void SceneRenderer::AddGroup(size_t ordinal, size_t first, const UiGroup& run, int screenW, int screenH)
{
    const int offsetX = run.offsetX, offsetY = run.offsetY;
    std::vector<DrawOp> ops(std::make_move_iterator(_ops.begin() + std::ptrdiff_t(first)),
                            std::make_move_iterator(_ops.end()));
    _ops.resize(first);
    if (_groups.size() <= ordinal)
        _groups.resize(ordinal + 1);
    if (_motions.size() <= ordinal)
        _motions.resize(ordinal + 1);
    std::vector<DrawOp> beneath, over;
    SplitGroup(_motions[ordinal], run.owner, ops, beneath, over);
    AppendMoved(beneath, offsetX, offsetY);
    AddGroupPicture(_groups[ordinal], ops, ordinal, offsetX, offsetY, screenW, screenH);
    AppendMoved(over, offsetX, offsetY);
}

void SceneRenderer::AddGroupPicture(GroupPicture& g, std::vector<DrawOp>& ops, size_t ordinal, int offsetX,
                                    int offsetY, int screenW, int screenH)
{
    auto holds = [&ops](const GroupPicture& picture) {
        return picture.target && ops.size() == picture.ops.size() &&
               std::equal(ops.begin(), ops.end(), picture.ops.begin(),
                          [](const DrawOp& a, const DrawOp& b) { return a.SameDrawing(b); });
    };
    bool same = _caching && holds(g);
    if (_caching && !same)
        for (auto it = _restingGroups.begin(); it != _restingGroups.end(); ++it)
            if (holds(*it)) {
                std::swap(g, *it);
                if (!it->target)
                    _restingGroups.erase(it);
                same = true;
                break;
            }
    if (!same && _caching && PatchGroup(g, ops, screenW, screenH)) {
        same = true;
        g.serial = _nextSerial++;
        ++_stats.groupsPatched;
    }
    if (!same) {
        // The picture covers what the run draws where it rests, within the screen.
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        for (size_t i = 0; i < ops.size(); ++i) {
            const DrawOp& op = ops[i];
            if (i == 0)
                x0 = op.x0, y0 = op.y0, x1 = op.x1, y1 = op.y1;
            x0 = std::min(x0, op.x0), y0 = std::min(y0, op.y0), x1 = std::max(x1, op.x1), y1 = std::max(y1, op.y1);
        }
        const int left = std::max(0, int(std::floor(x0))), top = std::max(0, int(std::floor(y0)));
        const int right = std::min(screenW, int(std::ceil(x1))), bottom = std::min(screenH, int(std::ceil(y1)));
        g.ops = std::move(ops);
        if (right <= left || bottom <= top) {
            if (g.target)
                SDL_DestroyTexture(g.target);
            g.target = nullptr;
            return;
        }
        if (!g.target || g.w != right - left || g.h != bottom - top) {
            if (g.target)
                SDL_DestroyTexture(g.target);
            g.target = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, right - left,
                                         bottom - top);
            if (!g.target) {
                // No picture of its own: the run is drawn operation by operation where it is.
                Log::Warning(std::string("render: no picture for a moving window (") + SDL_GetError() + ")");
                AppendMoved(g.ops, offsetX, offsetY);
                return;
            }
            SDL_SetTextureBlendMode(g.target, SDL_BLENDMODE_BLEND);
        }
        g.x = left, g.y = top, g.w = right - left, g.h = bottom - top;
        SDL_SetRenderTarget(_renderer, g.target);
        _drawingGroup = true;
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
        SDL_RenderClear(_renderer);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        // Blending onto the transparent picture would darken an operation's soft edges by its own alpha
        // a second time when the picture is blended: one that lands on nothing drawn yet is copied in.
        const SDL_BlendMode copy = SDL_BLENDMODE_NONE;
        for (size_t i = 0; i < g.ops.size(); ++i) {
            DrawOp op = g.ops[i];
            MoveBy(op, -left, -top);
            bool onNothing = true;
            for (size_t j = 0; j < i && onNothing; ++j)
                onNothing = !g.ops[j].Overlaps(g.ops[i]);
            Execute(op, nullptr, onNothing ? &copy : nullptr);
        }
        _drawingGroup = false;
        SDL_SetRenderTarget(_renderer, nullptr);
        g.serial = _nextSerial++;
        ++_stats.groupsRedrawn;
    }
    if (!g.target)
        return;
    const Entry picture{g.target, g.w, g.h, _frame, g.serial, false};
    const float x = float(g.x + offsetX), y = float(g.y + offsetY);
    const SDL_FPoint quad[4] = {{x, y}, {x + float(g.w), y}, {x + float(g.w), y + float(g.h)}, {x, y + float(g.h)}};
    AddQuad(&UiGroupSource, int(ordinal), true, picture, quad, SDL_Color{255, 255, 255, 255}, false, true, nullptr);
}

bool SceneRenderer::PatchGroup(GroupPicture& g, std::vector<DrawOp>& ops, int screenW, int screenH)
{
    if (!g.target || ops.empty())
        return false;
    float x0 = ops[0].x0, y0 = ops[0].y0, x1 = ops[0].x1, y1 = ops[0].y1;
    for (const DrawOp& op : ops)
        x0 = std::min(x0, op.x0), y0 = std::min(y0, op.y0), x1 = std::max(x1, op.x1), y1 = std::max(y1, op.y1);
    const int left = std::max(0, int(std::floor(x0))), top = std::max(0, int(std::floor(y0)));
    const int right = std::min(screenW, int(std::ceil(x1))), bottom = std::min(screenH, int(std::ceil(y1)));
    if (right <= left || bottom <= top)
        return false;
    const SDL_Rect was{g.x, g.y, g.w, g.h}, now{left, top, right - left, bottom - top};
    const bool moved = !SDL_RectEquals(&was, &now);
    // The pixels an operation may touch, within the picture, in screen pixels.
    auto pixelsOf = [&now](const DrawOp& op) {
        const int l = std::max(now.x, int(std::floor(op.x0)) - 1), t = std::max(now.y, int(std::floor(op.y0)) - 1);
        const int r = std::min(now.x + now.w, int(std::ceil(op.x1)) + 1);
        const int b = std::min(now.y + now.h, int(std::ceil(op.y1)) + 1);
        return SDL_Rect{l, t, r - l, b - t};
    };
    // What the picture holds that stays the same, in the same order, keeps its pixels. Everything else
    // changes them, where it was and where it is now, each on its own: the animated parts of a window
    // (the win window's labels fading in, its strip growing) may lie far apart, and one region around
    // them all would be most of the picture.
    std::vector<SDL_Rect> regions;
    auto add = [&](const DrawOp& op) {
        if (const SDL_Rect r = pixelsOf(op); r.w > 0 && r.h > 0)
            regions.push_back(r);
    };
    std::unordered_map<uint64_t, size_t> held;
    held.reserve(g.ops.size());
    for (size_t k = 0; k < g.ops.size(); ++k)
        held.emplace(KeyOf(g.ops[k].source, g.ops[k].part), k);
    std::vector<char> stays(g.ops.size(), 0);
    bool any = moved, first = true;
    size_t last = 0;
    for (const DrawOp& op : ops) {
        auto it = held.find(KeyOf(op.source, op.part));
        if (it != held.end() && g.ops[it->second].SameDrawing(op) && (first || it->second > last)) {
            stays[it->second] = 1;
            last = it->second, first = false;
        } else {
            add(op), any = true;
        }
    }
    for (size_t k = 0; k < g.ops.size(); ++k)
        if (!stays[k])
            add(g.ops[k]), any = true;
    if (!any)
        return false;
    // A picture that grows keeps what it held where it held it: only its new edges are drawn.
    if (moved) {
        SDL_Rect kept{};
        if (!SDL_IntersectRect(&was, &now, &kept))
            return false;
        const int l = kept.x, t = kept.y, r = kept.x + kept.w, b = kept.y + kept.h;
        for (const SDL_Rect& edge : {SDL_Rect{now.x, now.y, now.w, t - now.y}, SDL_Rect{now.x, b, now.w, now.y + now.h - b},
                                     SDL_Rect{now.x, t, l - now.x, b - t}, SDL_Rect{r, t, now.x + now.w - r, b - t}})
            if (edge.w > 0 && edge.h > 0)
                regions.push_back(edge);
    }
    // Two regions become one where that draws no more pixels than the two apart (regions that overlap
    // are each drawn whole, so the same pixels twice). A scaled or turned picture is not drawn the same
    // when a clip rectangle cuts it: a region grows to hold every such one it reaches into.
    auto joined = [](const SDL_Rect& a, const SDL_Rect& b) {
        const int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
        const int r = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
        return SDL_Rect{l, t, r - l, bottom - t};
    };
    auto area = [](const SDL_Rect& r) { return int64_t(r.w) * int64_t(r.h); };
    auto meet = [&](const SDL_Rect& a, const SDL_Rect& b) { return area(joined(a, b)) <= area(a) + area(b); };
    auto join = [&](SDL_Rect& a, const SDL_Rect& b) { a = joined(a, b); };
    bool settled = false;
    for (int pass = 0; pass < 16 && !settled; ++pass) {
        settled = true;
        for (size_t a = 0; a < regions.size(); ++a)
            for (size_t b = a + 1; b < regions.size();)
                if (meet(regions[a], regions[b])) {
                    join(regions[a], regions[b]);
                    regions.erase(regions.begin() + std::ptrdiff_t(b));
                    b = a + 1; // the grown one may meet those passed over
                } else {
                    ++b;
                }
        for (SDL_Rect& region : regions) {
            const float ax0 = float(region.x), ay0 = float(region.y);
            const float ax1 = ax0 + float(region.w), ay1 = ay0 + float(region.h);
            for (const DrawOp& op : ops) {
                if (op.exact || !(op.x0 < ax1 && ax0 < op.x1 && op.y0 < ay1 && ay0 < op.y1))
                    continue;
                const bool inside = std::max(op.x0, float(now.x)) >= ax0 && std::min(op.x1, float(now.x + now.w)) <= ax1 &&
                                    std::max(op.y0, float(now.y)) >= ay0 && std::min(op.y1, float(now.y + now.h)) <= ay1;
                if (!inside)
                    join(region, pixelsOf(op)), settled = false;
            }
        }
    }
    if (!settled)
        return false;
    int64_t drawn = 0;
    for (const SDL_Rect& region : regions)
        drawn += area(region);
    if (double(drawn) > 0.6 * double(area(now)))
        return false;
    if (moved) {
        SDL_Texture* grown =
            SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, now.w, now.h);
        if (!grown)
            return false;
        SDL_SetTextureBlendMode(grown, SDL_BLENDMODE_BLEND);
        SDL_Rect kept{};
        SDL_IntersectRect(&was, &now, &kept);
        const SDL_Rect from{kept.x - was.x, kept.y - was.y, kept.w, kept.h}, to{kept.x - now.x, kept.y - now.y, kept.w, kept.h};
        SDL_SetRenderTarget(_renderer, grown);
        SDL_SetTextureBlendMode(g.target, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(_renderer, g.target, &from, &to);
        SDL_DestroyTexture(g.target);
        g.target = grown;
        g.x = now.x, g.y = now.y, g.w = now.w, g.h = now.h;
    }
    g.ops = std::move(ops);
    // Each region is cleared to nothing and drawn again as the whole picture would be, operation by
    // operation with the same blending, cut at its edges.
    SDL_SetRenderTarget(_renderer, g.target);
    _drawingGroup = true;
    const SDL_BlendMode copy = SDL_BLENDMODE_NONE;
    std::vector<signed char> onNothing(g.ops.size(), -1);
    for (const SDL_Rect& region : regions) {
        const SDL_Rect local{region.x - g.x, region.y - g.y, region.w, region.h};
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 0);
        SDL_RenderFillRect(_renderer, &local);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        const float ax0 = float(region.x), ay0 = float(region.y);
        const float ax1 = ax0 + float(region.w), ay1 = ay0 + float(region.h);
        for (size_t i = 0; i < g.ops.size(); ++i) {
            if (!(g.ops[i].x0 < ax1 && ax0 < g.ops[i].x1 && g.ops[i].y0 < ay1 && ay0 < g.ops[i].y1))
                continue;
            DrawOp op = g.ops[i];
            MoveBy(op, -g.x, -g.y);
            if (onNothing[i] < 0) {
                onNothing[i] = 1;
                for (size_t j = 0; j < i && onNothing[i]; ++j)
                    onNothing[i] = !g.ops[j].Overlaps(g.ops[i]);
            }
            Execute(op, &local, onNothing[i] ? &copy : nullptr);
        }
    }
    _drawingGroup = false;
    SDL_SetRenderTarget(_renderer, nullptr);
    return true;
}

void SceneRenderer::DropGroups(size_t keep)
{
    // The last few pictures are kept a while: a window that came to rest leaves with the same picture.
    constexpr size_t KeptAtRest = 2;
    for (size_t i = keep; i < _groups.size(); ++i) {
        if (_caching && _groups[i].target)
            _restingGroups.push_back(std::move(_groups[i]));
        else if (_groups[i].target)
            SDL_DestroyTexture(_groups[i].target);
    }
    if (_groups.size() > keep)
        _groups.resize(keep);
    if (_motions.size() > keep)
        _motions.resize(keep);
    while (_restingGroups.size() > KeptAtRest) {
        SDL_DestroyTexture(_restingGroups.front().target);
        _restingGroups.erase(_restingGroups.begin());
    }
}

SDL_Texture* SceneRenderer::FillPicture(SDL_Color colour, int w, int h)
{
    char name[32];
    std::snprintf(name, sizeof name, "fill:%02x%02x%02x@", colour.r, colour.g, colour.b);
    const std::string key = name + std::to_string(w) + "x" + std::to_string(h);
    if (auto it = _textures.find(key); it != _textures.end()) {
        it->second.lastUsedFrame = _frame;
        return it->second.texture;
    }
    // No alpha channel: the blitter for a picture of constant opacity is the fast one.
    SDL_Texture* t = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!t)
        return nullptr;
    const std::vector<uint32_t> pixels(size_t(w) * size_t(h),
                                       0xff000000u | uint32_t(colour.r) << 16 | uint32_t(colour.g) << 8 | colour.b);
    SDL_UpdateTexture(t, nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    _bytes += size_t(w) * size_t(h) * 4;
    _textures[key] = Entry{t, w, h, _frame, _nextSerial++, false};
    return t;
}

void SceneRenderer::Execute(const DrawOp& op, const SDL_Rect* region, const SDL_BlendMode* blend)
{
    SDL_Rect both{};
    const SDL_Rect* clip = region;
    if (op.clipped) {
        if (region && !SDL_IntersectRect(&op.clip, region, &both))
            return;
        clip = region ? &both : &op.clip;
    }
    if (clip)
        SDL_RenderSetClipRect(_renderer, clip);
    switch (op.type) {
    case DrawOp::Type::Quad: {
        const SDL_Vertex* quad = op.quad;
        SDL_Vertex cut[4];
        if (op.stretched && clip) {
            // SDL cuts a stretched picture by shrinking its source in proportion, rounded, which can lose
            // the few texels a box's middle part stretches: such a part is cut here, along its stretch,
            // where its texels are alike (across it SDL's cut is exact, one texel a pixel).
            std::copy(op.quad, op.quad + 4, cut);
            if (op.stretched & 1) {
                const float a = std::max(cut[0].position.x, float(clip->x));
                const float b = std::min(cut[1].position.x, float(clip->x + clip->w));
                if (b <= a)
                    break;
                cut[0].position.x = cut[3].position.x = a;
                cut[1].position.x = cut[2].position.x = b;
            }
            if (op.stretched & 2) {
                const float a = std::max(cut[0].position.y, float(clip->y));
                const float b = std::min(cut[3].position.y, float(clip->y + clip->h));
                if (b <= a)
                    break;
                cut[0].position.y = cut[1].position.y = a;
                cut[2].position.y = cut[3].position.y = b;
            }
            quad = cut;
        }
        SDL_SetTextureBlendMode(op.texture, blend ? *blend : op.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(_renderer, op.texture, quad, 4, QuadIndices, 6);
        break;
    }
    case DrawOp::Type::Mesh:
        if (blend)
            SDL_SetRenderDrawBlendMode(_renderer, *blend);
        SDL_RenderGeometry(_renderer, nullptr, op.vertices.data(), int(op.vertices.size()), op.indices.data(),
                           int(op.indices.size()));
        break;
    case DrawOp::Type::Fill: {
        // Whole pixels as the software renderer takes a filled rectangle's.
        const SDL_Rect pixels{int(op.fill.x), int(op.fill.y), std::max(int(op.fill.w), 1), std::max(int(op.fill.h), 1)};
        constexpr int LargeFill = 128 * 128;
        SDL_Texture* picture = nullptr;
        if (!blend && !_drawingGroup && op.colour.a < 255 && pixels.w * pixels.h >= LargeFill && pixels.w <= 8192 && pixels.h <= 8192)
            picture = FillPicture(op.colour, pixels.w, pixels.h);
        if (picture) {
            SDL_SetTextureAlphaMod(picture, op.colour.a);
            SDL_RenderCopy(_renderer, picture, nullptr, &pixels);
            break;
        }
        // An opaque fill blended puts the same pixels as one that replaces them, through a slower loop.
        const SDL_BlendMode replace = SDL_BLENDMODE_NONE;
        if (!blend && op.colour.a == 255)
            blend = &replace;
        if (blend)
            SDL_SetRenderDrawBlendMode(_renderer, *blend);
        SDL_SetRenderDrawColor(_renderer, op.colour.r, op.colour.g, op.colour.b, op.colour.a);
        SDL_RenderFillRectF(_renderer, &op.fill);
        break;
    }
    }
    if (blend && op.type != DrawOp::Type::Quad)
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    if (clip)
        SDL_RenderSetClipRect(_renderer, nullptr);
}

bool SceneRenderer::MakeTargets(int width, int height)
{
    if (_table.target && _targetW == width && _targetH == height)
        return true;
    DropTargets();
    if (width <= 0 || height <= 0 || !SDL_RenderTargetSupported(_renderer))
        return false;
    // The screen's own format, so that a copy of a target is a copy of bytes.
    Uint32 format = SDL_PIXELFORMAT_ARGB8888;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE))
        if (SDL_Window* window = SDL_RenderGetWindow(_renderer))
            if (SDL_Surface* surface = SDL_GetWindowSurface(window); surface && surface->format->BytesPerPixel == 4)
                format = surface->format->format;
    for (Layer* layer : {&_table, &_ui}) {
        layer->target = SDL_CreateTexture(_renderer, format, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!layer->target) {
            Log::Warning(std::string("render: no cached layers (") + SDL_GetError() + "); drawing every frame whole");
            DropTargets();
            _caching = false;
            return false;
        }
        SDL_SetTextureBlendMode(layer->target, SDL_BLENDMODE_NONE);
    }
    _targetW = width, _targetH = height;
    return true;
}

void SceneRenderer::Rebuild(Layer& layer, const std::vector<size_t>& indices, SDL_Texture* below, SDL_Color background)
{
    SDL_SetRenderTarget(_renderer, layer.target);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    if (below) {
        SDL_RenderCopy(_renderer, below, nullptr, nullptr);
    } else {
        SDL_SetRenderDrawColor(_renderer, background.r, background.g, background.b, 255);
        SDL_RenderClear(_renderer);
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    layer.ops.clear();
    for (size_t i : indices) {
        Execute(_ops[i]);
        layer.ops.push_back(_ops[i]);
    }
    layer.valid = layer.built = true;
    SDL_SetRenderTarget(_renderer, nullptr);
}

bool SceneRenderer::ChangedRegion(const Layer& layer, const std::vector<size_t>& indices,
                                 std::vector<SDL_Rect>& region) const
{
    // Changes far apart (a lifted card and a pile across the table) are kept as rectangles of their own:
    // the box around both would redraw everything between them.
    std::vector<SDL_Rect> rects = region;
    auto add = [&](const DrawOp& op) { AddRect(rects, Bounds(op, _targetW, _targetH)); };
    // What it holds that stays the same, in the same order, changes no pixel; everything else does,
    // where it was and where it will be.
    std::unordered_map<uint64_t, size_t> kept;
    kept.reserve(layer.ops.size());
    for (size_t k = 0; k < layer.ops.size(); ++k)
        kept.emplace(KeyOf(layer.ops[k].source, layer.ops[k].part), k);
    std::vector<char> stays(layer.ops.size(), 0);
    size_t last = 0;
    bool first = true;
    for (size_t i : indices) {
        const DrawOp& op = _ops[i];
        auto it = kept.find(KeyOf(op.source, op.part));
        if (it != kept.end() && layer.ops[it->second].SameDrawing(op) && (first || it->second > last)) {
            stays[it->second] = 1;
            last = it->second, first = false;
        } else {
            add(op);
        }
    }
    for (size_t k = 0; k < layer.ops.size(); ++k)
        if (!stays[k])
            add(layer.ops[k]);
    // A scaled or turned picture is not drawn the same when a clip rectangle cuts it: such a one that
    // reaches into a rectangle is redrawn whole, the rectangle growing to hold it.
    const float w = float(_targetW), h = float(_targetH);
    for (int pass = 0; pass < 8; ++pass) {
        double area = 0;
        for (const SDL_Rect& r : rects)
            area += double(r.w) * double(r.h);
        if (area > 0.6 * double(w) * double(h))
            return false;
        bool grew = false;
        for (size_t i : indices) {
            const DrawOp& op = _ops[i];
            if (op.exact)
                continue;
            for (const SDL_Rect& r : rects) {
                const float rx0 = float(r.x), ry0 = float(r.y), rx1 = rx0 + float(r.w), ry1 = ry0 + float(r.h);
                if (!(op.x0 < rx1 && rx0 < op.x1 && op.y0 < ry1 && ry0 < op.y1))
                    continue;
                const bool inside = std::max(op.x0, 0.f) >= rx0 && std::min(op.x1, w) <= rx1 &&
                                    std::max(op.y0, 0.f) >= ry0 && std::min(op.y1, h) <= ry1;
                if (!inside) {
                    add(op), grew = true;
                    break; // the list changed
                }
            }
        }
        if (!grew) {
            region = std::move(rects);
            return true;
        }
    }
    return false;
}

void SceneRenderer::Patch(Layer& layer, const std::vector<size_t>& indices, const std::vector<SDL_Rect>& region,
                          SDL_Texture* below, SDL_Color background)
{
    layer.ops.clear();
    for (size_t i : indices)
        layer.ops.push_back(_ops[i]);
    layer.valid = true;
    if (region.empty())
        return;
    SDL_SetRenderTarget(_renderer, layer.target);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    for (const SDL_Rect& r : region) {
        SDL_RenderSetClipRect(_renderer, &r);
        if (below) {
            SDL_RenderCopy(_renderer, below, &r, &r);
        } else {
            SDL_SetRenderDrawColor(_renderer, background.r, background.g, background.b, 255);
            SDL_RenderFillRect(_renderer, &r);
        }
    }
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    // The rectangles do not meet: each is drawn as the whole picture would be there, cut at its edges.
    for (const SDL_Rect& r : region) {
        const float rx0 = float(r.x), ry0 = float(r.y), rx1 = rx0 + float(r.w), ry1 = ry0 + float(r.h);
        for (size_t i : indices) {
            const DrawOp& op = _ops[i];
            if (op.x0 < rx1 && rx0 < op.x1 && op.y0 < ry1 && ry0 < op.y1)
                Execute(op, &r);
        }
    }
    SDL_SetRenderTarget(_renderer, nullptr);
}

void SceneRenderer::DrawCached(int width, int height, SDL_Color background)
{
    const size_t n = _ops.size();
    const uint64_t now = _frame;
    // What changed since the last frame: a source drawn differently, or drawn for the first time.
    std::unordered_map<uint64_t, size_t> previous;
    previous.reserve(_previous.size());
    for (size_t i = 0; i < _previous.size(); ++i)
        previous.emplace(KeyOf(_previous[i].source, _previous[i].part), i);
    std::unordered_map<uint64_t, size_t> current;
    current.reserve(n);
    std::vector<uint64_t> keys(n);
    for (size_t i = 0; i < n; ++i) {
        keys[i] = KeyOf(_ops[i].source, _ops[i].part);
        current.emplace(keys[i], i);
        auto it = previous.find(keys[i]);
        if (it == previous.end() || !_previous[it->second].SameDrawing(_ops[i]))
            _lastChange[keys[i]] = now;
    }

    // Which of this frame's operations each target already holds: the same drawing, in the same order.
    if (_table.target && (_targetW != width || _targetH != height))
        DropTargets(); // made again when something is to be kept
    const bool sameSurface = _table.target && SameColour(background, _targetBackground);
    std::vector<char> held(n, 0);
    auto match = [&](Layer& layer) {
        if (!layer.valid || !sameSurface)
            return layer.valid = false;
        // Every kept operation is looked at, so that all that changed are left out of the next target.
        bool same = true;
        size_t last = 0;
        bool first = true;
        for (const DrawOp& kept : layer.ops) {
            auto it = current.find(KeyOf(kept.source, kept.part));
            if (it == current.end()) {
                same = false;
                continue;
            }
            const size_t i = it->second;
            if (!_ops[i].SameDrawing(kept) || (!first && i <= last)) {
                _lastChange[keys[i]] = now; // drawn differently, or moved in the order
                same = false;
                continue;
            }
            held[i] = 1;
            last = i, first = false;
        }
        return layer.valid = same;
    };
    if (!match(_table)) {
        _ui.valid = false;
        std::fill(held.begin(), held.end(), 0);
    } else if (!match(_ui)) {
        for (size_t i = 0; i < n; ++i)
            if (_ops[i].ui)
                held[i] = 0;
    }
    // A held operation drawn after an overlapping one that is not held would end up under it.
    std::vector<size_t> loose;
    for (size_t i = 0; i < n; ++i) {
        if (!held[i]) {
            loose.push_back(i);
            continue;
        }
        for (size_t j : loose)
            if (_ops[j].Overlaps(_ops[i])) {
                _lastChange[keys[i]] = now;
                if (_ops[i].ui)
                    _ui.valid = false;
                else
                    _table.valid = _ui.valid = false;
                break;
            }
    }

    // Operations left out of a target for a while are taken in at the next rebuild; a target is rebuilt
    // for them alone only now and then, so that a steady stream of changes does not rebuild every frame.
    constexpr uint64_t SettledFrames = 8;
    ++_framesSinceRebuild;
    bool absorb = false;
    if (_table.valid && _ui.valid && (_settling || _framesSinceRebuild >= SettledFrames)) {
        size_t settled = 0;
        // Only worth it for one that would be held: one lying over something that moves stays out.
        std::vector<size_t> moving;
        for (size_t i : loose) {
            bool stays = _lastChange[keys[i]] == now;
            for (size_t j = 0; !stays && j < moving.size(); ++j)
                stays = _ops[moving[j]].Overlaps(_ops[i]);
            if (stays)
                moving.push_back(i);
            else if (_settling || now - _lastChange[keys[i]] >= SettledFrames)
                ++settled;
        }
        // A rebuild costs about a whole frame: worth it when it takes in a good share of what is drawn.
        absorb = settled > 0 && (_settling || settled >= 8 || settled * 4 >= loose.size());
    }
    std::vector<SDL_Rect> patched; // where the cached picture changed this frame
    bool pictureRedone = false;    // or all of it
    bool rebuildTable = !_table.valid || absorb;
    bool rebuildUi = rebuildTable || !_ui.valid;
    _stats.tableRebuilt = rebuildTable;
    _stats.uiRebuilt = rebuildUi;

    if (rebuildUi) {
        // Hold what did not change this frame, unless it lies over something that did.
        std::vector<size_t> tableOps, uiOps;
        std::vector<size_t> moving;
        for (size_t i = 0; i < n; ++i) {
            const DrawOp& op = _ops[i];
            bool hold;
            if (!op.ui && !rebuildTable)
                hold = held[i];
            else {
                hold = _lastChange[keys[i]] != now;
                for (size_t j = 0; hold && j < moving.size(); ++j)
                    hold = !_ops[moving[j]].Overlaps(op);
            }
            if (hold)
                (op.ui ? uiOps : tableOps).push_back(i);
            else
                moving.push_back(i);
            held[i] = hold;
        }
        // Only the region that changes is redrawn, when that is a small part of the picture.
        const bool sameTargets = sameSurface && _table.built;
        bool tableWhole = false;
        std::vector<SDL_Rect> region;
        if (tableOps.empty() && uiOps.empty()) {
            // Nothing to keep (the first frame, a new layout): no target is drawn or copied.
            for (Layer* layer : {&_table, &_ui}) {
                layer->ops.clear();
                layer->valid = true;
                layer->built = false;
            }
            rebuildTable = false;
            uiOps.clear();
        } else if (!MakeTargets(width, height)) {
            // No render targets after all: this and every later frame are drawn whole.
            for (size_t i = 0; i < n; ++i)
                moving.push_back(i);
            std::sort(moving.begin(), moving.end());
            moving.erase(std::unique(moving.begin(), moving.end()), moving.end());
            rebuildTable = false;
            uiOps.clear();
        }
        if (rebuildTable) {
            if (sameTargets && ChangedRegion(_table, tableOps, region)) {
                Patch(_table, tableOps, region, nullptr, background);
                patched.insert(patched.end(), region.begin(), region.end());
            } else {
                Rebuild(_table, tableOps, nullptr, background);
                tableWhole = pictureRedone = true;
            }
        }
        if (!_table.built) {
            // nothing cached
        } else if (uiOps.empty()) {
            _ui.ops.clear(); // the table's picture is the whole cached picture
            _ui.valid = true;
            _ui.built = false;
        } else if (!tableWhole && sameTargets && _ui.built && ChangedRegion(_ui, uiOps, region)) {
            Patch(_ui, uiOps, region, _table.target, background);
            patched.insert(patched.end(), region.begin(), region.end());
        } else {
            Rebuild(_ui, uiOps, _table.target, background);
            pictureRedone = true;
        }
        _targetBackground = background;
        _framesSinceRebuild = 0;
        loose = std::move(moving);
    }

    PutOnScreen(loose, patched, pictureRedone, width, height, background);

    // Forget the sources that are gone, so the map does not grow with the game.
    if (_lastChange.size() > 4 * n + 256)
        std::erase_if(_lastChange, [&](const auto& entry) { return !current.contains(entry.first); });
}

void SceneRenderer::AddRect(std::vector<SDL_Rect>& rects, SDL_Rect r)
{
    if (r.w <= 0 || r.h <= 0)
        return;
    // Rectangles that meet become their union, which may meet others in turn: a dragged run's places on
    // two frames overlap, and one copy of their union costs less than copies of each.
    for (size_t i = 0; i < rects.size();) {
        const SDL_Rect e = rects[i];
        if (r.x > e.x + e.w || e.x > r.x + r.w || r.y > e.y + e.h || e.y > r.y + r.h) {
            ++i;
            continue;
        }
        const int x0 = std::min(r.x, e.x), y0 = std::min(r.y, e.y);
        const int x1 = std::max(r.x + r.w, e.x + e.w), y1 = std::max(r.y + r.h, e.y + e.h);
        r = {x0, y0, x1 - x0, y1 - y0};
        rects[i] = rects.back();
        rects.pop_back();
        i = 0;
    }
    rects.push_back(r);
    // Many scattered pieces (particles): one box around them all.
    constexpr size_t MostRects = 16;
    if (rects.size() > MostRects) {
        SDL_Rect all = rects[0];
        for (const SDL_Rect& e : rects) {
            const int x0 = std::min(all.x, e.x), y0 = std::min(all.y, e.y);
            const int x1 = std::max(all.x + all.w, e.x + e.w), y1 = std::max(all.y + all.h, e.y + e.h);
            all = {x0, y0, x1 - x0, y1 - y0};
        }
        rects.assign(1, all);
    }
}

SDL_Rect SceneRenderer::Bounds(const DrawOp& op, int width, int height) const
{
    if (!(op.x0 <= op.x1) || !(op.y0 <= op.y1))
        return {0, 0, width, height}; // not a number: it could be anywhere
    // A scaled or turned picture's filtering and the software renderer's rounding of a quad to whole
    // pixels stay within a pixel of its corners.
    auto low = [](float v, int limit) { return int(std::floor(std::clamp(v, -2.f, float(limit) + 2.f))) - 1; };
    auto high = [](float v, int limit) { return int(std::ceil(std::clamp(v, -2.f, float(limit) + 2.f))) + 1; };
    const int x0 = std::max(0, low(op.x0, width)), y0 = std::max(0, low(op.y0, height));
    const int x1 = std::min(width, high(op.x1, width)), y1 = std::min(height, high(op.y1, height));
    return {x0, y0, x1 - x0, y1 - y0};
}

void SceneRenderer::PutOnScreen(const std::vector<size_t>& loose, const std::vector<SDL_Rect>& patched,
                                bool pictureRedone, int width, int height, SDL_Color background)
{
    SDL_Texture* source = _table.built ? (_ui.ops.empty() ? _table.target : _ui.target) : nullptr;
    std::vector<SDL_Rect> drawn;
    for (size_t i : loose)
        AddRect(drawn, Bounds(_ops[i], width, height));
    // The screen holds the cached picture with the last frame's operations over it: restoring the
    // picture where those were and where this frame's go, and where the picture changed, leaves the
    // screen the picture, ready for this frame's operations, everywhere.
    bool whole = !_software || !_screen.known || pictureRedone || !source || source != _screen.source;
    std::vector<SDL_Rect>& changed = _screen.changed;
    changed.clear();
    if (!whole) {
        for (const SDL_Rect& r : _screen.drawn)
            AddRect(changed, r);
        for (const SDL_Rect& r : drawn)
            AddRect(changed, r);
        for (const SDL_Rect& r : patched)
            AddRect(changed, r);
        double area = 0;
        for (const SDL_Rect& r : changed)
            area += double(r.w) * double(r.h);
        whole = area > 0.5 * double(width) * double(height); // one copy of the whole is then cheaper
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_NONE);
    if (!source) {
        SDL_SetRenderDrawColor(_renderer, background.r, background.g, background.b, 255);
        SDL_RenderClear(_renderer);
    } else if (whole) {
        SDL_RenderCopy(_renderer, source, nullptr, nullptr);
        _stats.pixelsCopied = size_t(width) * size_t(height);
    } else {
        for (const SDL_Rect& r : changed) {
            SDL_RenderCopy(_renderer, source, &r, &r);
            _stats.pixelsCopied += size_t(r.w) * size_t(r.h);
        }
    }
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    for (size_t i : loose)
        Execute(_ops[i]);
    _stats.drawnDirect = loose.size();

    _screen.known = _software && source;
    _screen.source = source;
    _screen.drawn = std::move(drawn);
    _screen.whole = whole;
    if (whole)
        changed.clear();
}

bool SceneRenderer::Settle(const WindowMetrics& metrics)
{
    if (!_caching || !_table.built || _stats.drawnDirect == 0)
        return false;
    _settling = true;
    Draw(metrics);
    _settling = false;
    return true;
}

bool SceneRenderer::Draw(const WindowMetrics& metrics)
{
    ++_frame;
    _paintedThisFrame = 0;
    _previous.swap(_ops);
    _ops.clear();
    _stats = {};
    UploadAhead();
    PaintAhead();
    const bool tableComplete = BuildTableOps(metrics);
    const bool complete = BuildUiOps() && tableComplete;
    _stats.operations = _ops.size();

    const SDL_Color bg = ToSdl(Camera::Main().Background);
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(_renderer, &width, &height) != 0)
        width = height = 0;
    _tintBudget = std::max(size_t(1) << 20, TintScreens * size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4);
    if (_caching && width > 0 && height > 0 && SDL_RenderTargetSupported(_renderer)) {
        DrawCached(width, height, bg);
    } else {
        SDL_SetRenderDrawColor(_renderer, bg.r, bg.g, bg.b, 255);
        SDL_RenderClear(_renderer);
        SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
        for (const DrawOp& op : _ops)
            Execute(op);
        _stats.drawnDirect = _ops.size();
        _screen.known = false;
        _screen.whole = true;
    }
    DropStaleAhead(metrics);
    _drawnW = metrics.pixelsWidth, _drawnH = metrics.pixelsHeight;
    Trim();
    return complete;
}

} // namespace Tindra::Host::Sdl
