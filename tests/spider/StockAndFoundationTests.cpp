// The Spider stock piles and foundation cells: dealing a row onto the ten columns and taking it back, their
// layouts and drawing orders, and stock deals that complete runs, with undo and redo.
#include "core/CardTableFixture.h"

#include "core/Move.h"
#include "core/Mover.h"
#include "host/Clock.h"
#include "input/TableLayoutDesign.h"
#include "spider/DealOneExtraDeck.h"
#include "spider/SpiderFoundationDeck.h"

#include <algorithm>
#include <climits>

namespace Tindra::Spider {
namespace {

using namespace Tindra::Common;
using namespace Tindra::Common::Testing;

class SpiderTable : public CardTableTest
{
  protected:
    void SetUp() override
    {
        CardTableTest::SetUp();
        for (int i = 0; i < 10; ++i)
            MakeColumn(i);
        for (int i = 0; i < 8; ++i)
            MakeDeck<SpiderFoundationDeck>(DeckType::Foundation, i, 0.001f, 15.f, {float(i) - 3.5f, 5, 0});
        for (int i = 0; i < 5; ++i) {
            auto& stock =
                MakeDeck<DealOneExtraDeck>(DeckType::ExtraDeal, i, 0.f, 15.f, {4.5f - 0.2f * float(i), -6, 0});
            stock.SetTableauCells(_columns);
        }
    }

    DealOneExtraDeck& Stock(int i) { return static_cast<DealOneExtraDeck&>(*_stocks[size_t(i)]); }
    Deck& ColumnAt(int i) { return *_columns[size_t(i)]; }
    Deck& FoundationAt(int i) { return *_foundations[size_t(i)]; }

    // Ten face-down cards on a stock pile; `row[i]` is the card that column i will receive.
    std::vector<Card*> FillStock(DealOneExtraDeck& stock, std::vector<CardDesc> row)
    {
        for (CardDesc& desc : row)
            desc.faceDown = true;
        std::reverse(row.begin(), row.end()); // the top card goes to column 0
        return Fill(stock, row);
    }

    static std::vector<CardDesc> PlainRow()
    {
        std::vector<CardDesc> row;
        for (int i = 0; i < 10; ++i)
            row.push_back({CardSuit::Diamonds, CardRank(i)});
        return row;
    }

    void RevealTops()
    {
        for (Deck* column : _columns)
            if (column->HasCards() && column->TopCard()->IsFaceDown())
                column->TopCard()->Rotate(false);
        Seconds(0.3f);
    }
};

class RowDeal : public SpiderTable, public ::testing::WithParamInterface<int>
{
};

TEST_P(RowDeal, EachColumnGetsOneCardTurnedUpAQuarterSecondAfterItLeft)
{
    const int emptyColumn = GetParam();
    for (int i = 0; i < 10; ++i)
        if (i != emptyColumn)
            Fill(ColumnAt(i), {{CardSuit::Clubs, CardRank::King}});
    auto stockCards = FillStock(Stock(0), PlainRow());
    Card& formerTop = *stockCards.back();
    Card& formerBottom = *stockCards.front();

    std::vector<double> finishedAt;
    const double dealtAt = Host::Time::TimeSinceStart();
    Stock(0).ExtraDealerDeal(
        [&](IMoveContext& table) {
            EXPECT_EQ(&table, static_cast<IMoveContext*>(this));
            finishedAt.push_back(Host::Time::TimeSinceStart() - dealtAt);
        },
        *this);
    EXPECT_TRUE(CardEngineFlags::IsCardAnimated);

    Seconds(0.2f); // the tenth card left at 0.18 s; the first is turned at 0.25 s
    EXPECT_FALSE(Stock(0).HasCards());
    EXPECT_EQ(ColumnAt(0).TopCard(), &formerTop);
    EXPECT_EQ(ColumnAt(9).TopCard(), &formerBottom);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ColumnAt(i).TopCard()->SortingOrder(), 10000 + 20 * i)
            << "column " << i << ": flies above every pile";
    EXPECT_TRUE(formerTop.IsFaceDown());
    Seconds(0.1f);
    EXPECT_FALSE(formerTop.IsFaceDown());
    EXPECT_TRUE(formerBottom.IsFaceDown());
    EXPECT_TRUE(finishedAt.empty());

