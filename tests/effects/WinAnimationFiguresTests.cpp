/*
 * Plays the win figures on a headless table and checks which cards run, where they are at a given
 * time, how a run ends or is skipped, and which backs the cards show. A test sets up the piles and
 * the dealer first, then the figures object, and then calls Play, which uses both. The test
 * advances the clock itself by frames or seconds, so positions can be compared with computed ones.
 * The fixture's _landed counts finish callbacks, which is how the tests tell one landing from none
 * or two.
 */
#include "effects/WinTable.h"

#include "core/BackView.h"
#include "host/Tween.h"

#include <algorithm>
#include <ostream>
#include <string>

namespace Tindra::Common::Testing {
namespace {

using WinFiguresTest = WinTableTest;

// ---- Which cards run ------------------------------------------------------------------------------------

TEST_F(WinFiguresTest, EightFullRunsRun44CardsAndHideTheOther60)
{
    // Eight runs hold 104 cards. Kings down to Tens give 4 × 8 = 32 runners, four Nines bring them
    // to 36, and the eight Aces join on top of that: 44 run and 60 are hidden.
    MakeWonTable();
    WinAnimationFigures& figures = Figures();
    Play();
    ASSERT_EQ(figures.RunningCards().size(), 44u);
    ASSERT_EQ(figures.HiddenCards().size(), 60u);
    const auto running = CountByRank(figures.RunningCards());
    EXPECT_EQ(running, (std::map<CardRank, int>{{CardRank::King, 8},
                                                {CardRank::Queen, 8},
                                                {CardRank::Jack, 8},
                                                {CardRank::Ten, 8},
                                                {CardRank::Nine, 4},
                                                {CardRank::Ace, 8}}));
    // Runners leave their piles and hang under the figures' own node, so their positions no longer
    // depend on a deck, and the player can't drag them while they move.
    for (const Card* card : figures.RunningCards()) {
        EXPECT_TRUE(card->IsVisible());
        EXPECT_FALSE(card->IsDragable());
        EXPECT_EQ(card->Deck(), nullptr);
        EXPECT_EQ(card->GetNode().Parent(), &figures.GetNode());
    }
    for (const Card* card : figures.HiddenCards()) {
        EXPECT_FALSE(card->IsVisible()) << card->ToString();
        EXPECT_EQ(card->Deck(), nullptr);
    }
    for (Deck* cell : _foundations)
        EXPECT_FALSE(cell->HasCards());
    // The drawing order follows the running order.
    EXPECT_EQ(figures.RunningCards().back()->SortingOrder(), 43 * 20);
}

struct LimitCase
{
    const char* name;
    // This is the design's setting, not the number of runners. The places for cards other than
    // Aces come out four lower: 40 lets in 36, 12 lets in 8, and 6 lets in 2.
    int maxCardsCount;
    // Cards are picked from the top of the piles downwards, so a pile written {King, Ace} offers
    // its Ace first.
    std::vector<std::vector<CardRank>> piles; // bottom first
    size_t running, hidden;
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.name;
}

class WinFiguresLimitTest : public WinTableTest, public ::testing::WithParamInterface<LimitCase>
{
};

TEST_P(WinFiguresLimitTest, TheLimitCountsTheRunningCards)
{
    const LimitCase& c = GetParam();
    for (size_t i = 0; i < c.piles.size(); ++i) {
        Deck& cell = MakeDeck(DeckType::Foundation, int(i), -0.001f, 0, {float(i), 4, 0});
        std::vector<CardDesc> descs;
        for (CardRank rank : c.piles[i])
            descs.push_back({CardSuit::Spades, rank});
        Fill(cell, descs);
    }
    // This test builds its own piles instead of calling MakeWonTable, so it must set the dealer
    // itself: Play dereferences it.
    _dealer = &MakeDeck(DeckType::Dealer, 0, 0, 0);
    WinAnimationFigures& figures = Figures(SquareDesign(c.maxCardsCount));
    Play();
    EXPECT_EQ(figures.RunningCards().size(), c.running);
    EXPECT_EQ(figures.HiddenCards().size(), c.hidden);
    // Aces are exempt from the limit, so whatever is left over and hidden must be of another rank.
    EXPECT_TRUE(std::all_of(figures.HiddenCards().begin(), figures.HiddenCards().end(),
                            [](const Card* card) { return card->Rank() != CardRank::Ace; }));
}

const std::vector<CardRank> Run = {CardRank::Ace,  CardRank::Two,   CardRank::Three, CardRank::Four, CardRank::Five,
                                   CardRank::Six,  CardRank::Seven, CardRank::Eight, CardRank::Nine, CardRank::Ten,
                                   CardRank::Jack, CardRank::Queen, CardRank::King};

// The first two cases share 8 × 13 = 104 cards, so hidden is 104 minus running: 88 and 0. The
// third has six cards, of which three Aces and two Kings run and one King is hidden.
INSTANTIATE_TEST_SUITE_P(
    Cases, WinFiguresLimitTest,
    ::testing::Values(
        // Limit 8: the eight Kings fill the list; then only the Aces still join.
        LimitCase{"SmallLimit", 12, {Run, Run, Run, Run, Run, Run, Run, Run}, 16, 88},
        LimitCase{"NoLimitReached", 200, {Run, Run, Run, Run, Run, Run, Run, Run}, 104, 0},
        // Aces met before the list is full raise the limit: 2 + 3 Aces = 5, so two of the three Kings run.
        LimitCase{"EarlyAcesRaiseTheLimit",
                  6,
                  {{CardRank::King, CardRank::Ace}, {CardRank::King, CardRank::Ace}, {CardRank::King, CardRank::Ace}},
                  5,
                  1}));

// ---- The run ---------------------------------------------------------------------------------------------

TEST_F(WinFiguresTest, CardsGatherThenRunTheFigureTwiceEvenlySpaced)
{
    MakeWonTable(1); // King .. Ace: 13 running cards
    WinAnimationFigures& figures = Figures();
    Play();
    ASSERT_EQ(figures.RunningCards().size(), 13u);
    const std::vector<Host::Vec3> expectedPath = {{0, 1, 0}, {2, 1, 0}, {2, 3, 0}, {0, 3, 0}};
    EXPECT_EQ(figures.Path(), expectedPath);

    Frames(30); // the scale and the flight to the gathering point take 0.5 s
    // The list is in running order, so front and back are the first and the last card to start.
    const Card& first = *figures.RunningCards().front();
    const Card& last = *figures.RunningCards().back();
    for (const Card* card : figures.RunningCards()) {
        EXPECT_NEAR(card->GetNode().Position().x, 0.f, 1e-4f);
        EXPECT_NEAR(card->GetNode().Position().y, 3.f, 1e-4f);
        EXPECT_NEAR(card->GetNode().LocalScale().x, 0.5f, 1e-4f);
        // All wait hidden but the last, and the first, which starts at once.
        EXPECT_EQ(card->IsVisible(), card == &last || card == &first);
        EXPECT_TRUE(card->IsFaceDown());
    }

    // Card i starts 0.25 s after the gathering plus 2 s / 12 × i, then runs at constant speed.
    const double apart = 2.0 / 12.0;
    // Counts from Play on, so it includes the 30 frames already spent gathering. Sixty steps of 5
    // frames then lead to frame 330, which is 5.5 s.
    int frames = 30;
    for (int step = 0; step < 60; ++step) {
        Frames(5);
        frames += 5;
        const double t = frames * FrameSeconds;
        for (size_t i = 0; i < figures.RunningCards().size(); ++i) {
            const Card& card = *figures.RunningCards()[i];
            // 0.75 is 0.5 s of gathering plus the 0.25 s wait. At t = 1.75 s, card 3 has run for
            // 1.75 - 0.75 - 0.5 = 0.5 s, a quarter of a lap, and must be at the corner (0,1).
            const double started = t - 0.75 - apart * double(i);
            // Outside this span the card is still waiting or has finished its two laps of 2 s, and
            // SquarePoint doesn't describe where it is.
            if (started <= 0 || started >= 4.0)
                continue;
            const Host::Vec3 expected = SquarePoint(started);
            const Host::Vec3 actual = card.GetNode().Position();
            ASSERT_NEAR(actual.x, expected.x, 2e-3f) << "card " << i << " at " << t << " s";
            ASSERT_NEAR(actual.y, expected.y, 2e-3f) << "card " << i << " at " << t << " s";
            ASSERT_TRUE(card.IsVisible()) << "card " << i << " at " << t << " s";
            // Cards leave the gathering point face down and turn over on the way, so the first 0.3
            // s are left unchecked to let the flip finish.
            if (started > 0.3) {
                ASSERT_FALSE(card.IsFaceDown()) << "faces show while it runs";
            }
        }
    }
    // The first card starts at 0.75 s and ends its laps at 4.75 s, so by 5.5 s both the turn and
    // the hiding half a second later are over.
    EXPECT_TRUE(first.IsFaceDown()) << "turned down after its two runs";
    EXPECT_FALSE(first.IsVisible()) << "and hidden half a second later";
}

TEST_F(WinFiguresTest, RunsToTheEndAndLandsEveryCardOnce)
{
    MakeWonTable();
    WinAnimationFigures& figures = Figures();
    Play();
    // 0.5 s to gather, 2 s of spacing, 0.25 s shown, two 2 s runs, 0.25 s landing scale.
    const double total = 0.5 + 2 + 0.25 + 4 + 0.25;
    // The whole show takes 7 s, or about 420 frames. Checking a couple of frames before the end
    // and again four frames later brackets the landing, so rounding in the frame time can't upset
    // the test.
    const int framesBefore = int(total / FrameSeconds) - 2;
    Frames(framesBefore);
    EXPECT_EQ(_landed, 0);
    EXPECT_TRUE(figures.IsRunning());
    Frames(4);
    EXPECT_EQ(_landed, 1);
    EXPECT_FALSE(figures.IsRunning());
    ExpectAllLanded();
    // The extra time would expose a second callback, and lets the movement and flips still under
    // way at the landing come to an end.
    Seconds(3);
    EXPECT_EQ(_landed, 1);
    EXPECT_TRUE(_dealer->TopCard()->IsVisible());
    EXPECT_EQ(_dealer->TopCard()->GetNode().Position().XY(), _dealer->Position().XY()) << "slid onto the pile";
    EXPECT_EQ(Host::Tweens::ActiveSequenceCount(), 0) << "the cards' own flips have ended too";
}

// ---- Skip ------------------------------------------------------------------------------------------------

struct SkipCase
{
    const char* name;
    int frames; // after PlayAnimation
};

void PrintTo(const SkipCase& c, std::ostream* os)
{
    *os << c.name;
}

class WinFiguresSkipTest : public WinTableTest, public ::testing::WithParamInterface<SkipCase>
{
};

TEST_P(WinFiguresSkipTest, ASkipLandsEveryCardAtOnceAndCallsBackOnce)
{
    MakeWonTable();
    WinAnimationFigures& figures = Figures();
    Play();
    Frames(GetParam().frames);
    // Guards the case itself: had the run already ended by this frame, the skip below would prove
    // nothing.
    ASSERT_EQ(_landed, 0);
    figures.Complete();
    EXPECT_EQ(_landed, 1);
    ExpectAllLanded();
    EXPECT_FALSE(figures.IsRunning());

    figures.Complete(); // nothing runs any more
    // Longer than the full 7 s run, so a tween that survived the skip would have time to call back
    // again or move a card.
    Seconds(8);
    EXPECT_EQ(_landed, 1);
    ExpectAllLanded();
}

INSTANTIATE_TEST_SUITE_P(Moments, WinFiguresSkipTest,
                         ::testing::Values(SkipCase{"BeforeTheFirstFrame", 0}, SkipCase{"WhileGathering", 15},
                                           SkipCase{"WhileRunning", 200}, SkipCase{"WhileTheLastCardRuns", 380},
                                           SkipCase{"WhileLanding", 409}));

TEST_F(WinFiguresTest, CompleteWithoutARunDoesNothing)
{
    MakeWonTable(1);
    WinAnimationFigures& figures = Figures();
    // No run has started, so there is no callback to make, and the cards must stay on their
    // foundation.
    figures.Complete();
    EXPECT_EQ(_landed, 0);
    EXPECT_EQ(_foundations[0]->CardsCount(), 13);
}

TEST_F(WinFiguresTest, WithoutFiguresTheCardsLandAtOnce)
{
    MakeWonTable(2);
    Figures(WinAnimationFiguresDesign{});
    // No frame is advanced after this call, so the landing and the callback must both happen
    // inside it.
    Play();
    EXPECT_EQ(_landed, 1);
    ExpectAllLanded();
}

TEST_F(WinFiguresTest, EveryFigureGetsChosenAndItsPathIsUsed)
{
    MakeWonTable(1);
    WinAnimationFiguresDesign design = SquareDesign();
    design.WinAnimations.push_back({"Triangle", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, 1.f, {0.5f, 0.5f, 1.f}});
    design.WinAnimations.push_back({"Line", {{-2, 0, 0}, {2, 0, 0}, {0, 0, 0}}, 1.f, {0.5f, 0.5f, 1.f}});
    WinAnimationFigures& figures = Figures(design);
    std::vector<int> chosen(3, 0);
    // The test doesn't control which figure a play picks, so it repeats often enough for each of
    // the three to turn up.
    for (int play = 0; play < 30; ++play) {
        Play();
        const auto& figure = design.WinAnimations[size_t(figures.FigureIndex())];
        ++chosen[size_t(figures.FigureIndex())];
        ASSERT_EQ(figures.Path().size(), figure.Waypoints.size());
        // The last waypoints have y = 4, 2 and 0, which become 3, 2 and 1 in the world. The value
        // therefore tells the three figures apart, where the point count alone can't separate the
        // triangle from the line.
        EXPECT_FLOAT_EQ(figures.Path().back().y, figure.Waypoints.back().y * 0.5f + 1.f);
        // Ends the play at once so that the next can begin. The loop after it walks a copy of the
        // dealer's cards, since moving a card out changes the list being read.
        figures.Complete();
        // Put the run back for the next play.
        for (Card* card : std::vector<Card*>(_dealer->Cards().rbegin(), _dealer->Cards().rend()))
            card->SetDeckWithoutUpdate(_foundations[0]);
    }
    EXPECT_EQ(_landed, 30);
    for (int count : chosen)
        EXPECT_GT(count, 0);
}

// ---- Backs -----------------------------------------------------------------------------------------------

TEST_F(WinFiguresTest, CardsWithoutABackBorrowOneForTheRunAndGiveItBack)
{
    MakeWonTable(1);
    _foundations[0]->TopCard()->SetBackView(nullptr);    // one card of the pile has no back
    WinAnimationFiguresDesign design = SquareDesign(10); // 6 run (5 + the Ace), 7 hidden
    // A picture other than the table's own back/0, so a borrowed back can't be mistaken for a
    // card's own.
    design.CardBack = CardBackTemplate{"back/3", {1.f, 1.4f}, {0, 0, 0}};
    WinAnimationFigures& figures = Figures(design);
    Play();
    for (const Card* card : figures.RunningCards()) {
        ASSERT_NE(card->BackView(), nullptr);
        EXPECT_EQ(card->BackView()->GetNode().Name(), "Back");
        EXPECT_EQ(card->BackView()->SpriteRenderer().PictureId, "back/3");
        EXPECT_FALSE(card->IsDimmed());
    }
    Seconds(2);
    // Skips in the middle of the run: the borrowed backs must be handed back on this path too, not
    // just after a full run.
    figures.Complete();
    EXPECT_EQ(_landed, 1);
    // ExpectAllLanded doesn't fit here, as it wants cards face down. A card left without a back
    // has to end face up.
    for (const Card* card : figures.RunningCards()) {
        EXPECT_EQ(card->BackView(), nullptr);
        EXPECT_FALSE(card->IsFaceDown());
    }
    for (const Card* card : figures.HiddenCards()) {
        EXPECT_TRUE(card->IsVisible());
        EXPECT_FALSE(card->IsFaceDown());
    }
}

TEST_F(WinFiguresTest, CardsWithBacksKeepTheirOwn)
{
    MakeWonTable(1);
    WinAnimationFiguresDesign design = SquareDesign();
    // The design offers a back here as well, but it must go unused because the cards already have
    // their own.
    design.CardBack = CardBackTemplate{"back/3", {1.f, 1.4f}, {0, 0, 0}};
    WinAnimationFigures& figures = Figures(design);
    Play();
    for (const Card* card : figures.RunningCards())
        EXPECT_EQ(card->BackView()->SpriteRenderer().PictureId, "back/0");
    figures.Complete();
    ExpectAllLanded();
}

} // namespace
} // namespace Tindra::Common::Testing
