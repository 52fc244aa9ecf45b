#include "solver/SpiderSolver.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <queue>
#include <vector>

namespace Tindra::Solver {

namespace {

using Clock = std::chrono::steady_clock;

// Visited positions by hash, in an open-addressing table that doubles when half full, up to a ceiling.
// At the ceiling a probe that finds no room overwrites its first slot, which only costs a position being
// searched again: an absent entry never hides an unsearched one, so exhausting the search still proves
// the position lost.
class TranspositionTable
{
  public:
    TranspositionTable() { Allocate(size_t(1) << 14); }

    // True when the key was not there (it is now).
    bool Insert(uint64_t key)
    {
        key |= 1; // 0 marks an empty slot
        if (_size * 2 >= _keys.size() && _keys.size() < MaxEntries)
            Grow();
        size_t slot = size_t(key) & _mask;
        for (int probe = 0; probe < MaxProbe; ++probe, slot = (slot + 1) & _mask) {
            if (_keys[slot] == key)
                return false;
            if (_keys[slot] == 0) {
                _keys[slot] = key;
                ++_size;
                return true;
            }
        }
        _keys[size_t(key) & _mask] = key;
        return true;
    }

  private:
    static constexpr int MaxProbe = 16;
    static constexpr size_t MaxEntries = size_t(1) << 23; // 64 MB

    void Allocate(size_t capacity)
    {
        _keys.assign(capacity, 0);
        _mask = capacity - 1;
        _size = 0;
    }
    void Grow()
    {
        std::vector<uint64_t> old = std::move(_keys);
        Allocate(old.size() * 2);
        for (uint64_t key : old)
            if (key != 0)
                Insert(key);
    }

    std::vector<uint64_t> _keys;
    size_t _mask = 0;
    size_t _size = 0;
};

struct ScoredMove
{
    SolverMove move;
    int score;
};

// The moves to try from a position, best first. `sensibleOnly` leaves out what a player never needs in
// practice (splitting a run of one suit, leaving a card's natural home for another card of another suit,
// moving a whole column, a second empty column for the same run); the full pass keeps every legal move.
// A run may leave its natural home for an empty column: that is how a long run of mixed suits moves, one
// piece parked at a time, and without it four-suit deals are hardly ever solved.
void GenerateMoves(const Position& p, bool sensibleOnly, std::vector<ScoredMove>& out)
{
    const size_t first = out.size();
    int firstEmpty = -1;
    for (int c = 0; c < ColumnCount; ++c)
        if (p.CardCount(c) == 0) {
            firstEmpty = c;
            break;
        }
    for (int from = 0; from < ColumnCount; ++from) {
        const int n = p.CardCount(from);
        if (n == 0)
            continue;
        const int run = p.MovableRun(from);
        for (int count = sensibleOnly ? run : 1; count <= run; ++count) {
            const int head = p.IdAt(from, n - count);
            const int below = n - count - 1; // index of the card the head lies on, -1 for none
            const bool onFaceDown = below >= 0 && below < p.FaceDownCount(from);
            const bool onNaturalHome =
                below >= 0 && !onFaceDown && p.RankOf(p.IdAt(from, below)) == p.RankOf(head) + 1;
            for (int to = 0; to < ColumnCount; ++to) {
                if (to == from)
                    continue;
                const int m = p.CardCount(to);
                int score = 0;
                if (m == 0) {
                    if (sensibleOnly && (below < 0 || to != firstEmpty))
                        continue;
                    score = -40 + count;
                    if (below < 0)
                        score -= 100;
                } else {
                    const int top = p.IdAt(to, m - 1);
                    if (p.RankOf(top) != p.RankOf(head) + 1)
                        continue;
                    const bool sameSuit = p.SuitOf(top) == p.SuitOf(head);
                    if (sensibleOnly && onNaturalHome && !sameSuit)
                        continue;
                    if (sameSuit) {
                        const int joined = count + p.MovableRun(to);
                        score += joined >= RunLength ? 1000 : 40 + 2 * joined;
                        if (onNaturalHome && p.SuitOf(p.IdAt(from, below)) == p.SuitOf(head))
                            score -= 60; // only swaps one same-suit home for another
                    } else if (onNaturalHome) {
                        score -= 50;
                    }
                }
                if (onFaceDown)
                    score += 30 + 2 * (ColumnCount - p.FaceDownCount(from));
                else if (below < 0 && m != 0)
                    score += 25;
                out.push_back({SolverMove{int8_t(from), int8_t(to), uint8_t(count)}, score});
            }
        }
    }
    if (p.CanDealStock())
        out.push_back({SolverMove{SolverMove::Stock, 0, 0}, -200});
    std::stable_sort(out.begin() + std::ptrdiff_t(first), out.end(),
                     [](const ScoredMove& a, const ScoredMove& b) { return a.score > b.score; });
}

// The first pass's share of the node budget.
constexpr uint64_t SensibleNodes = 20000;

struct Frame
{
    Position position;
    SolverMove moveHere; // the move that led from the frame below to this one
    size_t begin = 0, next = 0, end = 0;
};

enum class PassEnd
{
    Won,
    Exhausted,
    Cut, // exhausted, but some line was cut at the depth limit
    OutOfBudget
};

struct Search
{
    const SolveBudget& budget;
    const std::atomic<bool>* cancel;
    Clock::time_point start;
    SolveResult& result;

