// Random play through the touch input on seeded deals of every suit mode, with the table's invariants
// checked after every step; and replays of recorded play that must land on the same position.
#include "spider/SpiderEngineTestTable.h"

#include <random>
#include <sstream>

namespace Tindra::Spider::Testing {
namespace {

using Common::DealType;
using Common::GameState;

struct Action
{
    enum class Kind
    {
        TapCard,
        DragCard,
        TapStock,
        Undo,
        Redo
    } kind;
    int cardId = -1;
    int column = -1;
};

std::string Describe(const Action& action)
{
    static const char* names[] = {"tap", "drag", "stock", "undo", "redo"};
    std::ostringstream out;
    out << names[int(action.kind)];
    if (action.cardId >= 0)
        out << " card " << action.cardId;
    if (action.column >= 0)
        out << " to column " << action.column;
    return out.str();
}

// Performs one action the way a player would, without waiting for the table to come to rest.
void Start(HeadlessTable& table, const Action& action)
{
    switch (action.kind) {
    case Action::Kind::TapCard:
        table.Tap(table.CardById(action.cardId));
        break;
    case Action::Kind::DragCard:
        table.Drag(table.CardById(action.cardId), table.Column(action.column));
        break;
    case Action::Kind::TapStock:
        table.TapStock();
        break;
    case Action::Kind::Undo:
        table.Undo();
        break;
    case Action::Kind::Redo:
        table.Redo();
        break;
    }
}

// Performs one action, then lets the table come to rest.
void Perform(HeadlessTable& table, const Action& action)
{
    Start(table, action);
    ASSERT_TRUE(table.Settle()) << "the table never came to rest after " << Describe(action);
}

// A random action on the current table: mostly moves a player could mean (a movable card dragged to a
// column that takes it, a tap on a movable card), and also drags to any column, taps on any card (face
// down, dimmed, stock and foundation included), stock deals, undos and redos.
Action Choose(const HeadlessTable& table, std::mt19937& random)
{
    const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    std::vector<const Card*> movable, faceUp, any;
    std::vector<std::pair<const Card*, int>> legal, useful;
    int bestWorth = 0;
    for (const Card* card : table.creator->AllCards()) {
        any.push_back(card);
        if (!card->Deck() || card->Deck()->Type() != DeckType::Tableau || card->IsFaceDown())
            continue;
        faceUp.push_back(card);
        if (!card->IsDragable())
            continue;
        movable.push_back(card);
        for (int c = 0; c < 10; ++c)
            if (&table.Column(c) != card->Deck() && table.engine->CheckCanAddCard(table.Column(c), *card, false)) {
                legal.push_back({card, c});
                // How much a move builds: the same-suit run it makes, and a card it uncovers; a run that
                // already sits on its next card is only ever broken by moving it.
                const Deck& from = *card->Deck();
                const Deck& to = table.Column(c);
                const int index = card->IndexInDeck();
                const Card* below = index > 0 ? from.GetCardAtIndex(index - 1) : nullptr;
                const bool sitsWell = below && !below->IsFaceDown() && below->Suit() == card->Suit() &&
                                      int(below->Rank()) == int(card->Rank()) + 1;
                int worth = 0;
                if (to.HasCards() && to.TopCard()->Suit() == card->Suit())
                    worth += to.ActiveCardsCount() + from.CardsCount() - index;
                if (below && below->IsFaceDown())
                    worth += 3;
                if (sitsWell || worth == 0)
                    continue;
                if (worth > bestWorth) {
                    bestWorth = worth;
                    useful.clear();
                }
                if (worth == bestWorth)
                    useful.push_back({card, c});
            }
    }
    const int roll = pick(100);
    if (roll < 50) {
        // Runs only grow (and complete) by purposeful moves, which a random walk rarely finds; without
        // one, a player deals from the stock.
        if (!useful.empty() && pick(10) < 9) {
            const auto& [card, column] = useful[size_t(pick(int(useful.size())))];
            return {Action::Kind::DragCard, card->CardId(), column};
        }
        if (useful.empty() && pick(2) == 0)
            return {Action::Kind::TapStock};
        if (!legal.empty()) {
            const auto& [card, column] = legal[size_t(pick(int(legal.size())))];
            return {Action::Kind::DragCard, card->CardId(), column};
        }
    }
    if (roll < 58 && !movable.empty())
        return {Action::Kind::TapCard, movable[size_t(pick(int(movable.size())))]->CardId()};
    if (roll < 62 && !movable.empty())
        return {Action::Kind::DragCard, movable[size_t(pick(int(movable.size())))]->CardId(), pick(10)};
    if (roll < 66 && !faceUp.empty())
        return {Action::Kind::TapCard, faceUp[size_t(pick(int(faceUp.size())))]->CardId()};
    if (roll < 71)
        return {Action::Kind::TapCard, any[size_t(pick(int(any.size())))]->CardId()};
    if (roll < 78)
        return {Action::Kind::TapStock};
    if (roll < 95)
        return {Action::Kind::Undo};
    return {Action::Kind::Redo};
}

// What must hold whenever the table is at rest, in play.
void CheckInvariants(const HeadlessTable& table, const std::string& after)
{
    SCOPED_TRACE("after " + after);
    const SpiderCardEngine& engine = *table.engine;
    std::vector<int> seen(104, 0);
    const auto walk = [&](const Deck& pile) {
        for (int i = 0; i < pile.CardsCount(); ++i) {
            const Card& card = *pile.GetCardAtIndex(i);
            ++seen[size_t(card.CardId())];
            EXPECT_EQ(card.Deck(), &pile) << "card " << card.CardId() << " does not know its pile";
            EXPECT_EQ(card.IndexInDeck(), i);
        }
    };
    for (const Deck* pile : engine.AllDecks())
        walk(*pile);
    walk(engine.CardEngine::Dealer());
    for (int id = 0; id < 104; ++id)
        ASSERT_EQ(seen[size_t(id)], 1) << "card " << id << " lies in " << seen[size_t(id)] << " piles";

    for (int c = 0; c < 10; ++c) {
        const Deck& column = table.Column(c);
        const std::vector<Card*>& cards = column.Cards();
        if (cards.empty()) {
            EXPECT_EQ(column.ActiveCardsCount(), 0);
            continue;
        }
        ASSERT_FALSE(column.TopCard()->IsFaceDown()) << "column " << c << "'s top card is face down";
        // Face-down cards lie below every face-up one; the face-up part ends in the movable run.
        size_t firstUp = 0;
        while (cards[firstUp]->IsFaceDown())
            ++firstUp;
        int run = 1;
        for (size_t i = cards.size() - 1; i > firstUp; --i) {
            const Card& lower = *cards[i - 1];
            const Card& upper = *cards[i];
            if (lower.Suit() != upper.Suit() || int(lower.Rank()) != int(upper.Rank()) + 1)
                break;
            ++run;
        }
        for (size_t i = 0; i < cards.size(); ++i) {
            const Card& card = *cards[i];
            const bool inRun = i + size_t(run) >= cards.size();
            if (i < firstUp) {
                EXPECT_TRUE(card.IsFaceDown()) << "column " << c << " card " << i;
                EXPECT_FALSE(card.IsDragable());
                EXPECT_FALSE(card.IsDimmed());
                continue;
            }
            EXPECT_FALSE(card.IsFaceDown()) << "column " << c << " card " << i << " is down above a face-up card";
            EXPECT_EQ(card.IsDragable(), inRun) << "column " << c << " card " << i;
            EXPECT_EQ(card.IsDimmed(), !inRun) << "column " << c << " card " << i;
        }
        EXPECT_EQ(column.ActiveCardsCount(), run) << "column " << c;
    }

    bool emptyStockSeen = false;
    for (int s = 4; s >= 0; --s) {
        const Deck& stock = table.Stock(s);
        EXPECT_TRUE(stock.CardsCount() == 0 || stock.CardsCount() == 10) << "stock " << s;
        if (stock.HasCards())
            EXPECT_FALSE(emptyStockSeen) << "stock piles empty from pile 0 on, in order";
        else
            emptyStockSeen = true;
        for (const Card* card : stock.Cards()) {
            EXPECT_TRUE(card->IsFaceDown());
            EXPECT_FALSE(card->IsDragable());
        }
    }
    // Completed runs fill the foundation cells in order, each King on top of its own Ace.
    bool emptyCellSeen = false;
    for (int f = 0; f < 8; ++f) {
        const Deck& cell = table.Cell(f);
        if (!cell.HasCards()) {
            emptyCellSeen = true;
            continue;
        }
        EXPECT_FALSE(emptyCellSeen) << "cell " << f << " is full after an empty one";
        ASSERT_EQ(cell.CardsCount(), 13) << "cell " << f;
        for (int i = 0; i < 13; ++i) {
            EXPECT_EQ(int(cell.GetCardAtIndex(i)->Rank()), i);
            EXPECT_EQ(cell.GetCardAtIndex(i)->Suit(), cell.BottomCard()->Suit());
        }
        EXPECT_FALSE(cell.TopCard()->IsDragable());
    }
    EXPECT_FALSE(table.Dealer().HasCards());
    EXPECT_GE(table.Score(), 0);
}

struct PlayCase
{
    SuitCountMode mode;
    uint64_t seed;
    int actions;
    bool animationDisabled;
    bool nearlyDone = false; // start from a table one move away from each run, instead of a deal
    bool hurried = false;    // the next action comes a few frames after the last, at rest or not
};

void PrintTo(const PlayCase& c, std::ostream* out)
{
    *out << Common::NameOf(c.mode) << " seed " << c.seed << ", " << c.actions << " actions"
         << (c.nearlyDone ? " from a nearly done table" : "") << (c.hurried ? ", hurried" : "");
}

// One suit, every run split in two: Kings down to Sevens on eight columns, the Sixes-to-Aces stacked on the
// other two. Each half moved home completes a run; all eight win the game.
Position NearlyDone()
{
    Position position;
    position.mode = SuitCountMode::OneSuit;
    for (size_t c = 0; c < 8; ++c)
        position.columns[c] = SuitRun(CardSuit::Spades, 12, 6);
    for (size_t c = 8; c < 10; ++c)
        for (int half = 0; half < 4; ++half)
            position.columns[c] = position.columns[c] + SuitRun(CardSuit::Spades, 5, 0);
    return position;
}

class SpiderRandomPlay : public SpiderTableTest, public ::testing::WithParamInterface<PlayCase>
{
  protected:
    void SetUp() override
    {
        StartTable({GetParam().animationDisabled, GetParam().seed});
        SpiderGameSettings::SetSuitCountMode(GetParam().mode);
        if (GetParam().nearlyDone) {
            Put(NearlyDone());
            return;
        }
        table->Deal(DealType::Random);
        ASSERT_TRUE(table->Settle());
    }
};

TEST_P(SpiderRandomPlay, KeepsEveryCardInOnePileAndTheRunsMarkedAndUndoesBackToTheDeal)
{
    std::mt19937 random(uint32_t(GetParam().seed));
    TablePosition dealt = PositionOf(Engine().CaptureState());
    CheckInvariants(*table, "the deal");
    int wins = 0;
    for (int step = 0; step < GetParam().actions; ++step) {
        Action action = Choose(*table, random);
        if (GetParam().hurried) {
            // As many redos as undos: a redo on a moving table is what this player tries most.
            if (action.kind == Action::Kind::Undo && std::uniform_int_distribution<int>(0, 2)(random) == 0)
                action.kind = Action::Kind::Redo;
            // A player who does not wait: taps, drags, deals, undos and redos land on a table still
            // moving (a row leaving the stock, a run flying home); now and then the table comes to rest
            // and is checked.
            Start(*table, action);
            table->Step(std::uniform_int_distribution<int>(0, 12)(random));
            // Undo and redo are pressed again and again, a few frames apart, whatever still moves.
            if (action.kind == Action::Kind::Undo || action.kind == Action::Kind::Redo)
                for (int again = std::uniform_int_distribution<int>(0, 4)(random); again > 0; --again) {
                    Start(*table, action);
                    table->Step(std::uniform_int_distribution<int>(0, 20)(random));
                }
            if (step % 8 != 7)
                continue;
            ASSERT_TRUE(table->Settle()) << "the table never came to rest after " << Describe(action);
        } else {
            Perform(*table, action);
        }
        if (Engine().State() == GameState::Win) {
            // A won game ends the walk back; the next game starts a new one.
            ++wins;
            table->hub.CloseWinWindow();
            table->Deal(DealType::Random);
            ASSERT_TRUE(table->Settle());
            dealt = PositionOf(Engine().CaptureState());
            continue;
        }
        ASSERT_EQ(Engine().State(), GameState::Playing);
        CheckInvariants(*table, "step " + std::to_string(step) + ": " + Describe(action));
        if (HasFailure())
            return;
    }

    int undos = 0;
    while (Engine().GetMover().HasHistory()) {
        table->Undo();
        ASSERT_TRUE(table->Settle());
        ASSERT_LT(++undos, 10000);
    }
    CheckInvariants(*table, "undoing everything");
    EXPECT_EQ(PositionOf(Engine().CaptureState()), dealt);
    if (GetParam().nearlyDone) {
        EXPECT_GE(wins, 1) << "this table exists to play runs home through to a win";
    }
}

INSTANTIATE_TEST_SUITE_P(Deals, SpiderRandomPlay,
                         ::testing::Values(PlayCase{SuitCountMode::OneSuit, 101, 2000, true},
                                           PlayCase{SuitCountMode::TwoSuit, 202, 700, true},
                                           PlayCase{SuitCountMode::FourSuit, 303, 700, true},
                                           PlayCase{SuitCountMode::OneSuit, 404, 250, false},
                                           PlayCase{SuitCountMode::FourSuit, 505, 250, false},
                                           PlayCase{SuitCountMode::OneSuit, 606, 400, true, true},
                                           PlayCase{SuitCountMode::OneSuit, 707, 250, false, true},
                                           PlayCase{SuitCountMode::TwoSuit, 808, 800, false, false, true},
                                           PlayCase{SuitCountMode::OneSuit, 909, 400, false, true, true}),
                         [](const ::testing::TestParamInfo<PlayCase>& info) {
                             return std::string(info.param.hurried ? "Hurried" : "") +
                                    std::string(info.param.nearlyDone ? "NearlyDone" : "") +
                                    std::string(Common::NameOf(info.param.mode)) + "Seed" +
                                    std::to_string(info.param.seed) +
                                    (info.param.animationDisabled ? "Instant" : "Animated");
                         });

// --- redo pressed again and again ------------------------------------------------------------------------------

class SpiderRedoStorm : public SpiderTableTest, public ::testing::WithParamInterface<PlayCase>
{
  protected:
    void SetUp() override
    {
        StartTable({GetParam().animationDisabled, GetParam().seed});
        SpiderGameSettings::SetSuitCountMode(GetParam().mode);
        table->Deal(DealType::Random);
        ASSERT_TRUE(table->Settle());
    }
};

TEST_P(SpiderRedoStorm, RedoPressedEveryFewFramesAfterUndosComesBackToThePositionBeforeThem)
{
    std::mt19937 random(uint32_t(GetParam().seed));
    const auto upTo = [&](int most) { return std::uniform_int_distribution<int>(0, most)(random); };
    int redone = 0;
    for (int round = 0; round < GetParam().actions; ++round) {
        for (int step = upTo(6); step >= 0; --step) {
            const Action action = Choose(*table, random);
            if (action.kind != Action::Kind::Undo && action.kind != Action::Kind::Redo)
                Perform(*table, action);
        }
        ASSERT_EQ(Engine().State(), GameState::Playing) << "a game this short is not won";
        const TablePosition before = PositionOf(Engine().CaptureState());
        const int undos = 1 + upTo(8);
        for (int i = 0; i < undos && Engine().GetMover().HasHistory(); ++i) {
            table->Undo();
            ASSERT_TRUE(table->Settle());
        }
        // The presses come whether or not the last redone move has landed (a row leaving the stock, a
        // run flying home).
        for (int press = 0; Engine().GetMover().HasRedo(); ++press) {
            ASSERT_LT(press, 5000);
            table->Redo();
            table->Step(upTo(5));
            ++redone;
        }
        ASSERT_TRUE(table->Settle());
        CheckInvariants(*table, "the redos of round " + std::to_string(round));
        ASSERT_EQ(PositionOf(Engine().CaptureState()), before) << "round " << round;
    }
    EXPECT_GT(redone, GetParam().actions);
}

INSTANTIATE_TEST_SUITE_P(Deals, SpiderRedoStorm,
                         ::testing::Values(PlayCase{SuitCountMode::OneSuit, 31, 40, false},
                                           PlayCase{SuitCountMode::FourSuit, 32, 40, false}),
                         [](const ::testing::TestParamInfo<PlayCase>& info) {
                             return std::string(Common::NameOf(info.param.mode)) + "Seed" +
                                    std::to_string(info.param.seed);
                         });

// --- replays ---------------------------------------------------------------------------------------------------

struct Outcome
{
    TablePosition position;
    int score, moves;
    bool operator==(const Outcome&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Outcome& outcome)
{
    return out << "score " << outcome.score << ", moves " << outcome.moves << "\n" << outcome.position;
}

Outcome OutcomeOf(const HeadlessTable& table)
{
    return {PositionOf(table.engine->CaptureState()), table.Score(), table.Moves()};
}

class SpiderReplay : public ::testing::Test
{
  protected:
    static constexpr uint64_t Seed = 777;

