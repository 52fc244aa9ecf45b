#pragma once
// Rule tests on the headless table: positions are written as piles of cards ("7H", "KS", "?" for a face-down
// card of no interest) and put on the table through the engine's own state record, so each test starts
// from exactly the position it is about.
//
// The table is made from two packs in order (card id k is the card index k mod 52) in four suits, so that a
// card of a given suit and rank is one of exactly two ids; a written card takes the first free one.
#include "support/HeadlessTable.h"

#include "settings/SpiderGameSettings.h"
#include "core/Move.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace Tindra::Spider::Testing {

using Common::CardModel;
using Common::CardRank;
using Common::CardSuit;
using Common::SuitCountMode;

inline std::vector<int32_t> TwoPacksInOrder()
{
    std::vector<int32_t> order;
    for (int pack = 0; pack < 2; ++pack)
        for (int32_t index = 0; index < Common::CardIndexCount; ++index)
            order.push_back(index);
    return order;
}

// "7H", "10S", "KD", "AC"; a leading "?" marks the card face down ("?7H"); "?" alone is any face-down card.
struct CardText
{
    bool faceDown = false;
    bool any = false;
    CardSuit suit = CardSuit::Spades;
    CardRank rank = CardRank::Ace;
};

inline CardText ParseCard(std::string_view text)
{
    CardText card;
    if (!text.empty() && text.front() == '?') {
        card.faceDown = true;
        text.remove_prefix(1);
        if (text.empty()) {
            card.any = true;
            return card;
        }
    }
    const char suit = text.back();
    text.remove_suffix(1);
    card.suit = suit == 'H'   ? CardSuit::Hearts
                : suit == 'D' ? CardSuit::Diamonds
                : suit == 'C' ? CardSuit::Clubs
                              : CardSuit::Spades;
    static const std::map<std::string_view, CardRank> ranks{
        {"A", CardRank::Ace},  {"2", CardRank::Two},  {"3", CardRank::Three}, {"4", CardRank::Four},
        {"5", CardRank::Five}, {"6", CardRank::Six},  {"7", CardRank::Seven}, {"8", CardRank::Eight},
        {"9", CardRank::Nine}, {"10", CardRank::Ten}, {"J", CardRank::Jack},  {"Q", CardRank::Queen},
        {"K", CardRank::King}};
    card.rank = ranks.at(text);
    return card;
}

// A whole-table position. Cards not written anywhere wait face down in the dealer pile.
struct Position
{
    std::array<std::vector<std::string>, 10> columns;
    std::vector<CardSuit> completedRuns; // one foundation cell each, in order
    // Stock piles, bottom first, always face down; "?" takes any free card. A pile holds 10 cards or none.
    std::array<std::vector<std::string>, 5> stock;
    SuitCountMode mode = SuitCountMode::FourSuit;
    int score = 0, moves = 0;
    float time = 0;
    bool unrestrictedUndo = true, unrestrictedDeal = true;
    Common::DealType dealType = Common::DealType::Random;
    Klondike::DailyDeal dailyDeal; // all 0: not a daily deal
};

