/*
 * Checks Node: how local poses combine along a chain of parents, what reparenting and destruction
 * leave behind, and how activity, search and the Scene's lists and version follow the tree.
 * Expected positions are worked out by hand, with scale applied first, then rotation, then the
 * parent's position. Nodes live on the stack and link to each other by raw pointer, so scopes and
 * declaration order decide who is destroyed first. The cache tests read a pose, change an ancestor
 * and read again.
 */
#include "HostFixture.h"

#include "host/Node.h"
#include "host/Scene.h"
#include "host/Tween.h"

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace Tindra::Host;
using Tindra::Host::Testing::HostTest;

namespace {

using NodeTest = HostTest;

// An absolute tolerance for results that pass through float sines and cosines, where a quarter
// turn does not give an exact zero. Values that must come through untouched are compared with
// EXPECT_EQ instead.
constexpr float Eps = 1e-4f;

void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what = {})
{
    EXPECT_NEAR(actual.x, expected.x, Eps) << what;
    EXPECT_NEAR(actual.y, expected.y, Eps) << what;
    EXPECT_NEAR(actual.z, expected.z, Eps) << what;
}

// Members left out of a case keep the identity pose. Scale therefore defaults to one, as zero
// would flatten everything below the node.
struct Pose
{
    Vec3 position{};
    Vec3 euler{};
    Vec3 scale{1, 1, 1};
};

void Apply(Node& node, const Pose& pose)
{
    node.SetLocalPosition(pose.position);
    node.SetLocalEulerAngles(pose.euler);
    node.SetLocalScale(pose.scale);
}

// ---- Transform chain ----------------------------------------------------------------------------------------

struct ChainCase
{
    const char* name;
    Pose parent;
    Vec3 childLocal;
    Vec3 expectedWorld;
};

void PrintTo(const ChainCase& c, std::ostream* os)
{
    *os << c.name;
}

class NodeChainTest : public HostTest, public ::testing::WithParamInterface<ChainCase>
{
};

TEST_P(NodeChainTest, ChildWorldPositionFollowsTheParent)
{
    const ChainCase& c = GetParam();
    Node parent("parent"), child("child");
    Apply(parent, c.parent);
    // With keepWorld false the child keeps its local values; the local position is then set under
    // the parent already in place.
    child.SetParent(&parent, false);
    child.SetLocalPosition(c.childLocal);
    ExpectNear(child.Position(), c.expectedWorld, "Position");
    ExpectNear(parent.TransformPoint(c.childLocal), c.expectedWorld, "TransformPoint");
    ExpectNear(parent.InverseTransformPoint(c.expectedWorld), c.childLocal, "InverseTransformPoint");

    // SetPosition is the inverse of Position.
    child.SetPosition({7, -3, 2});
    // The target can be reached in every case, because no parent in the list has a zero scale.
    ExpectNear(child.Position(), {7, -3, 2}, "SetPosition");
}

