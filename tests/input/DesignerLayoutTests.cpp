// The shipped table layout (assets/designer/layout.json), placed the way the engine places it, on the
// screens the game runs on, right- and left-handed, with and without a banner: everything stays in view,
// the columns run left to right without touching, the foundation row and the stock sit above them, and
// the landscape phone keeps a strip free for the side panel on the hand's side.
#include "InputFixture.h"

#include "core/Deck.h"
#include "input/CameraFit.h"
#include "input/DeckPositionManager.h"
#include "input/TableLayoutDesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <tuple>
#include <vector>

namespace Tindra::Testing {
namespace {

using Common::CameraFit;
using Common::Deck;
using Common::DeckPositionManager;
using Common::DeckType;
using Common::TableLayoutDesign;

struct ScreenCase
{
    const char* name;
    int width, height;
    float dpi;
    bool phoneLandscape; // the HUD is a side panel there
};

void PrintTo(const ScreenCase& c, std::ostream* os)
{
    *os << c.name << " " << c.width << "x" << c.height << "@" << c.dpi;
}

const ScreenCase Screens[] = {
    {"PhonePortrait", 1080, 1920, 440, false},     {"PhoneLandscape", 1920, 1080, 440, true},
    {"TabletLandscape", 2048, 1536, 264, false},   {"TabletPortrait", 1536, 2048, 264, false},
    {"TallPhonePortrait", 1080, 2400, 400, false}, {"WidePhoneLandscape", 2400, 1080, 400, true},
};

// The side panel of a landscape phone, in world units of a 10-unit-high view (about 216 pixels at 1080).
constexpr float SidePanelWidth = 2.0f;
// A column must hold at least this many face-up steps before it has to squeeze.
constexpr float MinColumnRoomSteps = 10;

struct Pile
{
    DeckType type;
    int index;
    float x, y;
};

class ShippedLayout
    : public InputFixture,
      public ::testing::WithParamInterface<std::tuple<ScreenCase, bool /*left-handed*/, float /*banner*/>>
{
  protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        auto loaded = Common::LoadTableLayoutDesign(Common::DefaultTableLayoutFile());
        ASSERT_TRUE(loaded) << "the shipped layout must load";
        design = std::move(*loaded);
    }

    // Places every pile of the Spider table as the engine's orientation routine does.
    std::vector<Pile> Place(bool leftHanded, float bannerShare)
    {
        CameraFit fit(design.camera, &wired.hub);
        DeckPositionManager placer(design.decks);
        const bool landscape = fit.IsLandscape();
        view = fit.SizeInUnits();
        yStart = view.y / 2 - (view.y * bannerShare + 0.2f);

        std::vector<Pile> out;
        auto run = [&](DeckType type, int count, float yOffset, bool mirror, bool keepOrder) {
            std::vector<std::unique_ptr<Deck>> owned;
            std::vector<Deck*> decks;
            for (int i = 0; i < count; ++i) {
                owned.push_back(std::make_unique<Deck>());
                decks.push_back(owned.back().get());
            }
            if (count == 1 && type == DeckType::Dealer)
                placer.SetSingleDeckPosition(type, *decks[0], yOffset, landscape, mirror);
            else
                placer.SetDecksPositions(type, decks, yOffset, landscape, mirror, keepOrder);
            for (int i = 0; i < count; ++i)
                out.push_back({type, i, decks[size_t(i)]->Position().x, decks[size_t(i)]->Position().y});
        };
        run(DeckType::Foundation, design.engine.foundationCellsCount, yStart, leftHanded, false);
        run(DeckType::Tableau, design.engine.tableauCellsCount, yStart, leftHanded, true);
        run(DeckType::Dealer, 1, 0, false, false);
        run(DeckType::ExtraDeal, 5, yStart, leftHanded, false);
        return out;
    }

    static std::vector<Pile> OfType(const std::vector<Pile>& piles, DeckType type)
    {
        std::vector<Pile> out;
        std::copy_if(piles.begin(), piles.end(), std::back_inserter(out),
                     [&](const Pile& p) { return p.type == type; });
        return out;
    }

