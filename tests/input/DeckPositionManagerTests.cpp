// The pile placer's arithmetic on small hand-made layouts: mirroring, order keeping, relative and offset
// switches, layout choice, and the row description the foundation backdrop is built from.
#include "InputFixture.h"

#include "core/Deck.h"
#include "input/DeckPositionManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace Tindra::Testing {
namespace {

using Common::Deck;
using Common::DeckLayoutParam;
using Common::DeckPositionDesign;
using Common::DeckPositionManager;
using Common::DeckType;
using Common::LayoutParam;
using Host::Vec2;
using Host::Vec3;

// Builds small layouts in code, lets the pile placer position real decks with them, and compares
// the results with positions worked out by hand. Row makes a plain layout, With adds switches to
// it, and Everywhere repeats it for the three screen cases so that the choice of case does not
// matter. A placed pile is start plus index times spacing, plus the caller's height offset;
// mirroring turns x into the mirror offset minus x. The separate tablet tests depend only on the
// global screen size and density.
LayoutParam Row(Vec2 start, Vec2 spacing)
{
    LayoutParam p;
    p.StartPos = start;
    p.Spacing = spacing;
    return p;
}

// The same layout in all three screen cases.
DeckLayoutParam Everywhere(DeckType type, LayoutParam p)
{
    // The order of the three is phone landscape, portrait, tablet landscape.
    return DeckLayoutParam(type, p, p, p);
}

// Owns n decks and keeps the list of raw pointers that the placer takes. The decks live on the
// heap, so the pointers stay valid while the vectors grow.
struct Piles
{
    std::vector<std::unique_ptr<Deck>> owned;
    std::vector<Deck*> decks;
    explicit Piles(int n)
    {
        for (int i = 0; i < n; ++i) {
            owned.push_back(std::make_unique<Deck>());
            decks.push_back(owned.back().get());
        }
    }
    float X(int i) const { return decks[size_t(i)]->Position().x; }
    float Y(int i) const { return decks[size_t(i)]->Position().y; }
};

using DeckPositionManagerTest = InputFixture;

TEST_F(DeckPositionManagerTest, LeftHandedColumnsKeepTheirOrderWhileCellsRunRightToLeft)
{
    DeckPositionDesign design;
    design.deckLayoutParams = {Everywhere(DeckType::Tableau, Row({-4.5f, 2}, {1, 0})),
                               Everywhere(DeckType::Foundation, Row({-4.5f, 4}, {1, 0}))};
    DeckPositionManager placer(design);
    Piles columns(10), cells(10);

    // After the type and the piles come the height offset, landscape, mirrored and keep-order.
    // Both rows are mirrored here and only the columns keep their order. Mirroring puts pile 0 at
    // 4.5, where cell 0 stays, while column 0 is renumbered back to -4.5.
    placer.SetDecksPositions(DeckType::Tableau, columns.decks, 0, false, true, true);
    placer.SetDecksPositions(DeckType::Foundation, cells.decks, 0, false, true, false);
    for (int i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(columns.X(i), -4.5f + float(i)) << "column " << i;
        EXPECT_FLOAT_EQ(cells.X(i), 4.5f - float(i)) << "cell " << i;
        EXPECT_FLOAT_EQ(columns.Y(i), 2.f);
    }

    // Places the already mirrored columns again without mirroring: positions are set afresh, not
    // derived from where the piles lie now.
    placer.SetDecksPositions(DeckType::Tableau, columns.decks, 0, false, false, true);
    EXPECT_FLOAT_EQ(columns.X(0), -4.5f);
    EXPECT_FLOAT_EQ(columns.X(9), 4.5f);
}

TEST_F(DeckPositionManagerTest, KeptOrderOfAnOddRowLeavesTheMiddlePile)
{
    DeckPositionDesign design;
    design.portraitMirrorOffsetX = 1;
    design.deckLayoutParams = {Everywhere(DeckType::Tableau, Row({0, 0}, {1, 0}))};
    DeckPositionManager placer(design);
    // With three piles the outer two trade places and the middle one has no partner, so it must
    // keep its spot at 0.
    Piles columns(3);
    placer.SetDecksPositions(DeckType::Tableau, columns.decks, 0, false, true, true);
    // Mirrored about x = 0.5: 0, 1, 2 land on 1, 0, -1 and are then renumbered left to right.
    EXPECT_FLOAT_EQ(columns.X(0), -1.f);
    EXPECT_FLOAT_EQ(columns.X(1), 0.f);
    EXPECT_FLOAT_EQ(columns.X(2), 1.f);
}

// One pile layout with the caller's arguments and both answers. The two expected positions differ
// only where the layout measures y from the centre.
struct SingleCase
{
    const char* name;
    LayoutParam layout;
    float yOffset;
    bool mirrored;
    Vec2 expected;       // where SetSingleDeckPosition puts the pile
    Vec2 expectedGetPos; // what GetPosition answers (no centre height)
};

void PrintTo(const SingleCase& c, std::ostream* os)
{
    *os << c.name;
}

class SinglePile : public InputFixture, public ::testing::WithParamInterface<SingleCase>
{
};

TEST_P(SinglePile, FollowsTheLayoutSwitches)
{
    const SingleCase& c = GetParam();
    // A 5.625 x 10 view centred at (0, 2): the centre height is 2, viewport y 0.75 is world 4.5.
    Host::Camera::Main().Position = {0, 2, -10};
    DeckPositionDesign design;
    design.portraitMirrorOffsetX = 1;
    // If this offset were taken by mistake, the mirrored plain case would land at 7 - 2 = 5
    // instead of 1 - 2 = -1.
    design.landscapeMirrorOffsetX = 7; // never used in portrait
    design.deckLayoutParams = {Everywhere(DeckType::Dealer, c.layout)};
    DeckPositionManager placer(design);
    Deck deck;
    placer.SetSingleDeckPosition(DeckType::Dealer, deck, c.yOffset, false, c.mirrored);
    EXPECT_NEAR(deck.Position().x, c.expected.x, 1e-5f);
    EXPECT_NEAR(deck.Position().y, c.expected.y, 1e-5f);
    EXPECT_EQ(deck.Position().z, 0.f);
    // Called with the same arguments as the placing above, so a difference between the two answers
    // comes from the methods themselves.
    const Vec3 got = placer.GetPosition(DeckType::Dealer, c.yOffset, false, c.mirrored);
    EXPECT_NEAR(got.x, c.expectedGetPos.x, 1e-5f);
    EXPECT_NEAR(got.y, c.expectedGetPos.y, 1e-5f);
}

// Takes the layout by value and returns the changed copy, so the caller's layout stays as it was.
// The flags are positional: relative x, relative y, ignore the offset, y from the centre.
LayoutParam With(LayoutParam p, bool xRel, bool yRel, bool ignoreY, bool fromCenter)
{
    p.IsXRelative = xRel;
    p.IsYRelative = yRel;
    p.IsIgnoreYOffset = ignoreY;
    p.IsYFromCenter = fromCenter;
    return p;
}

// Plain y is 1 + 3 = 4; with the centre height of 2 a placed pile gets 6, while GetPosition still
// answers 4. A relative x of 0.25 in a view 5.625 wide is (0.25 - 0.5) * 5.625 = -1.40625, and
// mirrored it is 1 + 1.40625. A relative y of 0.75 is 2 + 0.25 * 10 = 4.5, whatever offset the
// caller passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, SinglePile,
    ::testing::Values(
        SingleCase{"Plain", Row({2, 1}, {0.5f, 0.5f}), 3, false, {2, 4}, {2, 4}},
        SingleCase{"MirroredAboutHalfTheOffset", Row({2, 1}, {}), 3, true, {-1, 4}, {-1, 4}},
        SingleCase{
            "IgnoresTheCallersOffset", With(Row({2, 1}, {}), false, false, true, false), 3, false, {2, 1}, {2, 1}},
        SingleCase{
            "CentreHeightOnlyWhenPlaced", With(Row({2, 1}, {}), false, false, false, true), 3, false, {2, 6}, {2, 4}},
        SingleCase{"RelativeX",
                   With(Row({0.25f, 1}, {}), true, false, false, false),
                   3,
                   false,
                   {-1.40625f, 4},
                   {-1.40625f, 4}},
        SingleCase{"RelativeXMirrored",
                   With(Row({0.25f, 1}, {}), true, false, false, false),
                   0,
                   true,
                   {1.40625f + 1, 1},
                   {1.40625f + 1, 1}},
        // The screen height of a relative y does not move with the banner offset.
        SingleCase{"RelativeYWithoutBanner",
                   With(Row({2, 0.75f}, {}), false, true, false, false),
                   0,
                   false,
                   {2, 4.5f},
                   {2, 4.5f}},
        SingleCase{"RelativeYWithBanner",
                   With(Row({2, 0.75f}, {}), false, true, false, false),
                   -1.3f,
                   false,
                   {2, 4.5f},
                   {2, 4.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeckPositionManagerTest, AKindWithoutALayoutIsLeftAlone)
{
    DeckPositionDesign design;
    design.deckLayoutParams = {Everywhere(DeckType::Tableau, Row({1, 1}, {1, 0}))};
    DeckPositionManager placer(design);
    Piles stock(2);
    // Moved away from the origin so that being left alone can be told from being reset to zero.
    // The queries for a missing layout do answer zero.
    stock.decks[0]->GetNode().SetPosition({3, 3, 0});
    placer.SetDecksPositions(DeckType::ExtraDeal, stock.decks, 2, false, true, false);
    placer.SetSingleDeckPosition(DeckType::Dealer, *stock.decks[1], 2, true, false);
    EXPECT_EQ(stock.decks[0]->Position(), Vec3(3, 3, 0));
    EXPECT_EQ(stock.decks[1]->Position(), Vec3(0, 0, 0));
    EXPECT_EQ(placer.GetPosition(DeckType::ExtraDeal, 2, false, true), Vec3(0, 0, 0));
    EXPECT_EQ(placer.GetOffset(DeckType::ExtraDeal, false, true), Vec2(0, 0));
}

TEST_F(DeckPositionManagerTest, ChoosesTheLayoutOfTheScreenCase)
{
    DeckPositionDesign design;
    design.portraitMirrorOffsetX = 10;
    design.landscapeMirrorOffsetX = 20;
    design.deckLayoutParams = {DeckLayoutParam(DeckType::Dealer, Row({1, 0}, {}), Row({2, 0}, {}), Row({3, 0}, {}))};
    bool tablet = false;
    // The second argument answers whether the screen is a tablet. It captures the local by
    // reference and is asked again for later calls, so the test can switch cases without a new
    // placer.
    DeckPositionManager placer(design, [&] { return tablet; });

    EXPECT_EQ(placer.GetPosition(DeckType::Dealer, 0, false, false).x, 2.f); // portrait
    EXPECT_EQ(placer.GetPosition(DeckType::Dealer, 0, true, false).x, 1.f);  // phone landscape
    EXPECT_EQ(placer.GetPosition(DeckType::Dealer, 0, true, true).x, 20 - 1.f);
    tablet = true;
    // Portrait has a single layout, so the tablet answer changes nothing here: 10 - 2 = 8. It
    // matters only in landscape, where it picks the third layout instead of the first.
    EXPECT_EQ(placer.GetPosition(DeckType::Dealer, 0, false, true).x, 10 - 2.f); // a tablet in portrait
    EXPECT_EQ(placer.GetPosition(DeckType::Dealer, 0, true, false).x, 3.f);
    EXPECT_EQ(placer.GetPosition(DeckType::Dealer, 0, true, true).x, 20 - 3.f);
}

TEST_F(DeckPositionManagerTest, PositionAndOffsetDescribeThePlacedRow)
{
    // The foundation backdrop is centred on P + D * (n - 1) / 2 and is |D.x| * (n - 1) wider than one cell;
    // that must be the middle and the span of the row actually placed, mirrored or not.
    DeckPositionDesign design;
    design.portraitMirrorOffsetX = 0.6f;
    // Unmirrored, the eight cells run from x = -4 to 3.7, with the middle at -0.15. Mirrored, they
    // run from 4.6 down to -3.1, with the middle at 0.75. The span is 7.7 both times.
    design.deckLayoutParams = {Everywhere(DeckType::Foundation, Row({-4, -0.8f}, {1.1f, -0.01f}))};
    DeckPositionManager placer(design);
    for (bool mirrored : {false, true}) {
        Piles cells(8);
        placer.SetDecksPositions(DeckType::Foundation, cells.decks, 3, false, mirrored, false);
        const Vec3 p = placer.GetPosition(DeckType::Foundation, 3, false, mirrored);
        const Vec2 d = placer.GetOffset(DeckType::Foundation, false, mirrored);
        // 3.5 is (8 - 1) / 2, the number of steps from the first cell to the middle of the row.
        const Vec3 middle = p + Vec3(d) * 3.5f;
        EXPECT_NEAR(middle.x, (cells.X(0) + cells.X(7)) / 2, 1e-5f) << "mirrored " << mirrored;
        EXPECT_NEAR(middle.y, (cells.Y(0) + cells.Y(7)) / 2, 1e-5f);
        EXPECT_NEAR(std::abs(d.x) * 7, std::abs(cells.X(7) - cells.X(0)), 1e-5f);
        // Compares without abs, so the offset must also carry the direction: -1.1 when mirrored.
        EXPECT_NEAR(cells.X(1) - cells.X(0), d.x, 1e-5f);
    }
}

struct TabletCase
{
    int width, height;
    float dpi;
    bool tablet;
};

class TabletRule : public InputFixture, public ::testing::WithParamInterface<TabletCase>
{
};

TEST_P(TabletRule, SevenInchDiagonal)
{
    const auto& c = GetParam();
    // IsTabletScreen is static and takes no arguments, so the global screen must be set first.
    SetScreen(c.width, c.height, c.dpi);
    EXPECT_EQ(DeckPositionManager::IsTabletScreen(), c.tablet);
}

// The diagonal in pixels divided by the density gives inches: 2048x1536 at 264 is 2560 / 264,
// about 9.7, and 1080x1920 at 440 is about 5. Swapping width and height must not change the
// answer. A density of 0 must count as no tablet, though a plain float division would give
// infinity.
INSTANTIATE_TEST_SUITE_P(Cases, TabletRule,
                         ::testing::Values(TabletCase{1080, 1920, 440, false}, TabletCase{1920, 1080, 440, false},
                                           TabletCase{2048, 1536, 264, true}, TabletCase{1536, 2048, 264, true},
                                           // 7.07 and 6.93 inches
                                           TabletCase{1200, 1920, 320, true}, TabletCase{1080, 2400, 380, false},
                                           TabletCase{2048, 1536, 0, false}));

} // namespace
} // namespace Tindra::Testing