// ScaleBeforeRotation tells the order apart: (1,0,0) doubled is (2,0,0), and a quarter turn takes
// it to (0,2,0). Turned first, the point would be (0,1,0), which a doubling along x leaves there.
// RotatedY90 fixes the direction of a turn about y: x goes to minus z.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeChainTest,
    ::testing::Values(ChainCase{"Identity", {}, {1, 2, 0}, {1, 2, 0}},
                      ChainCase{"Translated", {{3, 4, 1}}, {1, 2, 0}, {4, 6, 1}},
                      ChainCase{"RotatedZ90", {{3, 0, 0}, {0, 0, 90}}, {1, 0, 0}, {3, 1, 0}},
                      ChainCase{"Scaled", {{}, {}, {2, 3, 1}}, {1, 1, 0}, {2, 3, 0}},
                      ChainCase{"ScaleBeforeRotation", {{}, {0, 0, 90}, {2, 1, 1}}, {1, 0, 0}, {0, 2, 0}},
                      ChainCase{"FlippedY180", {{}, {0, 180, 0}}, {1, 0, 0}, {-1, 0, 0}},
                      ChainCase{"RotatedY90", {{}, {0, 90, 0}}, {1, 0, 0}, {0, 0, -1}},
                      // z is applied first, then x: (1,0,0) → (0,1,0) → (0,0,1). x first would end at (0,1,0).
                      ChainCase{"ZThenX", {{}, {90, 0, 90}}, {1, 0, 0}, {0, 0, 1}},
                      // z first, then y: (0,1,0) → (-1,0,0) → (0,0,1). y first would end at (-1,0,0).
                      ChainCase{"ZThenY", {{}, {0, 90, 90}}, {0, 1, 0}, {0, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeTest, GrandchildComposesTheWholeChainAndScaleMultiplies)
{
    Node root, mid, leaf;
    Apply(root, {{10, 0, 0}, {0, 0, 90}, {2, 2, 1}});
    Apply(mid, {{1, 0, 0}, {}, {0.5f, 3, 1}});
    // mid got its pose before it was attached; passing false makes those same numbers its local
    // pose under root.
    mid.SetParent(&root, false);
    leaf.SetParent(&mid, false);
    leaf.SetLocalPosition({0, 1, 0});
    // mid sits at root + R90·(2·(1,0)) = (10, 2); leaf adds R90·(2·(0.5·0, 3·1)) = R90·(0, 6) = (-6, 0).
    ExpectNear(leaf.Position(), {4, 2, 0});
    // The scales multiply axis by axis: 2 * 0.5 = 1, 2 * 3 = 6 and 1 * 1 = 1.
    ExpectNear(leaf.LossyScale(), {1, 6, 1});
    ExpectNear(leaf.InverseTransformPoint(leaf.Position()), {0, 0, 0});
}

TEST_F(NodeTest, ZeroScaleFlattensInsteadOfExploding)
{
    Node parent, child;
    parent.SetLocalScale({0, 1, 1});
    child.SetParent(&parent, false);
    // A scale of 0 has no inverse, so x comes back as 0 and not as infinity or NaN, while y is
    // still 2 / 1 = 2.
    const Vec3 local = parent.InverseTransformPoint({5, 2, 0});
    EXPECT_EQ(local, (Vec3{0, 2, 0}));
}

// ---- Reparenting ----------------------------------------------------------------------------------------

struct ReparentCase
{
    const char* name;
    Pose from;   // the old parent
    Pose to;     // the new parent
    bool toRoot; // the new parent is none
    Pose child;  // local pose under the old parent
};

void PrintTo(const ReparentCase& c, std::ostream* os)
{
    *os << c.name;
}

class NodeReparentTest : public HostTest, public ::testing::WithParamInterface<ReparentCase>
{
};

// World pose checked through points: where the node's origin and two local axes land.
std::vector<Vec3> WorldProbe(const Node& n)
{
    // Points are compared and not angles, because different Euler triples can describe the same
    // rotation; together the four points also show scale and mirroring.
    return {n.TransformPoint({0, 0, 0}), n.TransformPoint({1, 0, 0}), n.TransformPoint({0, 1, 0}),
            n.TransformPoint({0, 0, 1})};
}

TEST_P(NodeReparentTest, KeepWorldKeepsThePoseOtherwiseTheLocalValues)
{
    const ReparentCase& c = GetParam();
    for (bool keepWorld : {true, false}) {
        SCOPED_TRACE(keepWorld ? "keepWorld" : "keepLocal");
        // New nodes for each pass, so the first reparenting does not leak into the second. The
        // child is declared last and therefore destroyed first, while its parent still exists.
        Node from("from"), to("to"), child("child");
        Apply(from, c.from);
        Apply(to, c.to);
        child.SetParent(&from, false);
        Apply(child, c.child);
        // Has to be taken before SetParent, while the old parent still determines the world pose.
        const auto worldBefore = WorldProbe(child);

        child.SetParent(c.toRoot ? nullptr : &to, keepWorld);
        EXPECT_EQ(child.Parent(), c.toRoot ? nullptr : &to);
        EXPECT_TRUE(from.Children().empty());
        if (keepWorld) {
            const auto worldAfter = WorldProbe(child);
            for (size_t i = 0; i < worldAfter.size(); ++i)
                ExpectNear(worldAfter[i], worldBefore[i], "probe " + std::to_string(i));
        } else {
            // Exact comparison: without keepWorld these numbers are not to be recomputed at all.
            EXPECT_EQ(child.LocalPosition(), c.child.position);
            EXPECT_EQ(child.LocalEulerAngles(), c.child.euler);
            EXPECT_EQ(child.LocalScale(), c.child.scale);
        }
    }
}

// In ToTranslated the child stands at (1,1) + (0.5,0.5) = (1.5,1.5) in the world, so under a
// parent at (-4,2) its local position has to become (5.5,-0.5). No case turns a node within a
// plane that is scaled unevenly: that gives a shear, which position, angles and scale cannot
// express, so keepWorld could not hold there.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeReparentTest,
    ::testing::Values(
        ReparentCase{"ToTranslated", {{1, 1, 0}}, {{-4, 2, 0}}, false, {{0.5f, 0.5f, 0}}},
        ReparentCase{"ToRotated", {{1, 0, 0}}, {{0, 3, 0}, {0, 0, 90}}, false, {{2, 0, 0}, {0, 0, 10}}},
        ReparentCase{"FromRotatedToScaled", {{0, 0, 0}, {0, 0, 45}}, {{1, 1, 0}, {}, {2, 2, 1}}, false, {{1, 2, 0}}},
        ReparentCase{"ToUnevenlyScaled", {{2, 0, 0}}, {{1, 1, 0}, {}, {2, 4, 1}}, false, {{1, 2, 0}, {}, {3, 1, 1}}},
        ReparentCase{"RotatedAndUniformlyScaled",
                     {{}, {0, 0, 30}, {2, 2, 2}},
                     {{5, 0, 0}, {0, 0, -60}, {0.5f, 0.5f, 0.5f}},
                     false,
                     {{1, 0, 0}, {0, 0, 15}, {1, 1, 1}}},
        ReparentCase{"FlippedCardUnderRotatedParent", {}, {{}, {0, 0, 90}}, false, {{1, 0, 0}, {0, 180, 0}}},
        ReparentCase{"ToRoot", {{3, 3, 0}, {0, 0, 90}, {2, 2, 1}}, {}, true, {{1, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NodeTest, KeepWorldUnderEquallyRotatedParentsKeepsTheEulerAnglesExactly)
{
    // A card mid-flip moving between two unrotated piles must not pick up float noise in its angles.
    Node pileA, pileB, card;
    pileA.SetLocalPosition({1, 0, 0});
    pileB.SetLocalPosition({5, 2, 0});
    card.SetParent(&pileA, false);
    card.SetLocalEulerAngles({0, 137.5f, 0});
    card.SetParent(&pileB, true);
    // Exact on purpose: angles worked out again from a rotation could come back rounded or as
    // another triple for the same turn. Only the position is converted: (1,0) - (5,2) = (-4,-2).
    EXPECT_EQ(card.LocalEulerAngles(), (Vec3{0, 137.5f, 0}));
    ExpectNear(card.LocalPosition(), {-4, -2, 0});
}

TEST_F(NodeTest, SiblingIndexFollowsAttachOrder)
{
    Node parent, a, b, c;
    a.SetParent(&parent);
    b.SetParent(&parent);
    c.SetParent(&parent);
    EXPECT_EQ(b.SiblingIndex(), 1);
    // Detaching closes the gap, so c moves from 2 to 1. Attaching b again puts it at the end and
    // not back in its old place.
    b.SetParent(nullptr);
    EXPECT_EQ(c.SiblingIndex(), 1);
    b.SetParent(&parent);
    EXPECT_EQ(b.SiblingIndex(), 2);
    EXPECT_EQ(parent.Children(), (std::vector<Node*>{&a, &c, &b}));
}

// ---- Destruction ----------------------------------------------------------------------------------------

TEST_F(NodeTest, DestroyingAParentOrphansItsChildrenWhereTheyAre)
{
    // Declared outside the inner scope so that it outlives its parent.
    Node child;
    {
        Node parent;
        Apply(parent, {{2, 3, 0}, {0, 0, 90}, {2, 2, 1}});
        child.SetParent(&parent, false);
        child.SetLocalPosition({1, 0, 0});
        // (1,0,0) doubled is (2,0,0), turned a quarter (0,2,0), and with the parent's (2,3,0)
        // added (2,5,0). The same point is expected once the parent is gone.
        ExpectNear(child.Position(), {2, 5, 0});
    }
    // The destructor has to clear this pointer, or the next Position would read a destroyed node.
    EXPECT_EQ(child.Parent(), nullptr);
    ExpectNear(child.Position(), {2, 5, 0});
}

TEST_F(NodeTest, DestroyingAChildDetachesItAndRemovesItsComponentsFromTheScene)
{
    Node parent;
    // The Scene's lists are shared by all nodes, so the test compares with their sizes before the
    // child exists.
    const size_t sprites = Scene::Sprites().size(), colliders = Scene::Colliders().size();
    const size_t texts = Scene::Texts().size(), meshes = Scene::Meshes().size();
    {
        Node child;
        child.SetParent(&parent);
        child.AddSprite();
        child.AddCollider();
        child.AddText();
        child.AddMesh();
        EXPECT_EQ(&child.AddSprite(), child.GetSprite()) << "adding twice returns the one sprite";
        // One more and not two, although AddSprite has been called twice by now.
        EXPECT_EQ(Scene::Sprites().size(), sprites + 1);
        EXPECT_EQ(Scene::Colliders().size(), colliders + 1);
    }
    EXPECT_TRUE(parent.Children().empty());
    EXPECT_EQ(Scene::Sprites().size(), sprites);
    EXPECT_EQ(Scene::Colliders().size(), colliders);
    EXPECT_EQ(Scene::Texts().size(), texts);
    EXPECT_EQ(Scene::Meshes().size(), meshes);
}

TEST_F(NodeTest, DestroyingANodeKillsItsTweens)
{
    auto node = std::make_unique<Node>("card");
    node->AddSprite();
    // Two tweens with different targets, the node itself and the sprite it owns; destroying the
    // node has to end both.
    Tweens::LocalMove(*node, {3, 0, 0}, 1);
    Tweens::Fade(*node->GetSprite(), 0, 1);
    Frames(2);
    // Shows that tweens are still running here, so the zero below comes from the destruction and
    // not from their having finished.
    ASSERT_GT(Tweens::ActiveTweenCount(), 0);
    node.reset();
    EXPECT_EQ(Tweens::ActiveTweenCount(), 0);
    Frames(5); // the sanitizer build catches a tween still writing into the freed node
}

// ---- Activity, search, collection, dirtiness ----------------------------------------------------------------

TEST_F(NodeTest, ActiveInHierarchyNeedsEveryAncestorActive)
{
    Node root, mid, leaf;
    mid.SetParent(&root);
    leaf.SetParent(&mid);
    EXPECT_TRUE(leaf.ActiveInHierarchy());
    root.SetActive(false);
    // A node's own flag is not touched by an ancestor's; only the combined answer changes.
    EXPECT_TRUE(leaf.ActiveSelf());
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    root.SetActive(true);
    mid.SetActive(false);
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    EXPECT_TRUE(root.ActiveInHierarchy());
}

TEST_F(NodeTest, FindSearchesDescendantsDepthFirstAndCollectGathersTheSubtree)
{
    // Two nodes share the name "x" in different branches, so the result shows which branch is
    // searched first.
    Node root("root"), a("a"), a1("x"), b("b"), b1("x");
    a.SetParent(&root);
    a1.SetParent(&a);
    b.SetParent(&root);
    b1.SetParent(&b);
    EXPECT_EQ(root.Find("x"), &a1) << "the first branch is searched to the bottom first";
    EXPECT_EQ(b.Find("x"), &b1);
    EXPECT_EQ(root.Find("root"), nullptr) << "only descendants";
    EXPECT_EQ(root.Find("missing"), nullptr);

    root.AddSprite();
    a1.AddSprite();
    b.AddSprite();
    b.AddText();
    b.SetActive(false); // hidden parts count: a group fade must reach them too
    std::vector<Sprite*> sprites;
    root.CollectSprites(sprites);
    // The order is parent before children and siblings as attached. Unlike Find, collecting
    // includes the node it starts from.
    EXPECT_EQ(sprites, (std::vector<Sprite*>{root.GetSprite(), a1.GetSprite(), b.GetSprite()}));
    std::vector<TextLabel*> texts;
    root.CollectTexts(texts);
    EXPECT_EQ(texts, (std::vector<TextLabel*>{b.GetText()}));
}

TEST_F(NodeTest, TransformAndHierarchyChangesMarkTheSceneDirty)
{
    Node node, parent;
    // The changes run in this order on one node, and each gives it a value it does not have yet,
    // so none of them is a change to the same value.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"SetLocalPosition",
         [&] {
             node.SetLocalPosition({1, 0, 0});
         }},
        {"SetPosition",
         [&] {
             node.SetPosition({2, 0, 0});
         }},
        {"SetLocalEulerAngles",
         [&] {
             node.SetLocalEulerAngles({0, 0, 5});
         }},
        {"SetLocalScale",
         [&] {
             node.SetLocalScale({2, 2, 1});
         }},
        {"SetParent", [&] { node.SetParent(&parent); }},
        {"SetActive", [&] { node.SetActive(false); }},
        {"AddSprite", [&] { node.AddSprite(); }},
    };
    for (const auto& [name, change] : changes) {
        // Read anew for each change, so that every one has to raise the version by itself.
        const uint64_t before = Scene::Version();
        change();
        EXPECT_GT(Scene::Version(), before) << name;
    }
}

} // namespace

namespace {

// World transforms and activity are cached per node; each case reads some nodes, changes the chain
// somewhere, and reads again, so that a cache left stale anywhere on the chain shows.
TEST_F(NodeTest, CachedWorldPosesFollowEveryChangeUpTheChain)
{
    Node a("A"), b("B"), c("C"), d("D");
    b.SetParent(&a, false);
    c.SetParent(&b, false);
    b.SetLocalPosition({1, 0, 0});
    c.SetLocalPosition({0, 1, 0});
    // Fills the caches along the chain; without this read the later ones would compute everything
    // for the first time and could not show a stale value.
    ExpectNear(c.Position(), {1, 1, 0}, "first read");

    a.SetLocalPosition({10, 0, 0});
    ExpectNear(a.Position(), {10, 0, 0}); // only the top is read again...
    a.SetLocalPosition({20, 0, 0});       // ...before it moves once more
    // Between the two moves only a was read, so b and c still awaited their update when a moved
    // again. The second move has to reach c all the same: 20 + 1 = 21.
    ExpectNear(c.Position(), {21, 1, 0}, "grandparent moved twice");

    b.SetLocalEulerAngles({0, 0, 90});
    // b stands at (21,0), and c's offset (0,1) turned a quarter is (-1,0), which gives (20,0).
    ExpectNear(c.Position(), {20, 0, 0}, "parent turned a quarter");
    // c's own angles are zero; the turn comes from b, so the answer has to take in the chain
    // above.
    EXPECT_FALSE(c.IsWorldUnrotated());
    b.SetLocalEulerAngles({0, 0, 0});
    a.SetLocalScale({2, 2, 1});
    // a's scale doubles both offsets: x is 20 + 2 * 1 = 22 and y is 2 * 1 = 2.
    ExpectNear(c.Position(), {22, 2, 0}, "grandparent scaled");
    ExpectNear(c.LossyScale(), {2, 2, 1});
    // The way back has to follow the change too: (24 - 22) / 2 = 1 and (4 - 2) / 2 = 1.
    ExpectNear(c.InverseTransformPoint({24, 4, 0}), {1, 1, 0});

    d.SetLocalPosition({-5, 0, 0});
    c.SetParent(&d, false);
    // c's local (0,1) is now added to d's (-5,0), and neither a nor b counts any more.
    ExpectNear(c.Position(), {-5, 1, 0}, "reparented, local kept");
    a.SetLocalPosition({0, 0, 0});
    ExpectNear(c.Position(), {-5, 1, 0}, "the old chain no longer moves it");

    BoxCollider& box = c.AddCollider();
    EXPECT_TRUE(box.ContainsWorldPoint({-5, 1}));
    // Moves the collider's parent and not its own node. The box has to follow by 10 units, so the
    // old point falls outside and (5,1) falls inside.
    d.SetLocalPosition({5, 0, 0});
    EXPECT_FALSE(box.ContainsWorldPoint({-5, 1}));
    EXPECT_TRUE(box.ContainsWorldPoint({5, 1}));
}

TEST_F(NodeTest, CachedActivityFollowsReparentingUnderAnInactiveNode)
{
    Node on("On"), off("Off"), leaf("Leaf");
    off.SetActive(false);
    leaf.SetParent(&on);
    // This read puts "active" in the cache, so the next answer is right only if SetParent itself
    // discards it; off was made inactive before leaf came under it.
    EXPECT_TRUE(leaf.ActiveInHierarchy());
    leaf.SetParent(&off);
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    // The change has to reach leaf from above, as nothing is called on leaf itself.
    off.SetActive(true);
    EXPECT_TRUE(leaf.ActiveInHierarchy());
}

} // namespace
