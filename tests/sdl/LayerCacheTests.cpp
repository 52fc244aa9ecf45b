// A frame drawn over the cached layers has the same pixels as the same frame drawn whole, through every
// kind of change a table goes through; and the cache is really used while only a dragged run moves.
#include "art/CardArt.h"
#include "host/Camera.h"
#include "host/Node.h"
#include "host/Scene.h"
#include "host/Screen.h"
#include "host/UiLayer.h"
#include "host/sdl/SceneRenderer.h"
#include "host/sdl/SdlFonts.h"
#include "sdl/OffscreenScene.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tindra::Host::Sdl {
namespace {

constexpr int Width = 360, Height = 640;

struct Offscreen : Testing::OffscreenScene
{
    Offscreen(Art::CardArt& art, FontCache& fonts, bool caching) : OffscreenScene(Width, Height, art, fonts)
    {
        if (scene)
            scene->SetLayerCaching(caching);
    }
};

// Where two pictures differ: how many pixels, the first of them, and the largest difference of a channel.
struct Difference
{
    size_t pixels = 0;
    int x = -1, y = -1;
    int largest = 0;
};

Difference Compare(const Offscreen& a, const Offscreen& b)
{
    Difference d;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const uint32_t p = a.Pixel(x, y), q = b.Pixel(x, y);
            if (p == q)
                continue;
            if (d.pixels++ == 0)
                d.x = x, d.y = y;
            for (int shift = 0; shift < 24; shift += 8)
                d.largest = std::max(d.largest, std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)));
        }
    return d;
}

// The pixels of `a` that are neither as in `b` nor as in `c`, within `tolerance` of each channel.
Difference CompareEither(const Offscreen& a, const Offscreen& b, const Offscreen& c, int tolerance)
{
    auto near = [tolerance](uint32_t p, uint32_t q) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)) > tolerance)
                return false;
        return true;
    };
    Difference d;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            if (!near(a.Pixel(x, y), b.Pixel(x, y)) && !near(a.Pixel(x, y), c.Pixel(x, y)) && d.pixels++ == 0)
                d.x = x, d.y = y;
    return d;
}

class LayerCache : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(fonts.Ready());
        Screen::SetSize(Width, Height);
        Camera::Main().OrthographicSize = 5;
        Camera::Main().Position = {0, 0, -10};
        const float viewW = 10.f * float(Width) / float(Height);

        felt = &Add("table/0", {0, 0}, {viewW + 0.1f, 10.1f}, -1, 0);
        for (int i = 0; i < 4; ++i)
            Add("pile/empty", {-2.f + 1.3f * float(i), 3}, {1.1f, 1.5f}, 0, 0);
        // Four columns of three, the last card of each face up; one card a little turned.
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 3; ++row) {
                Sprite& card = Add(row == 2 ? "card/basis/0" : "back/0",
                                   {-2.f + 1.3f * float(column), 3.f - 0.4f * float(row)}, {1.1f, 1.5f}, 0, 1 + row);
                cards.push_back(&card);
            }
        cards[4]->GetNode().SetLocalEulerAngles({0, 0, 7});

        Node& labelNode = *nodes.emplace_back(std::make_unique<Node>("label"));
        labelNode.SetPosition({0, -3, 0});
        TextLabel& text = labelNode.AddText();
        text.Text = "Spider\nsolitaire";
        text.Tint = {1, 1, 1, 0.8f};
        label = &text;

        Node& meshNode = *nodes.emplace_back(std::make_unique<Node>("mesh"));
        meshNode.SetPosition({1.5f, -1.5f, 0});
        Mesh& m = meshNode.AddMesh();
        m.Vertices = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.6f, 0.4f}, {-0.3f, 0.6f}};
        m.Tint = {0.9f, 0.8f, 0.1f, 0.6f};
        m.SortingOrder = 2;

        commands = {Image({8, 8, 344, 70}, "ui/highlight"), Text({20, 20, 200, 40}, "Score 500"),
                    Text({200, 20, 140, 40}, "0:41"), Image({60, 540, 240, 80}, "ui/hintframe", true),
                    Image({100, 300, 160, 60}, "")};
        commands[4].tint = {0.2f, 0.2f, 0.6f, 0.5f};
        commands[3].clipped = true;
        commands[3].clip = {40, 550, 200, 60};
        UiLayer::SetCommands(commands);
    }
    void TearDown() override
    {
        nodes.clear();
        UiLayer::Reset();
        Camera::Main() = Camera{};
    }

    Sprite& Add(const std::string& picture, Vec2 at, Vec2 size, int layer, int order)
    {
        Node& node = *nodes.emplace_back(std::make_unique<Node>(picture));
        node.SetPosition({at.x, at.y, 0});
        Sprite& s = node.AddSprite();
        s.PictureId = picture;
        s.Tint = {1, 1, 1, 1};
        s.Size = size;
        s.SortingLayer = layer;
        s.SortingOrder = order;
        return s;
    }
    static UiDrawCommand Image(Rect rect, std::string picture, bool sliced = false)
    {
        UiDrawCommand c;
        c.rect = rect;
        c.tint = {1, 1, 1, 0.9f};
        c.pictureId = std::move(picture);
        c.sliced = sliced;
        c.pixelsPerUnit = 0.33f;
        return c;
    }
    static UiDrawCommand Text(Rect rect, std::string text)
    {
        UiDrawCommand c;
        c.kind = UiDrawKind::Text;
        c.rect = rect;
        c.tint = {1, 1, 0.9f, 1};
        c.text = std::move(text);
        c.fontPixels = 22;
        return c;
    }
    void MoveRun(Vec2 by)
    {
        for (Sprite* card : run) {
            const Vec3 p = card->GetNode().Position();
            card->GetNode().SetPosition({p.x + by.x, p.y + by.y, 0});
        }
    }

    FontCache fonts;
    Art::CardArt art{Art::ArtSet::Load(Art::ArtSet::DefaultPath()), fonts};
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<Sprite*> cards;
    std::vector<Sprite*> run;
    Sprite* felt = nullptr;
    TextLabel* label = nullptr;
    std::vector<UiDrawCommand> commands;
};

