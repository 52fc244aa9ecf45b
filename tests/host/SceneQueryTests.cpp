/*
 * Puts box colliders on nodes and checks which of them the static Scene queries return for a
 * point, and in what order. Adding a collider registers it and destroying its node removes it, so
 * the tests steer the results through the nodes' lifetimes and setters. Ranking compares priority
 * first, then sorting order, then registration, with the later one winning a tie. The cases are
 * tables of values run through shared test bodies, and expected colliders are mostly identified by
 * node name.
 */
#include "HostFixture.h"

#include "host/Node.h"
#include "host/ITouchInput.h"
#include "host/Scene.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace Tindra::Host;
using Tindra::Host::Testing::HostTest;

namespace {

struct Box
{
    const char* name;
    int priority;
    int sortingOrder;
};

struct OrderCase
{
    // Names must be unique within a case and each case needs at least two boxes, because the test
    // looks colliders up by name and reads expected[1] as the runner-up.
    const char* name;
    std::vector<Box> boxes; // registration order; all overlap the origin
    std::vector<std::string> expected;
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

class SceneQueryOrderTest : public HostTest, public ::testing::WithParamInterface<OrderCase>
{
};

TEST_P(SceneQueryOrderTest, BestFirst)
{
    const OrderCase& c = GetParam();
    // Nodes are held by pointer, so growth of the vector leaves each node at the address its
    // collider reports through GetNode().
    std::vector<std::unique_ptr<Node>> nodes;
    for (const Box& b : c.boxes) {
        nodes.push_back(std::make_unique<Node>(b.name));
        BoxCollider& col = nodes.back()->AddCollider();
        col.SetPriority(b.priority);
        col.SetSortingOrder(b.sortingOrder);
    }
    std::vector<std::string> names;
    // The point lies off the origin but inside every default-sized box, so the result must list
    // all of them and position cannot affect the ranking.
    for (BoxCollider* col : Scene::QueryPoint({0.1f, -0.2f}))
        names.push_back(col->GetNode().Name());
    EXPECT_EQ(names, c.expected);
    // Stops the test here on null, since the next line dereferences the same query result.
    ASSERT_NE(Scene::QueryTopmost({0.1f, -0.2f}), nullptr);
    EXPECT_EQ(Scene::QueryTopmost({0.1f, -0.2f})->GetNode().Name(), c.expected.front());

    // The touch input takes the first with a receiver: with the best one left without, the next answers.
    struct Receiver final : ITouchInput
    {
        void OnTouchDown(Vec3) override {}
        void OnTouchDrag(Vec3, Vec3, std::function<void()>) override {}
        void OnTouchUp(Vec3) override {}
    } receiver;
    // In CardsBeforePile, card1 loses its receiver while card0 and pile share one, so the receiver
    // query must skip card1 and return card0.
    for (const std::unique_ptr<Node>& node : nodes)
        node->GetCollider()->SetReceiver(node->Name() == c.expected.front() ? nullptr : &receiver);
    ASSERT_NE(Scene::QueryTopmostReceiver({0.1f, -0.2f}), nullptr);
    EXPECT_EQ(Scene::QueryTopmostReceiver({0.1f, -0.2f})->GetNode().Name(), c.expected[1]);
    EXPECT_EQ(Scene::QueryTopmostReceiver({50.f, 50.f}), nullptr) << "nothing there";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SceneQueryOrderTest,
    ::testing::Values(
        // A pile registered after its cards still answers after them.
        OrderCase{"CardsBeforePile", {{"card0", 1, 0}, {"card1", 1, 20}, {"pile", 0, 100}}, {"card1", "card0", "pile"}},
        OrderCase{
            "HigherSortingOrderFirst", {{"top", 0, 40}, {"bottom", 0, 0}, {"mid", 0, 20}}, {"top", "mid", "bottom"}},
        OrderCase{"TieGoesToTheLastRegistered",
                  {{"first", 0, 5}, {"second", 0, 5}, {"third", 0, 5}},
                  {"third", "second", "first"}},
        OrderCase{"PriorityThenOrderThenRegistration",
                  {{"a", 0, 9}, {"b", 2, 0}, {"c", 2, 0}, {"d", 1, 50}, {"e", 2, -3}},
                  {"c", "b", "e", "d", "a"}}),
    [](const auto& info) { return std::string(info.param.name); });

using SceneQueryTest = HostTest;

struct HitCase
{
    const char* name;
    Vec2 point;
    bool hit;
};

void PrintTo(const HitCase& c, std::ostream* os)
{
    *os << c.name;
}

class SceneQueryHitTest : public HostTest, public ::testing::WithParamInterface<HitCase>
{
};

TEST_P(SceneQueryHitTest, BoxFollowsWorldPositionScaleAndOffset)
{
    // Size 1x2 at local offset (0.5, 0) under a parent at (10, 0) scaled by 2: the box spans
    // x 10..12 (centre 11), y -2..2.
    Node parent, child;
    parent.SetLocalPosition({10, 0, 0});
    parent.SetLocalScale({2, 2, 1});
    // False keeps the child's local values. Keeping its world placement instead would leave the
    // box around the origin, away from the points tested.
    child.SetParent(&parent, false);
    BoxCollider& col = child.AddCollider();
    col.SetSize({1, 2});
    col.SetOffset({0.5f, 0});
    // The collider's own containment check and the scene query must agree for the same point.
    EXPECT_EQ(col.ContainsWorldPoint(GetParam().point), GetParam().hit);
    EXPECT_EQ(Scene::QueryTopmost(GetParam().point) == &col, GetParam().hit);
}

// LeftEdge lies exactly on x = 10, so the border counts as inside. Without the parent's scale the
// box would span x 10..11 and y -1..1 and miss (11.9, -1.5). Without the offset it would span x
// 9..11 and wrongly contain 9.5.
INSTANTIATE_TEST_SUITE_P(Cases, SceneQueryHitTest,
                         ::testing::Values(HitCase{"Centre", {11, 0}, true}, HitCase{"LeftEdge", {10, 1.9f}, true},
                                           HitCase{"RightOfBox", {12.1f, 0}, false},
                                           HitCase{"UnscaledWouldMiss", {11.9f, -1.5f}, true},
                                           HitCase{"Above", {11, 2.1f}, false},
                                           HitCase{"WhereTheNodeIsWithoutOffset", {9.5f, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneQueryTest, DisabledInactiveAndDestroyedCollidersDoNotAnswer)
{
    Node parent, disabled, hidden, alive;
    disabled.AddCollider().SetEnabled(false);
    // This node's own active flag is left alone: it is its parent's inactive state that must take
    // its collider out of the query.
    hidden.SetParent(&parent);
    hidden.AddCollider();
    parent.SetActive(false);
    alive.AddCollider();
    {
        Node gone;
        // Priority 5 would put this collider first if it were still registered after the block
        // ends.
        gone.AddCollider().SetPriority(5);
    }
    EXPECT_EQ(Scene::QueryPoint({0, 0}), (std::vector<BoxCollider*>{alive.GetCollider()}));
    parent.SetActive(true);
    // Reactivating the parent brings back the hidden node's collider beside the live one, while
    // the disabled collider stays out.
    EXPECT_EQ(Scene::QueryPoint({0, 0}).size(), 2u);
    EXPECT_EQ(Scene::QueryTopmost({5, 5}), nullptr);
}

// The scene keeps each collider's box and rank between queries: changes after a query must show in the next.
TEST_F(SceneQueryTest, ChangesAfterAQueryShowInTheNext)
{
    Node low("low"), middle("middle"), high("high");
    low.AddCollider();
    // Registered between low and middle and ranked highest, so its removal changes both the
    // registry order and the best answer.
    auto middleCollider = std::make_unique<Node>("gone");
    middleCollider->AddCollider().SetPriority(9);
    middle.AddCollider().SetPriority(1);
    high.AddCollider().SetPriority(2);
    ASSERT_EQ(Scene::QueryTopmost({0, 0})->GetNode().Name(), "gone");

    middleCollider.reset(); // leaves from the middle of the registry
    EXPECT_EQ(Scene::QueryTopmost({0, 0})->GetNode().Name(), "high");

    // Half of 0.5 is 0.25, short of x = 0.4. The offset of 0.4 then moves the box to x 0.15..0.65,
    // which covers the point again.
    high.GetCollider()->SetSize({0.5f, 0.5f});
    EXPECT_EQ(Scene::QueryTopmost({0.4f, 0})->GetNode().Name(), "middle") << "the smaller box no longer reaches";
    high.GetCollider()->SetOffset({0.4f, 0});
    EXPECT_EQ(Scene::QueryTopmost({0.4f, 0})->GetNode().Name(), "high") << "the offset box does";

    // Priority 0 with sorting order 5 still loses to middle's priority 1, because sorting order
    // counts only between equal priorities.
    high.GetCollider()->SetPriority(0);
    high.GetCollider()->SetSortingOrder(5);
    EXPECT_EQ(Scene::QueryTopmost({0.4f, 0})->GetNode().Name(), "middle");
    middle.GetCollider()->SetEnabled(false);
    EXPECT_EQ(Scene::QueryTopmost({0.4f, 0})->GetNode().Name(), "high") << "above low by its sorting order";
    // The box moves with its node to x 3.15..3.65, so it leaves 0.4 to low and answers at 3.4.
    high.SetLocalPosition({3, 0, 0});
    EXPECT_EQ(Scene::QueryTopmost({0.4f, 0})->GetNode().Name(), "low");
    EXPECT_EQ(Scene::QueryTopmost({3.4f, 0})->GetNode().Name(), "high");
}

} // namespace