// The cards of one suit from rank `fromRank` down to `toRank` (0 = Ace, 12 = King), face up, lowest first.
inline std::vector<std::string> SuitRun(CardSuit suit, int fromRank, int toRank)
{
    static const char* names[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    const char suitLetter = "HDCS"[int(suit)];
    std::vector<std::string> cards;
    for (int rank = fromRank; rank >= toRank; --rank)
        cards.push_back(std::string(names[rank]) + suitLetter);
    return cards;
}

inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A stock pile of ten cards of no interest.
inline std::vector<std::string> AnyRow()
{
    return std::vector<std::string>(10, "?");
}

// Columns left empty in a position get a low Diamond that is no home for anything the tests tap, so that
// only the columns a test writes take part; `empty` lists the columns that stay empty.
inline Position Filled(Position position, std::initializer_list<int> empty = {})
{
    static const char* fillers[] = {"AD", "2D", "3D", "4D", "5D", "AD", "2D", "3D", "4D", "5D"};
    for (size_t c = 0; c < 10; ++c)
        if (position.columns[c].empty() && std::find(empty.begin(), empty.end(), int(c)) == empty.end())
            position.columns[c] = {fillers[c]};
    return position;
}

// Counts what the engine forwards to its hint finder.
class RecordingHintFinder final : public IHintFinder
{
  public:
    struct Counts
    {
        int shown = 0, auto_ = 0, cancelled = 0, cannotDeal = 0, tapToContinue = 0;
    };
    explicit RecordingHintFinder(Counts& counts) : _counts(counts) {}
    void ShowHint() override { ++_counts.shown; }
    void AutoHint() override { ++_counts.auto_; }
    void CancelHints() override { ++_counts.cancelled; }
    void ShowCantUnrestrictedDealHint() override { ++_counts.cannotDeal; }
    void ShowTapToContinueHint() override { ++_counts.tapToContinue; }

  private:
    Counts& _counts;
};

class SpiderTableTest : public ::testing::Test
{
  protected:
    void SetUp() override { StartTable(); }

    void StartTable(HeadlessTable::Options options = {})
    {
        table = std::make_unique<HeadlessTable>(options);
        SpiderGameSettings::SetPreviousCardsOrder(TwoPacksInOrder());
        SpiderGameSettings::SetSuitCountMode(SuitCountMode::FourSuit);
        BeforeStart();
        SpiderCardEngine::Scene scene = table->MakeScene();
        scene.hintFinderFactory = [this](IHints&) { return std::make_unique<RecordingHintFinder>(hints); };
        table->Start(std::move(scene));
    }
    virtual void BeforeStart() {}

    SpiderCardEngine& Engine() const { return *table->engine; }

    // A dealt game with a row from the stock, then taps on column tops that have a home until `moves`
    // of them counted as moves (fewer when the table runs out of such taps).
    void PlayAFewMoves(int moves)
    {
        table->Deal(Common::DealType::Random);
        ASSERT_TRUE(table->Settle());
        ASSERT_TRUE(table->TapStock());
        ASSERT_TRUE(table->Settle());
        for (int tries = 0, moved = 0; moved < moves && tries < 10; ++tries)
            for (int c = 0; c < 10 && moved < moves; ++c) {
                const Common::Card& top = *table->Column(c).TopCard();
                if (!Engine().FindNearestTableau(top, false))
                    continue;
                const int before = table->Moves();
                ASSERT_TRUE(table->Tap(top));
                ASSERT_TRUE(table->Settle());
                moved += table->Moves() > before;
            }
    }

    // Puts the position on the table and makes the game one in play.
    void Put(const Position& position)
    {
        std::vector<bool> used(104, false);
        const auto take = [&](const CardText& card) {
            for (int id = 0; id < 104; ++id) {
                if (used[size_t(id)])
                    continue;
                const int32_t mapped = Common::ChangeIndexWithSuitCount(position.mode, id % Common::CardIndexCount);
                if (card.any ||
                    (Common::SuitOfIndex(mapped) == card.suit && Common::RankOfIndex(mapped) == card.rank)) {
                    used[size_t(id)] = true;
                    return CardModel(Common::SuitOfIndex(mapped), Common::RankOfIndex(mapped), card.faceDown, id);
                }
            }
            ADD_FAILURE() << "no card left for the position";
            return CardModel();
        };

        std::vector<CardModelsList> foundations(8), tableau(10), stock(5);
        for (size_t cell = 0; cell < position.completedRuns.size(); ++cell) {
            std::vector<CardModel> run;
            for (int rank = 0; rank <= 12; ++rank) // Ace at the bottom, King on top
                run.push_back(take({false, false, position.completedRuns[cell], CardRank(rank)}));
            foundations[cell] = CardModelsList(run);
        }
        // Named cards first, so that "?" never takes a card that a later pile names.
        std::array<std::vector<CardModel>, 10> columns;
        std::array<std::vector<CardModel>, 5> stocks;
        for (size_t c = 0; c < 10; ++c)
            columns[c].resize(position.columns[c].size());
        for (size_t p = 0; p < 5; ++p)
            stocks[p].resize(position.stock[p].size());
        for (bool anyPass : {false, true}) {
            for (size_t c = 0; c < 10; ++c)
                for (size_t i = 0; i < position.columns[c].size(); ++i)
                    if (const CardText card = ParseCard(position.columns[c][i]); card.any == anyPass)
                        columns[c][i] = take(card);
            for (size_t p = 0; p < 5; ++p)
                for (size_t i = 0; i < position.stock[p].size(); ++i)
                    if (CardText card = ParseCard(position.stock[p][i]); card.any == anyPass) {
                        card.faceDown = true;
                        stocks[p][i] = take(card);
                    }
        }
        for (size_t c = 0; c < 10; ++c)
            tableau[c] = CardModelsList(columns[c]);
        for (size_t p = 0; p < 5; ++p)
            stock[p] = CardModelsList(stocks[p]);
        std::vector<CardModel> dealer;
        for (int id = 0; id < 104; ++id)
            if (!used[size_t(id)])
                dealer.push_back(take({true, true}));

        const GameCardsState state(foundations, tableau, CardModelsList(dealer), stock, {}, position.time,
                                   position.score, position.moves, position.mode, position.unrestrictedUndo,
                                   position.unrestrictedDeal, position.dealType, position.dailyDeal);
        ASSERT_TRUE(Engine().ApplyState(state));
        Engine().SetState(Common::GameState::Playing);
        ASSERT_TRUE(table->Settle());
    }

    // The written form of a column, bottom first, face-down cards with a leading "?".
    std::vector<std::string> ColumnText(int index) const
    {
        std::vector<std::string> text;
        for (const Card* card : table->Column(index).Cards())
            text.push_back(CardName(*card));
        return text;
    }
    static std::string CardName(const Card& card)
    {
        static const char* names[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
        return std::string(card.IsFaceDown() ? "?" : "") + names[int(card.Rank())] + "HDCS"[int(card.Suit())];
    }

    RecordingHintFinder::Counts hints;
    std::unique_ptr<HeadlessTable> table;
};

// The piles of the table, without the counters: what undo must give back exactly.
struct TablePosition
{
    std::vector<CardModelsList> foundations, tableau, stock;
    CardModelsList dealer;
    bool operator==(const TablePosition&) const = default;
};

inline TablePosition PositionOf(const GameCardsState& state)
{
    return {state.FoundationModels(), state.TableauModels(), state.ExtraDealerModels(), state.DealerModels()};
}

// The same cards in the same places and faces, whichever of two identical cards lies where (a restart
// rearranges the card objects by suit and rank only).
inline std::vector<std::vector<std::string>> LookOf(const TablePosition& position)
{
    std::vector<std::vector<std::string>> look;
    const auto add = [&](const CardModelsList& pile) {
        std::vector<std::string> cards;
        for (const CardModel& card : pile.CardModelList())
            cards.push_back(std::to_string(int(card.Suit())) + "/" + std::to_string(int(card.Rank())) +
                            (card.IsFaceDown() ? "?" : ""));
        look.push_back(std::move(cards));
    };
    for (const auto* piles : {&position.foundations, &position.tableau, &position.stock})
        for (const CardModelsList& pile : *piles)
            add(pile);
    add(position.dealer);
    return look;
}

inline std::ostream& operator<<(std::ostream& out, const TablePosition& position)
{
    const auto write = [&](const char* name, const std::vector<CardModelsList>& piles) {
        for (size_t i = 0; i < piles.size(); ++i) {
            out << name << i << ":";
            for (const CardModel& card : piles[i].CardModelList())
                out << ' ' << (card.IsFaceDown() ? "?" : "") << card.Id();
            out << '\n';
        }
    };
    write("F", position.foundations);
    write("T", position.tableau);
    write("S", position.stock);
    write("D", {position.dealer});
    return out;
}

} // namespace Tindra::Spider::Testing
