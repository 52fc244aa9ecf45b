// The hint finder on the headless table: which moves a manual hint shows and in what order, the texts it
// sends with their numbers, the frame and the slides, the fill-empty, deal and no-moves hints, the automatic
// hint with its flash, the cannot-deal and tap-to-continue messages, and that a touch ends whatever shows.
#include "spider/Hints.h"

#include "settings/SpiderGameSettings.h"
#include "common/Constants.h"
#include "common/SpiderConstants.h"
#include "host/Node.h"
#include "spider/SpiderEngineTestTable.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <string>
#include <vector>

namespace Tindra::Spider::Testing {
namespace {

using Animations = Common::Constants::Animations;

// "Move 1 2", "NoUsefulMoves 0 0 0 true", "TapToContinue": the argument array as the HUD receives it.
std::string TextOf(const std::vector<std::any>& parameters)
{
    std::string text;
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const std::any& value = parameters[i];
        if (i > 0)
            text += ' ';
        // any_cast matches the exact stored type only. A number sent as anything but int32_t comes
        // out as "<?>", so the text comparisons in these tests also pin the types of the
        // arguments.
        if (const auto* type = std::any_cast<HintType>(&value))
            text += std::string(Common::NameOf(*type));
        else if (const auto* number = std::any_cast<int32_t>(&value))
            text += std::to_string(*number);
        else if (const auto* flag = std::any_cast<bool>(&value))
            text += *flag ? "true" : "false";
        else
            text += "<?>";
    }
    return text;
}

float Distance(Host::Vec3 a, Host::Vec3 b)
{
    // Depth is left out: only the place on the table counts, whatever z a sliding card is given.
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Column fillers that offer no move: no card goes onto an Ace and an Ace only onto a Two; a King goes
// nowhere and only a Queen onto it. No case puts a Two on top, nor a Queen beside more than eight fillers.
Position WithAces(Position position, std::initializer_list<int> empty = {})
{
    static const char* fillers[] = {"AH", "AD", "AC", "AS", "AH", "AD", "AC", "AS", "KH", "KD"};
    // Counts the fillers used, not the columns, so the Aces go first. The two Kings are reached
    // only when more than eight columns need a filler; with all ten bare, columns 8 and 9 get
    // them.
    size_t next = 0;
    for (size_t c = 0; c < 10; ++c)
        if (position.columns[c].empty() && std::find(empty.begin(), empty.end(), int(c)) == empty.end())
            position.columns[c] = {fillers[next++]};
    return position;
}

// Runs each test on a headless table whose engine uses the real hint finder. Tests raise events on
// the hub or touch the table, let simulated time pass, and then read the HUD's texts, the frame
// sprite and the sound count.
class HintsTest : public SpiderTableTest
{
protected:
    void SetUp() override
    {
        table = std::make_unique<HeadlessTable>();
        SpiderGameSettings::SetPreviousCardsOrder(TwoPacksInOrder());
        SpiderGameSettings::SetSuitCountMode(SuitCountMode::FourSuit);
        SpiderCardEngine::Scene scene = table->MakeScene();
        // The engine owns the finder that the factory returns; the test keeps only a plain pointer
        // to it. That pointer dangles once the table is gone, so a test that replaces the table
        // has to clear it and install this factory again.
        scene.hintFinderFactory = [this](IHints& engine) {
            auto hints = std::make_unique<Hints>(engine);
            finder = hints.get();
            return hints;
        };
        table->Start(std::move(scene));
        ASSERT_NE(finder, nullptr);
    }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& parameters : table->hud.hintTexts)
            texts.push_back(TextOf(parameters));
        return texts;
    }
    std::string LastText() const
    {
        // Empty when nothing has been sent, so a test may ask before the first text.
        return table->hud.hintTexts.empty() ? std::string() : TextOf(table->hud.hintTexts.back());
    }
    Host::Sprite& Frame() const { return Engine().HintHighlight(); }
    const Host::Node* FrameParent() const { return Frame().GetNode().Parent(); }
    // The frame is one sprite that moves between parents: a hint hangs it under the card or stock
    // pile it marks, and at rest it is disabled under the engine's node. Its parent therefore
    // tells what is being hinted.
    bool FrameIsHome() const { return !Frame().Enabled && FrameParent() == &Engine().EngineNode(); }
    int HintSounds() const { return table->CountSound(Common::Constants::SoundNames::Hint); }
    // The card lying at `index` of column `column` (negative: from the top).
    Card& At(int column, int index) const
    {
        const Deck& pile = table->Column(column);
        // In a pile of three, -1 gives index 2, the top card. The index is not checked, so a test
        // must name a card that exists.
        return *pile.GetCardAtIndex(index < 0 ? pile.CardsCount() + index : index);
    }

