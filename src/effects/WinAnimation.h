#pragma once
// Designer data of the win animations, read from assets/designer/win_animations.json: the closed figures the
// cards run around (waypoints, the time of one run, the cards' scale while they run) and the figures
// animation's own values.
//
// Reading never throws: a missing or malformed file answers none with a message saying what is wrong (the
// loader logs it once); the animation then lands the cards at once.
#include "host/Math.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tindra::Klondike {

// One figure: a closed shape drawn by its waypoints, in figure units (the animation scales and places it).
struct WinAnimation
{
    std::string Name;                  // for logs and tests only
    std::vector<Host::Vec3> Waypoints; // the last one is where the cards gather before they start
    float Duration = 4.f;              // seconds of one run around the figure
    Host::Vec3 CardScale{0.55f, 0.55f, 1.f};
};

} // namespace Tindra::Klondike

namespace Tindra::Common {

// The back given to cards that have none, so that a card can show a back while it turns.
struct CardBackTemplate
{
    std::string Picture = "back/0";
    Host::Vec2 Size{1.0f, 1.4f};
    Host::Vec3 LocalPosition{};
};

struct WinAnimationFiguresDesign
{
    std::vector<Klondike::WinAnimation> WinAnimations;
    float WayPointsScale = 0.7f;   // applied to a figure's x and y
    float YWayPointsOffset = 0.5f; // world units added to y after scaling
    int MaxCardsCount = 40;        // the running cards are limited to this minus 4, plus the Aces
    std::optional<CardBackTemplate> CardBack;
};

// error (optional) receives what is wrong, naming the offending entry.
std::optional<WinAnimationFiguresDesign> ParseWinAnimationsDesign(std::string_view jsonText,
                                                                  std::string* error = nullptr);
// Reads and parses a file; a failure is logged with the file's path.
std::optional<WinAnimationFiguresDesign> LoadWinAnimationsDesign(const std::filesystem::path& file);
std::filesystem::path DefaultWinAnimationsFile();

} // namespace Tindra::Common
