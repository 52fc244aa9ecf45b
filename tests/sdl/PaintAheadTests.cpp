// Pictures painted ahead on workers (guessed for a coming scene, or several new ones of one frame painted
// side by side) put the same pixels on screen as pictures painted by the frame that shows them; a guess
// for another size or scale is never shown, and one the window's size made wrong is not kept.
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

#include <memory>
#include <string>
#include <vector>

namespace Tindra::Host::Sdl {
namespace {

constexpr int Width = 400, Height = 700;

struct Offscreen : Testing::OffscreenScene
{
    Offscreen(Art::CardArt& art, FontCache& fonts, bool ahead) : OffscreenScene(Width, Height, art, fonts)
    {
        if (scene)
            scene->SetPaintAhead(ahead);
    }
    size_t Differences(const Offscreen& o) const
    {
        size_t n = 0;
        const auto* a = static_cast<const uint32_t*>(surface->pixels);
        const auto* b = static_cast<const uint32_t*>(o.surface->pixels);
        for (size_t i = 0; i < size_t(Width) * size_t(Height); ++i)
            n += (a[i] & 0xffffffu) != (b[i] & 0xffffffu);
        return n;
    }
};

class PaintAhead : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(fonts.Ready());
        Screen::SetSize(Width, Height);
        Camera::Main().OrthographicSize = 5;
        Camera::Main().Position = {0, 0, -10};
        const float viewW = 10.f * float(Width) / float(Height);
        felt = &Add("table/2", {0, 0}, {viewW + 0.1f, 10.1f}, -1);
        backdrop = &Add("pile/foundation", {0, 3.6f}, {4.8f, 1.6f}, 0);
        backdrop->DrawMode = SpriteDrawMode::Sliced;
        for (int i = 0; i < 3; ++i)
            Add("pile/empty", {-1.3f + 1.3f * float(i), 1.5f}, {1.f, 1.4f}, 0);
        Add("back/4", {-1.3f, -1}, {1.f, 1.4f}, 1);
        Add("card/basis/2", {0, -1}, {1.f, 1.4f}, 1);
        Add("rank/2/red/11", {-0.3f, -0.6f}, {0.2f, 0.25f}, 2); // a letter: painted where the glyphs live
        Add("face/2/1/6", {0, -1.1f}, {0.7f, 0.9f}, 2);

        UiDrawCommand panel;
        panel.rect = {20, 560, 360, 110};
        panel.tint = {1, 1, 1, 0.95f};
        panel.pictureId = "ui/panel";
        panel.pixelsPerUnit = 0.5f; // its corners' radius is in UI points: a scale of its own
        UiDrawCommand icon = panel;
        icon.rect = {40, 585, 60, 60};
        icon.pictureId = "ui/icon/undo";
        UiLayer::SetCommands({panel, icon});
    }
    void TearDown() override
    {
        nodes.clear();
        UiLayer::Reset();
        Camera::Main() = Camera{};
    }
    Sprite& Add(const std::string& picture, Vec2 at, Vec2 size, int order)
    {
        Node& node = *nodes.emplace_back(std::make_unique<Node>(picture));
        node.SetPosition({at.x, at.y, 0});
        Sprite& s = node.AddSprite();
        s.PictureId = picture;
        s.Tint = {1, 1, 1, 1};
        s.Size = size;
        s.SortingOrder = order;
        return s;
    }
    // The pixel size and scale the renderer shows a sprite at.
    static std::pair<int, int> Pixels(const Sprite& s)
    {
        return SceneRenderer::PicturePixels(s.Size.x, s.Size.y, 1, 1, Camera::Main().PixelsPerWorldUnit());
    }
    void Guess(SceneRenderer& r, const Sprite& s, bool sliced = false)
    {
        const auto [w, h] = Pixels(s);
        r.Prepaint(s.PictureId, w, h, Camera::Main().PixelsPerWorldUnit(), sliced);
    }

    FontCache fonts;
    Art::CardArt art{Art::ArtSet::Load(Art::ArtSet::DefaultPath()), fonts};
    std::vector<std::unique_ptr<Node>> nodes;
    Sprite* felt = nullptr;
    Sprite* backdrop = nullptr;
};