    Hints* finder = nullptr;
};

// --- which moves, in which order --------------------------------------------------------------------------

struct Expected
{
    int column, index; // the head of the run that slides
    int target;        // the column it slides to
};

struct OrderCase
{
    const char* what;
    Position position;
    std::vector<Expected> hints;
};

// GoogleTest finds this overload through the argument's namespace and prints the sentence in place
// of the raw bytes of the struct.
void PrintTo(const OrderCase& c, std::ostream* out)
{
    *out << c.what;
}

Position Columns(std::initializer_list<std::pair<int, std::vector<std::string>>> columns)
{
    Position position;
    for (const auto& [index, cards] : columns)
        position.columns[size_t(index)] = cards;
    // The columns not named are filled too, so no column stays empty and the named cards alone
    // decide which moves exist.
    return WithAces(position);
}

class HintOrder : public HintsTest, public ::testing::WithParamInterface<OrderCase>
{
};

// Each hint in turn: the head and the cards on it slide toward the landing point for 1 s with the frame on
// them, and the HUD counts "i of N"; at the end the text is cleared.
TEST_P(HintOrder, EveryMoveIsShownInPileOrderWithItsNumber)
{
    Put(GetParam().position);
    const std::vector<Expected>& expected = GetParam().hints;
    const int count = int(expected.size());
    // Drops what was sent while the position was laid out, so the final list starts with the text
    // of the hint itself.
    table->hud.hintTexts.clear();

    // Where each head lies and would land, taken while nothing slides.
    std::vector<Host::Vec3> starts, landings;
    // A target may itself slide before its turn. In the second case the 4C of column 1 moves in
    // hint 1 and is the card the 3H would land on in hint 2, so positions read later could be off.
    for (const Expected& hint : expected)
    {
        const Deck& target = table->Column(hint.target);
        starts.push_back(At(hint.column, hint.index).GetNode().Position());
        landings.push_back(target.TopCard()->GetNode().Position() + Host::Vec3{0, target.CardSpacerY(), 0});
    }

    table->hub.Hint();
    for (int i = 0; i < count; ++i)
    {
        Card& head = At(expected[size_t(i)].column, expected[size_t(i)].index);
        const Host::Vec3 start = starts[size_t(i)], landing = landings[size_t(i)];
        // Each hint lasts 1 s, so the samples fall at 0.5 s, 1.5 s and so on, well away from the
        // change from one hint to the next.
        table->Seconds(i == 0 ? 0.5f : 1.0f); // the middle of hint i
        SCOPED_TRACE("hint " + std::to_string(i + 1));
        EXPECT_EQ(LastText(), "Move " + std::to_string(i + 1) + " " + std::to_string(count));
        EXPECT_EQ(FrameParent(), &head.GetNode());
        EXPECT_TRUE(Frame().Enabled);
        EXPECT_LT(Distance(head.GetNode().Position(), landing), 0.5f * Distance(start, landing))
            << "the head slides toward where it would land";
    }
    // The last sample was half a second before the end, so this stops 0.1 s past it: two hints are
    // read at 0.5 s and 1.5 s and are over at 2.1 s.
    table->Seconds(0.6f);
    // The first Clear comes from the cancel that precedes a new hint, the last one from the end of
    // the sequence. Between two hints the text is replaced without a Clear.
    std::vector<std::string> texts{"Clear 0 0"};
    for (int i = 1; i <= count; ++i)
        texts.push_back("Move " + std::to_string(i) + " " + std::to_string(count));
    texts.push_back("Clear 0 0");
    EXPECT_EQ(Texts(), texts);
    EXPECT_EQ(HintSounds(), count);
    EXPECT_FALSE(Frame().Enabled);
}

