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
// undo or a redo; then frames until the table is at rest. The lists take no randomness, so the roll comes
// first and only the list it needs is made: the player's choosing is not the engine's work, and this is the
// same sequence of actions as making both lists every time.
struct ActionChooser
{
    std::vector<std::pair<const Common::Card*, int>> moves;
    std::vector<const Common::Card*> movable;

    void operator()(HeadlessTable& table, std::mt19937& random)
    {
        const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
        const int roll = pick(100);
        moves.clear();
        movable.clear();
        if (roll < 70)
            for (const Common::Card* card : table.creator->AllCards()) {
                if (!card->IsDragable() || !card->Deck() || card->Deck()->Type() != Common::DeckType::Tableau)
                    continue;
                movable.push_back(card);
                if (roll < 45)
                    for (int c = 0; c < 10; ++c)
                        if (&table.Column(c) != card->Deck() &&
                            table.engine->CheckCanAddCard(table.Column(c), *card, false))
                            moves.push_back({card, c});
            }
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
};

// A deal and `actions` random actions per iteration; the rate is per action.
void DealAndActions(benchmark::State& state, int actions)
{
    uint64_t seed = 1;
    ActionChooser choose;
    for (auto _ : state) {
        // Making the table (its data folder, the scene, the 104 cards) is a launch, not play: outside.
        state.PauseTiming();
        auto table = StartedTable(seed);
        state.ResumeTiming();
        table->Deal(Common::DealType::Random);
        table->Settle();
        std::mt19937 random(uint32_t(seed++));
        for (int i = 0; i < actions; ++i)
            choose(*table, random);
        benchmark::DoNotOptimize(table->Moves());
        state.PauseTiming();
        table.reset();
        state.ResumeTiming();
    }
    state.counters["actions/s"] =
        benchmark::Counter(double(actions) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_EngineDealAndThousandActions(benchmark::State& state)
{
    DealAndActions(state, 1000);
}
BENCHMARK(BM_EngineDealAndThousandActions)->Unit(benchmark::kMillisecond);

// How the cost grows with a long game: the rate should stay that of the 1,000-action game.
void BM_EngineDealAndTenThousandActions(benchmark::State& state)
{
    DealAndActions(state, 10000);
}
BENCHMARK(BM_EngineDealAndTenThousandActions)->Unit(benchmark::kMillisecond);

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
