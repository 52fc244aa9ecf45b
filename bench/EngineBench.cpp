// The Spider engine on the headless table with animations off: how many player actions (taps, drags,
// stock deals, undos, redos, each until the table is at rest) run per second, a deal and 1,000 actions
// measured (making and dropping the table is not); the cost of one
// idle frame of a dealt table; and one move with its layouts.
#include "support/HeadlessTable.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using namespace Tindra;
using Spider::Testing::HeadlessTable;

namespace {

// The table made and started, as at launch, before the first deal.
std::unique_ptr<HeadlessTable> StartedTable(uint64_t seed)
{
    auto table = std::make_unique<HeadlessTable>(HeadlessTable::Options{true, seed});
    Spider::SpiderGameSettings::SetSuitCountMode(Common::SuitCountMode::TwoSuit);
    table->Start();
    return table;
}

std::unique_ptr<HeadlessTable> DealtTable(uint64_t seed)
{
    auto table = StartedTable(seed);
    table->Deal(Common::DealType::Random);
    table->Settle();
    return table;
}

// One random player action: a movable card tapped or dragged to a column that takes it, a stock deal, an
// undo or a redo; then frames until the table is at rest.
void RandomAction(HeadlessTable& table, std::mt19937& random)
{
    const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
    std::vector<std::pair<const Common::Card*, int>> moves;
    std::vector<const Common::Card*> movable;
    for (const Common::Card* card : table.creator->AllCards()) {
        if (!card->IsDragable() || !card->Deck() || card->Deck()->Type() != Common::DeckType::Tableau)
            continue;
        movable.push_back(card);
        for (int c = 0; c < 10; ++c)
            if (&table.Column(c) != card->Deck() && table.engine->CheckCanAddCard(table.Column(c), *card, false))
                moves.push_back({card, c});
    }
    const int roll = pick(100);
    if (roll < 45 && !moves.empty()) {
        const auto& [card, column] = moves[size_t(pick(int(moves.size())))];
        table.Drag(*card, table.Column(column));
    } else if (roll < 70 && !movable.empty())
        table.Tap(*movable[size_t(pick(int(movable.size())))]);
    else if (roll < 78)
        table.TapStock();
    else if (roll < 93)
        table.Undo();
    else
        table.Redo();
    table.Settle();
}

void BM_EngineDealAndThousandActions(benchmark::State& state)
{
    constexpr int Actions = 1000;
    uint64_t seed = 1;
    for (auto _ : state) {
        // Making the table (its data folder, the scene, the 104 cards) is a launch, not play: outside.
        state.PauseTiming();
        auto table = StartedTable(seed);
        state.ResumeTiming();
        table->Deal(Common::DealType::Random);
        table->Settle();
        std::mt19937 random(uint32_t(seed++));
        for (int i = 0; i < Actions; ++i)
            RandomAction(*table, random);
        benchmark::DoNotOptimize(table->Moves());
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.counters["actions/s"] =
        benchmark::Counter(double(Actions) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineDealAndThousandActions)->Unit(benchmark::kMillisecond);

void BM_EngineIdleFrameOfADealtTable(benchmark::State& state)
{
    auto table = DealtTable(7);
    for (auto _ : state)
        HeadlessTable::Step(1);
    benchmark::DoNotOptimize(table->engine->State());
}
BENCHMARK(BM_EngineIdleFrameOfADealtTable)->Unit(benchmark::kMicrosecond);

// A tap that moves a card (the engine's move, both piles laid out, the after-move frames), and its undo
// outside the measurement.
void BM_EngineOneMoveIncludingLayouts(benchmark::State& state)
{
    auto table = DealtTable(11);
    Common::Card* card = nullptr;
    for (int c = 0; c < 10 && !card; ++c)
        if (Common::Card* top = table->Column(c).TopCard(); top && table->engine->FindNearestTableau(*top, false))
            card = top;
    if (!card) {
        state.SkipWithError("the deal has no move");
        return;
    }
    for (auto _ : state) {
        table->engine->OnClick(*card);
        table->Settle();
        state.PauseTiming();
        table->Undo();
        table->Settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EngineOneMoveIncludingLayouts)->Unit(benchmark::kMicrosecond);

} // namespace