TEST_F(LayerCache, CachedFramesMatchWholeFrames)
{
    Offscreen cached(art, fonts, true), whole(art, fonts, false);
    ASSERT_TRUE(cached.scene && whole.scene) << SDL_GetError();

    enum class Expect
    {
        Anything,
        OnlyTheMovingDrawn, // the table's target kept, few operations drawn over it
        OnlyTheMovedCopied, // only where the moving operations were and are copied from the targets
        UiRedone,           // the UI's target redrawn over the kept table
        TableRedone
    };
    struct Step
    {
        const char* what;
        std::function<void()> change;
        int frames;
        Expect expect;
    };
    const std::vector<Step> steps = {
        {"the first frame", [] {}, 1, Expect::Anything},
        {"the table at rest for a while", [] {}, 10, Expect::OnlyTheMovingDrawn},
        {"a run is lifted to the top",
         [&] {
             run = {cards[6], cards[7], cards[8]};
             for (size_t i = 0; i < run.size(); ++i)
                 run[i]->SortingOrder = 100 + int(i);
             MoveRun({0.05f, -0.3f});
         },
         1, Expect::Anything},
        {"the run is dragged over the table",
         [&] {
             MoveRun({-0.37f, -0.21f});
         },
         6, Expect::OnlyTheMovingDrawn},
        {"the clock's text changes while dragging",
         [&] {
             MoveRun({0.1f, -0.05f});
             commands[2].text = "0:42";
             UiLayer::SetCommands(commands);
         },
         1, Expect::UiRedone},
        {"the run is dragged under the UI",
         [&] {
             MoveRun({0.2f, 2.1f});
         },
         2, Expect::Anything},
        {"the run goes on under the UI",
         [&] {
             MoveRun({0.31f, 0.1f});
         },
         2, Expect::OnlyTheMovingDrawn},
        {"a resting card flips face up", [&] { cards[1]->PictureId = "card/basis/0"; }, 1, Expect::TableRedone},
        {"a card below the others slides under them",
         [&] {
             const Vec3 p = cards[0]->GetNode().Position();
             cards[0]->GetNode().SetPosition({p.x + 0.6f, p.y - 0.3f, 0});
         },
         3, Expect::Anything},
        {"two resting cards far apart change at once",
         [&] {
             cards[9]->PictureId = "card/basis/0";
             cards[2]->Tint = {0.8f, 0.8f, 0.8f, 1};
         },
         1, Expect::TableRedone},
        {"the table's text fades", [&] { label->Tint.a = 0.4f; }, 1, Expect::TableRedone},
        {"a resting card is hidden", [&] { cards[10]->Enabled = false; }, 1, Expect::TableRedone},
        {"a scrolled list clips differently",
         [&] {
             commands[3].clip = {60, 560, 150, 40};
             UiLayer::SetCommands(commands);
         },
         1, Expect::UiRedone},
        {"the look of the table changes",
         [&] {
             felt->PictureId = "table/3";
             Camera::Main().Background = {0.3f, 0.1f, 0.1f, 1};
         },
         1, Expect::TableRedone},
        {"the layout changes", [&] { Camera::Main().OrthographicSize = 5.6f; }, 2, Expect::Anything},
        {"the new layout at rest", [] {}, 10, Expect::OnlyTheMovingDrawn},
        {"the run jumps across the table, leaving its last place far behind",
         [&] {
             MoveRun({2.4f, -2.6f});
         },
         1, Expect::OnlyTheMovedCopied},
        {"a resting card flips face up while the run is dragged",
         [&] {
             MoveRun({-0.2f, 0.15f});
             cards[3]->PictureId = "card/basis/0";
         },
         1, Expect::TableRedone},
        {"the run is dragged on after the flip", [&] { MoveRun({-0.25f, 0.1f}); }, 1, Expect::OnlyTheMovedCopied},
        {"the run is dragged partly off the screen's edge", [&] { MoveRun({-5.8f, 0.3f}); }, 2, Expect::Anything},
        {"the run comes back from the edge", [&] { MoveRun({1.9f, 0.2f}); }, 1, Expect::OnlyTheMovedCopied},
        {"the turned card is lifted and dragged with the run",
         [&] {
             cards[4]->SortingOrder = 99;
             run.insert(run.begin(), cards[4]);
             MoveRun({0.13f, -0.07f});
         },
         3, Expect::Anything},
        {"the run and the turned card are dragged by fractions of a pixel",
         [&] {
             MoveRun({0.011f, 0.017f});
         },
         1, Expect::OnlyTheMovedCopied},
        {"the screen is drawn over by something else, and the renderer is told",
         [&] {
             const SDL_Rect scribble{10, 200, 120, 90};
             SDL_FillRect(cached.surface, &scribble, 0xff00ff);
             cached.scene->ForgetScreen();
         },
         1, Expect::Anything},
        {"the run drops back and rests", [&] { run.clear(); }, 10, Expect::OnlyTheMovingDrawn},
    };
    std::vector<uint32_t> before(size_t(Width) * Height);
    for (const Step& step : steps) {
        step.change();
        Scene::MarkDirty();
        for (int frame = 0; frame < step.frames; ++frame) {
            for (int y = 0; y < Height; ++y)
                for (int x = 0; x < Width; ++x)
                    before[size_t(y) * Width + size_t(x)] = cached.Pixel(x, y);
            cached.Draw();
            whole.Draw();
            const Difference d = Compare(cached, whole);
            ASSERT_EQ(d.pixels, 0u) << step.what << ", frame " << frame << ": first at " << d.x << "," << d.y
                                    << " cached " << std::hex << cached.Pixel(d.x, d.y) << " whole "
                                    << whole.Pixel(d.x, d.y);
            // A window sends on only the rectangles the frame says it changed: every pixel that changed
            // must lie in one of them.
            if (const std::vector<SDL_Rect>* changed = cached.scene->ChangedRects())
                for (int y = 0; y < Height; ++y)
                    for (int x = 0; x < Width; ++x) {
                        if (cached.Pixel(x, y) == before[size_t(y) * Width + size_t(x)])
                            continue;
                        const SDL_Point p{x, y};
                        ASSERT_TRUE(std::any_of(changed->begin(), changed->end(),
                                                [&](const SDL_Rect& r) { return SDL_PointInRect(&p, &r); }))
                            << step.what << ", frame " << frame << ": " << x << "," << y
                            << " changed outside the rectangles reported";
                    }
        }
        const SceneRenderer::FrameStats& last = cached.scene->LastFrame();
        switch (step.expect) {
        case Expect::Anything:
            break;
        case Expect::OnlyTheMovedCopied:
            // The run covers a few percent of the screen; its two places and a margin stay well under this.
            EXPECT_LT(last.pixelsCopied, size_t(Width) * Height / 5) << step.what;
            EXPECT_NE(cached.scene->ChangedRects(), nullptr) << step.what;
            break;
        case Expect::OnlyTheMovingDrawn:
            EXPECT_FALSE(last.tableRebuilt) << step.what;
            EXPECT_LE(last.drawnDirect, run.size() + 3) << step.what << ": " << last.operations << " operations";
            break;
        case Expect::UiRedone:
            EXPECT_FALSE(last.tableRebuilt) << step.what;
            EXPECT_TRUE(last.uiRebuilt) << step.what;
            break;
        case Expect::TableRedone:
            EXPECT_TRUE(last.tableRebuilt) << step.what;
            break;
        }
    }
}

