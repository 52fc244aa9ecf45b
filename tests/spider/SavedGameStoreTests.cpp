// The saved game through the settings store and the save file on disk: a relaunch after a kill rebuilds
// every pile, counter, switch and the undo history (and undo goes on identically), a game saved in another
// suit mode than the setting comes back in its own, a win leaves nothing to restore, and a stored text that
// is not a saved game of this table is moved aside whole while the table waits for a deal.
#include "spider/SavedGameStore.h"
#include "support/TempDataFolder.h"

#include "settings/GameSettings.h"
#include "host/Log.h"
#include "host/SaveFile.h"
#include "host/SaveFileFormat.h"
#include "spider/SavedGameJson.h"
#include "spider/SpiderEngineTestTable.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace Tindra::Spider::Testing {
namespace {

namespace fs = std::filesystem;
using Common::DealType;
using Common::GameSettings;
using Common::GameState;
using OrderedJson = nlohmann::ordered_json;

using Tindra::Testing::ReadBytes;

void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

fs::path SaveFilePath()
{
    return Host::SaveFiles::DataFolder() / Host::SaveFiles::DefaultFileName;
}

std::vector<fs::path> MovedAside(const char* key)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(Host::SaveFiles::DataFolder()))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind(std::string(key) + ".corrupt-", 0) == 0 && name.size() > 5 &&
            name.compare(name.size() - 5, 5, ".json") == 0)
            found.push_back(entry.path());
    }
    return found;
}

OrderedJson& Column(OrderedJson& json, int index)
{
    return json["_tableauModels"][size_t(index)]["_cardModelList"];
}

// The record with another time: what a restored game holds once its clock has run on.
GameCardsState WithTime(const GameCardsState& s, float time)
{
    return GameCardsState(s.FoundationModels(), s.TableauModels(), s.DealerModels(), s.ExtraDealerModels(),
                          s.UndoHistory(), time, s.Score(), s.Moves(), s.SuitCountMode(), s.UnrestrictedUndo(),
                          s.UnrestrictedDeal(), s.DealType(), s.DailyDeal());
}

class SavedGameTest : public SpiderTableTest
{
protected:
    void SetUp() override
    {
        table = std::make_unique<HeadlessTable>();
        SpiderGameSettings::SetPreviousCardsOrder(TwoPacksInOrder());
        SpiderGameSettings::SetSuitCountMode(SuitCountMode::FourSuit);
        StartWithStore();
    }
    void TearDown() override { table.reset(); } // the engine goes before the store it writes to

    void StartWithStore()
    {
        store = std::make_unique<SavedGameStore>();
        SpiderCardEngine::Scene scene = table->MakeScene();
        scene.savedGame = store.get();
        table->Start(std::move(scene));
    }

    // The app killed and launched again on the same disk: only the save file's bytes carry over.
    // `beforeStart` changes settings as the player might have (the store sees them, the saved game not).
    void KillAndRelaunch(const std::string& saveFileBytes, const std::function<void()>& beforeStart = {})
    {
        table.reset();
        store.reset();
        table = std::make_unique<HeadlessTable>();
        WriteBytes(SaveFilePath(), saveFileBytes);
        // A write that a kill cut short leaves its temp file behind; it is never read.
        WriteBytes(SaveFilePath().string() + ".tmp", saveFileBytes.substr(0, saveFileBytes.size() / 3));
        Host::SaveFiles::DropAll();
        if (beforeStart)
            beforeStart();
        StartWithStore();
    }

    // A dealt game with a row from the stock and a few moves between columns, two seconds into play.
    void PlayAFewMoves()
    {
        SpiderTableTest::PlayAFewMoves(3);
        table->Seconds(2.f);
    }

    GameCardsState Stored() const
    {
        GameCardsStateReading reading = ReadGameCardsStateJson(GameSettings::GameCardsState());
        EXPECT_TRUE(reading.state) << reading.error;
        return reading.state.value_or(GameCardsState{});
    }

    std::unique_ptr<SavedGameStore> store;
};

