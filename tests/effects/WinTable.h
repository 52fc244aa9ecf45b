#pragma once
// A won table for the win animation tests: foundation cells holding complete runs (Ace at the bottom, King
// on top, as the runs arrive there), a dealer pile that receives every card at the end, and a square figure
// whose world path is easy to check.
#include "core/CardTableFixture.h"
#include "effects/WinAnimationFigures.h"
#include "host/Node.h"

#include <cmath>
#include <map>
#include <vector>

namespace Tindra::Common::Testing {

// The square (0,0) (4,0) (4,4) (0,4) at scale 0.5 and offset 1: world (0,1) (2,1) (2,3) (0,3); the cards
// gather at (0,3), its last point. One run around takes 2 s.
inline WinAnimationFiguresDesign SquareDesign(int maxCardsCount = 40)
{
    WinAnimationFiguresDesign design;
    design.WinAnimations.push_back({"Square", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, 2.f, {0.5f, 0.5f, 1.f}});
    design.WayPointsScale = 0.5f;
    design.YWayPointsOffset = 1.f;
    design.MaxCardsCount = maxCardsCount;
    return design;
}

// Where a card is `seconds` after it started along the square (closed, constant speed, two runs).
inline Host::Vec3 SquarePoint(double seconds)
{
    const Host::Vec3 corners[] = {{0, 3, 0}, {0, 1, 0}, {2, 1, 0}, {2, 3, 0}, {0, 3, 0}};
    const double lap = 2.0, side = 2.0;
    double along = std::fmod(seconds, lap) / lap * 4 * side;
    for (int i = 0; i < 4; ++i) {
        if (along <= side)
            return Host::Vec3::Lerp(corners[i], corners[i + 1], float(along / side));
        along -= side;
    }
    return corners[4];
}

class WinTableTest : public CardTableTest
{
  protected:
    // Exactly what a headless frame advances the clock by.
    static constexpr double FrameSeconds = double(Frame);

    void TearDown() override
    {
        _figures.reset();
        CardTableTest::TearDown();
    }

    // `count` foundation cells with complete runs, alternating two suits, and the dealer pile.
    void MakeWonTable(int count = 8)
    {
        for (int i = 0; i < count; ++i) {
            Deck& cell = MakeDeck(DeckType::Foundation, i, -0.001f, 0, {float(i) - 3.5f, 4, 0});
            std::vector<CardDesc> run;
            for (int rank = int(CardRank::Ace); rank <= int(CardRank::King); ++rank)
                run.push_back({i % 2 ? CardSuit::Hearts : CardSuit::Spades, CardRank(rank)});
            Fill(cell, run);
        }
        _dealer = &MakeDeck(DeckType::Dealer, 0, 0, 0, {0, -3, 0});
    }

    WinAnimationFigures& Figures(WinAnimationFiguresDesign design = SquareDesign())
    {
        _figures = std::make_unique<WinAnimationFigures>(std::move(design));
        return *_figures;
    }

    void Play()
    {
        _figures->PlayAnimation(
            _foundations, *_dealer, [this] { ++_landed; }, std::nullopt);
    }

    // Every card lies in the dealer pile with the look a landed card has. (Which of them are drawn is the
    // stacked pile's choice: it hides those covered by a settled card.)
    void ExpectAllLanded()
    {
        EXPECT_EQ(_dealer->CardsCount(), int(_cards.size()));
        for (Deck* cell : _foundations)
            EXPECT_EQ(cell->CardsCount(), 0);
        for (const auto& card : _cards) {
            EXPECT_EQ(card->Deck(), _dealer) << card->ToString();
            EXPECT_EQ(card->GetNode().Parent(), card.get() == _dealer->BottomCard()
                                                    ? &_dealer->GetNode()
                                                    : &_dealer->GetCardAtIndex(card->IndexInDeck() - 1)->GetNode())
                << card->ToString();
            EXPECT_TRUE(card->IsFaceDown()) << card->ToString();
            const Host::Vec3 scale = card->GetNode().LocalScale();
            EXPECT_EQ(scale, (Host::Vec3{1, 1, 1})) << card->ToString();
            EXPECT_EQ(card->GetNode().LocalEulerAngles(), (Host::Vec3{})) << card->ToString();
        }
    }

    static std::map<CardRank, int> CountByRank(const std::vector<Card*>& cards)
    {
        std::map<CardRank, int> counts;
        for (const Card* card : cards)
            ++counts[card->Rank()];
        return counts;
    }

    std::unique_ptr<WinAnimationFigures> _figures;
    Deck* _dealer = nullptr;
    int _landed = 0;
};

} // namespace Tindra::Common::Testing
