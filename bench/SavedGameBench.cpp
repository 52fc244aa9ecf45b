// The saved game's cost with undo histories of 10, 1,000 and 10,000 moves:
//   SavedGameSave     the same record saved again: the record as JSON text, stored in the settings store,
//                     whose save file is written again and replaced atomically (sync on: two fsyncs)
//   SavedGameSaveAfterMove  what the engine pays after every move or undo (100, 1,000, 10,000 moves): the
//                     history changed at its top since the last save (a move pushed, or taken back), the
//                     piles and counters changed: the record taken and the whole save as above
//   SavedGameWrite    the JSON text alone
//   SavedGameRead     the JSON text alone, parsed and checked
//   SavedGameRestore  what a launch pays to read it: the save file read from disk, the text parsed and
//                     checked against the table
//   SavedGameRestoreTable  the whole restore at start-up on the headless table: the above, then every card
//                     object put in its pile, the piles laid out, the history, counters and timer set
// The record is a valid table of 104 cards; the moves are column moves of one to three cards with a stock
// deal every tenth, which is what a long game's history holds.
#include "support/HeadlessTable.h"

#include "settings/GameSettings.h"
#include "settings/SpiderGameSettings.h"
#include "core/Move.h"
#include "common/model/CardIndex.h"
#include "host/Log.h"
#include "host/SaveFile.h"
#include "spider/SavedGameJson.h"
#include "spider/SavedGameStore.h"
#include "spider/SavedGameValidation.h"
#include "support/BenchFolder.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Tindra;
using namespace Tindra::Spider;
namespace fs = std::filesystem;