    TableLayoutDesign design;
    Host::Vec2 view{};
    float yStart = 0;
};

TEST_P(ShippedLayout, FitsTheScreenAndReadsLikeASpiderTable)
{
    const auto& [screen, leftHanded, banner] = GetParam();
    SetScreen(screen.width, screen.height, screen.dpi);
    const auto piles = Place(leftHanded, banner);
    const Host::Vec2 half = design.cards.cardTemplate.Size * 0.5f;

    // Every pile, and so every card lying on it, is inside the view.
    for (const Pile& p : piles) {
        EXPECT_GE(p.x - half.x, -view.x / 2) << NameOf(p.type) << " " << p.index;
        EXPECT_LE(p.x + half.x, view.x / 2) << NameOf(p.type) << " " << p.index;
        EXPECT_GE(p.y - half.y, -view.y / 2) << NameOf(p.type) << " " << p.index;
        EXPECT_LE(p.y + half.y, view.y / 2) << NameOf(p.type) << " " << p.index;
    }

    // Ten columns from left to right in index order, evenly spaced and not touching.
    const auto columns = OfType(piles, DeckType::Tableau);
    ASSERT_EQ(columns.size(), 10u);
    const float step = columns[1].x - columns[0].x;
    EXPECT_GE(step, 2 * half.x);
    for (size_t i = 1; i < columns.size(); ++i) {
        EXPECT_NEAR(columns[i].x - columns[i - 1].x, step, 1e-4f);
        EXPECT_EQ(columns[i].y, columns[0].y);
    }

    // The foundation row and the stock lie in the playing area, above the columns.
    const auto cells = OfType(piles, DeckType::Foundation);
    const auto stock = OfType(piles, DeckType::ExtraDeal);
    ASSERT_EQ(cells.size(), 8u);
    for (const auto* row : {&cells, &stock}) {
        for (const Pile& p : *row) {
            EXPECT_LE(p.y + half.y, yStart + 1e-4f);
            EXPECT_GE(p.y - half.y, columns[0].y + half.y);
        }
    }
    // The cells do not overlap each other, and the stock does not overlap any cell.
    for (size_t i = 1; i < cells.size(); ++i)
        EXPECT_GE(std::abs(cells[i].x - cells[i - 1].x), 2 * half.x);
    for (const Pile& s : stock) {
        for (const Pile& c : cells)
            EXPECT_GE(std::abs(s.x - c.x), 2 * half.x) << "stock " << s.index << " over cell " << c.index;
    }
    // The stock sits at the hand's side of the row: right for the right hand, left for the left.
    for (const Pile& s : stock) {
        for (const Pile& c : cells) {
            if (leftHanded)
                EXPECT_LT(s.x, c.x);
            else
                EXPECT_GT(s.x, c.x);
        }
    }

    // The engine gives each column the room down to 0.98 above the bottom, less 0.3.
    const float room = std::abs((-0.5f * view.y + 0.98f) - columns[0].y) - design.engine.bottomStackOffset;
    EXPECT_GE(room, MinColumnRoomSteps * std::abs(design.engine.playStackVerticalSpace));

    // A phone in landscape shows the HUD as a side panel: on the right, or on the left when left-handed.
    if (screen.phoneLandscape) {
        for (const Pile& p : piles) {
            if (leftHanded)
                EXPECT_GE(p.x - half.x, -view.x / 2 + SidePanelWidth) << NameOf(p.type) << " " << p.index;
            else
                EXPECT_LE(p.x + half.x, view.x / 2 - SidePanelWidth) << NameOf(p.type) << " " << p.index;
        }
    }
}

TEST_P(ShippedLayout, LeftHandedTableIsTheMirrorImage)
{
    const auto& [screen, unusedHand, banner] = GetParam();
    (void)unusedHand;
    SetScreen(screen.width, screen.height, screen.dpi);
    const auto right = Place(false, banner);
    const auto left = Place(true, banner);
    const float m =
        Host::Screen::IsLandscape() ? design.decks.landscapeMirrorOffsetX : design.decks.portraitMirrorOffsetX;
    ASSERT_EQ(right.size(), left.size());
    for (size_t i = 0; i < right.size(); ++i) {
        const Pile& r = right[i];
        if (r.type == DeckType::Dealer) {
            EXPECT_EQ(left[i].x, r.x); // never mirrored
            continue;
        }
        // Columns keep their numbering, so column i mirrors onto column 9 - i.
        const Pile& l = r.type == DeckType::Tableau ? left[i + 9 - 2 * size_t(r.index)] : left[i];
        EXPECT_NEAR(l.x, -r.x + m, 1e-4f) << NameOf(r.type) << " " << r.index;
        EXPECT_EQ(l.y, r.y);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ShippedLayout,
                         ::testing::Combine(::testing::ValuesIn(Screens), ::testing::Bool(),
                                            ::testing::Values(0.f, 0.08f)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "LeftHanded" : "RightHanded") +
                                    (std::get<2>(info.param) > 0 ? "WithBanner" : "");
                         });

} // namespace
} // namespace Tindra::Testing