TEST_F(SavedGameTest, AKilledGameComesBackExactlyAndUndoGoesOnAsBefore)
{
    SpiderGameSettings::SetSuitCountMode(SuitCountMode::TwoSuit);
    PlayAFewMoves();
    const GameCardsState saved = Stored();
    ASSERT_GE(saved.UndoHistory().size(), 3u);
    ASSERT_GT(saved.Time(), 0.f);
    EXPECT_EQ(WriteGameCardsStateJson(WithTime(Engine().CaptureState(), saved.Time())),
              WriteGameCardsStateJson(saved))
        << "the store holds the table as it is after the last move";
    const std::string disk = ReadBytes(SaveFilePath());

    // What undo gives in the first run, step by step, back through the stock deal.
    std::vector<TablePosition> undone;
    for (size_t i = 0; i < saved.UndoHistory().size(); ++i)
    {
        table->Undo();
        ASSERT_TRUE(table->Settle());
        undone.push_back(PositionOf(Engine().CaptureState()));
    }

    // Relaunched with settings the player changed since: none of them applies to the game in progress.
    KillAndRelaunch(disk, [] {
        SpiderGameSettings::SetSuitCountMode(SuitCountMode::FourSuit);
        SpiderGameSettings::SetUnrestrictedUndoOn(false);
        SpiderGameSettings::SetUnrestrictedDealOn(false);
    });
    ASSERT_EQ(Engine().State(), GameState::Playing);
    EXPECT_EQ(table->hud.previousGamesStarted, 1);
    const GameCardsState restored = Engine().CaptureState();
    EXPECT_EQ(WriteGameCardsStateJson(WithTime(restored, saved.Time())), WriteGameCardsStateJson(saved))
        << "every pile, face, counter, switch, suit mode and move of the history";
    EXPECT_TRUE(Engine().Timer().IsRunning());
    EXPECT_GE(Engine().Timer().ElapsedTime(), saved.Time());
    EXPECT_EQ(Engine().SuitMode(), SuitCountMode::TwoSuit);
    for (const Card* card : table->creator->AllCards())
        ASSERT_TRUE(card->Suit() == CardSuit::Hearts || card->Suit() == CardSuit::Spades)
            << "the card objects were made again for two suits";

    for (size_t i = 0; i < undone.size(); ++i)
    {
        table->Undo();
        ASSERT_TRUE(table->Settle());
        EXPECT_EQ(PositionOf(Engine().CaptureState()), undone[i]) << "undo " << i + 1;
    }
}

TEST_F(SavedGameTest, AWinDeletesTheSavedGameSoALaunchEvenDuringTheAnimationWaitsForADeal)
{
    Position position;
    position.completedRuns = {CardSuit::Hearts, CardSuit::Hearts, CardSuit::Diamonds, CardSuit::Diamonds,
                              CardSuit::Clubs,  CardSuit::Clubs,  CardSuit::Spades};
    position.columns[0] = SuitRun(CardSuit::Spades, 12, 1);
    position.columns[1] = {"AS"};
    Put(position);
    Engine().SaveGameCardState(false);
    ASSERT_FALSE(GameSettings::GameCardsState().empty());

    ASSERT_TRUE(table->Tap(*table->Column(1).TopCard()));
    for (int frame = 0; frame < 600 && Engine().State() != GameState::PlayWinAnimation; ++frame)
        table->Step(1);
    ASSERT_EQ(Engine().State(), GameState::PlayWinAnimation);
    EXPECT_TRUE(GameSettings::GameCardsState().empty()) << "deleted before the animation plays";
    const std::string duringAnimation = ReadBytes(SaveFilePath()); // what a kill now leaves on disk
    table->Seconds(5.f);
    ASSERT_EQ(Engine().State(), GameState::Win);
    EXPECT_TRUE(GameSettings::GameCardsState().empty());

    KillAndRelaunch(duringAnimation);
    EXPECT_EQ(Engine().State(), GameState::Default);
    EXPECT_EQ(table->Dealer().CardsCount(), 104);
    EXPECT_EQ(table->hud.previousGamesStarted, 0);
}