    Seconds(0.15f);
    ASSERT_EQ(finishedAt.size(), 1u);
    EXPECT_NEAR(finishedAt[0], 0.43, 2 * Frame);
    EXPECT_FALSE(CardEngineFlags::IsCardAnimated);
    EXPECT_EQ(CountSound("CardOpen"), 1);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(ColumnAt(i).CardsCount(), i == emptyColumn ? 1 : 2) << i;
        EXPECT_EQ(ColumnAt(i).TopCard()->Rank(), CardRank(i)) << i;
        EXPECT_FALSE(ColumnAt(i).TopCard()->IsFaceDown()) << i;
        EXPECT_EQ(ColumnAt(i).TopCard()->SortingOrder(), 20 * (ColumnAt(i).CardsCount() - 1)) << "landed " << i;
    }
    if (emptyColumn >= 0) {
        Seconds(0.3f);
        EXPECT_NEAR(ColumnAt(emptyColumn).TopCard()->GetNode().Position().y, 0.f, 1e-4f) << "lands on the empty column";
    }
}

INSTANTIATE_TEST_SUITE_P(Stock, RowDeal, ::testing::Values(-1, 4),
                         [](const auto& info) { return info.param < 0 ? "NoEmptyColumn" : "OntoEmptyColumn"; });

TEST_F(SpiderTable, TakingTheRowBackRestoresThePileFaceDownInItsOrder)
{
    auto stockCards = FillStock(Stock(1), PlainRow());
    const std::vector<Card*> before = Stock(1).Cards();
    Stock(1).ExtraDealerDeal({}, *this);
    Seconds(0.6f);

    Stock(1).ExtraDealerUndo();
    EXPECT_TRUE(CardEngineFlags::IsCardAnimated);
    EXPECT_EQ(Stock(1).Cards(), before);
    Seconds(0.25f - 2 * Frame);
    EXPECT_TRUE(CardEngineFlags::IsCardAnimated);
    Seconds(3 * Frame);
    EXPECT_FALSE(CardEngineFlags::IsCardAnimated);
    for (Card* card : stockCards) {
        EXPECT_TRUE(card->IsFaceDown());
        EXPECT_FALSE(card->IsDragable());
    }
    for (Deck* column : _columns)
        EXPECT_FALSE(column->HasCards());
    Seconds(0.3f);
    EXPECT_TRUE(before.back()->IsVisible());
    EXPECT_FALSE(before.front()->IsVisible()) << "a stacked pile draws only its settled top card";
}

TEST_F(SpiderTable, WithAnimationsOffStockPileOneDrawsBelowStockPileZero)
{
    CardEngineFlags::AnimationDisabled = true;
    auto zero = FillStock(Stock(0), PlainRow());
    auto one = FillStock(Stock(1), PlainRow());
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(zero[size_t(i)]->SortingOrder(), i * 20);
        EXPECT_EQ(one[size_t(i)]->SortingOrder(), i * 20 - 1000);
    }
    EXPECT_LT(one.back()->SortingOrder(), zero.front()->SortingOrder());
}

TEST_F(SpiderTable, ShippedStockFramesLieUnderEveryStockCard)
{
    // The piles overlap in a fan, pile 0 on top; a frame drawn above a lower pile's cards would hide them,
    // and an emptied pile 0 would cover most of pile 1.
    const auto design = LoadTableLayoutDesign(DefaultTableLayoutFile());
    ASSERT_TRUE(design);
    CardEngineFlags::AnimationDisabled = true;
    std::vector<std::unique_ptr<DealOneExtraDeck>> piles;
    int lowestCard = INT_MAX, highestFrame = INT_MIN;
    for (int k = 0; k < 5; ++k) {
        auto pile = std::make_unique<DealOneExtraDeck>(design->piles.stock);
        pile->SetType(DeckType::ExtraDeal);
        pile->SetIndex(k);
        pile->SetMaxCardsSpace(15.f);
        for (Card* card : FillStock(*pile, PlainRow()))
            lowestCard = std::min(lowestCard, card->SortingOrder());
        ASSERT_NE(pile->Frame(), nullptr);
        highestFrame = std::max({highestFrame, pile->Frame()->SortingOrder, pile->HighlightSprite().SortingOrder});
        piles.push_back(std::move(pile));
    }
    EXPECT_EQ(lowestCard, -4000);
    EXPECT_LT(highestFrame, lowestCard);
}