namespace {

std::vector<int32_t> TwoPacksInOrder()
{
    std::vector<int32_t> order;
    for (int pack = 0; pack < 2; ++pack)
        for (int32_t index = 0; index < Common::CardIndexCount; ++index)
            order.push_back(index);
    return order;
}

Common::CardModel CardOf(int32_t id, bool faceDown)
{
    const int32_t index = id % Common::CardIndexCount; // four suits, two packs in order
    return Common::CardModel(Common::SuitOfIndex(index), Common::RankOfIndex(index), faceDown, id);
}

std::shared_ptr<Common::Move> MakeMove(int i)
{
    auto move = std::make_shared<Common::Move>();
    if (i % 10 == 9)
    {
        move->Type = Common::MoveType::DrawSpiderDealOne;
        move->SourceDeck = std::make_shared<Common::DeckModel>(Common::DeckType::ExtraDeal, i % 5);
        move->TargetDeck = move->SourceDeck;
    }
    else
    {
        move->Type = Common::MoveType::DrawSpiderWinStack;
        move->SourceDeck = std::make_shared<Common::DeckModel>(Common::DeckType::Tableau, i % 10);
        move->TargetDeck = std::make_shared<Common::DeckModel>(Common::DeckType::Tableau, (i + 3) % 10);
        move->Cards = std::make_shared<Common::CardModelList>();
        for (int k = 0; k <= i % 3; ++k)
            move->Cards->push_back(CardOf((i * 7 + k) % 104, false));
        move->OldIndex = i % 12;
        move->IsOnFaceDownCard = i % 4 == 0;
    }
    return move;
}

GameCardsState MakeRecord(int moveCount, GameCardsState::History history = {}, int32_t score = 321)
{
    std::vector<CardModelsList> tableau(10), stock(5), foundations(8);
    int32_t id = 0;
    for (int column = 0; column < 10; ++column)
    {
        std::vector<Common::CardModel> cards;
        const int count = column < 4 ? 6 : 5;
        for (int k = 0; k < count; ++k, ++id)
            cards.push_back(CardOf(id, k + 1 < count));
        tableau[size_t(column)] = CardModelsList(cards);
    }
    for (int pile = 0; pile < 5; ++pile)
    {
        std::vector<Common::CardModel> cards;
        for (int k = 0; k < 10; ++k, ++id)
            cards.push_back(CardOf(id, true));
        stock[size_t(pile)] = CardModelsList(cards);
    }

    if (history.empty())
        for (int i = 0; i < moveCount; ++i)
            history = history.Pushed(MakeMove(i));
    return GameCardsState(foundations, tableau, {}, stock, std::move(history), 1234.5f, score, moveCount,
                          Common::SuitCountMode::FourSuit, true, true, Common::DealType::Random, {});
}

std::pair<double, double> ProcessCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

// A data folder with the deal order stored, as after a deal; removed at the end.
struct Folder
{
    fs::path path = Bench::MakeFolder("savedgame");
    fs::path previous = Host::SaveFiles::DataFolder();
    Folder()
    {
        Host::Log::SetEchoToStderr(false);
        Host::SaveFiles::SetDataFolder(path);
        SpiderGameSettings::SetPreviousCardsOrder(TwoPacksInOrder());
    }
    ~Folder()
    {
        Host::SaveFiles::SetSync(true);
        Host::SaveFiles::SetDataFolder(previous);
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

void SavedGameSave(benchmark::State& state)
{
    Folder folder;
    if (folder.path.empty())
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    Host::SaveFiles::SetSync(state.range(1) != 0);
    const GameCardsState record = MakeRecord(int(state.range(0)));
    SavedGameStore store;
    for (auto _ : state)
        store.Write(record, false);
    state.SetBytesProcessed(state.iterations() *
                            int64_t(fs::file_size(folder.path / Host::SaveFiles::DefaultFileName)));
}

void SavedGameSaveAfterMove(benchmark::State& state)
{
    Folder folder;
    if (folder.path.empty())
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    Host::SaveFiles::SetSync(state.range(1) != 0);
    const int moves = int(state.range(0));
    GameCardsState::History history = MakeRecord(moves).UndoHistory();
    SavedGameStore store;
    store.Write(MakeRecord(moves, history), false); // the game as it was before the first measured move
    int32_t score = 0;
    const auto [userBefore, systemBefore] = ProcessCpuSeconds();
    for (auto _ : state)
    {
        // A move, then its undo, and so on: the history's length stays about the same. The record is made
        // inside the measurement, as the engine takes it from the table before each save.
        history = history.size() > size_t(moves) ? history.Popped() : history.Pushed(MakeMove(int(score)));
        store.Write(MakeRecord(moves, history, ++score), false);
    }
    // Ours, and the kernel's: the kernel copies the file's bytes and allocates its blocks, which no saver of
    // a whole file avoids; the rest is what this code spends.
    const auto [userAfter, systemAfter] = ProcessCpuSeconds();
    state.counters["user_us/save"] = 1e6 * (userAfter - userBefore) / double(state.iterations());
    state.counters["system_us/save"] = 1e6 * (systemAfter - systemBefore) / double(state.iterations());
    state.SetBytesProcessed(state.iterations() *
                            int64_t(fs::file_size(folder.path / Host::SaveFiles::DefaultFileName)));
}

void SavedGameWrite(benchmark::State& state)
{
    const GameCardsState record = MakeRecord(int(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state)
    {
        std::string text = WriteGameCardsStateJson(record);
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

void SavedGameRead(benchmark::State& state)
{
    const std::string text = WriteGameCardsStateJson(MakeRecord(int(state.range(0))));
    const SavedGameTable table{8, 10, 5, TwoPacksInOrder()};
    for (auto _ : state)
    {
        GameCardsStateReading reading = ReadGameCardsStateJson(text);
        if (!reading.state || !FindSavedGameFault(*reading.state, table).empty())
        {
            state.SkipWithError("the saved game was refused");
            break;
        }
        benchmark::DoNotOptimize(reading);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}

void SavedGameRestore(benchmark::State& state)
{
    Folder folder;
    if (folder.path.empty())
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    Host::SaveFiles::SetSync(false);
    SavedGameStore store;
    store.Write(MakeRecord(int(state.range(0))), false);
    for (auto _ : state)
    {
        Host::SaveFiles::DropAll(); // a fresh launch: the save file is read from disk again
        std::optional<GameCardsState> restored = store.Read(false);
        if (!restored)
        {
            state.SkipWithError("the saved game was refused");
            break;
        }
        benchmark::DoNotOptimize(restored);
    }
}

void SavedGameRestoreTable(benchmark::State& state)
{
    Host::Log::SetEchoToStderr(false);
    Spider::Testing::HeadlessTable table(Spider::Testing::HeadlessTable::Options{true});
    SpiderGameSettings::SetPreviousCardsOrder(TwoPacksInOrder());
    SpiderGameSettings::SetSuitCountMode(Common::SuitCountMode::FourSuit);
    SavedGameStore store;
    store.Write(MakeRecord(int(state.range(0))), false);
    SpiderCardEngine::Scene scene = table.MakeScene();
    scene.savedGame = &store;
    table.Start(std::move(scene)); // restores once, as a launch does
    if (table.engine->State() != Common::GameState::Playing)
    {
        state.SkipWithError("the saved game was refused");
        return;
    }
    for (auto _ : state)
    {
        Host::SaveFiles::DropAll(); // a fresh launch: the save file is read from disk again
        if (!table.engine->RestoreGameCardState(false))
        {
            state.SkipWithError("the saved game was refused");
            break;
        }
        state.PauseTiming();
        table.Step(1); // what the restore left to the next frame does not pile up
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(SavedGameSave)
    ->ArgsProduct({{10, 1000, 10000}, {0, 1}})
    ->ArgNames({"moves", "sync"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(SavedGameSaveAfterMove)
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}})
    ->ArgNames({"moves", "sync"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(SavedGameWrite)->Arg(10)->Arg(1000)->Arg(10000)->ArgName("moves")->Unit(benchmark::kMicrosecond);
BENCHMARK(SavedGameRead)->Arg(10)->Arg(1000)->Arg(10000)->ArgName("moves")->Unit(benchmark::kMicrosecond);
BENCHMARK(SavedGameRestore)->Arg(10)->Arg(1000)->Arg(10000)->ArgName("moves")->Unit(benchmark::kMicrosecond);
BENCHMARK(SavedGameRestoreTable)->Arg(10)->Arg(1000)->Arg(10000)->ArgName("moves")->Unit(benchmark::kMicrosecond);
