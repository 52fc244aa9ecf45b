// The scene keeps a copy of every collider for the point query (rank, receiver, enabled flag, world box,
// activity), refreshed by the colliders and their nodes when something changes. On a table in play it must
// answer exactly what a scan computing everything from the nodes now answers: with drags held mid-way,
// cards flying and turning with animations on, cards and piles turned as the win figures turn them, and
// piles and cards hidden and shown again.
#include "support/HeadlessTable.h"

#include "host/Node.h"
#include "host/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace Tindra::Spider::Testing {
namespace {

using Host::BoxCollider;
using Host::Scene;
using Host::Vec2;
using Host::Vec3;

bool ActiveUpTheChain(const Host::Node& node)
{
    for (const Host::Node* n = &node; n; n = n->Parent())
        if (!n->ActiveSelf())
            return false;
    return true;
}

// Every collider tested against its node's transform as it is now, best first.
std::vector<BoxCollider*> Scan(Vec2 point, bool needReceiver)
{
    const std::vector<BoxCollider*>& all = Scene::Colliders();
    std::vector<size_t> hits;
    for (size_t i = 0; i < all.size(); ++i) {
        const BoxCollider& c = *all[i];
        if (c.Enabled() && (!needReceiver || c.Receiver()) && ActiveUpTheChain(c.GetNode()) &&
            c.ContainsWorldPoint(point))
            hits.push_back(i);
    }
    std::sort(hits.begin(), hits.end(), [&all](size_t a, size_t b) {
        if (all[a]->Priority() != all[b]->Priority())
            return all[a]->Priority() > all[b]->Priority();
        if (all[a]->SortingOrder() != all[b]->SortingOrder())
            return all[a]->SortingOrder() > all[b]->SortingOrder();
        return a > b;
    });
    std::vector<BoxCollider*> result;
    for (size_t i : hits)
        result.push_back(all[i]);
    return result;
}

std::string NameOf(const BoxCollider* c)
{
    return c ? c->GetNode().Name() : "nothing";
}

class TablePointQueryTest : public ::testing::TestWithParam<uint64_t>
{
};

TEST_P(TablePointQueryTest, AnswersAsAScanOfTheNodesDoesThroughRandomPlay)
{
    HeadlessTable table(HeadlessTable::Options{false, GetParam()});
    table.Start();
    table.Deal(Common::DealType::Random);
    table.Settle();
    std::mt19937 random{uint32_t(GetParam())};
    const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    const auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };

    std::vector<Host::Node*> piles;
    for (Common::Deck* pile : table.engine->TableauCells())
        piles.push_back(&pile->GetNode());
    for (Common::Deck* pile : table.engine->FoundationCells())
        piles.push_back(&pile->GetNode());
    for (Common::Deck* pile : table.engine->ExtraDeals())
        piles.push_back(&pile->GetNode());
    const auto randomCard = [&]() -> Common::Card& {
        const auto& cards = table.creator->AllCards();
        return *cards[size_t(pick(int(cards.size())))];
    };

    bool pressed = false;
    Vec3 pointer{};
    std::vector<Host::Node*> hidden;
    int compared = 0, hitsSeen = 0;
    for (int step = 0; step < 400; ++step) {
        switch (pick(10)) {
        case 0: // a press on a card, held
            if (!pressed) {
                pointer = HeadlessTable::GrabPoint(randomCard());
                table.backend.Press(pointer.XY());
                pressed = true;
            }
            break;
        case 1: // the held pointer moves
            if (pressed) {
                pointer = pointer + Vec3{uniform(-1.f, 1.f), uniform(-1.5f, 1.5f), 0};
                table.backend.Move(pointer.XY());
            }
            break;
        case 2:
            if (pressed) {
                table.backend.Release(pointer.XY());
                pressed = false;
            }
            break;
        case 3: // a tap that may start a move or a flip
            if (!pressed)
                table.Tap(randomCard());
            break;
        case 4:
            if (!pressed)
                table.TapStock();
            break;
        case 5:
            table.Undo();
            break;
        case 6: { // turned, as the win figures turn a card or a flip turns it about y
            Host::Node& node = pick(3) == 0 ? *piles[size_t(pick(int(piles.size())))] : randomCard().GetNode();
            const float angle = pick(3) == 0 ? 0.f : uniform(-180.f, 180.f);
            node.SetLocalEulerAngles(pick(2) ? Vec3{0, angle, 0} : Vec3{0, 0, angle});
            break;
        }
        case 7: // hidden for a while, then shown again
            if (!hidden.empty() && pick(2) == 0) {
                hidden.back()->SetActive(true);
                hidden.pop_back();
            } else if (hidden.size() < 4) {
                Host::Node& node = pick(3) == 0 ? *piles[size_t(pick(int(piles.size())))] : randomCard().GetNode();
                if (node.ActiveSelf()) {
                    node.SetActive(false);
                    hidden.push_back(&node);
                }
            }
            break;
        default:
            break;
        }
        HeadlessTable::Step(pick(4));

        for (int q = 0; q < 12; ++q) {
            const Vec3 around = randomCard().GetNode().Position();
            const Vec2 point{around.x + uniform(-1.f, 1.f), around.y + uniform(-1.5f, 1.5f)};
            const std::vector<BoxCollider*> expected = Scan(point, false);
            const std::vector<BoxCollider*> withReceiver = Scan(point, true);
            ASSERT_EQ(Scene::QueryPoint(point), expected) << "step " << step << " at " << point.x << ", " << point.y;
            const BoxCollider* top = Scene::QueryTopmost(point);
            ASSERT_EQ(top, expected.empty() ? nullptr : expected.front())
                << "step " << step << ": " << NameOf(top) << " instead of "
                << NameOf(expected.empty() ? nullptr : expected.front());
            ASSERT_EQ(Scene::QueryTopmostReceiver(point), withReceiver.empty() ? nullptr : withReceiver.front())
                << "step " << step;
            ++compared;
            hitsSeen += expected.empty() ? 0 : 1;
        }
    }
    // The points must have landed on the table often enough for the comparison to mean something.
    EXPECT_GT(hitsSeen, compared / 2);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TablePointQueryTest, ::testing::Values(3u, 17u, 2024u));

} // namespace
} // namespace Tindra::Spider::Testing