// The last frames of an animation leave what moved drawn over the cache; once the table rests, settling
// takes it in with the same pixels, so that the next frame that moves something redraws only that.
TEST_F(LayerCache, SettlingAtRestTakesInWhatWasDrawnOver)
{
    Offscreen cached(art, fonts, true), whole(art, fonts, false);
    ASSERT_TRUE(cached.scene && whole.scene) << SDL_GetError();
    WindowMetrics m;
    m.pointsWidth = m.pixelsWidth = Width;
    m.pointsHeight = m.pixelsHeight = Height;
    auto same = [&](const char* what) {
        SDL_RenderFlush(cached.renderer);
        const Difference d = Compare(cached, whole);
        EXPECT_EQ(d.pixels, 0u) << what << ": first at " << d.x << "," << d.y;
    };
    for (int frame = 0; frame < 12; ++frame)
        cached.Draw();
    EXPECT_FALSE(cached.scene->Settle(m)) << "a settled table has nothing to take in";

    // Cards slide home and stop: their last place is drawn over the cache.
    run = {cards[2], cards[5], cards[8], cards[11]};
    for (const float step : {0.3f, 0.2f, 0.1f}) {
        MoveRun({step, -step});
        cached.Draw();
    }
    ASSERT_GE(cached.scene->LastFrame().drawnDirect, run.size());
    whole.Draw();
    same("the cards come to rest");

    ASSERT_TRUE(cached.scene->Settle(m));
    EXPECT_EQ(cached.scene->LastFrame().drawnDirect, 0u);
    ASSERT_NE(cached.scene->ChangedRects(), nullptr);
    EXPECT_LT(cached.scene->LastFrame().pixelsCopied, size_t(Width) * Height / 4);
    same("settled");
    EXPECT_FALSE(cached.scene->Settle(m)) << "settling twice";

    // One card moves on: the frame takes it out of the cache again and draws it alone over it.
    run = {cards[11]};
    MoveRun({-0.4f, 0.2f});
    cached.Draw();
    whole.Draw();
    same("a settled card moves again");
    EXPECT_LE(cached.scene->LastFrame().drawnDirect, 1u);
}