    uint64_t nodeLimit = 0; // the current pass's share of the node budget

    bool OutOfBudget()
    {
        if (result.nodes >= nodeLimit)
            return true;
        if ((result.nodes & 255) != 0)
            return false;
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            result.cancelled = true;
            return true;
        }
        return std::chrono::duration<double>(Clock::now() - start).count() >= budget.maxSeconds;
    }

    PassEnd Run(const Position& root, bool sensibleOnly)
    {
        TranspositionTable visited;
        std::vector<Frame> frames;
        frames.reserve(size_t(budget.maxDepth) + 1);
        std::vector<ScoredMove> moves;
        bool cut = false;

        visited.Insert(root.Hash());
        frames.push_back({root, {}, 0, 0, 0});
        GenerateMoves(root, sensibleOnly, moves);
        frames.back().end = moves.size();
        while (!frames.empty()) {
            Frame& frame = frames.back();
            if (frame.next == frame.end) {
                moves.resize(frame.begin);
                frames.pop_back();
                continue;
            }
            if (OutOfBudget())
                return PassEnd::OutOfBudget;
            const SolverMove move = moves[frame.next++].move;
            ++result.nodes;
            if (int(frames.size()) > budget.maxDepth) {
                cut = true;
                continue;
            }
            Position child = frame.position;
            child.Apply(move);
            if (child.IsWon()) {
                result.line.clear();
                for (size_t i = 1; i < frames.size(); ++i)
                    result.line.push_back(frames[i].moveHere);
                result.line.push_back(move);
                return PassEnd::Won;
            }
            if (!visited.Insert(child.Hash()))
                continue;
            const size_t begin = moves.size();
            frames.push_back({child, move, begin, begin, begin});
            GenerateMoves(frames.back().position, sensibleOnly, moves);
            frames.back().end = moves.size();
        }
        return cut ? PassEnd::Cut : PassEnd::Exhausted;
    }

    // --- the phase search ---
    // Between two stock rows the player can rearrange the table at will, so the search goes phase by
    // phase: best first over the moves of one phase (by Score), then a stock row from each of the few best
    // arrangements found, and the same again after it. It cannot prove a loss (it leaves moves out), but it
    // finds wins in deals whose plain depth-first tree is far too wide.
    static constexpr int PhaseExpansions = 4000;
    static constexpr int PhaseCandidates = 4;

    struct PhaseNode
    {
        uint32_t parent;
        SolverMove move;
        int score;
    };

    // Higher is better: runs home, cards turned up, cards resting on their natural home (more for the same
    // suit), empty columns.
    static int Score(const Position& p)
    {
        int score = p.CompletedRuns() * 2000;
        for (int c = 0; c < ColumnCount; ++c) {
            const int n = p.CardCount(c), down = p.FaceDownCount(c);
            if (n == 0) {
                score += 60;
                continue;
            }
            score -= 40 * down;
            for (int i = down + 1; i < n; ++i) {
                const int below = p.IdAt(c, i - 1), above = p.IdAt(c, i);
                if (p.RankOf(below) == p.RankOf(above) + 1)
                    score += p.SuitOf(below) == p.SuitOf(above) ? 25 : 8;
                else
                    score -= 12;
            }
        }
        return score;
    }