TEST_F(SpiderTable, StockCardsWaitForTheirDelayedUpdateBeforeTheyTakeTouches)
{
    auto cards = FillStock(Stock(0), PlainRow());
    Stock(0).UpdateCards(false); // nothing moves, yet the touch waits
    EXPECT_FALSE(cards.back()->IsMoving());
    EXPECT_FALSE(cards.back()->IsInteractable());
    Seconds(0.25f + Frame);
    EXPECT_TRUE(cards.back()->IsInteractable());
}

TEST_F(SpiderTable, FoundationCellDrawsEveryCardOfItsRunKingOnTop)
{
    Deck& cell = FoundationAt(3);
    std::vector<CardDesc> run = FullRun(CardSuit::Hearts);
    std::reverse(run.begin(), run.end()); // a cell receives the Ace first
    auto cards = Fill(cell, run);
    Seconds(0.3f);
    for (Card* card : cards)
        EXPECT_TRUE(card->IsVisible());
    EXPECT_EQ(cell.TopCard()->Rank(), CardRank::King);
    EXPECT_EQ(cell.TopCard()->SortingOrder(), 3 * 1000 + 12 * 20 + 1000);
    EXPECT_EQ(cards[0]->SortingOrder(), 3 * 1000 + 1000);
}

TEST_F(SpiderTable, StockDealCompletingTwoRunsSendsThemToSuccessiveCellsAndUndoReturnsExactlyThem)
{
    Fill(FoundationAt(0), FullRun(CardSuit::Clubs)); // a run completed earlier in the game
    std::vector<CardDesc> spades = FullRun(CardSuit::Spades), hearts = FullRun(CardSuit::Hearts);
    spades.pop_back();
    hearts.pop_back();
    Fill(ColumnAt(3), std::vector<CardDesc>{{CardSuit::Diamonds, CardRank::Jack, true}} + spades);
    Fill(ColumnAt(7), hearts); // nothing below this run
    std::vector<CardDesc> row = PlainRow();
    row[3] = {CardSuit::Spades, CardRank::Ace};
    row[7] = {CardSuit::Hearts, CardRank::Ace};
    FillStock(Stock(0), row);
    FillStock(Stock(1), PlainRow());
    Seconds(0.3f);
    const auto before = Snapshot(_cards);

    Mover mover(*this);
    auto move = Mover::DrawSpiderDealOne(Stock(0));
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0)
            mover.Execute(move);
        else
            ASSERT_EQ(mover.Redo(), move);
        Seconds(0.43f + 1.8f + 0.2f);
        EXPECT_FALSE(CardEngineFlags::IsCardAnimated);
        ASSERT_EQ(FoundationAt(1).CardsCount(), 13);
        ASSERT_EQ(FoundationAt(2).CardsCount(), 13);
        EXPECT_EQ(FoundationAt(1).TopCard()->Suit(), CardSuit::Spades) << "column 3's run goes first";
        EXPECT_EQ(FoundationAt(2).TopCard()->Suit(), CardSuit::Hearts);
        ASSERT_EQ(move->WinStackDecks.size(), 2u);
        EXPECT_EQ(move->WinStackDecks[0].get(), ColumnAt(3).DeckModel().get());
        EXPECT_EQ(move->WinStackDecks[1].get(), ColumnAt(7).DeckModel().get());
        EXPECT_EQ(move->IsWinStackOnFaceDownCardList, (std::vector<int32_t>{1, 0}));
        RevealTops();

        ASSERT_EQ(mover.Undo(), move);
        Seconds(0.5f);
        EXPECT_FALSE(CardEngineFlags::IsCardAnimated);
        EXPECT_EQ(Snapshot(_cards), before);
        EXPECT_EQ(FoundationAt(0).CardsCount(), 13) << "an earlier run never comes back";
    }
}

} // namespace
} // namespace Tindra::Spider