// A window sliding over the table is drawn as one picture moved each frame: the same pixels as drawing
// every frame afresh, through a slide, a backdrop fading under it, a text changing mid-slide, controls far
// apart changing together, a control added, a control reaching past the picture's edge, a second
// window leaving while the first arrives, the slide's end and the next slide; the picture is drawn once
// per content, and a window that leaves as it came takes the picture it came with.
TEST_F(LayerCache, SlidingWindowsMatchWholeFrames)
{
    Offscreen cached(art, fonts, true), whole(art, fonts, false), rest(art, fonts, false);
    ASSERT_TRUE(cached.scene && whole.scene && rest.scene) << SDL_GetError();

    // The HUD's commands (the fixture's), then a window: its backdrop, a panel with a title, a button
    // with its label, a badge over the panel's corner and a clipped list line; the window's run is everything after the backdrop.
    const size_t hud = commands.size();
    UiDrawCommand backdrop = Image({0, 0, float(Width), float(Height)}, "ui/white");
    backdrop.tint = {0, 0, 0, 0};
    std::vector<UiDrawCommand> window = {backdrop,
                                         Image({30, 180, 300, 330}, "ui/panel", true),
                                         Text({40, 200, 280, 40}, "Settings"),
                                         Image({80, 420, 200, 60}, "ui/button", true),
                                         Text({80, 430, 200, 40}, "Done"),
                                         Image({300, 480, 50, 50}, "ui/circle", true),
                                         Text({50, 260, 260, 40}, "Sound effects")};
    window.back().clipped = true;
    window.back().clip = {50, 270, 260, 20};
    // The panel is see-through (it goes under the window's picture); the controls are opaque but for their
    // soft edges, and for those that fade.
    for (size_t i = 2; i < window.size(); ++i)
        window[i].tint.a = 1;
    UiDrawCommand second = Image({20, 40, 320, 120}, "ui/panel", true);
    second.tint.a = 1; // an opaque panel: its window's picture holds it
    auto show = [&](std::vector<UiGroup> groups, bool withSecond) {
        std::vector<UiDrawCommand> all = commands;
        all.insert(all.end(), window.begin(), window.end());
        if (withSecond)
            all.push_back(second);
        UiLayer::SetCommands(all, std::move(groups));
    };
    auto slideTo = [&](int offsetY) { show({{hud + 1, window.size() - 1, 0, offsetY}}, false); };
    struct Step
    {
        const char* what;
        std::function<void()> change;
        int redrawn; // pictures the cached side draws whole on the step's first frame
        int patched = 0; // pictures it draws again only where they changed
        int changing = 1; // the frames in a row, from the first, on which the window's drawing changes
    };
    constexpr int KeptStill = int(SceneRenderer::KeptStillFrames);
    int offset = 560;
    float fade = 0;
    const std::vector<Step> steps = {
        {"the table alone", [&] { UiLayer::SetCommands(commands); }, 0},
        {"a window starts to slide in", [&] { slideTo(offset); }, 1},
        {"the window slides on while its backdrop fades in",
         [&] {
             offset -= 37, fade += 0.1f;
             window[0].tint.a = fade;
             slideTo(offset);
         },
         0},
        {"a label of the sliding window changes",
         [&] {
             offset -= 29;
             window[2].text = "Options";
             slideTo(offset);
         },
         0,
         1},
        {"the button of the sliding window fades and grows, as in an entrance animation",
         [&] {
             offset = 60; // in sight
             window[3].tint.a = 0.6f;
             window[3].rect = {76, 418, 208, 64};
             window[5].tint.a = 0.5f; // where it hangs out of the panel, over what the picture held
             slideTo(offset);
         },
         0,
         1},
        {"its title and the badge far below it fade together, as in the win window's entrance: two regions "
         "drawn again, not the picture whole",
         [&] {
             window[2].tint.a = 0.7f;
             window[5].tint.a = 0.8f;
             slideTo(offset -= 3);
         },
         0,
         1},
        {"a label fades in below the title, one control more: drawn over the picture, which stays",
         [&] {
             if (window.size() == 7) {
                 window.push_back(Text({60, 330, 240, 40}, "Best 1200"));
                 window.back().tint.a = 0.3f;
             }
             slideTo(offset -= 2);
         },
         0,
         0},
        {"the button fades in frame after frame, as in the win window's entrance: its picture is not drawn "
         "again until the button keeps still",
         [&] {
             window[3].tint.a = std::min(1.f, window[3].tint.a + 0.1f);
             slideTo(offset -= 2);
         },
         0,
         1,
         4},
        {"the button grows past the panel's side, as the win window's strip: the picture grows, only its new "
         "edge and the button drawn",
         [&] {
             window[3].rect = {22, 418, 316, 64};
             slideTo(offset -= 2);
         },
         0,
         1},
        {"the window's see-through panel grows: it lies under the picture, which stays",
         [&] {
             window[1].rect.height = 342;
             slideTo(offset -= 5);
         },
         0},
        {"all the window's controls move down a little: all drawn over the picture, then back in it",
         [&] {
             window[2].rect.y = 204;
             window[3].rect.y = 416;
             window[4].rect.y = 426;
             window[5].rect.y = 476;
             window[6].rect.y = 256;
             window[6].clip.y = 266;
             window[7].rect.y = 326;
             slideTo(offset -= 3);
         },
         0,
         0},
        {"the window goes on sliding", [&] { slideTo(offset -= 23); }, 0},
        {"a second window leaves while the first arrives",
         [&] {
             offset -= 11;
             show({{hud + 1, window.size() - 1, 0, offset}, {hud + window.size(), 1, -7, offset / 2}}, true);
         },
         1},
        {"the window comes to rest", [&] { show({}, false); }, 0},
        {"it starts to leave with the picture it came with", [&] { slideTo(offset = 3); }, 0},
        {"it is back at rest and its title changes",
         [&] {
             window[2].text = "Settings";
             show({}, false);
         },
         0},
        {"it leaves again, drawn anew", [&] { slideTo(offset = 5); }, 1},
        {"and leaves upwards past the top", [&] { slideTo(offset -= 200); }, 0},
        {"another window slides in, next in the place among the runs: a picture of its own, nothing of it "
         "drawn over the picture as if it had changed",
         [&] {
             std::vector<UiDrawCommand> all = commands;
             all.push_back(backdrop);
             all.push_back(Image({40, 200, 280, 260}, "ui/panel", true));
             all.back().tint.a = 1;
             all.push_back(Text({50, 220, 260, 40}, "Statistics"));
             all.push_back(Image({90, 380, 180, 60}, "ui/button", true));
             all.back().tint.a = 1;
             static const char otherWindow = 0;
             UiLayer::SetCommands(all, {{hud + 1, 3, 0, offset -= 4, &otherWindow}});
         },
         1},
    };
    for (const Step& step : steps) {
        size_t laterPatches = 0;
        const int still = step.changing - 1 + KeptStill; // the first frame with everything back in the picture
        for (int frame = 0; frame < still + 3; ++frame) {
            step.change();
            cached.Draw();
            whole.Draw();
            const std::string what = std::string(step.what) + ", frame " + std::to_string(frame);
            // Once what changed has kept still it is back in the picture, and the frame is the reference's
            // pixel for pixel. Until then it is drawn over the picture as it is drawn at rest, which the
            // reference's picture does not do where a see-through control lies over another's soft edge or
            // over nothing: each pixel is then as the reference draws it or as the window at rest where it
            // is, but for the rounding of soft edges.
            if (frame >= still) {
                const Difference d = Compare(cached, whole);
                ASSERT_EQ(d.pixels, 0u) << what << ": first at " << d.x << "," << d.y << " cached " << std::hex
                                        << cached.Pixel(d.x, d.y) << " whole " << whole.Pixel(d.x, d.y);
            } else {
                const std::vector<UiDrawCommand> moving = UiLayer::Commands();
                const std::vector<UiGroup> groups = UiLayer::Groups();
                std::vector<UiDrawCommand> still = moving;
                for (const UiGroup& g : groups)
                    for (size_t i = g.first; i < g.first + g.count; ++i) {
                        still[i].rect.x += float(g.offsetX), still[i].rect.y += float(g.offsetY);
                        still[i].clip.x += float(g.offsetX), still[i].clip.y += float(g.offsetY);
                    }
                UiLayer::SetCommands(still);
                rest.Draw();
                UiLayer::SetCommands(moving, groups);
                const Difference d = CompareEither(cached, whole, rest, 3);
                ASSERT_EQ(d.pixels, 0u) << what << ": first at " << d.x << "," << d.y << " cached " << std::hex
                                        << cached.Pixel(d.x, d.y) << " whole " << whole.Pixel(d.x, d.y)
                                        << " at rest " << rest.Pixel(d.x, d.y);
            }
            // The reference draws every moving run afresh; the cached side only the first time it sees it
            // or where it changed, and once more when what went over its picture comes back into it.
            EXPECT_EQ(whole.scene->LastFrame().groupsRedrawn, UiLayer::Groups().size()) << what;
            if (frame == 0) {
                EXPECT_EQ(cached.scene->LastFrame().groupsRedrawn, size_t(step.redrawn)) << what;
                EXPECT_EQ(cached.scene->LastFrame().groupsPatched, size_t(step.patched)) << what;
            } else {
                laterPatches += cached.scene->LastFrame().groupsRedrawn + cached.scene->LastFrame().groupsPatched;
            }
            // While windows slide and nothing of them changes, only their pictures, their see-through panels
            // (nine parts at most) and the fading backdrop are drawn over the cache.
            if (frame >= still && !UiLayer::Groups().empty()) {
                EXPECT_LE(cached.scene->LastFrame().drawnDirect, 10 * UiLayer::Groups().size() + 1) << what;
            }
        }
        EXPECT_LE(laterPatches, 1u) << step.what << ": what went over the picture comes back at once";
    }
}

