// The solver on its own: its verdicts against an exhaustive search on small positions, the budgets, and
// cancellation of a search and of the worker that runs it.
#include "solver/SolverWorker.h"
#include "solver/SpiderSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace Tindra::Solver {
namespace {

using Common::CardRank;
using Common::CardSuit;

// Fisher–Yates on the generator's raw draws, so that every standard library deals the same cases.
template <class T> void Shuffle(std::vector<T>& items, std::mt19937& random)
{
    for (size_t i = items.size(); i > 1; --i)
        std::swap(items[i - 1], items[random() % i]);
}

// A position with only `runs` runs still to complete (the others already home), its cards spread over
// the columns and `stockRows` stock rows at random; only each column's top card face up.
TableSnapshot SmallPosition(std::mt19937& random, int runs, int stockRows, bool unrestrictedDeal)
{
    std::vector<SolverCard> cards;
    for (int run = 0; run < runs; ++run)
        for (int rank = 0; rank < RunLength; ++rank)
            cards.push_back({int(cards.size()), run % 2 ? CardSuit::Hearts : CardSuit::Spades, CardRank(rank), true});
    Shuffle(cards, random);
    TableSnapshot snapshot;
    snapshot.completedRuns = 8 - runs;
    snapshot.unrestrictedDeal = unrestrictedDeal;
    size_t next = 0;
    for (int row = 0; row < stockRows; ++row) {
        std::array<SolverCard, ColumnCount> cardsOfRow;
        for (SolverCard& card : cardsOfRow)
            card = cards[next++];
        snapshot.stockRows.push_back(cardsOfRow);
    }
    // Every column gets one card while cards last, then the rest fall on random columns.
    for (int c = 0; c < ColumnCount && next < cards.size(); ++c)
        snapshot.columns[size_t(c)].push_back(cards[next++]);
    std::uniform_int_distribution<int> column(0, ColumnCount - 1);
    while (next < cards.size())
        snapshot.columns[size_t(column(random))].push_back(cards[next++]);
    for (auto& pile : snapshot.columns)
        if (!pile.empty())
            pile.back().faceDown = false;
    return snapshot;
}

// Every reachable position, keyed by its exact contents (not the solver's hash); none when more than
// `maxPositions` are reachable.
std::optional<bool> ExhaustivelyWinnable(const Position& root, size_t maxPositions)
{
    const auto key = [](const Position& p) {
        std::string text{char(p.StockRowsLeft()), char(p.CompletedRuns())};
        for (int c = 0; c < ColumnCount; ++c) {
            text += char(100 + p.FaceDownCount(c));
            for (int i = 0; i < p.CardCount(c); ++i)
                text += char(p.SuitOf(p.IdAt(c, i)) * RunLength + p.RankOf(p.IdAt(c, i)));
            text += '|';
        }
        return text;
    };
    std::unordered_set<std::string> seen{key(root)};
    std::vector<Position> open{root};
    while (!open.empty()) {
        const Position p = open.back();
        open.pop_back();
        if (p.IsWon())
            return true;
        for (const SolverMove& move : p.LegalMoves()) {
            Position child = p;
            child.Apply(move);
            if (seen.insert(key(child)).second)
                open.push_back(child);
            if (seen.size() > maxPositions)
                return std::nullopt;
        }
    }
    return false;
}

// Plays the line from the position; true when every move is legal and the last one wins.
bool LineWins(Position position, const std::vector<SolverMove>& line)
{
    for (const SolverMove& move : line) {
        if (!position.IsLegal(move))
            return false;
        position.Apply(move);
    }
    return position.IsWon();
}

// Every verdict the solver gives on small positions is checked: a winning line is played out, and a
// position called lost is searched exhaustively (all reachable positions, keyed by their exact contents).
TEST(SpiderSolver, WinningLinesWinAndLostPositionsAreLostOnSmallPositions)
{
    std::mt19937 random(7);
    int won = 0, lost = 0;
    for (int i = 0; i < 200; ++i) {
        const TableSnapshot snapshot = SmallPosition(random, 4 + i % 2, 0, i % 4 != 0);
        ASSERT_EQ(Position::Validate(snapshot), "");
        const Position position(snapshot);
        SolveBudget budget;
        budget.maxNodes = 20000;
        const SolveResult result = SpiderSolver().Solve(position, budget);
        if (result.verdict == Verdict::Winnable) {
            EXPECT_TRUE(LineWins(position, result.line)) << "case " << i;
            ++won;
        } else if (result.verdict == Verdict::NotWinnable) {
            EXPECT_EQ(ExhaustivelyWinnable(position, 1'000'000), std::optional<bool>(false)) << "case " << i;
            ++lost;
        }
    }
    // Both verdicts must have been checked many times, or the comparison proves little.
    EXPECT_GE(won, 40);
    EXPECT_GE(lost, 8);
}

// Two runs to go and no empty column. The tops (two Aces, Threes, Fives and Sevens, a Nine and a Ten)
// leave one move, the Nine onto the Ten, which turns up a King; after it nothing moves and the stock is
// empty, although the position looks open.
TableSnapshot LostPosition()
{
    TableSnapshot snapshot;
    snapshot.completedRuns = 6;
    int id = 0;
    const auto add = [&](int column, CardSuit suit, int rank, bool faceDown) {
        snapshot.columns[size_t(column)].push_back({id++, suit, CardRank(rank), faceDown});
    };
    const CardSuit S = CardSuit::Spades, H = CardSuit::Hearts;
    add(8, H, 12, true);
    const std::pair<CardSuit, int> hidden[] = {{S, 1},  {H, 1},  {S, 3},  {H, 3},  {S, 5},  {H, 5},  {S, 7}, {H, 7},
                                               {H, 8},  {S, 9},  {S, 10}, {H, 10}, {S, 11}, {H, 11}, {S, 12}};
    const int under[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 0, 1, 2, 3, 4, 5};
    for (size_t i = 0; i < std::size(hidden); ++i)
        add(under[i], hidden[i].first, hidden[i].second, true);
    const std::pair<CardSuit, int> tops[] = {{S, 0}, {H, 0}, {S, 2}, {H, 2}, {S, 4},
                                             {H, 4}, {S, 6}, {H, 6}, {S, 8}, {H, 9}};
    for (int c = 0; c < ColumnCount; ++c)
        add(c, tops[c].first, tops[c].second, false);
    return snapshot;
}

TEST(SpiderSolver, ProvesACraftedPositionLostAndTheExhaustiveSearchAgrees)
{
    ASSERT_EQ(Position::Validate(LostPosition()), "");
    const Position position(LostPosition());
    ASSERT_EQ(position.LegalMoves().size(), 1u);
    ASSERT_EQ(ExhaustivelyWinnable(position, 100000), std::optional<bool>(false));
    const SolveResult result = SpiderSolver().Solve(position, SolveBudget{});
    EXPECT_EQ(result.verdict, Verdict::NotWinnable);
    EXPECT_TRUE(result.line.empty());
}

// A full four-suit deal, hard enough that no small budget settles it.
TableSnapshot FullDeal(uint32_t seed)
{
    std::vector<SolverCard> cards;
    for (int pack = 0; pack < 2; ++pack)
        for (int suit = 0; suit < 4; ++suit)
            for (int rank = 0; rank < RunLength; ++rank)
                cards.push_back({int(cards.size()), CardSuit(suit), CardRank(rank), true});
    std::mt19937 random(seed);
    Shuffle(cards, random);
    TableSnapshot snapshot;
    size_t next = 0;
    for (int row = 0; row < 5; ++row) {
        std::array<SolverCard, ColumnCount> cardsOfRow;
        for (SolverCard& card : cardsOfRow)
            card = cards[next++];
        snapshot.stockRows.push_back(cardsOfRow);
    }
    for (int c = 0; c < ColumnCount; ++c) {
        for (int k = 0; k < (c < 4 ? 6 : 5); ++k)
            snapshot.columns[size_t(c)].push_back(cards[next++]);
        snapshot.columns[size_t(c)].back().faceDown = false;
    }
    return snapshot;
}

TEST(SpiderSolver, ASpentBudgetOrACancelEndsInUnknown)
{
    const Position deal(FullDeal(3));
    SolveBudget small;
    small.maxNodes = 500;
    const SolveResult capped = SpiderSolver().Solve(deal, small);
    EXPECT_EQ(capped.verdict, Verdict::Unknown);
    EXPECT_LE(capped.nodes, small.maxNodes);
    EXPECT_TRUE(capped.line.empty());

    const std::atomic<bool> cancel{true};
    const SolveResult cancelled = SpiderSolver().Solve(deal, SolveBudget{}, &cancel);
    EXPECT_EQ(cancelled.verdict, Verdict::Unknown);
    EXPECT_TRUE(cancelled.cancelled);
}

// The worker's answers arrive through a queue the test drains, as the frame loop drains the dispatcher.
class PostedQueue
{
  public:
    SolverWorker::Poster Poster()
    {
        return [this](std::function<void()> work) {
            std::lock_guard lock(_mutex);
            _work.push_back(std::move(work));
            _posted.notify_all();
        };
    }
    // Runs posted jobs here, waiting for more, until `done` holds.
    void RunUntil(const std::function<bool()>& done)
    {
        while (!done()) {
            std::unique_lock lock(_mutex);
            _posted.wait(lock, [this] { return !_work.empty(); });
            std::function<void()> work = std::move(_work.front());
            _work.pop_front();
            lock.unlock();
            work();
        }
    }
    void RunAll()
    {
        std::unique_lock lock(_mutex);
        std::deque<std::function<void()>> work = std::move(_work);
        _work.clear();
        lock.unlock();
        for (auto& job : work)
            job();
    }

