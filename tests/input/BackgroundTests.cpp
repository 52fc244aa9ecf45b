// The table background: covers the view with its margin and shows the tile of the setting.
#include "InputFixture.h"

#include "settings/GameSettings.h"
#include "host/Log.h"
#include "host/Node.h"
#include "input/BackgroundBehaviour.h"
#include "input/CameraFit.h"

#include <gtest/gtest.h>

namespace Tindra::Testing {
namespace {

using Common::BackgroundBehaviour;
using Common::BackgroundType;
using Common::GameSettings;

// Builds the table background over nine named tiles and checks its picture, size and position
// through the sprite and node it exposes. The tile comes from the global settings and the size
// from the main camera and screen, so each test prepares those first. Later changes arrive as hub
// calls, made after the background exists and Refind has run.
Common::BackgroundDesign NineTiles()
{
    Common::BackgroundDesign design;
    for (int i = 0; i < 9; ++i)
        design.tiles.push_back("table/" + std::to_string(i));
    return design;
}

using BackgroundTest = InputFixture;

TEST_F(BackgroundTest, ShowsTheChosenTileAndFollowsItsChanges)
{
    // Set before construction, because the picture is checked with no hub call. Back_4 is list
    // entry 3, as the names count from one.
    GameSettings::SetBackground(BackgroundType::Back_4);
    BackgroundBehaviour background(NineTiles());
    EXPECT_EQ(background.SpriteRenderer().PictureId, "table/3");

    wired.Refind();
    GameSettings::SetBackground(BackgroundType::Back_9);
    wired.hub.ChangeBackgroundType();
    EXPECT_EQ(background.SpriteRenderer().PictureId, "table/8");
}

TEST_F(BackgroundTest, CoversTheViewAfterEveryOrientationChange)
{
    BackgroundBehaviour background(NineTiles());
    wired.Refind();
    wired.hub.SetCardEngine(nullptr); // the background still follows without an engine
    for (auto [w, h] : {std::pair{1080, 1920}, std::pair{1920, 1080}, std::pair{2048, 1536}}) {
        SetScreen(w, h, 440);
        Host::Camera::Main().OrthographicSize = w > h ? 5.f : 9.956f;
        Host::Camera::Main().Position = {0.5f, -1.f, -10};
        wired.hub.ChangeOrientation(w > h);
        const float s = Host::Camera::Main().OrthographicSize;
        // At 1920x1080 with s = 5 this is 10 / 1080 * 1920 + 0.1, about 17.88. The 0.1 is the
        // whole margin, 0.05 per side.
        EXPECT_NEAR(background.SpriteRenderer().Size.x, 2 * s / float(h) * float(w) + 0.1f, 1e-4f);
        EXPECT_NEAR(background.SpriteRenderer().Size.y, 2 * s + 0.1f, 1e-4f);
        EXPECT_EQ(background.GetNode().Position(), Host::Vec3(0.5f, -1.f, 0));
    }
}

TEST_F(BackgroundTest, AStoredTileOutsideTheListFallsBackToTheFirst)
{
    GameSettings::SetBackground(BackgroundType(42));
    // Counted before construction, since the fallback warns while the background is being built.
    const int warnings = Host::Log::Count(Host::LogLevel::Warning);
    BackgroundBehaviour background(NineTiles());
    EXPECT_EQ(background.SpriteRenderer().PictureId, "table/0");
    EXPECT_GT(Host::Log::Count(Host::LogLevel::Warning), warnings);
}

TEST_F(BackgroundTest, NoTilesLeavesThePictureEmpty)
{
    BackgroundBehaviour background(Common::BackgroundDesign{});
    // Covers the handler as well as the constructor with an empty list.
    background.HandleChangeBackgroundType();
    EXPECT_TRUE(background.SpriteRenderer().PictureId.empty());
}

} // namespace
} // namespace Tindra::Testing