// A window drawn as one picture looks as its controls drawn one by one: the two ways differ at most in
// the rounding of soft edges (a unit or three of a channel), so the window does not jump when its slide
// ends. A control hanging over the panel's transparent edge would show its own soft edge darker while
// the window moves: SDL's software renderer has no blend for a picture of pre-multiplied colours.
TEST_F(LayerCache, AWindowsPictureLooksAsItsControls)
{
    Offscreen apart(art, fonts, false), together(art, fonts, false);
    ASSERT_TRUE(apart.scene && together.scene) << SDL_GetError();
    std::vector<UiDrawCommand> window = {Image({30, 180, 300, 330}, "ui/panel", true),
                                         Text({40, 200, 280, 40}, "Settings"),
                                         Image({80, 420, 200, 60}, "ui/button", true),
                                         Text({80, 430, 200, 40}, "Done"),
                                         Image({270, 190, 50, 50}, "ui/circle", true)};
    for (UiDrawCommand& c : window)
        c.tint.a = 1; // a window's controls are opaque; only their soft edges are not
    std::vector<UiDrawCommand> all = commands;
    all.insert(all.end(), window.begin(), window.end());
    UiLayer::SetCommands(all);
    apart.Draw();
    UiLayer::SetCommands(all, {{commands.size(), window.size(), 0, 0}});
    together.Draw();
    ASSERT_EQ(together.scene->LastFrame().groupsRedrawn, 1u);
    const Difference d = Compare(apart, together);
    EXPECT_LE(d.largest, 3) << d.pixels << " pixels differ, first at " << d.x << "," << d.y;
}

