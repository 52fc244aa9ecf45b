// Every face-up card of a column shows its whole corner index, however far the column is squeezed: the
// rank and suit boxes of every face style end above the edge of the card lying over it. Checked on the
// table's own fit of long columns, in normal and compressed layout, on phones in both orientations and on
// two tablets, and against the shortest steps the column template allows at all; the glyphs stay large
// enough to read on the phone screens.
#include "spider/SpiderEngineTestTable.h"

#include "common/model/SettingsEnums.h"
#include "host/Screen.h"

#include <algorithm>
#include <limits>

namespace Tindra::Spider::Testing {
namespace {

using Common::CardViewKind;

struct ScreenCase
{
    const char* name;
    int width, height;
};

void PrintTo(const ScreenCase& c, std::ostream* out)
{
    *out << c.name << " " << c.width << "x" << c.height;
}

// A point of the desktop window is 1/160 inch, so the 1280x800 and 2048x1536 screens count as tablets.
constexpr float Dpi = 160;
// The smallest corner glyph that still reads at a glance, in screen pixels (points on the desktop).
constexpr float MinGlyphPixels = 8;
// Room kept between a glyph box and the edges around it: the card's border above, the next card's below.
constexpr float Margin = 0.01f;

class CornerIndex : public SpiderTableTest, public ::testing::WithParamInterface<ScreenCase>
{
  protected:
    void SetUp() override { StartTable({.screenWidth = GetParam().width, .screenHeight = GetParam().height}); }
    void BeforeStart() override { Host::Screen::SetDpi(Dpi); }

    // Five face-down cards under `faceUp` face-up cards in alternating suits, so that only the top card
    // can move and all the others are dimmed.
    void PutLongColumn(int faceUp)
    {
        Position position;
        position.columns[0] = std::vector<std::string>(5, "?");
        static const char* ranks[] = {"K", "Q", "J", "10", "9", "8", "7", "6", "5", "4", "3", "2", "A"};
        for (int i = 0; i < faceUp; ++i)
            position.columns[0].push_back(std::string(ranks[i % 13]) + (i % 2 ? "H" : "S"));
        Put(Filled(position));
    }

    // The shortest visible strip of a face-up card in column 0: the step to the card lying over it.
    float SmallestFaceUpStrip() const
    {
        const Deck& column = table->Column(0);
        float smallest = std::numeric_limits<float>::max();
        for (int i = 0; i + 1 < column.CardsCount(); ++i) {
            const Card& card = *column.GetCardAtIndex(i);
            if (card.IsFaceDown())
                continue;
            const float strip = card.GetNode().Position().y - column.GetCardAtIndex(i + 1)->GetNode().Position().y;
            smallest = std::min(smallest, strip);
        }
        return smallest;
    }
};

TEST_P(CornerIndex, EveryFaceUpStripShowsTheWholeIndexOfEveryFaceStyle)
{
    // The squeezed fans of columns up to 24 cards, normal and compressed.
    float strip = std::numeric_limits<float>::max();
    for (int faceUp : {10, 15, 19}) {
        PutLongColumn(faceUp);
        strip = std::min(strip, SmallestFaceUpStrip());
        // A tap on a dimmed card switches the squeezed column's layout (a column put anew keeps its
        // switch), so the other layout is measured too.
        Deck& column = table->Column(0);
        if (column.CardSpacerY() < column.LocalCardSpacerY() || column.IsCompressed()) {
            const bool wasCompressed = column.IsCompressed();
            ASSERT_TRUE(table->Tap(*column.GetCardAtIndex(column.CardsCount() - 2)));
            ASSERT_TRUE(table->Settle());
            ASSERT_NE(column.IsCompressed(), wasCompressed);
            strip = std::min(strip, SmallestFaceUpStrip());
        }
    }
    // Shorter than either of these the fit never makes a face-up step in a column it can still hold.
    const Common::DeckTemplate& columnTemplate = table->design.piles.column;
    const float floor =
        std::min(std::fabs(columnTemplate.FaceDownCardSpacerY), std::fabs(columnTemplate.DimmedCompressCardSpacerY));
    EXPECT_GE(strip, floor - 1e-4f) << "the 24-card column came below the column's short steps";
    strip = std::min(strip, floor);

    const float cardTop = table->design.cards.cardTemplate.Size.y / 2;
    const float pixelsPerUnit = float(GetParam().height) / table->camera->SizeInUnits().y;
    const auto& styles = table->design.cards.cardDecks;
    ASSERT_EQ(styles.size(), size_t(Common::CardFaceType::Face_17) + 1);
    for (size_t style = 0; style < styles.size(); ++style)
        for (const Common::CardFaceTemplate& face : styles[style].faces)
            for (const Common::CardFacePartTemplate& part : face.parts) {
                if (part.kind == CardViewKind::Face)
                    continue;
                const float top = part.view.LocalPosition.y + part.view.Size.y / 2;
                const float bottom = part.view.LocalPosition.y - part.view.Size.y / 2;
                const char* what = part.kind == CardViewKind::Rank ? "rank" : "suit";
                EXPECT_LE(top, cardTop - Margin) << "style " << style << ": the " << what << " leaves the card";
                EXPECT_LE(cardTop - bottom, strip - Margin)
                    << "style " << style << ": the " << what << " box reaches " << cardTop - bottom
                    << " below the card's top, the strip is " << strip;
                if (GetParam().width <= 800 && part.kind == CardViewKind::Rank) {
                    EXPECT_GE(part.view.Size.y * pixelsPerUnit, MinGlyphPixels)
                        << "style " << style << ": the rank is too small to read";
                }
            }
}

INSTANTIATE_TEST_SUITE_P(Screens, CornerIndex,
                         ::testing::Values(ScreenCase{"PhonePortrait", 450, 800},
                                           ScreenCase{"PhoneLandscape", 800, 450}, ScreenCase{"Tablet", 1280, 800},
                                           ScreenCase{"TabletFourThirds", 2048, 1536}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Tindra::Spider::Testing