    static void PathOf(const std::vector<PhaseNode>& nodes, uint32_t index, std::vector<SolverMove>& path)
    {
        path.clear();
        for (; index != 0; index = nodes[index].parent)
            path.push_back(nodes[index].move);
        std::reverse(path.begin(), path.end());
    }

    TranspositionTable phaseStarts;
    bool outOfBudget = false;

    // True with `line` set when a win was found from `root`.
    bool Phase(const Position& root, std::vector<SolverMove>& line)
    {
        if (outOfBudget || !phaseStarts.Insert(root.Hash()))
            return false;
        TranspositionTable seen;
        seen.Insert(root.Hash());
        std::vector<PhaseNode> nodes{{0, {}, Score(root)}};
        std::priority_queue<std::pair<int, uint32_t>> open;
        open.push({nodes[0].score, 0});
        std::vector<SolverMove> path;
        std::vector<ScoredMove> moves;
        for (int expansions = 0; !open.empty() && expansions < PhaseExpansions; ++expansions) {
            const uint32_t index = open.top().second;
            open.pop();
            PathOf(nodes, index, path);
            Position position = root;
            for (const SolverMove& move : path)
                position.Apply(move);
            moves.clear();
            GenerateMoves(position, true, moves);
            for (const ScoredMove& scored : moves) {
                if (scored.move.IsStock())
                    continue;
                if (OutOfBudget()) {
                    outOfBudget = true;
                    return false;
                }
                ++result.nodes;
                Position child = position;
                child.Apply(scored.move);
                if (child.IsWon()) {
                    line = path;
                    line.push_back(scored.move);
                    return true;
                }
                if (!seen.Insert(child.Hash()))
                    continue;
                nodes.push_back({index, scored.move, Score(child)});
                open.push({nodes.back().score, uint32_t(nodes.size() - 1)});
            }
        }
        if (root.StockRowsLeft() == 0)
            return false;
        // The best arrangements that may deal, best first; ties keep the earlier (shorter) one.
        std::vector<uint32_t> order(nodes.size());
        for (uint32_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return nodes[a].score > nodes[b].score; });
        int tried = 0;
        for (const uint32_t index : order) {
            if (tried == PhaseCandidates || outOfBudget)
                break;
            PathOf(nodes, index, path);
            Position position = root;
            for (const SolverMove& move : path)
                position.Apply(move);
            if (!position.CanDealStock())
                continue;
            ++tried;
            const SolverMove deal{SolverMove::Stock, 0, 0};
            position.Apply(deal);
            ++result.nodes;
            std::vector<SolverMove> rest;
            if (position.IsWon() || Phase(position, rest)) {
                line = path;
                line.push_back(deal);
                line.insert(line.end(), rest.begin(), rest.end());
                return true;
            }
        }
        return false;
    }
};

} // namespace

const char* VerdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Winnable:
        return "winnable";
    case Verdict::NotWinnable:
        return "not winnable";
    case Verdict::Unknown:
        break;
    }
    return "unknown";
}

SolveResult SpiderSolver::Solve(const Position& position, const SolveBudget& budget, const std::atomic<bool>* cancel)
{
    SolveResult result;
    Search search{budget, cancel, Clock::now(), result, 0, {}, false};
    const auto finish = [&](Verdict verdict) {
        result.verdict = verdict;
        result.seconds = std::chrono::duration<double>(Clock::now() - search.start).count();
        return result;
    };
    if (position.IsWon())
        return finish(Verdict::Winnable);
    // A short sensible depth-first pass settles easy deals (nearly every one-suit deal) at once; the phase
    // search takes the hard ones; the full pass, with what is left, proves losses.
    search.nodeLimit = std::min<uint64_t>(budget.maxNodes, SensibleNodes);
    PassEnd end = search.Run(position, true);
    if (end == PassEnd::Won)
        return finish(Verdict::Winnable);
    if (end == PassEnd::OutOfBudget && !result.cancelled) {
        search.nodeLimit = budget.maxNodes;
        if (search.Phase(position, result.line))
            return finish(Verdict::Winnable);
    }
    search.nodeLimit = budget.maxNodes;
    end = search.Run(position, false);
    if (end == PassEnd::Won)
        return finish(Verdict::Winnable);
    return finish(end == PassEnd::Exhausted ? Verdict::NotWinnable : Verdict::Unknown);
}

} // namespace Tindra::Solver
