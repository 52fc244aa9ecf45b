// Where a dragged card lands (the drop search and its distance measure) and the foundation queries.
#include "core/CardEngineTestTable.h"

namespace Tindra::Common::Testing {
namespace {

class DropSearch : public EngineTableTest
{
  protected:
    // Columns at x = 0, 4, 8, 12 (y = 0), foundation cells at x = 0, 1, 2 (y = 3). Column 0 holds three
    // face-up cards and the dragged card is its top card; columns 1 and 2 hold one card, column 3 none.
    void SetUp() override
    {
        EngineTableTest::SetUp();
        CardEngineFlags::AnimationDisabled = true;
        engine->HandleUIReady();
        for (int i = 0; i < 4; ++i)
            Column(i).GetNode().SetPosition({4.f * float(i), 0, 0});
        for (int i = 0; i < 3; ++i)
            engine->FoundationCells()[size_t(i)]->GetNode().SetPosition({float(i), 3, 0});
        Deck& dealer = engine->Dealer();
        dealer.Draw(Column(0), 3);
        dealer.Draw(Column(1), 1);
        dealer.Draw(Column(2), 1);
        for (int i = 0; i < 3; ++i) {
            for (Card* card : Column(i).Cards())
                card->SetSide(false);
            Column(i).UpdateCards(true);
        }
        Frames(1);
        dragged = Column(0).TopCard();
    }

    Deck& Column(int index) { return *engine->TableauCells()[size_t(index)]; }
    Deck& Cell(int index) { return *engine->FoundationCells()[size_t(index)]; }
    Deck* DropAt(Host::Vec3 position)
    {
        dragged->GetNode().SetPosition(position);
        return engine->FindClosestDeck(*dragged, &Column(0), 2);
    }

    Card* dragged = nullptr;
};

TEST_F(DropSearch, TheHomePointIsTheCardBelowAndHorizontalDistanceCountsDouble)
{
    // Home: the card below the dragged one, one step (−0.5) down column 0.
    ASSERT_NEAR(Column(0).GetCardAtIndex(1)->GetNode().Position().y, -0.5f, 1e-4f);
    ASSERT_NEAR(Column(1).TopCard()->GetNode().Position().x, 4.f, 1e-4f);

    struct Case
    {
        const char* what;
        Host::Vec3 at;
        Deck* expected;
    };
    const Case cases[] = {
        {"on column 1's top card", {4, 0, 0}, &Column(1)},
        {"0.9 to the side of it: (2 x 0.9)^2 = 3.24 < 4", {4.9f, 0, 0}, &Column(1)},
        {"1 to the side: (2 x 1)^2 = 4 is not below 4", {5.f, 0, 0}, nullptr},
        {"1.5 to the side: (2 x 1.5)^2 = 9", {5.5f, 0, 0}, nullptr},
        {"1.9 below it: vertical distance counts once, 3.61 < 4", {4, -1.9f, 0}, &Column(1)},
        {"2.1 below it: 4.41", {4, -2.1f, 0}, nullptr},
        {"cell 0 is within reach (3.24) but the home slot is nearer (2.89)", {0, 1.2f, 0}, nullptr},
        {"cell 0 (2.25) nearer than home (4)", {0, 1.5f, 0}, &Cell(0)},
        {"an empty column counts from its own position", {12.3f, -0.2f, 0}, &Column(3)},
        {"far from everything", {20, 20, 0}, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DropAt(c.at), c.expected) << c.what;
}

TEST_F(DropSearch, ATieKeepsTheEarlierPileOfTheSearchOrder)
{
    // Midway between foundation cells 0 and 1: (2 x 0.5)^2 = 1 from each.
    EXPECT_EQ(DropAt({0.5f, 3.f, 0}), &Cell(0));
}

TEST_F(DropSearch, TheBottomCardOfAPileCountsFromThePilePosition)
{
    Card& bottom = *Column(0).BottomCard();
    bottom.GetNode().SetPosition({0.1f, 2.f, 0});
    // Home is the column itself at (0, 0): 4.01 away; cell 0 at (0, 3) is 1.04 away.
    EXPECT_EQ(engine->FindClosestDeck(bottom, &Column(0), 0), &Cell(0));
    bottom.GetNode().SetPosition({0.1f, 1.f, 0});
    EXPECT_EQ(engine->FindClosestDeck(bottom, &Column(0), 0), nullptr);
}

TEST_F(DropSearch, ADropOnItsOwnPileIsNoMoveAndAnyOtherGoesToTheRules)
{
    EXPECT_FALSE(engine->CardDrag(*dragged, &Column(0)));
    EXPECT_FALSE(engine->CardDrag(*dragged, nullptr));
    EXPECT_TRUE(engine->drops.empty());

    EXPECT_TRUE(engine->CardDrag(*dragged, &Column(2)));
    ASSERT_EQ(engine->drops.size(), 1u);
    EXPECT_EQ(engine->drops[0].second, &Column(2));
}

TEST_F(EngineTableTest, EmptyFoundationCellsAreFoundBySkippingAndTheLastFullByIndex)
{
    MakeEngine(2, 4);
    engine->HandleUIReady();
    const auto& cells = engine->FoundationCells();
    EXPECT_EQ(engine->GetLastFullFoundationDeck(), nullptr);
    engine->Dealer().Draw(*cells[1], 1);
    engine->Dealer().Draw(*cells[3], 1);

    // Cells 0 and 2 are empty.
    EXPECT_EQ(engine->GetEmptyFoundationDeck(0), cells[0]);
    EXPECT_EQ(engine->GetEmptyFoundationDeck(1), cells[2]);
    EXPECT_EQ(engine->GetEmptyFoundationDeck(2), nullptr);
    EXPECT_EQ(engine->GetLastFullFoundationDeck(), cells[3]);
    EXPECT_EQ(engine->FoundationCardsCount(), 2);
}

} // namespace
} // namespace Tindra::Common::Testing