// SDL's software renderer blends a tinted picture through a far slower blitter than an untinted one, so
// tinted pictures are drawn from copies with the tint applied. A copy holds SDL's own tinted texels: in
// a window's picture, where a control lands on nothing, the two are the same pixel for pixel; blended
// straight over the table, the two blitters round differently by a unit or three of a channel, and nothing
// more (a wrong order of channels, a tint applied twice or a lost opacity is off by far more).
TEST_F(LayerCache, TintedCopiesLookAsSdlsTint)
{
    Offscreen copies(art, fonts, true), tinted(art, fonts, true);
    ASSERT_TRUE(copies.scene && tinted.scene) << SDL_GetError();
    tinted.scene->SetTintedCopies(false);
    label->Tint = {1, 1, 1, 1}; // the table's own tinted text would differ by its rounding in every case
    const std::vector<std::pair<const char*, UiDrawCommand>> controls = {
        {"panel", Image({30, 180, 300, 330}, "ui/panel", true)},
        {"button", Image({80, 420, 200, 60}, "ui/button", true)},
        {"text", Text({40, 200, 280, 40}, "Statistics")},
    };
    const std::vector<std::pair<const char*, Color>> tints = {
        {"coloured, opaque", {0.9f, 0.4f, 0.2f, 1}},
        {"white, see-through", {1, 1, 1, 0.55f}},
        {"coloured, see-through", {0.1f, 0.8f, 0.5f, 0.7f}},
    };
    for (const auto& [control, command] : controls)
        for (const auto& [tint, colour] : tints) {
            UiDrawCommand c = command;
            c.tint = colour;
            for (const bool sliding : {false, true}) {
                UiLayer::SetCommands({c}, sliding ? std::vector<UiGroup>{{0, 1, 0, 40}} : std::vector<UiGroup>{});
                copies.Draw();
                tinted.Draw();
                // Both hold the same pictures and texts; only one side holds copies.
                EXPECT_GT(copies.scene->CachedTextures(), tinted.scene->CachedTextures())
                    << control << ", " << tint << ": no copy made";
                const Difference d = Compare(copies, tinted);
                // A see-through box as a sliding window's first control is its panel: drawn under the
                // window's picture, over the table, as at rest.
                const bool inPicture = sliding && (colour.a == 1 || command.kind == UiDrawKind::Text);
                if (inPicture)
                    EXPECT_EQ(d.pixels, 0u) << control << ", " << tint << ", sliding: first at " << d.x << "," << d.y;
                else
                    EXPECT_LE(d.largest, 3) << control << ", " << tint << ": " << d.pixels << " pixels differ, first at "
                                            << d.x << "," << d.y;
            }
        }
}