// The splash guesses the felt and the sliced backdrop right, and the panel at its size but at another
// scale; the table's first frame paints the rest side by side. Every picture but the glyph's comes from
// a worker, and the frame is the frame the reference paints picture by picture.
TEST_F(PaintAhead, PicturesPaintedAheadLookAsThosePaintedOnDemand)
{
    Offscreen ahead(art, fonts, true), reference(art, fonts, false);
    ASSERT_TRUE(ahead.scene && reference.scene) << SDL_GetError();
    Guess(*ahead.scene, *felt);
    Guess(*ahead.scene, *backdrop, true);
    ahead.scene->Prepaint("ui/panel", 360, 110, 2.f, false);
    Guess(*reference.scene, *felt); // ignored: the reference paints on the main thread only
    ahead.scene->StartPrepaints();
    reference.scene->StartPrepaints();
    EXPECT_EQ(reference.scene->PicturesWaiting(), 0u);

    ahead.Draw(Width, Height);
    reference.Draw(Width, Height);
    EXPECT_EQ(ahead.Differences(reference), 0u);
    // Seven table pictures (the three empty piles share one) and two of the UI; only the corner rank
    // needs the glyphs. The panel guessed at another scale is painted again at its own.
    EXPECT_EQ(reference.scene->PicturesPainted(), 9u);
    EXPECT_EQ(reference.scene->PicturesPaintedAhead(), 0u);
    EXPECT_EQ(ahead.scene->PicturesPaintedAhead(), 8u);
    EXPECT_EQ(ahead.scene->PicturesPainted(), 9u);
    EXPECT_EQ(ahead.scene->PicturesWaiting(), 0u);

    // The next frames show what they kept; a turned card and a new look repaint only what changed.
    nodes[5]->SetLocalEulerAngles({0, 0, 9});
    felt->PictureId = "table/5";
    backdrop->Size = {5.2f, 1.7f};
    for (int frame = 0; frame < 2; ++frame) {
        Scene::MarkDirty();
        ahead.Draw(Width, Height);
        reference.Draw(Width, Height);
        EXPECT_EQ(ahead.Differences(reference), 0u) << "frame " << frame;
    }
    EXPECT_EQ(ahead.scene->PicturesPainted(), reference.scene->PicturesPainted());
    EXPECT_EQ(ahead.scene->CachedTextures(), reference.scene->CachedTextures());
}

// A large box of the UI is drawn in parts from a small picture: the workers paint that picture, not the
// box at its whole size, which no frame shows (a window's panel painted whole for nothing on every open).
TEST_F(PaintAhead, ABoxDrawnInPartsIsPaintedAtTheSizeTheFrameShows)
{
    UiDrawCommand box;
    box.rect = {10, 60, 380, 500};
    box.tint = {0.95f, 0.94f, 0.9f, 1};
    box.pictureId = "ui/panel";
    box.sliced = true;
    box.pixelsPerUnit = 1.f;
    UiDrawCommand button = box;
    button.rect = {40, 440, 320, 90};
    button.pictureId = "ui/button";
    UiLayer::SetCommands({box, button});
    Offscreen ahead(art, fonts, true), reference(art, fonts, false);
    ASSERT_TRUE(ahead.scene && reference.scene) << SDL_GetError();
    ahead.Draw(Width, Height);
    reference.Draw(Width, Height);
    EXPECT_EQ(ahead.Differences(reference), 0u);
    ASSERT_GT(ahead.scene->LastFrame().boxesInParts, 0u);
    EXPECT_EQ(ahead.scene->PicturesPainted(), reference.scene->PicturesPainted());
    EXPECT_GT(ahead.scene->PicturesPaintedAhead(), 0u);
    EXPECT_EQ(ahead.scene->PicturesPaintedByWorkers(), ahead.scene->PicturesPaintedAhead())
        << "a worker painted a picture that the frame does not show";
    EXPECT_EQ(ahead.scene->CachedTextures(), reference.scene->CachedTextures());
}

// The window changes its size after the splash guessed: the table is shown at the new size, from
// pictures painted for it, and the guesses for the old size are gone, painted or not.
TEST_F(PaintAhead, AGuessForTheOldWindowSizeIsNotShownNorKept)
{
    constexpr int SplashW = 360, SplashH = 640;
    Offscreen ahead(art, fonts, true), reference(art, fonts, false);
    ASSERT_TRUE(ahead.scene && reference.scene) << SDL_GetError();
    UiLayer::SetCommands({});
    std::vector<Node*> table;
    for (auto& node : nodes)
        table.push_back(node.get()), node->SetActive(false);
    ahead.Draw(SplashW, SplashH); // the splash, at the window's first size
    const float splashPpu = float(SplashH) / 10.f;
    const int feltW = int(std::lround(felt->Size.x * splashPpu)), feltH = int(std::lround(felt->Size.y * splashPpu));
    ahead.scene->Prepaint(felt->PictureId, feltW, feltH, splashPpu, false);
    ahead.scene->Prepaint("pile/empty", int(std::lround(splashPpu)), int(std::lround(1.4f * splashPpu)), splashPpu,
                          false);
    ahead.scene->StartPrepaints();
    EXPECT_EQ(ahead.scene->PicturesWaiting(), 2u);

    // The window grows to 400x700 before the table comes.
    for (Node* node : table)
        node->SetActive(true);
    ahead.Draw(Width, Height);
    reference.Draw(Width, Height);
    EXPECT_EQ(ahead.Differences(reference), 0u);
    EXPECT_EQ(ahead.scene->PicturesWaiting(), 0u);
    EXPECT_EQ(ahead.scene->CachedTextures(), reference.scene->CachedTextures())
        << "a picture painted for the old size is kept";
    const auto [w, h] = Pixels(*felt);
    ASSERT_NE(w, feltW); // the guess really was for another size
    ASSERT_NE(h, feltH);
}

} // namespace
} // namespace Tindra::Host::Sdl
