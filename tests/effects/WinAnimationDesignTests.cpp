/*
 * Holds the win animation design loader to account from both sides: the figures that ship with the
 * game must load and stay inside fixed bounds of place, speed and size, while a table of broken
 * JSON texts must each be refused with an error that names the faulty entry. A last test pins the
 * values a design gets when the optional entries are left out. The JSON is put together from
 * adjacent string literals through two macros, so a bad case mostly spells out just the part it
 * breaks.
 */
#include "effects/WinAnimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

namespace Tindra::Common {
namespace {

// The shipped figures must stay on a phone's screen in both orientations: the camera shows at least
// ±5.6 units across in portrait and ±5 units high in landscape, and a running card is about half a unit
// wide. Every figure is closed and runs at a speed the eye can follow.
TEST(WinAnimationDesignTest, ShippedFiguresFitAPhoneScreen)
{
    const auto design = LoadWinAnimationsDesign(DefaultWinAnimationsFile());
    ASSERT_TRUE(design.has_value());
    EXPECT_GE(design->WinAnimations.size(), 4u);
    EXPECT_EQ(design->MaxCardsCount, 40);
    for (const Klondike::WinAnimation& figure : design->WinAnimations) {
        SCOPED_TRACE(figure.Name);
        ASSERT_GE(figure.Waypoints.size(), 3u);
        // Both axes are scaled, then the offset is added to y alone: with scale 0.7 and offset
        // 0.5, a waypoint at y = 4 ends at 3.3.
        auto world = [&](Host::Vec3 w) {
            return Host::Vec3{w.x * design->WayPointsScale, w.y * design->WayPointsScale + design->YWayPointsOffset, 0};
        };
        float length = 0;
        // Starting from the last waypoint makes the first pass measure the closing edge, so the
        // length covers the whole loop.
        Host::Vec3 previous = world(figure.Waypoints.back());
        for (const Host::Vec3& w : figure.Waypoints) {
            const Host::Vec3 p = world(w);
            EXPECT_LE(std::abs(p.x), 4.5f);
            EXPECT_GE(p.y, -4.f);
            EXPECT_LE(p.y, 4.3f);
            length += (p - previous).Magnitude();
            previous = p;
        }
        // Duration is the time for one lap, so a loop of 24 units run in 4 s gives 6 units a
        // second.
        const float speed = length / figure.Duration; // world units a second
        EXPECT_GT(speed, 3.f);
        EXPECT_LT(speed, 9.f);
        EXPECT_GT(figure.CardScale.x, 0.3f);
        EXPECT_LT(figure.CardScale.x, 0.8f);
    }
}

struct BadCase
{
    const char* name;
    const char* json;
    // Searched for as a substring of the error, so a short form such as "cardScale" matches a
    // longer path too.
    const char* expectedPath; // the problem names this entry
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

class WinAnimationDesignRefusalTest : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(WinAnimationDesignRefusalTest, RefusesAndNamesTheEntry)
{
    std::string error;
    EXPECT_FALSE(ParseWinAnimationsDesign(GetParam().json, &error).has_value());
    EXPECT_NE(error.find(GetParam().expectedPath), std::string::npos) << error;
}

#define FIGURE(body) R"({"figures":{"animations":[)" body R"(]}})"
#define SQUARE R"("waypoints":[[0,0],[1,0],[1,1],[0,1]])"

// Each case is wrong in one place. TextCount writes out its whole JSON because maxCardsCount sits
// beside the animations list, where FIGURE has no room for it. SecondFigureBroken puts a good
// figure first to prove that the index in the error is that of the broken one.
INSTANTIATE_TEST_SUITE_P(
    Cases, WinAnimationDesignRefusalTest,
    ::testing::Values(
        BadCase{"NotJson", "{", "file"}, BadCase{"NoFigures", "{}", "figures"},
        BadCase{"NoAnimations", R"({"figures":{"animations":[]}})", "figures.animations"},
        BadCase{"ZeroDuration", FIGURE(R"({"duration":0,"cardScale":[1,1,1],)" SQUARE "}"), "animations[0].duration"},
        BadCase{"TwoPoints", FIGURE(R"({"duration":1,"cardScale":[1,1,1],"waypoints":[[0,0],[1,1]]})"),
                "animations[0].waypoints"},
        BadCase{"BadPoint", FIGURE(R"({"duration":1,"cardScale":[1,1,1],"waypoints":[[0,0],[1],[1,1]]})"),
                "waypoints[1]"},
        BadCase{"ScaleOfTwo", FIGURE(R"({"duration":1,"cardScale":[1,1],)" SQUARE "}"), "cardScale"},
        BadCase{"TextCount",
                R"({"figures":{"maxCardsCount":"many","animations":[{"duration":1,"cardScale":[1,1,1],)" SQUARE "}]}}",
                "maxCardsCount"},
        BadCase{"SecondFigureBroken",
                FIGURE(R"({"duration":1,"cardScale":[1,1,1],)" SQUARE R"(},{"duration":-1,"cardScale":[1,1,1],)" SQUARE
                       "}"),
                "animations[1].duration"}));

TEST(WinAnimationDesignTest, OptionalValuesKeepTheirDefaults)
{
    const auto design = ParseWinAnimationsDesign(FIGURE(R"({"duration":2,"cardScale":[0.5,0.5,1],)" SQUARE "}"));
    ASSERT_TRUE(design.has_value());
    EXPECT_FLOAT_EQ(design->WayPointsScale, 0.7f);
    EXPECT_FLOAT_EQ(design->YWayPointsOffset, 0.5f);
    EXPECT_EQ(design->MaxCardsCount, 40);
    EXPECT_FALSE(design->CardBack.has_value());
    // The JSON point [1,1] has two numbers; z is filled in as 0.
    EXPECT_EQ(design->WinAnimations[0].Waypoints[2], (Host::Vec3{1, 1, 0}));
}

} // namespace
} // namespace Tindra::Common