// The checks make sure that every move of the history names piles and cards this table has; they do not
// replay the game to prove that the moves lead to the saved position. A history that was never played on
// this table (edited, or from a build with other rules) is restored, and undoing and redoing it moves cards
// about without losing, doubling or stranding one.
TEST_F(SavedGameTest, AHistoryThatWasNeverPlayedOnThisTableIsUndoneWithoutLosingACard)
{
    table->Deal(DealType::Random);
    ASSERT_TRUE(table->Settle());
    OrderedJson json = OrderedJson::parse(GameSettings::GameCardsState());
    const OrderedJson stockCard = json["_extraDealerModels"][3]["_cardModelList"].back();
    const OrderedJson bottomCard = Column(json, 0).front();
    const auto pile = [](int type, int index) { return OrderedJson{{"_type", type}, {"_index", index}}; };
    constexpr int TableauType = int(Common::DeckType::Tableau), StockType = int(Common::DeckType::ExtraDeal);
    const auto columnMove = [&](const OrderedJson& card, int from, int to, int oldIndex) {
        return OrderedJson{{"Cards", OrderedJson::array({card})},
                           {"SourceDeck", pile(TableauType, from)},
                           {"TargetDeck", pile(TableauType, to)},
                           {"CardIndex", 0},
                           {"Type", int(Common::MoveType::DrawSpiderWinStack)},
                           {"OldIndex", oldIndex},
                           {"IsOnFaceDownCard", true},
                           {"IsWasWinStack", true},
                           {"WinStackDecks", OrderedJson::array()},
                           {"IsWinStackOnFaceDownCardList", OrderedJson::array({1})}};
    };
    json["_undoHistory"] = OrderedJson::array(
        {// a card that lies in the stock, "moved" between two other columns, as a completed run, far down
         columnMove(stockCard, 2, 7, 95),
         // a row that "completed" two runs, though the foundation cells are empty
         OrderedJson{{"Cards", OrderedJson::array()},
                     {"SourceDeck", pile(StockType, 0)},
                     {"TargetDeck", pile(StockType, 0)},
                     {"CardIndex", 0},
                     {"Type", int(Common::MoveType::DrawSpiderDealOne)},
                     {"OldIndex", 0},
                     {"IsOnFaceDownCard", false},
                     {"IsWasWinStack", true},
                     {"WinStackDecks", OrderedJson::array({pile(TableauType, 4), pile(TableauType, 5)})},
                     {"IsWinStackOnFaceDownCardList", OrderedJson::array({1, 0})}},
         // a column's bottom card "moved" onto its own column
         columnMove(bottomCard, 0, 0, 0)});
    GameSettings::SetGameCardsState(json.dump());

    KillAndRelaunch(ReadBytes(SaveFilePath()));
    ASSERT_EQ(Engine().State(), GameState::Playing);
    ASSERT_EQ(Engine().GetMover().History().UndoSize(), 3);

    const auto expectEveryCardOnceInItsPile = [&](const std::string& when) {
        SCOPED_TRACE(when);
        std::vector<const Common::Deck*> piles{&table->Dealer()};
        for (int i = 0; i < 8; ++i)
            piles.push_back(&table->Cell(i));
        for (int i = 0; i < 10; ++i)
            piles.push_back(&table->Column(i));
        for (int i = 0; i < 5; ++i)
            piles.push_back(&table->Stock(i));
        std::vector<int> seen(104, 0);
        for (const Common::Deck* deck : piles)
            for (const Card* card : deck->Cards())
            {
                ASSERT_EQ(card->Deck(), deck);
                ++seen[size_t(card->CardId())];
            }
        EXPECT_EQ(seen, std::vector<int>(104, 1));
    };
    for (int i = 0; i < 3; ++i)
    {
        table->Undo();
        ASSERT_TRUE(table->Settle());
        expectEveryCardOnceInItsPile("undo " + std::to_string(i + 1));
    }
    EXPECT_EQ(Engine().GetMover().History().UndoSize(), 0);
    for (int i = 0; i < 3; ++i)
    {
        table->Redo();
        ASSERT_TRUE(table->Settle());
        expectEveryCardOnceInItsPile("redo " + std::to_string(i + 1));
    }
}