  private:
    std::mutex _mutex;
    std::condition_variable _posted;
    std::deque<std::function<void()>> _work;
};

TEST(SolverWorker, AnswersOnThePostingThreadAndDropsWhatWasCancelledOrReplaced)
{
    PostedQueue queue;
    std::vector<Verdict> answers;
    {
        SolverWorker worker(queue.Poster());
        SolveBudget endless;
        endless.maxNodes = UINT64_MAX;
        endless.maxSeconds = 1e9;
        // A hard deal replaced by an easy position: only the easy answer arrives.
        worker.Start(Position(FullDeal(11)), endless, [&](const SolveResult& r) { answers.push_back(r.verdict); });
        EXPECT_TRUE(worker.IsBusy());
        worker.Start(Position(LostPosition()), SolveBudget{},
                     [&](const SolveResult& r) { answers.push_back(r.verdict); });
        queue.RunUntil([&] { return !worker.IsBusy(); });
        queue.RunAll();
        EXPECT_EQ(answers, std::vector<Verdict>{Verdict::NotWinnable});
        EXPECT_FALSE(worker.IsBusy());

        // A cancelled search never answers, even when its job was already posted.
        worker.Start(Position(FullDeal(12)), endless, [&](const SolveResult& r) { answers.push_back(r.verdict); });
        worker.Cancel();
        EXPECT_FALSE(worker.IsBusy());
        queue.RunAll();
        EXPECT_EQ(answers.size(), 1u);

        // A search still running when the worker goes away is stopped and never answers.
        worker.Start(Position(FullDeal(13)), endless, [&](const SolveResult& r) { answers.push_back(r.verdict); });
    }
    queue.RunAll();
    EXPECT_EQ(answers.size(), 1u);
}

TEST(SolverPosition, RefusesSnapshotsItCannotHold)
{
    TableSnapshot twice = LostPosition();
    twice.columns[5].push_back(twice.columns[4].front());
    EXPECT_NE(Position::Validate(twice), "");

    TableSnapshot hiddenOverOpen = LostPosition();
    hiddenOverOpen.columns[3].push_back({50, CardSuit::Spades, CardRank::Two, true});
    EXPECT_NE(Position::Validate(hiddenOverOpen), "");

    TableSnapshot badId = LostPosition();
    badId.columns[3].push_back({104, CardSuit::Spades, CardRank::Two, false});
    EXPECT_NE(Position::Validate(badId), "");
}

} // namespace
} // namespace Tindra::Solver
