// Card objects: telling a tap from a drag, carrying and dropping a run, the flip, the hint slide, the
// refusal shake, drawing orders of the parts and the dimming overlay.
#include "core/CardTableFixture.h"

#include "settings/GameSettings.h"
#include "common/Constants.h"
#include "core/ICardBehaviour.h"

namespace Tindra::Common::Testing {
namespace {

using Host::Vec3;

// Only x and y are compared, so a card that ends at another depth still passes; drawing order is
// checked separately through SortingOrder.
void ExpectNear(Vec3 actual, Vec3 expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

// The engine as a card sees it, recording what the card asks.
class RecordingBehaviour : public ICardBehaviour
{
  public:
    Host::Node& DragContainer() override { return container; }
    // Stands in for the engine's container: it takes the requested position as is and counts the
    // calls, so a test can tell that no drag step got this far.
    void UpdateDragContainerPosition(Card&, Vec3 position, bool) override
    {
        container.SetPosition(position);
        ++containerMoves;
    }
    // Distance plays no part here: the test picks the pile through dropTarget, and null means that
    // no pile is in reach.
    Deck* FindClosestDeck(Card&, Deck*, int) override { return dropTarget; }
    // The target is recorded before the decision, so refused drops show up in drops too. With
    // acceptDrop false the card keeps its pile, and sliding back is left to the card.
    bool CardDrag(Card& card, Deck* target) override
    {
        drops.push_back(target);
        if (acceptDrop && target)
            card.SetDeckWithUpdate(target);
        return acceptDrop;
    }
    Deck* OnDragEnd(Card& card) override
    {
        log.push_back("OnDragEnd " + card.ToString());
        return nullptr;
    }
    void OnClick(Card& card) override { log.push_back("OnClick " + card.ToString()); }
    void OnClickAtNotDragable(Card& card) override { log.push_back("OnClickAtNotDragable " + card.ToString()); }
    float YStartPoint() const override { return yStartPoint; }

    Host::Node container{"DragContainer"};
    Deck* dropTarget = nullptr;
    bool acceptDrop = false;
    // Far above a column at the origin, so ordinary drags stay below the limit. A test of the
    // limit lowers it to just above its card.
    float yStartPoint = 100.f;
    int containerMoves = 0;
    std::vector<Deck*> drops;
    std::vector<std::string> log;
};

// Fixture whose four cards report to one recording behaviour. The pointers in cards do not own
// anything; index i is also the card's place in the column, which the drawing order checks (i *
// 20) rely on.
class CardTest : public CardTableTest
{
  protected:
    // A column at (0, 0) holding a face-down card and the run 7, 6, 5 of Spades.
    void SetUp() override
    {
        CardTableTest::SetUp();
        column = &MakeColumn(0);
        cards = Fill(*column, {{CardSuit::Hearts, CardRank::King, true},
                               {CardSuit::Spades, CardRank::Seven},
                               {CardSuit::Spades, CardRank::Six},
                               {CardSuit::Spades, CardRank::Five}});
        for (Card* card : cards)
            card->SetCardBehaviour(&behaviour);
        // The face-down king must refuse dragging, so that a tap on it also takes the
        // OnClickAtNotDragable path.
        cards[0]->SetIsDragable(false);
    }

    // Press at the card's centre, move by `offset` in `steps` steps, release there.
    void Touch(Card& card, Vec3 offset, int steps = 2, std::function<void()> onDragOverBoard = {})
    {
        // Read once, before the press: the card moves during the drag, and every step is measured
        // from the press point, not from the previous step.
        const Vec3 start = card.GetNode().Position();
        card.OnTouchDown(start);
        // The step that passes the threshold only starts the drag and does not move the run, so at
        // least two steps are needed to shift it. With the default two, an offset of 2.5 arrives
        // as 1.25 and then 2.5.
        for (int i = 1; i <= steps; ++i) {
            const Vec3 delta = offset * (float(i) / float(steps));
            card.OnTouchDrag(start + delta, delta, onDragOverBoard);
        }
        card.OnTouchUp(start + offset);
    }

    RecordingBehaviour behaviour;
    Deck* column = nullptr;
    std::vector<Card*> cards;
};

struct ThresholdCase
{
    // Becomes the test's name suffix, so it may hold only letters, digits and underscores and must
    // be unique in the suite.
    const char* name;
    float distance;
    bool dragable;
    bool expectDrag;
    std::vector<std::string> expectLog;
};

class TapOrDrag : public CardTest, public ::testing::WithParamInterface<ThresholdCase>
{
};

TEST_P(TapOrDrag, FingerMustTravelMoreThanATenthOfAUnitToDrag)
{
    const ThresholdCase& c = GetParam();
    Card& six = *cards[2];
    six.SetIsDragable(c.dragable);
    // A pile has to be on offer, because without a target the engine is not asked at all and a
    // real drag would also leave drops empty.
    behaviour.dropTarget = &MakeColumn(3);

    const Vec3 start = six.GetNode().Position();
    six.OnTouchDown(start);
    six.OnTouchDrag(start + Vec3{c.distance, 0, 0}, {c.distance, 0, 0}, {});
    // Same distance from the press point, other axis. With 0.09 the finger's path adds up to more
    // than 0.2, yet the touch stays a tap: distance from the press counts, not the length of the
    // path.
    six.OnTouchDrag(start + Vec3{0, c.distance, 0}, {0, c.distance, 0}, {});
    EXPECT_EQ(six.IsDragging(), c.expectDrag);
    EXPECT_EQ(Card::IsDragNow, c.expectDrag);
    // Released back at the press point: a drag that has started stays a drag and ends in a drop,
    // not a click.
    six.OnTouchUp(start);

    EXPECT_EQ(behaviour.log, c.expectLog);
    EXPECT_EQ(behaviour.drops.size(), c.expectDrag ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, TapOrDrag,
    ::testing::Values(
        ThresholdCase{"NineHundredthsIsATap", 0.09f, true, false, {"OnDragEnd Six of Spades", "OnClick Six of Spades"}},
        ThresholdCase{"ElevenHundredthsIsADrag", 0.11f, true, true, {}},
        ThresholdCase{"NotMovableIsAlwaysATap",
                      0.5f,
                      false,
                      false,
                      {"OnDragEnd Six of Spades", "OnClick Six of Spades", "OnClickAtNotDragable Six of Spades"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CardTest, TapOnFaceDownCardReportsClickAndNotDragableClick)
{
    Touch(*cards[0], {});
    EXPECT_EQ(behaviour.log, (std::vector<std::string>{"OnDragEnd King of Hearts", "OnClick King of Hearts",
                                                       "OnClickAtNotDragable King of Hearts"}));
}

TEST_F(CardTest, FrozenCardReportsNoTap)
{
    // Stricter than not being dragable: a frozen card does not even report OnDragEnd.
    cards[3]->IsFrozen = true;
    Touch(*cards[3], {});
    EXPECT_TRUE(behaviour.log.empty());
}

class BlockedTouch : public CardTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(BlockedTouch, CardAnimationOrAutocompleteSwallowsEveryTouch)
{
    (GetParam() ? CardEngineFlags::IsCardAnimated : CardEngineFlags::IsAutocompleteRunning) = true;
    Touch(*cards[2], {});
    // About 1.41 units from the press, far past the tenth that starts a drag, so only the engine
    // flag can be holding it back.
    Touch(*cards[2], {1, 1, 0});
    EXPECT_TRUE(behaviour.log.empty());
    EXPECT_TRUE(behaviour.drops.empty());
    EXPECT_EQ(behaviour.containerMoves, 0);
    EXPECT_FALSE(Card::IsDragNow);
}

INSTANTIATE_TEST_SUITE_P(Cards, BlockedTouch, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "CardAnimated" : "Autocomplete"; });

TEST_F(CardTest, DraggedCardCarriesTheCardsAboveIt)
{
    Card& seven = *cards[1];
    const Vec3 start = seven.GetNode().Position();
    seven.OnTouchDown(start);
    seven.OnTouchDrag(start + Vec3{0.2f, 0, 0}, {0.2f, 0, 0}, {});

    EXPECT_EQ(seven.GetNode().Parent(), &behaviour.container);
    EXPECT_EQ(seven.GetNode().Position().XY(), start.XY()) << "the first drag step does not move the run";
    EXPECT_FALSE(seven.IsInteractable());
    // The dragged card itself gets the bare 10000, while the cards it carries add 20 times their
    // place in the column: 10040 for the six and 10060 for the five. The run keeps its order and
    // draws above resting cards.
    EXPECT_EQ(seven.SortingOrder(), 10000);
    EXPECT_EQ(cards[2]->SortingOrder(), 10000 + 2 * 20);
    EXPECT_EQ(cards[3]->SortingOrder(), 10000 + 3 * 20);

    // The offset again counts from the press, so the 0.2 of the first step is not lost and x ends
    // at start + 1, not start + 0.8.
    seven.OnTouchDrag(start + Vec3{1, -1, 0}, {1, -1, 0}, {});
    EXPECT_NEAR(seven.GetNode().Position().x, start.x + 1, 1e-4f);
    // The five lies two steps of 0.5 below the seven, hence the further 1.
    EXPECT_NEAR(cards[3]->GetNode().Position().y, start.y - 1 - 1.f, 1e-4f) << "the run moves with it";
}

TEST_F(CardTest, DropWithoutTargetOrRefusedSlidesTheRunBack)
{
    Deck& other = MakeColumn(3);
    // The cast gives both entries the type Deck*; a bare nullptr beside &other would not compile
    // as a loop list.
    for (Deck* target : {static_cast<Deck*>(nullptr), &other}) {
        behaviour.dropTarget = target;
        const Vec3 home = cards[2]->GetNode().Position();
        Touch(*cards[2], {2.5f, -0.7f, 0});
        EXPECT_FALSE(cards[2]->IsDragging());
        EXPECT_TRUE(cards[2]->IsMoving()) << "slides back with the layout's timing";
        // The layout takes 0.25 s; two frames are added so that the slide has surely ended when
        // the positions are compared.
        Seconds(0.25f + 2 * Frame);
        EXPECT_EQ(cards[2]->Deck(), column);
        EXPECT_NEAR(cards[2]->GetNode().Position().x, home.x, 1e-4f);
        EXPECT_NEAR(cards[2]->GetNode().Position().y, home.y, 1e-4f);
        EXPECT_EQ(cards[2]->SortingOrder(), 2 * 20);
        EXPECT_TRUE(cards[2]->IsInteractable());
    }
    EXPECT_EQ(behaviour.drops, std::vector<Deck*>{&other}) << "no target: the engine is not asked to move";
}

TEST_F(CardTest, DragNowClearsAQuarterSecondAfterTheDrop)
{
    Touch(*cards[3], {0.5f, 0, 0});
    EXPECT_TRUE(Card::IsDragNow);
    Seconds(0.25f - 2 * Frame);
    EXPECT_TRUE(Card::IsDragNow);
    // Two frames before the quarter second plus three more: the flag is checked one frame after it
    // should have cleared.
    Seconds(3 * Frame);
    EXPECT_FALSE(Card::IsDragNow);
}

TEST_F(CardTest, DraggingAboveThePlayingAreaEndsTheTouch)
{
    // The five's top edge lies 0.7 above its centre; the drag ends once that edge less 0.3 passes the top.
    Card& five = *cards[3];
    // With the top at 2 above the centre, the drag ends when up + 0.7 - 0.3 exceeds 2, that is
    // past 1.6. So 1.5 and 1.55 must not end it and 1.65 must.
    behaviour.yStartPoint = five.GetNode().Position().y + 2.f;
    int ended = 0;
    const Vec3 start = five.GetNode().Position();
    five.OnTouchDown(start);
    // Uses up the step that only starts the drag, so the steps that follow really move the card.
    five.OnTouchDrag(start + Vec3{0, 0.2f, 0}, {0, 0.2f, 0}, [&] { ++ended; });
    for (float up : {1.5f, 1.55f})
        five.OnTouchDrag(start + Vec3{0, up, 0}, {0, up, 0}, [&] { ++ended; });
    EXPECT_EQ(ended, 0);
    five.OnTouchDrag(start + Vec3{0, 1.65f, 0}, {0, 1.65f, 0}, [&] { ++ended; });
    EXPECT_EQ(ended, 1);
}

struct FlipCase
{
    float speedCoeff;
    // A quarter second divided by speedCoeff: 1.5 gives 1/6 s.
    float durationSeconds;
};

class Flip : public CardTest, public ::testing::WithParamInterface<FlipCase>
{
};

TEST_P(Flip, HalfTurnShowsTheOtherSideAtNinetyDegrees)
{
    const FlipCase& c = GetParam();
    Card& card = *cards[0];
    card.Rotate(false, c.speedCoeff);
    EXPECT_TRUE(card.IsRotate());
    EXPECT_FALSE(card.IsFaceDown()) << "the new side is stored at once";
    EXPECT_TRUE(card.BackView()->GetNode().ActiveSelf()) << "but shown only at half turn";

    // One frame past the middle: late enough for the sides to have swapped, early enough for the
    // turn to be still running.
    Seconds(c.durationSeconds / 2 + Frame);
    EXPECT_FALSE(card.BackView()->GetNode().ActiveSelf());
    EXPECT_TRUE(card.Face()->GetNode().ActiveSelf());
    EXPECT_TRUE(card.IsRotate());

    Seconds(c.durationSeconds / 2 + Frame);
    EXPECT_FALSE(card.IsRotate());
    EXPECT_FLOAT_EQ(card.BasisNode().LocalEulerAngles().y, 0.f);
}

// Test names cannot hold a dot, so the speed is multiplied by ten: 1.5 becomes Speed15.
INSTANTIATE_TEST_SUITE_P(Cards, Flip,
                         ::testing::Values(FlipCase{1.f, 0.25f}, FlipCase{1.5f, 1.f / 6.f}, FlipCase{3.f, 0.25f / 3.f}),
                         [](const auto& info) { return "Speed" + std::to_string(int(info.param.speedCoeff * 10)); });

TEST_F(CardTest, FlipToTheSideAlreadyShownDoesNothing)
{
    cards[3]->Rotate(false);
    EXPECT_FALSE(cards[3]->IsRotate());
    EXPECT_TRUE(cards[3]->Face()->GetNode().ActiveSelf());
    EXPECT_FALSE(cards[3]->BackView()->GetNode().ActiveSelf());
}

TEST_F(CardTest, FlipHappensAtOnceWhileAnimationsAreOff)
{
    CardEngineFlags::AnimationDisabled = true;
    cards[0]->Rotate(false);
    EXPECT_FALSE(cards[0]->IsRotate());
    EXPECT_TRUE(cards[0]->Face()->GetNode().ActiveSelf());

    // This card is face up, so turning it down is a real change; the speed is passed only to reach
    // the third argument.
    cards[3]->Rotate(true, 1.f, true);
    EXPECT_TRUE(cards[3]->IsRotate()) << "ignoreDisabled flips anyway";
}

TEST_F(CardTest, HintSlideMovesTheRunAndPutsItBackExactly)
{
    Deck& target = MakeColumn(5);
    cards.push_back(Fill(*column, {{CardSuit::Spades, CardRank::Four}})[0]);
    // Longer than the 0.25 s layout, so the positions noted below are resting places and not
    // points of a slide.
    Seconds(0.3f);
    // The first pass lets the slide run out, the second cuts it short; both must restore the same
    // state.
    for (bool cancelEarly : {false, true}) {
        std::vector<Vec3> positions;
        std::vector<int> orders;
        for (Card* card : cards) {
            positions.push_back(card->GetNode().Position());
            orders.push_back(card->SortingOrder());
        }
        Card& seven = *cards[1];
        EXPECT_EQ(seven.SimulateMovement(target.Position(), 1.0f), 4) << "the seven and the three cards above";
        EXPECT_EQ(seven.SortingOrder(), 10000);
        // The four is at place 4, so this is 10079, one less than the 10080 a drag's numbering
        // would give.
        EXPECT_EQ(cards[4]->SortingOrder(), 10000 + 20 * 4 - 1);

        // The slide lasts 1 s: 0.9 is just before its end and the later 0.2 carries it past, while
        // 0.4 leaves it midway for the cancel.
        Seconds(cancelEarly ? 0.4f : 0.9f);
        EXPECT_TRUE(seven.IsSimulating());
        EXPECT_GT(cards[4]->GetNode().Position().x, positions[4].x + 1.f) << "the cards above travel along";
        if (cancelEarly)
            seven.CompleteSimulateMovement();
        else
            Seconds(0.2f);

        EXPECT_FALSE(seven.IsSimulating());
        // Covers the whole column, including the king, which is not part of the run and must not
        // be disturbed.
        for (size_t i = 0; i < cards.size(); ++i) {
            ExpectNear(cards[i]->GetNode().Position(), positions[i]);
            EXPECT_EQ(cards[i]->SortingOrder(), orders[i]) << i;
        }
    }
}

TEST_F(CardTest, RefusalShakeReturnsTheCardToItsPlace)
{
    Card& five = *cards[3];
    const Vec3 home = five.GetNode().Position();
    // The layout would give this card 3 * 20 = 60, so seeing 77 again proves the old order was
    // restored, not worked out anew.
    five.SetSortingOrder(77);
    five.WrongMove();
    float widest = 0;
    // The widest swing is kept over several frames, since a single sample could catch the card
    // just as it crosses its home position.
    for (int frame = 0; frame < 12; ++frame) {
        Frames(1);
        widest = std::max(widest, std::fabs(five.GetNode().Position().x - home.x));
    }
    EXPECT_TRUE(five.IsWrongMoving());
    EXPECT_GT(widest, 0.05f) << "the card swings sideways";
    Seconds(0.35f);
    EXPECT_FALSE(five.IsWrongMoving());
    EXPECT_NEAR(five.GetNode().Position().x, home.x, 1e-4f);

    five.WrongMove();
    Seconds(0.1f);
    // Changed in the middle of the shake, so that ending it must bring back the stored 77 and not
    // keep the current value.
    five.SetSortingOrder(500);
    five.CompleteWrongMove(true);
    ExpectNear(five.GetNode().Position(), home);
    EXPECT_EQ(five.SortingOrder(), 77) << "the order from before the shake comes back";

    CardEngineFlags::AnimationDisabled = true;
    five.WrongMove();
    EXPECT_FALSE(five.IsWrongMoving());
    five.WrongMove(true);
    EXPECT_TRUE(five.IsWrongMoving());
}

TEST_F(CardTest, PartsDrawAboveTheBasisInAFixedOrder)
{
    Card& card = MakeCard(CardSuit::Diamonds, CardRank::Queen);
    CardFace& face = *card.Face();
    // As dressed by the card creator: the face set up at the card's order + 2.
    EXPECT_EQ(face.Views()[0]->SpriteRenderer().SortingOrder, 2);
    EXPECT_EQ(face.Views()[1]->SpriteRenderer().SortingOrder, 3);
    EXPECT_EQ(face.Overlay()->SortingOrder, 8);
    EXPECT_EQ(face.Background()->SortingOrder, 2);

    // From bottom to top: basis 100, back 101, sub-background 102, background 103, picture 104,
    // rank and suit 105, overlay 110. All stay within the 20 that separate neighbours in a pile,
    // so the next card covers every part of this one. A part placed at +20 or more would show
    // through it.
    card.SetSortingOrder(100);
    EXPECT_EQ(card.Basis().SortingOrder, 100);
    EXPECT_EQ(card.BackView()->SpriteRenderer().SortingOrder, 101);
    EXPECT_EQ(face.Views()[0]->SpriteRenderer().SortingOrder, 104);
    EXPECT_EQ(face.Views()[2]->SpriteRenderer().SortingOrder, 105);
    EXPECT_EQ(face.Overlay()->SortingOrder, 110);
    EXPECT_EQ(face.Background()->SortingOrder, 103);
    EXPECT_EQ(face.SubBackground()->SortingOrder, 102);
    EXPECT_EQ(card.Collider().SortingOrder(), 100) << "the card drawn on top answers touches first";

    // The last number is the rank counted from zero, 11 for the queen. The rank picture is chosen
    // by colour and the suit picture by suit.
    EXPECT_EQ(face.Views()[0]->SpriteRenderer().PictureId, "face/0/1/11");
    EXPECT_EQ(face.Views()[1]->SpriteRenderer().PictureId, "rank/0/red/11");
    EXPECT_EQ(face.Views()[2]->SpriteRenderer().PictureId, "suit/0/1");
    EXPECT_EQ(cards[3]->Face()->Views()[1]->SpriteRenderer().PictureId, "rank/0/black/4");
}

struct OverlayCase
{
    bool highlightingOn;
    bool dimmed;
    bool shown;
};

class Overlay : public CardTest, public ::testing::WithParamInterface<OverlayCase>
{
};

TEST_P(Overlay, ShowsOnlyForDimmedCardsWhileHighlightingIsOn)
{
    const OverlayCase& c = GetParam();
    GameSettings::SetIsCardHighlightingOn(c.highlightingOn);
    // A card that cannot move counts as dimmed even with highlighting off; the setting only
    // decides whether the overlay is shown.
    cards[3]->SetIsCanMove(!c.dimmed);
    EXPECT_EQ(cards[3]->IsDimmed(), c.dimmed);
    cards[3]->SetUpOverlay();
    EXPECT_EQ(cards[3]->Face()->IsOverlayShown(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cards, Overlay,
                         ::testing::Values(OverlayCase{true, true, true}, OverlayCase{true, false, false},
                                           OverlayCase{false, true, false}, OverlayCase{false, false, false}));

TEST_F(CardTest, ModelFollowsTheFaceOfTheCard)
{
    Card& king = *cards[0];
    EXPECT_TRUE(king.CardModel().IsFaceDown());
    king.SetSide(false);
    EXPECT_FALSE(king.CardModel().IsFaceDown());
    EXPECT_EQ(king.CardModel().Id(), king.CardId());
    EXPECT_EQ(king.CardModel().Suit(), CardSuit::Hearts);
    EXPECT_EQ(king.Index(), 12);
    // Suit times 13 plus rank, both from zero: Spades is 3 and the five is 4, giving 43. Hearts is
    // suit 0, so the king's index is just 12.
    EXPECT_EQ(cards[3]->Index(), 3 * 13 + 4);
    EXPECT_EQ(cards[3]->Color(), CardColor::Black);
}

TEST_F(CardTest, DestroyedCardLeavesItsPile)
{
    // SetUp made these cards first, so entry 3 is the five. Erasing it destroys the card, which
    // must take itself out of the column; cards[3] dangles from here on and must not be used.
    _cards.erase(_cards.begin() + 3);
    EXPECT_EQ(column->CardsCount(), 3);
    EXPECT_EQ(column->TopCard(), cards[2]);
}

} // namespace
} // namespace Tindra::Common::Testing