    static std::unique_ptr<HeadlessTable> DealtTable(std::optional<std::vector<int32_t>> order = std::nullopt)
    {
        auto table = std::make_unique<HeadlessTable>(HeadlessTable::Options{true, Seed});
        SpiderGameSettings::SetSuitCountMode(SuitCountMode::TwoSuit);
        if (order)
            SpiderGameSettings::SetPreviousCardsOrder(*order);
        table->Start();
        if (!order) {
            table->Deal(DealType::Random);
            EXPECT_TRUE(table->Settle());
        }
        return table;
    }
};

TEST_F(SpiderReplay, ASeededDealAndARecordedActionListReplayToTheSamePositionAlsoThroughASave)
{
    std::vector<Action> actions;
    std::optional<GameCardsState> midway;
    std::vector<int32_t> order;
    Outcome recorded;
    {
        auto table = DealtTable();
        order = table->engine->PreviousDealCardsOrder();
        std::mt19937 random(99);
        for (int step = 0; step < 300; ++step) {
            if (step == 150)
                midway = table->engine->CaptureState();
            actions.push_back(Choose(*table, random));
            Perform(*table, actions.back());
            ASSERT_EQ(table->engine->State(), GameState::Playing) << "the recorded game must not end";
        }
        recorded = OutcomeOf(*table);
    }
    ASSERT_GT(recorded.moves, 50) << "the recording should have played";

    {
        auto replay = DealtTable();
        for (const Action& action : actions)
            Perform(*replay, action);
        EXPECT_EQ(OutcomeOf(*replay), recorded) << "the same seed and actions must give the same game";
    }

    // The saved form of the position halfway, put on a fresh table made from the stored deal order, then
    // the rest of the actions, undos of moves made before the save included.
    auto restored = DealtTable(order);
    ASSERT_TRUE(restored->engine->ApplyState(*midway));
    restored->engine->SetState(GameState::Playing);
    ASSERT_TRUE(restored->Settle());
    for (size_t i = 150; i < actions.size(); ++i)
        Perform(*restored, actions[i]);
    EXPECT_EQ(OutcomeOf(*restored).position, recorded.position);
    EXPECT_EQ(restored->Moves(), recorded.moves);
}

} // namespace
} // namespace Tindra::Spider::Testing