// --- stored texts that are no saved game of this table ------------------------------------------------------

struct CorruptCase
{
    const char* what;
    // Changes the good saved text (as parsed JSON, key order kept) ...
    std::function<void(OrderedJson&)> edit = {};
    // ... or replaces it as text; empty: the edited JSON is used.
    std::function<std::string(const std::string&)> rewrite = {};
    bool changeStoredOrder = false; // a new deal began and stored its order, but never finished
};

void PrintTo(const CorruptCase& c, std::ostream* out)
{
    *out << c.what;
}

class SavedGameCorruption : public SavedGameTest, public ::testing::WithParamInterface<CorruptCase>
{
};

TEST_P(SavedGameCorruption, IsMovedAsideWholeAndTheTableWaitsForADeal)
{
    table->Deal(DealType::Random);
    ASSERT_TRUE(table->Settle());
    ASSERT_TRUE(table->TapStock()); // a stock deal in the history
    ASSERT_TRUE(table->Settle());
    const std::string good = GameSettings::GameCardsState();
    ASSERT_FALSE(good.empty());

    const CorruptCase& c = GetParam();
    std::string bad = good;
    if (c.rewrite)
        bad = c.rewrite(good);
    else if (c.edit)
    {
        OrderedJson json = OrderedJson::parse(good);
        c.edit(json);
        bad = json.dump();
    }
    GameSettings::SetGameCardsState(bad);
    const std::vector<int32_t> order = *SpiderGameSettings::PreviousCardsOrder();
    const int warnings = Host::Log::Count(Host::LogLevel::Warning);

    KillAndRelaunch(ReadBytes(SaveFilePath()), [&] {
        if (c.changeStoredOrder)
            SpiderGameSettings::SetPreviousCardsOrder(std::vector<int32_t>(order.rbegin(), order.rend()));
    });

    EXPECT_EQ(Engine().State(), GameState::Default) << "nothing was restored";
    EXPECT_EQ(table->Dealer().CardsCount(), 104) << "every card waits in the dealer pile";
    EXPECT_EQ(table->hud.previousGamesStarted, 0);
    EXPECT_TRUE(GameSettings::GameCardsState().empty()) << "the key is deleted";
    const std::vector<fs::path> aside = MovedAside("GameCardsState");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), bad) << "the text is kept as it was";
    EXPECT_EQ(store->LastMovedAside(), aside[0]);
    EXPECT_GT(Host::Log::Count(Host::LogLevel::Warning), warnings);

    table->Deal(DealType::Random);
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(Engine().State(), GameState::Playing);
    EXPECT_FALSE(GameSettings::GameCardsState().empty()) << "the next deal saves again";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SavedGameCorruption,
    ::testing::Values(
        CorruptCase{"not JSON", {}, [](const std::string&) { return std::string("a saved game?"); }},
        CorruptCase{"truncated", {}, [](const std::string& good) { return good.substr(0, good.size() / 2); }},
        CorruptCase{"nested far too deep", {}, [](const std::string&) { return std::string(100000, '['); }},
        CorruptCase{"a card id named twice",
                    [](OrderedJson& json) { Column(json, 0).back() = Column(json, 1).back(); }},
        CorruptCase{"a card id missing", [](OrderedJson& json) { Column(json, 9).erase(Column(json, 9).size() - 1); }},
        CorruptCase{"a card id beyond the deal",
                    [](OrderedJson& json) { Column(json, 2).back()["_id"] = 104; }},
        CorruptCase{"a suit that is not the id's",
                    [](OrderedJson& json) {
                        OrderedJson& card = Column(json, 3).back();
                        card["_suit"] = (card["_suit"].get<int>() + 1) % 4;
                    }},
        CorruptCase{"a rank out of range", [](OrderedJson& json) { Column(json, 3).back()["_rank"] = 13; }},
        CorruptCase{"eleven columns",
                    [](OrderedJson& json) { json["_tableauModels"].push_back({{"_cardModelList", OrderedJson::array()}}); }},
        CorruptCase{"a stock pile index out of range",
                    [](OrderedJson& json) { json["_undoHistory"][0]["SourceDeck"]["_index"] = 5; }},
        CorruptCase{"a move naming a pile kind the table does not have",
                    [](OrderedJson& json) { json["_undoHistory"][0]["TargetDeck"]["_type"] = 1; }},
        CorruptCase{"a move naming a missing column",
                    [](OrderedJson& json) {
                        json["_undoHistory"][0]["WinStackDecks"].push_back({{"_type", 3}, {"_index", 10}});
                    }},
        CorruptCase{"a suit mode out of range", [](OrderedJson& json) { json["_suitCountMode"] = 3; }},
        CorruptCase{"a move kind out of range", [](OrderedJson& json) { json["_undoHistory"][0]["Type"] = 42; }},
        CorruptCase{"a daily game without a day", [](OrderedJson& json) { json["_dealType"] = 3; }},
        CorruptCase{"a daily deal remembered on no real day",
                    [](OrderedJson& json) {
                        json["_dailyDeal"] = {{"_day", 30}, {"_month", 2}, {"_year", 2024}, {"_cupProgress", 0},
                                              {"_monthDaysCount", 29}};
                    }},
        CorruptCase{"the stored deal order belongs to another deal", {}, {}, true}),
    [](const ::testing::TestParamInfo<CorruptCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(SavedGameTest, TheTestSlotIsReadAndMovedAsideUnderItsOwnKey)
{
    table->Deal(DealType::Random);
    ASSERT_TRUE(table->Settle());
    Engine().SaveGameCardState(true);
    const std::string game = GameSettings::GameCardsState();
    ASSERT_EQ(GameSettings::TestGameCardsState(), game);
    ASSERT_TRUE(store->Read(true));

    GameSettings::SetTestGameCardsState("{");
    EXPECT_FALSE(store->Read(true));
    EXPECT_TRUE(GameSettings::TestGameCardsState().empty());
    EXPECT_EQ(MovedAside("TestGameCardsState").size(), 1u);
    EXPECT_EQ(GameSettings::GameCardsState(), game) << "the game's own slot is untouched";
    EXPECT_TRUE(MovedAside("GameCardsState").empty());
}

TEST_F(SavedGameTest, ACopyAsideIsNeverWrittenThroughALinkPlantedUnderItsName)
{
    // Dangling links under every name the copy could take in the next few seconds, pointing outside.
    const fs::path folder = Host::SaveFiles::DataFolder();
    const fs::path outside = folder.parent_path() / (folder.filename().string() + "-outside");
    fs::create_directory(outside);
    const auto now = std::chrono::system_clock::now();
    for (int ms = 0; ms < 3000; ++ms)
        fs::create_symlink(outside / std::to_string(ms),
                           folder / ("TestGameCardsState.corrupt-" +
                                     Host::SaveFormat::FormatFileStamp(now + std::chrono::milliseconds(ms)) + ".json"));
    GameSettings::SetTestGameCardsState("{");
    EXPECT_FALSE(store->Read(true));
    EXPECT_TRUE(fs::is_empty(outside)) << "nothing was created through a link";
    fs::remove_all(outside);
    ASSERT_FALSE(store->LastMovedAside().empty());
    EXPECT_FALSE(fs::is_symlink(store->LastMovedAside()));
    EXPECT_EQ(ReadBytes(store->LastMovedAside()), "{");
    EXPECT_TRUE(GameSettings::TestGameCardsState().empty());
}

TEST_F(SavedGameTest, WithoutAStoredTextNothingIsReadOrMoved)
{
    EXPECT_TRUE(GameSettings::GameCardsState().empty());
    EXPECT_FALSE(store->Read(false));
    EXPECT_TRUE(store->LastMovedAside().empty());
    EXPECT_TRUE(MovedAside("GameCardsState").empty());
}

} // namespace
} // namespace Tindra::Spider::Testing
