#pragma once
// SpiderSolver: answers whether a Spider position can still be won, with full knowledge of the face-down
// cards and the stock (the usual meaning of "winnable").
//
// Three passes over the game's own moves, each with a transposition table: a short depth-first pass over
// the moves a player would sensibly make, best first (runs completed, cards uncovered, suits joined,
// columns emptied), which settles easy deals at once; a phase search (best first between two stock rows,
// then a row from each of the few best arrangements) for the hard ones; and a depth-first pass over every
// legal move, whose exhaustion proves the position lost. Node and time budgets end it with "unknown".
// Pure computation: any thread, one search per object at a time.
#include "solver/SolverPosition.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Tindra::Solver {

enum class Verdict
{
    Winnable,
    NotWinnable, // every line was tried: proved
    Unknown      // a budget ran out, or the search was cancelled
};

const char* VerdictName(Verdict verdict); // "winnable", "not winnable", "unknown"

struct SolveBudget
{
    uint64_t maxNodes = 5'000'000;
    double maxSeconds = 10.0;
    // Moves in one line; a longer line is cut (and an exhausted search that cut one proves nothing).
    int maxDepth = 1500;
};

struct SolveResult
{
    Verdict verdict = Verdict::Unknown;
    std::vector<SolverMove> line; // for Winnable: the moves from the position to the win, in order
    uint64_t nodes = 0;           // positions visited
    double seconds = 0;
    bool cancelled = false;
};

class SpiderSolver
{
  public:
    // `cancel`, when given, is polled during the search: setting it ends the search with Unknown.
    SolveResult Solve(const Position& position, const SolveBudget& budget,
                      const std::atomic<bool>* cancel = nullptr);
};

} // namespace Tindra::Solver