// Each triple gives source column, index of the head and target column. In the third case 8S and
// 7S form a run on the 9D: its head may go to the 9H in column 4, while the 7S alone is not
// offered the 8H in column 2. Cases are named by index because GoogleTest does not accept spaces
// or punctuation in test names.
INSTANTIATE_TEST_SUITE_P(
    Positions, HintOrder,
    ::testing::Values(
        OrderCase{"two homes for one head: both, in pile order",
                  Columns({{0, {"5H"}}, {3, {"6S"}}, {7, {"6D"}}}),
                  {{0, 0, 3}, {0, 0, 7}}},
        OrderCase{"sources in pile order, whatever the suit",
                  Columns({{1, {"4C"}}, {5, {"5S"}}, {6, {"3H"}}}),
                  {{1, 0, 5}, {6, 0, 1}}},
        OrderCase{"a run already on the next rank still offers its head; a part of a run never",
                  Columns({{0, {"9D", "8S", "7S"}}, {2, {"8H"}}, {4, {"9H"}}}),
                  {{0, 1, 4}, {2, 0, 4}}},
        OrderCase{"a King is never proposed", Columns({{0, {"KS"}}, {1, {"QH"}}}), {{1, 0, 0}}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return "Case" + std::to_string(info.index); });

// --- the frame ----------------------------------------------------------------------------------------------

TEST_F(HintsTest, TheFrameCoversTheWholeRunThatSlidesAndFadesIn)
{
    Put(Columns({{0, {"9D", "8S", "7S", "6S"}}, {4, {"9H"}}}));
    // Taken at rest, before the hint resizes and moves the frame; the expectations below are
    // relative to these.
    const Host::Vec2 size = Frame().Size;
    const Host::Vec3 offset = Frame().GetNode().LocalPosition();
    // Starts transparent, so the full alpha at the end can only come from the fade.
    Frame().SetAlpha(0.f);

    table->hub.Hint();
    table->Seconds(0.3f);
    Card& head = At(0, 1);
    // The local position checked below is relative to the parent, so it means something only once
    // the parent is known to be the head of the run.
    ASSERT_EQ(FrameParent(), &head.GetNode());
    const float step = table->Column(0).LocalCardSpacerY();
    // The column runs downward, and the formulas below depend on that sign. With a step of -1 and
    // two cards on the head, the centre drops by 1 and the height grows by 2, so the upper edge
    // stays on the head while the lower one reaches the last card.
    ASSERT_LT(step, 0.f);
    const int above = 2; // 7S and 6S slide with 8S
    EXPECT_FLOAT_EQ(Frame().GetNode().LocalPosition().x, offset.x);
    EXPECT_FLOAT_EQ(Frame().GetNode().LocalPosition().y, offset.y + step * above * 0.5f);
    EXPECT_FLOAT_EQ(Frame().Size.y, size.y - step * above);
    EXPECT_FLOAT_EQ(Frame().Size.x, size.x);
    EXPECT_EQ(Frame().SortingLayer, 0);
    EXPECT_EQ(Frame().SortingOrder, 999);
    EXPECT_FLOAT_EQ(Frame().Alpha(), 1.f) << "faded in over 0.2 s";
}

// --- no move ------------------------------------------------------------------------------------------------

TEST_F(HintsTest, WithoutAMoveOnlyTheFirstEmptyColumnIsHighlightedForOneAndAHalfSeconds)
{
    // The other eight columns hold lone Aces, so there is nothing to move and filling a column is
    // all that is left to suggest. Two are empty to show that only the first is marked.
    Put(WithAces({}, {2, 6}));
    table->hud.hintTexts.clear();

    table->hub.Hint();
    table->Step(2);
    EXPECT_TRUE(table->Column(2).IsHighlighting());
    EXPECT_FALSE(table->Column(6).IsHighlighting());
    EXPECT_EQ(LastText(), "FillEmpty 0 0");
    EXPECT_EQ(HintSounds(), 1);

    // The two waits bracket the 1.5 s: the text still stands after 1.3 s and is gone after 1.6 s.
    table->Seconds(1.3f);
    EXPECT_EQ(LastText(), "FillEmpty 0 0");
    table->Seconds(0.3f);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Clear 0 0", "FillEmpty 0 0", "Clear 0 0"}));
}

TEST_F(HintsTest, WithoutAMoveOrAnEmptyColumnTheFirstStockPileWithCardsIsFramed)
{
    Position position = WithAces({});
    // Pile 0 stays empty, so the first pile with cards is not simply the first pile.
    position.stock[1] = AnyRow();
    position.stock[3] = AnyRow();
    Put(position);
    table->hud.hintTexts.clear();

    table->hub.Hint();
    table->Seconds(0.3f);
    EXPECT_EQ(FrameParent(), &table->Stock(1).GetNode());
    EXPECT_TRUE(Frame().Enabled);
    // On a stock pile the frame sits exactly on the pile's node; the offset it has at rest applies
    // to cards only.
    EXPECT_EQ(Frame().GetNode().LocalPosition(), (Host::Vec3{0, 0, 0}));
    EXPECT_EQ(LastText(), "DealCard 0 0");
    EXPECT_EQ(HintSounds(), 1);

    table->Seconds(1.3f);
    EXPECT_TRUE(FrameIsHome()) << "hidden and back under the engine after 1.5 s";
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Clear 0 0", "DealCard 0 0", "Clear 0 0"}));
}

TEST_F(HintsTest, WithNothingToDoTheManualHintSaysSoAndTheAutomaticOneFlashesTheLabel)
{
    // No move, no empty column and no stock: each of the earlier suggestions is ruled out.
    Put(WithAces({}));
    table->hud.hintTexts.clear();

    table->hub.Hint();
    table->Step(2);
    EXPECT_EQ(LastText(), "NoUsefulMoves 0 0");
    table->Seconds(1.6f);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Clear 0 0", "NoUsefulMoves 0 0", "Clear 0 0"}));
    // The sound goes with something shown on the table; a text alone is silent.
    EXPECT_EQ(HintSounds(), 0);

    // Raises the idle event directly, so the test need not wait for the timer. The automatic text
    // has two more elements than the manual one, and its last, the flag, is what sets the flashing
    // label apart.
    table->hub.TouchTimePassed();
    EXPECT_EQ(LastText(), "NoUsefulMoves 0 0 0 true");
    EXPECT_FALSE(finder->IsFlashing()) << "nothing flashes on the table";
    EXPECT_FALSE(Frame().Enabled);
}

// --- the automatic hint ---------------------------------------------------------------------------------------

TEST_F(HintsTest, TheAutomaticHintFramesTheFirstMoveAndFlashesItUntilATouch)
{
    // Column 1's move comes first; column 3 is empty and columns 6 and 7 make a move too: neither is looked at.
    Position position;
    position.columns[1] = {"10C", "9S", "8S"};
    position.columns[2] = {"10H"};
    position.columns[6] = {"8D"};
    position.columns[7] = {"9C"};
    Put(WithAces(position, {3}));
    table->hud.hintTexts.clear();
    const Host::Vec3 offset = Frame().GetNode().LocalPosition();
    Frame().SetAlpha(1.f);

    table->hub.TouchTimePassed();
    Card& head = At(1, 1); // 9S, carrying 8S
    EXPECT_EQ(FrameParent(), &head.GetNode()) << "the move a manual hint would show first";
    EXPECT_TRUE(Frame().Enabled);
    // One card, the 8S, lies on the head, so the frame's centre moves by half of one step.
    EXPECT_FLOAT_EQ(Frame().GetNode().LocalPosition().y, offset.y + table->Column(1).LocalCardSpacerY() * 0.5f);
    EXPECT_EQ(Frame().SortingOrder, 999);
    EXPECT_FALSE(head.IsSimulating()) << "nothing slides";
    EXPECT_FALSE(table->Column(3).IsHighlighting()) << "the empty column lies past the first column with a move";
    EXPECT_EQ(HintSounds(), 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Clear 0 0"})) << "the cancel's text only";
    EXPECT_TRUE(finder->IsFlashing());

    // Shown for 1 s, then out over 0.2 s and hidden for 0.4 s in all, then in again for 1 s.
    table->Seconds(0.9f);
    EXPECT_FLOAT_EQ(Frame().Alpha(), 1.f);
    // The readings fall at 0.9 s, 1.3 s and 1.7 s. The frame is out by 1.2 s and stays out until
    // 1.4 s, so the middle reading hits the dark part and the last one comes after the frame has
    // faded in again.
    table->Seconds(0.4f);
    EXPECT_FLOAT_EQ(Frame().Alpha(), 0.f);
    EXPECT_TRUE(Frame().Enabled) << "a flash fades, it never hides the frame";
    table->Seconds(0.4f);
    EXPECT_FLOAT_EQ(Frame().Alpha(), 1.f);
    // Long enough for several rounds of the flash, so one that stops by itself would be noticed.
    table->Seconds(10.f);
    EXPECT_TRUE(finder->IsFlashing()) << "until the next touch";

    table->hub.TouchDown();
    EXPECT_FALSE(finder->IsFlashing());
    EXPECT_EQ(LastText(), "Clear 0 0");
    // The touch ends the flashing at once, but the frame still needs its 0.2 s fade before it is
    // hidden and handed back to the engine.
    table->Seconds(0.3f);
    EXPECT_TRUE(FrameIsHome()) << "faded out, then hidden and back under the engine";
    EXPECT_FLOAT_EQ(Frame().Alpha(), 0.f);
}

TEST_F(HintsTest, TheAutomaticHintFallsBackToTheFirstEmptyColumnThenToTheStock)
{
    Position empty = WithAces({}, {4, 8});
    Put(empty);
    table->hud.hintTexts.clear();
    table->hub.TouchTimePassed();
    EXPECT_TRUE(table->Column(4).IsHighlighting());
    EXPECT_FALSE(table->Column(8).IsHighlighting());
    EXPECT_TRUE(finder->IsFlashing());
    // Unlike a framed move, and unlike the manual hint for the same empty column, this fallback
    // makes no sound.
    EXPECT_EQ(HintSounds(), 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Clear 0 0"}));
    // Ends the first hint and lets it fade before the next position is laid out, so the checks on
    // the stock see only the second one.
    table->hub.TouchDown();
    table->Seconds(0.3f);

    Position stock = WithAces({});
    stock.stock[2] = AnyRow();
    Put(stock);
    table->hub.TouchTimePassed();
    EXPECT_EQ(FrameParent(), &table->Stock(2).GetNode());
    EXPECT_TRUE(Frame().Enabled);
    EXPECT_TRUE(finder->IsFlashing());
    EXPECT_EQ(HintSounds(), 0);
}

TEST_F(HintsTest, TheIdleTimerFollowsTheSettingFromTheNextDeal)
{
    for (const bool on : {true, false})
    {
        SCOPED_TRACE(on ? "on" : "off");
        // Has to come before the deal: the engine takes the switch into account when a deal
        // finishes.
        SpiderGameSettings::SetAutoHintOn(on);
        table->Deal(Common::DealType::Random);
        ASSERT_TRUE(table->Settle());
        // The trace keeps growing over both rounds, so each round compares with its own starting
        // count.
        const int before = table->CountTrace("TouchTimePassed");
        // Stops one second short of the idle time; the next wait ends one second past it.
        table->Seconds(SpiderConstants::Animations::HintAutoShow - 1.f);
        EXPECT_EQ(table->CountTrace("TouchTimePassed"), before);
        table->Seconds(2.f);
        EXPECT_EQ(table->CountTrace("TouchTimePassed"), before + (on ? 1 : 0));
        // The deal is random and may offer nothing to frame, so either form of the automatic hint
        // counts. With the switch off, neither may show.
        EXPECT_EQ(finder->IsFlashing() || LastText() == "NoUsefulMoves 0 0 0 true", on);
        // Ends the hint of this round; otherwise its flash or label would still be there in the
        // second round and be taken for a new hint.
        table->hub.TouchDown();
        table->Seconds(0.5f);
    }
}

// A relaunch restores the game that was saved, but the idle timer waits for a deal to finish: no automatic
// hint shows over a restored table, however long it lies untouched.
TEST_F(HintsTest, ARestoredGameShowsNoAutomaticHintUntilTheNextDealHasFinished)
{
    SpiderGameSettings::SetAutoHintOn(true);
    table->Deal(Common::DealType::Random);
    ASSERT_TRUE(table->Settle());
    ASSERT_TRUE(table->savedGame.game);
    // Copies, because the saved game belongs to the table that is about to be destroyed.
    const GameCardsState saved = *table->savedGame.game;
    const std::vector<int32_t> order = *SpiderGameSettings::PreviousCardsOrder();

    // Cleared first, since it points into the engine that goes away with the table.
    finder = nullptr;
    table.reset(); // the app closed: only the stored data carries over
    // A separate step after the reset: assigning directly would build the new table while the old
    // one still exists.
    table = std::make_unique<HeadlessTable>();
    SpiderGameSettings::SetPreviousCardsOrder(order);
    SpiderGameSettings::SetAutoHintOn(true);
    // The saved game has to be in place before Start, which decides there whether to restore a
    // game or deal a new one.
    table->savedGame.game = saved;
    SpiderCardEngine::Scene scene = table->MakeScene();
    scene.hintFinderFactory = [this](IHints& engine) {
        auto hints = std::make_unique<Hints>(engine);
        finder = hints.get();
        return hints;
    };
    table->Start(std::move(scene));
    // Makes sure the game was really restored; a fresh deal would start the timer and make the
    // checks below meaningless.
    ASSERT_EQ(table->hud.previousGamesStarted, 1);
    ASSERT_EQ(Engine().State(), Common::GameState::Playing);

    // Twice the idle time, so a timer started a little late would still have fired.
    table->Seconds(2 * SpiderConstants::Animations::HintAutoShow);
    EXPECT_EQ(table->CountTrace("StartCheckTouchTime"), 0);
    EXPECT_EQ(table->CountTrace("TouchTimePassed"), 0);
    EXPECT_FALSE(finder->IsFlashing());

    // The same table gets its timer once a deal has finished, so the silence above comes from the
    // restore and not from a switch that is off.
    table->Deal(Common::DealType::Random);
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(table->CountTrace("StartCheckTouchTime 15"), 1);
    table->Seconds(SpiderConstants::Animations::HintAutoShow + 1.f);
    EXPECT_EQ(table->CountTrace("TouchTimePassed"), 1);
}

// The settings window's switch is read again when the engine is told it changed, not only at a deal.
TEST_F(HintsTest, ChangingTheAutomaticHintSwitchStartsOrStopsTheIdleTimerAtOnce)
{
    table->Deal(Common::DealType::Random);
    ASSERT_TRUE(table->Settle());
    ASSERT_EQ(table->CountTrace("StartCheckTouchTime 15"), 1);

    // The setter only stores the value; the running timer is stopped by the call to the engine
    // that follows.
    SpiderGameSettings::SetAutoHintOn(false);
    Engine().HandleChangeAutoHintsOn();
    EXPECT_EQ(table->CountTrace("StopCheckTouchTime"), 1);
    table->Seconds(SpiderConstants::Animations::HintAutoShow + 1.f);
    EXPECT_EQ(table->CountTrace("TouchTimePassed"), 0);

    SpiderGameSettings::SetAutoHintOn(true);
    Engine().HandleChangeAutoHintsOn();
    // Two in all: one from the deal and one from switching the hint on again, without a new deal
    // in between.
    EXPECT_EQ(table->CountTrace("StartCheckTouchTime 15"), 2);
    table->Seconds(SpiderConstants::Animations::HintAutoShow + 1.f);
    EXPECT_EQ(table->CountTrace("TouchTimePassed"), 1);
    EXPECT_TRUE(finder->IsFlashing() || LastText() == "NoUsefulMoves 0 0 0 true");
}

// --- a touch ends every hint ----------------------------------------------------------------------------------

TEST_F(HintsTest, ATouchDuringAManualHintSnapsTheCardsBackAndEndsTheSequence)
{
    // The 5H has two homes, so the sequence holds two hints and the touch comes in the middle of
    // the first.
    Put(Columns({{0, {"5H"}}, {3, {"6S"}}, {7, {"6D"}}}));
    Card& head = At(0, 0);
    const Host::Vec3 home = head.GetNode().Position();
    table->hub.Hint();
    table->Seconds(0.5f);
    // Makes sure the card has left its place; otherwise the check that it is back home would prove
    // nothing.
    ASSERT_GT(Distance(head.GetNode().Position(), home), 0.1f);

    // A press on the free table, through the pointer and the touch input.
    const Host::Vec3 freeTable = table->Column(9).Position() + Host::Vec3{0, -12.f, 0};
    table->backend.Press(freeTable.XY());
    table->Step(1);
    ASSERT_EQ(table->CountTrace("TouchDown"), 1);
    // Exactly home after one step: the card jumps back and does not slide.
    EXPECT_EQ(head.GetNode().Position(), home);
    EXPECT_FALSE(head.IsSimulating());
    EXPECT_TRUE(FrameIsHome());
    EXPECT_EQ(LastText(), "Clear 0 0");
    EXPECT_FALSE(finder->IsRunning());
    table->backend.Release(freeTable.XY());

    const size_t sent = table->hud.hintTexts.size();
    // Hint 2 would have started half a second after the touch, so three seconds cover the rest of
    // the sequence.
    table->Seconds(3.f);
    EXPECT_EQ(table->hud.hintTexts.size(), sent) << "hint 2 of 2 never comes";
}

// --- messages ---------------------------------------------------------------------------------------------------

TEST_F(HintsTest, TappingTheStockWhileTheDealIsRefusedShowsWhyForSevenSeconds)
{
    // With the unrestricted deal off, the empty column 5 is what makes the engine refuse; the
    // stock itself has a full row ready.
    Position position = WithAces({}, {5});
    position.stock[0] = AnyRow();
    position.unrestrictedDeal = false;
    Put(position);
    table->hud.hintTexts.clear();

    // True although nothing is dealt: the tap is taken, and its outcome is the text.
    ASSERT_TRUE(table->TapStock());
    EXPECT_EQ(LastText(), "UnrestrictedDeal 0 0");
    // The two waits end half a second before and half a second after the text is due to go.
    table->Seconds(Animations::HintLimitTextDuration - 0.5f);
    EXPECT_EQ(LastText(), "UnrestrictedDeal 0 0");
    table->Seconds(1.f);
    EXPECT_EQ(LastText(), "Clear 0 0");
    EXPECT_EQ(table->Stock(0).CardsCount(), 10) << "nothing was dealt";
}

TEST_F(HintsTest, TheTapToContinueTextEndsAnyHintInProgress)
{
    Put(Columns({{0, {"5H"}}, {3, {"6S"}}, {7, {"6D"}}}));
    Card& head = At(0, 0);
    const Host::Vec3 home = head.GetNode().Position();
    table->hub.Hint();
    table->Seconds(0.5f);
    // The first of two hints is under way, so there is a slide, a frame and a pending second hint
    // to stop.
    ASSERT_EQ(LastText(), "Move 1 2");

    // Called on the finder directly, without a win, to show that the call itself cancels what is
    // running.
    finder->ShowTapToContinueHint();
    EXPECT_EQ(head.GetNode().Position(), home);
    EXPECT_TRUE(FrameIsHome());
    ASSERT_GE(table->hud.hintTexts.size(), 2u);
    // The other hint texts carry at least two numbers after the type; this one is the type alone.
    EXPECT_EQ(table->hud.hintTexts.back().size(), 1u) << "one element only";
    EXPECT_EQ(LastText(), "TapToContinue");
    table->Seconds(3.f);
    EXPECT_EQ(LastText(), "TapToContinue") << "the stopped sequence sends nothing more";
}

TEST_F(HintsTest, AWinAsksToTapToContinue)
{
    Position position;
    // Seven runs are home. Column 0 holds the last one from the King (12) down to the Two (1), so
    // the tapped Ace completes the eighth and wins.
    position.completedRuns = {CardSuit::Hearts, CardSuit::Hearts, CardSuit::Diamonds, CardSuit::Diamonds,
                              CardSuit::Clubs,  CardSuit::Clubs,  CardSuit::Spades};
    position.columns[0] = SuitRun(CardSuit::Spades, 12, 1);
    position.columns[1] = {"AS"};
    Put(position);
    table->hud.hintTexts.clear();

    ASSERT_TRUE(table->Tap(At(1, 0)));
    // Leaves time for the Ace to move and the finished run to leave the table before the state is
    // read.
    table->Seconds(5.f);
    ASSERT_EQ(Engine().State(), Common::GameState::Win);
    const std::vector<std::string> texts = Texts();
    const auto found = std::find(texts.begin(), texts.end(), "TapToContinue");
    ASSERT_NE(found, texts.end());
    // Guards the step back to the previous text below, which would be invalid at the first
    // element.
    ASSERT_NE(found, texts.begin());
    EXPECT_EQ(*(found - 1), "Clear 0 0") << "whatever showed was cancelled first";
}

} // namespace
} // namespace Tindra::Spider::Testing
