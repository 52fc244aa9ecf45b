// The saved game is written incrementally (the text of the moves still on the undo stack is kept between
// saves). After random play with moves, undos, redos, new deals and relaunches, the stored text, in memory
// and in the file on disk, must be exactly the full serialisation of the record the engine saved.
#include "spider/SavedGameStore.h"
#include "support/TempDataFolder.h"

#include "settings/GameSettings.h"
#include "host/Log.h"
#include "host/SaveFile.h"
#include "spider/SavedGameJson.h"
#include "support/HeadlessTable.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

namespace Tindra::Spider::Testing {
namespace {

namespace fs = std::filesystem;
using Common::DealType;

using Tindra::Testing::ReadBytes;

// The real store, noting the full text of every record it is given.
class CheckedStore final : public ISavedGameStore
{
public:
    void Write(const GameCardsState& state, bool forTest) override
    {
        expected = WriteGameCardsStateJson(state);
        ++writes;
        real.Write(state, forTest);
    }
    std::optional<GameCardsState> Read(bool fromTest) override { return real.Read(fromTest); }
    void Delete() override
    {
        expected.clear();
        real.Delete();
    }

    SavedGameStore real;
    std::string expected;
    int writes = 0;
};

class IncrementalSaveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host::Log::SetEchoToStderr(false);
        Launch();
    }
    void TearDown() override
    {
        table.reset();
        store.reset();
        Host::Log::SetEchoToStderr(true);
    }

    // A launch on the bytes of the save file a previous run left (none the first time).
    void Launch(const std::string& saveFileBytes = {})
    {
        table.reset();
        store.reset();
        table = std::make_unique<HeadlessTable>(HeadlessTable::Options{true, seed++});
        if (!saveFileBytes.empty()) {
            std::ofstream(SaveFilePath(), std::ios::binary | std::ios::trunc) << saveFileBytes;
            Host::SaveFiles::DropAll();
        } else {
            SpiderGameSettings::SetSuitCountMode(Common::SuitCountMode::TwoSuit);
        }
        store = std::make_unique<CheckedStore>();
        ++launches;
        SpiderCardEngine::Scene scene = table->MakeScene();
        scene.savedGame = store.get();
        table->Start(std::move(scene));
    }

    static fs::path SaveFilePath() { return Host::SaveFiles::DataFolder() / Host::SaveFiles::DefaultFileName; }

    void RandomAction(std::mt19937& random)
    {
        HeadlessTable& t = *table;
        const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
        std::vector<std::pair<const Common::Card*, int>> moves;
        std::vector<const Common::Card*> movable;
        for (const Common::Card* card : t.creator->AllCards()) {
            if (!card->IsDragable() || !card->Deck() || card->Deck()->Type() != Common::DeckType::Tableau)
                continue;
            movable.push_back(card);
            for (int c = 0; c < 10; ++c)
                if (&t.Column(c) != card->Deck() && t.engine->CheckCanAddCard(t.Column(c), *card, false))
                    moves.push_back({card, c});
        }
        const int roll = pick(100);
        if (roll < 40 && !moves.empty()) {
            const auto& [card, column] = moves[size_t(pick(int(moves.size())))];
            t.Drag(*card, t.Column(column));
        } else if (roll < 60 && !movable.empty())
            t.Tap(*movable[size_t(pick(int(movable.size())))]);
        else if (roll < 67)
            t.TapStock();
        else if (roll < 82)
            t.Undo();
        else if (roll < 96)
            t.Redo();
        else if (roll < 98)
            t.Deal(DealType::Random);
        else
            Launch(ReadBytes(SaveFilePath())); // the app killed and launched again on the same disk
        table->Settle();
    }

    std::unique_ptr<HeadlessTable> table;
    std::unique_ptr<CheckedStore> store;
    uint64_t seed = 3;
    int launches = 0;
};

TEST_F(IncrementalSaveTest, TheStoredTextIsTheFullTextAfterRandomPlayDealsAndRelaunches)
{
    table->Deal(DealType::Random);
    ASSERT_TRUE(table->Settle());
    std::mt19937 random(11);
    int checked = 0, relaunches = 0, longest = 0;
    for (int step = 0; step < 600; ++step) {
        const int launchesBefore = launches;
        const int writes = store->writes;
        RandomAction(random);
        if (launches != launchesBefore) {
            ++relaunches;
            continue; // the new store has written nothing yet
        }
        if (store->writes == writes || store->expected.empty())
            continue;
        ASSERT_EQ(Common::GameSettings::GameCardsState(), store->expected) << "in memory, step " << step;
        const nlohmann::json file = nlohmann::json::parse(ReadBytes(SaveFilePath()));
        ASSERT_EQ(file["GameCardsState"]["value"].get<std::string>(), store->expected) << "on disk, step " << step;
        longest = std::max(longest, table->engine->GetMover().History().UndoSize());
        ++checked;
    }
    // The run must have exercised what it is about.
    EXPECT_GT(checked, 300);
    EXPECT_GT(relaunches, 3);
    EXPECT_GT(longest, 20);
}

// The writer alone, on histories that change by several pushes and pops between two texts (as a redo and a
// move, or a restore, do), with the top move changed in place as a move still running changes it.
TEST(SavedGameTextWriter, WritesTheFullTextWhateverChangedBetweenTwoTexts)
{
    std::mt19937 random(5);
    const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    const auto makeMove = [&] {
        auto move = std::make_shared<Common::Move>();
        move->Type = pick(4) == 0 ? Common::MoveType::DrawSpiderDealOne : Common::MoveType::DrawSpiderWinStack;
        move->SourceDeck = std::make_shared<Common::DeckModel>(Common::DeckType::Tableau, pick(10));
        move->TargetDeck = std::make_shared<Common::DeckModel>(Common::DeckType::Tableau, pick(10));
        move->Cards = std::make_shared<Common::CardModelList>();
        for (int k = pick(3); k >= 0; --k)
            move->Cards->push_back(Common::CardModel(Common::CardSuit::Hearts, Common::CardRank(pick(13)), false, pick(104)));
        move->OldIndex = pick(20);
        return move;
    };
    const auto record = [&](const Common::MoveStack& history, int score) {
        std::vector<CardModelsList> piles(10);
        piles[size_t(pick(10))] = CardModelsList({Common::CardModel(Common::CardSuit::Spades, Common::CardRank::King, true, 7)});
        return GameCardsState({}, piles, {}, {}, history, float(score) / 8, score, score, Common::SuitCountMode::TwoSuit,
                              true, true, DealType::Random, {});
    };

    SavedGameTextWriter writer;
    Common::MoveStack history;
    std::vector<Common::MoveStack> earlier; // a restore may bring back a stack of another time
    for (int step = 0; step < 2000; ++step) {
        for (int change = pick(4); change > 0; --change) {
            const int roll = pick(20);
            if (roll < 11)
                history = history.Pushed(makeMove());
            else if (roll < 19)
                history = history.Popped();
            else if (!earlier.empty())
                history = earlier[size_t(pick(int(earlier.size())))];
        }
        // The top move, written last time, may have changed since: a move still running records where it
        // came from and what it completed. A move below the top never changes.
        if (!history.empty() && pick(4) == 0)
            history.Top()->OldIndex = pick(20);
        if (step % 100 == 0)
            earlier.push_back(history);
        const GameCardsState state = record(history, step);
        ASSERT_EQ(writer.Write(state).ToString(), WriteGameCardsStateJson(state)) << "step " << step;
    }
}

} // namespace
} // namespace Tindra::Spider::Testing