// A large box whose middle is alike (a panel, a button, a pill, a scroll bar) is painted only as large as
// its ends need and drawn in parts, the middle stretched: it looks as the box painted whole. In a window's
// picture, where the parts land on nothing, pixel for pixel; blended over the table, within the rounding
// of SDL's blitters (a wrong margin, a texel's edge off by one or a lost tint is off by far more). Cut by a
// clip rectangle and patched in a sliding window, as the whole box would be.
TEST_F(LayerCache, BoxesDrawnInPartsLookAsPaintedWhole)
{
    Offscreen parts(art, fonts, true), whole(art, fonts, true);
    ASSERT_TRUE(parts.scene && whole.scene) << SDL_GetError();
    whole.scene->SetSlicedBoxes(false);
    label->Tint = {1, 1, 1, 1};
    auto box = [](Rect rect, const char* picture, float ppu) {
        UiDrawCommand c = Image(rect, picture, true);
        c.pixelsPerUnit = ppu;
        return c;
    };
    struct Box
    {
        const char* name;
        UiDrawCommand command;
        bool inside = true; // shortened both ways, with a plain inside
    };
    const std::vector<Box> boxes = {
        {"panel, small corners", box({30, 180, 300, 330}, "ui/panel", 0.33f)},
        {"panel, large corners, off the pixel grid", box({20.4f, 60.6f, 317.2f, 520.3f}, "ui/panel", 2.5f)},
        {"panel with a square top", box({10, 100, 340, 300}, "ui/panel/top", 1.5f)},
        {"button", box({40, 420, 280, 90}, "ui/button", 2.f)},
        {"button, small corners", box({60, 520, 240, 70}, "ui/button", 1.f)},
        {"pill", box({20, 300, 320, 44}, "ui/pill", 1.f), false},
        {"scroll bar", box({340, 40, 8, 560}, "ui/scrollbar", 1.f), false},
    };
    const std::vector<std::pair<const char*, Color>> tints = {
        {"white", {1, 1, 1, 1}},
        {"coloured, opaque", {0.2f, 0.3f, 0.45f, 1}},
        {"coloured, see-through", {0.9f, 0.4f, 0.2f, 0.6f}},
    };
    for (const auto& [name, command, inside] : boxes)
        for (const auto& [tint, colour] : tints)
            for (const bool clipped : {false, true})
                for (const bool sliding : {false, true}) {
                    UiDrawCommand c = command;
                    c.tint = colour;
                    if (clipped) {
                        c.clipped = true;
                        c.clip = {c.rect.x + c.rect.width * 0.2f, c.rect.y + c.rect.height / 3, c.rect.width * 0.7f,
                                  c.rect.height / 2};
                    }
                    // A label over the box, which the box's parts must not cover or leave out.
                    const std::vector<UiDrawCommand> commands = {c, Text(c.rect, "Rules")};
                    UiLayer::SetCommands(commands, sliding ? std::vector<UiGroup>{{0, 2, 0, 31}} : std::vector<UiGroup>{});
                    parts.Draw();
                    // A see-through box with a plain inside as a sliding window's first control is its panel,
                    // drawn under the window's picture, over the table: it is compared with the whole box at
                    // rest where it is, as the label over it is no longer blended onto it in the picture.
                    const bool panel = sliding && colour.a < 1 && inside;
                    if (panel) {
                        std::vector<UiDrawCommand> still = commands;
                        for (UiDrawCommand& s : still)
                            s.rect.y += 31, s.clip.y += 31;
                        UiLayer::SetCommands(still);
                    }
                    whole.Draw();
                    const std::string what = std::string(name) + ", " + tint + (clipped ? ", clipped" : "") +
                                             (sliding ? ", sliding" : "");
                    EXPECT_EQ(parts.scene->LastFrame().boxesInParts, 1u) << what;
                    EXPECT_EQ(whole.scene->LastFrame().boxesInParts, 0u) << what;
                    const Difference d = Compare(parts, whole);
                    if (sliding && !panel)
                        EXPECT_EQ(d.pixels, 0u) << what << ": first at " << d.x << "," << d.y << " parts " << std::hex
                                                << parts.Pixel(d.x, d.y) << " whole " << whole.Pixel(d.x, d.y);
                    else
                        EXPECT_LE(d.largest, 3) << what << ": " << d.pixels << " pixels differ, first at " << d.x
                                                << "," << d.y;
                }
}

} // namespace
} // namespace Tindra::Host::Sdl
