/*
 * Holds a Spider table as small arrays of card ids and plays moves on it for a search. A snapshot
 * that passes Validate becomes columns, stock rows and suit and rank tables indexed by id; Apply
 * then changes only the columns and the counters of dealt rows and completed runs. MovableRun and
 * CanDealStock decide what is legal, both for IsLegal and for LegalMoves. In each column the first
 * `down` cards are the face-down ones, and TurnUpTop keeps the top card face up.
 */
#include "solver/SolverPosition.h"

#include <cassert>

namespace Tindra::Solver {

namespace {

// More than 90 cards home (seven runs) lifts the restricted deal rule, as in the game.
constexpr int RunsThatLiftTheDealRule = 7;

// Each step can be undone on 64 bits, so different inputs never give the same output; Hash uses it
// to spread small differences over the whole word.
uint64_t Mix(uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

} // namespace

// Returns the first problem found. Unique ids in 0..103 also mean that no column can outgrow its
// array, which is why later code appends cards without a bounds check.
std::string Position::Validate(const TableSnapshot& snapshot)
{
    std::array<bool, MaxCards> seen{};
    const auto take = [&seen](const SolverCard& card) -> std::string {
        if (card.id < 0 || card.id >= MaxCards)
            return "card id " + std::to_string(card.id) + " lies outside 0..103";
        if (seen[size_t(card.id)])
            return "card id " + std::to_string(card.id) + " appears twice";
        if (int(card.rank) < 0 || int(card.rank) >= RunLength || int(card.suit) < 0 || int(card.suit) > 3)
            return "card id " + std::to_string(card.id) + " has no valid suit or rank";
        seen[size_t(card.id)] = true;
        return {};
    };
    for (int c = 0; c < ColumnCount; ++c) {
        bool faceUpSeen = false;
        for (const SolverCard& card : snapshot.columns[size_t(c)]) {
            if (std::string error = take(card); !error.empty())
                return error;
            if (card.faceDown && faceUpSeen)
                return "column " + std::to_string(c) + " has a face-down card over a face-up one";
            faceUpSeen = faceUpSeen || !card.faceDown;
        }
    }
    if (snapshot.stockRows.size() > size_t(MaxStockRows))
        return "more than " + std::to_string(MaxStockRows) + " stock rows";
    for (const auto& row : snapshot.stockRows)
        for (const SolverCard& card : row)
            if (std::string error = take(card); !error.empty())
                return error;
    if (snapshot.completedRuns < 0 || snapshot.completedRuns > MaxCards / RunLength)
        return "the completed runs lie outside 0..8";
    return {};
}

Position::Position(const TableSnapshot& snapshot)
{
    assert(Validate(snapshot).empty() && "a solver position needs a valid snapshot (Position::Validate)");
    const auto note = [this](const SolverCard& card) {
        _suit[size_t(card.id)] = uint8_t(card.suit);
        _rank[size_t(card.id)] = uint8_t(card.rank);
        return uint8_t(card.id);
    };
    for (int c = 0; c < ColumnCount; ++c) {
        Column& column = _columns[size_t(c)];
        for (const SolverCard& card : snapshot.columns[size_t(c)]) {
            column.ids[column.count++] = note(card);
            column.down += card.faceDown ? 1 : 0;
        }
        TurnUpTop(c);
    }
    for (const auto& row : snapshot.stockRows) {
        for (int c = 0; c < ColumnCount; ++c)
            _stock[_stockRows][size_t(c)] = note(row[size_t(c)]);
        ++_stockRows;
    }
    _completed = uint8_t(snapshot.completedRuns);
    _unrestrictedDeal = snapshot.unrestrictedDeal;
}

int Position::MovableRun(int column) const
{
    const Column& col = _columns[size_t(column)];
    if (col.count == 0)
        return 0;
    int run = 1;
    const int suit = _suit[col.ids[col.count - 1]];
    // Stopping at `down` keeps hidden cards out of the run. With 9, 8, 7 of one suit above a 10 of
    // another, the suit test ends the run at 3.
    for (int i = col.count - 2; i >= col.down; --i) {
        const int id = col.ids[size_t(i)], above = col.ids[size_t(i + 1)];
        if (_suit[size_t(id)] != suit || _rank[size_t(id)] != _rank[size_t(above)] + 1)
            break;
        ++run;
    }
    return run;
}

bool Position::CanDealStock() const
{
    if (StockRowsLeft() == 0)
        return false;
    if (_unrestrictedDeal || _completed >= RunsThatLiftTheDealRule)
        return true;
    for (const Column& column : _columns)
        if (column.count == 0)
            return false;
    return true;
}

// Cards leave the columns only as complete runs, so the run counter is not needed: no stock and no
// cards in the columns is enough.
bool Position::IsWon() const
{
    if (StockRowsLeft() != 0)
        return false;
    for (const Column& column : _columns)
        if (column.count != 0)
            return false;
    return true;
}

int Position::HeadId(const SolverMove& move) const
{
    const Column& col = _columns[size_t(move.from)];
    return col.ids[size_t(col.count - move.count)];
}

bool Position::IsLegal(const SolverMove& move) const
{
    if (move.IsStock())
        return CanDealStock();
    if (move.from < 0 || move.from >= ColumnCount || move.to < 0 || move.to >= ColumnCount || move.from == move.to)
        return false;
    // Must come before HeadId, whose index needs a count that fits the column. An empty source has
    // a run of 0, so every count fails here.
    if (move.count < 1 || move.count > MovableRun(move.from))
        return false;
    const Column& target = _columns[size_t(move.to)];
    if (target.count == 0)
        return true;
    // Ranks start at 0 for the Ace, so a King (12) would need a 13 and can go only to an empty
    // column.
    return _rank[target.ids[target.count - 1]] == _rank[size_t(HeadId(move))] + 1;
}

std::vector<SolverMove> Position::LegalMoves() const
{
    std::vector<SolverMove> moves;
    for (int from = 0; from < ColumnCount; ++from) {
        const int run = MovableRun(from);
        for (int count = 1; count <= run; ++count)
            for (int to = 0; to < ColumnCount; ++to) {
                const SolverMove move{int8_t(from), int8_t(to), uint8_t(count)};
                if (IsLegal(move))
                    moves.push_back(move);
            }
    }
    if (CanDealStock())
        moves.push_back({SolverMove::Stock, 0, 0});
    return moves;
}

bool Position::TopIsCompleteRun(int column) const
{
    const Column& col = _columns[size_t(column)];
    // Keeps the index below from going negative and face-down cards out of the run: 15 cards with
    // 3 face down leave 12, too few.
    if (col.count - col.down < RunLength)
        return false;
    const int suit = _suit[col.ids[col.count - 1]];
    for (int passed = 0; passed < RunLength; ++passed) {
        const int id = col.ids[size_t(col.count - 1 - passed)];
        if (_rank[size_t(id)] != passed || _suit[size_t(id)] != suit)
            return false;
    }
    return true;
}

void Position::RemoveCompleteRun(int column)
{
    _columns[size_t(column)].count = uint8_t(_columns[size_t(column)].count - RunLength);
    ++_completed;
    TurnUpTop(column);
}

void Position::TurnUpTop(int column)
{
    Column& col = _columns[size_t(column)];
    // Moves never take face-down cards, so `down` is at most `count` here, and an emptied column
    // already has 0. With 4 cards left and `down` 4, it becomes 3.
    if (col.count > 0 && col.down >= col.count)
        col.down = uint8_t(col.count - 1);
}

void Position::Apply(const SolverMove& move)
{
    assert(IsLegal(move) && "Position::Apply takes only legal moves (IsLegal)");
    if (move.IsStock()) {
        const auto& row = _stock[_stockDealt++];
        for (int c = 0; c < ColumnCount; ++c) {
            Column& col = _columns[size_t(c)];
            col.ids[col.count++] = row[size_t(c)];
        }
        // A dealt Ace can complete a run when it lands on King to Two of its suit.
        for (int c = 0; c < ColumnCount; ++c)
            if (TopIsCompleteRun(c))
                RemoveCompleteRun(c);
        return;
    }
    Column& source = _columns[size_t(move.from)];
    Column& target = _columns[size_t(move.to)];
    const int first = source.count - move.count;
    for (int k = 0; k < move.count; ++k)
        target.ids[target.count++] = source.ids[size_t(first + k)];
    source.count = uint8_t(first);
    TurnUpTop(move.from);
    if (TopIsCompleteRun(move.to))
        RemoveCompleteRun(move.to);
}

uint64_t Position::Hash() const
{
    // The undealt cards and the deal rule are left out, so hashes compare only between positions
    // reached from the same snapshot, where the number of dealt rows fixes the remaining stock.
    // Two rows and 3 runs give 2 * 131 + 3 = 265 before the constant.
    uint64_t hash = Mix(uint64_t(_stockDealt) * 131 + _completed + 0x9e3779b97f4a7c15ULL);
    for (int c = 0; c < ColumnCount; ++c) {
        const Column& col = _columns[size_t(c)];
        // The column number is part of the seed because the XOR below ignores order and would
        // cancel two equal columns.
        uint64_t h = 0x243f6a8885a308d3ULL + uint64_t(c) * 0x13198a2e03707344ULL + col.down;
        for (int i = 0; i < col.count; ++i) {
            const int id = col.ids[size_t(i)];
            // Suit and rank become a number from 1 to 52: suit 2 with rank 4 gives 2 * 13 + 4 + 1
            // = 31. Multiplying after each card makes the order of the cards matter.
            h = (h ^ uint64_t(_suit[size_t(id)] * RunLength + _rank[size_t(id)] + 1)) * 0x100000001b3ULL;
        }
        hash ^= Mix(h + col.count);
    }
    return hash;
}

} // namespace Tindra::Solver
