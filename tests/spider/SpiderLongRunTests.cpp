// Nothing may pile up over a long session: 200 games in one process and 200 relaunches on the same saved
// game leave the same number of live scene objects, tweens, routines and history entries each time.
#include "spider/SavedGameStore.h"
#include "support/TempDataFolder.h"

#include "core/MoveStack.h"
#include "host/Log.h"
#include "host/Routine.h"
#include "host/Scene.h"
#include "host/SaveFile.h"
#include "host/Tween.h"
#include "support/HeadlessTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

namespace Tindra::Spider::Testing {
namespace {

namespace fs = std::filesystem;
using Common::DealType;

struct LiveCounts
{
    size_t colliders, sprites, texts, meshes, tweens, routines, historyEntries;
    bool operator==(const LiveCounts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LiveCounts& c)
{
    return out << "colliders " << c.colliders << ", sprites " << c.sprites << ", texts " << c.texts << ", meshes "
               << c.meshes << ", tweens " << c.tweens << ", routines " << c.routines << ", history entries "
               << c.historyEntries;
}

LiveCounts Count()
{
    return {Host::Scene::Colliders().size(),      Host::Scene::Sprites().size(),
            Host::Scene::Texts().size(),          Host::Scene::Meshes().size(),
            size_t(Host::Tweens::ActiveTweenCount()), size_t(Host::RoutineScheduler::RunningCount()),
            Common::MoveStack::LiveEntries()};
}

// A few moves a player might make: taps on movable cards (the engine finds where they go) and stock deals.
void PlaySome(HeadlessTable& table, std::mt19937& random, int actions)
{
    for (int i = 0; i < actions; ++i) {
        std::vector<const Common::Card*> movable;
        for (const Common::Card* card : table.creator->AllCards())
            if (card->IsDragable() && card->Deck() && card->Deck()->Type() == Common::DeckType::Tableau)
                movable.push_back(card);
        if (!movable.empty() && random() % 6 != 0)
            table.Tap(*movable[random() % movable.size()]);
        else
            table.TapStock();
        table.Settle();
    }
}

using Tindra::Testing::ReadBytes;

class LongRunTest : public ::testing::Test
{
protected:
    void SetUp() override { Host::Log::SetEchoToStderr(false); }
    void TearDown() override
    {
        table.reset();
        store.reset();
        Host::Log::SetEchoToStderr(true);
    }

    void Launch(const std::string& saveFileBytes)
    {
        table.reset();
        store.reset();
        table = std::make_unique<HeadlessTable>(HeadlessTable::Options{true, 9});
        if (!saveFileBytes.empty()) {
            std::ofstream(Host::SaveFiles::DataFolder() / Host::SaveFiles::DefaultFileName,
                          std::ios::binary | std::ios::trunc)
                << saveFileBytes;
            Host::SaveFiles::DropAll();
        }
        store = std::make_unique<SavedGameStore>();
        SpiderCardEngine::Scene scene = table->MakeScene();
        scene.savedGame = store.get();
        table->Start(std::move(scene));
    }

    std::unique_ptr<HeadlessTable> table;
    std::unique_ptr<SavedGameStore> store;
};

TEST_F(LongRunTest, TwoHundredGamesInOneProcessLeaveNothingBehind)
{
    Launch({});
    std::mt19937 random(1);
    std::optional<LiveCounts> first;
    for (int game = 0; game < 200; ++game) {
        table->Deal(DealType::Random);
        ASSERT_TRUE(table->Settle());
        const LiveCounts counts = Count();
        EXPECT_EQ(counts.historyEntries, 0u) << "a deal empties the history and the saved game holds no other";
        if (!first)
            first = counts;
        ASSERT_EQ(counts, *first) << "after the deal of game " << game;
        PlaySome(*table, random, 8);
    }
}

TEST_F(LongRunTest, TwoHundredRelaunchesOnTheSameSavedGameLeaveNothingBehind)
{
    Launch({});
    table->Deal(DealType::Random);
    ASSERT_TRUE(table->Settle());
    std::mt19937 random(2);
    PlaySome(*table, random, 12);
    const int history = table->engine->GetMover().History().UndoSize();
    ASSERT_GT(history, 0);

    const fs::path folder = Host::SaveFiles::DataFolder();
    std::optional<LiveCounts> first;
    for (int launch = 0; launch < 200; ++launch) {
        Launch(ReadBytes(Host::SaveFiles::DataFolder() / Host::SaveFiles::DefaultFileName));
        ASSERT_EQ(table->engine->State(), Common::GameState::Playing) << "launch " << launch << " restored";
        ASSERT_EQ(table->engine->GetMover().History().UndoSize(), history);
        // One more save on the way, as the next move or undo would write.
        table->engine->SaveGameCardState(false);
        const LiveCounts counts = Count();
        if (!first)
            first = counts;
        ASSERT_EQ(counts, *first) << "after launch " << launch;
    }
}

} // namespace
} // namespace Tindra::Spider::Testing
