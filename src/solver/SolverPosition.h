#pragma once
// The solver's own compact Spider position: ten columns of card ids (face-down cards always at the bottom),
// the stock rows still to deal, the runs already completed and the game's deal rule. It knows every card,
// face down or not: "winnable" always means with full knowledge of the hidden cards and the stock.
//
// Moves follow the game's rules: a run of one suit descending by one moves as a whole or from any of its
// cards; it may land on a card one rank above its lowest card (any suit) or on an empty column; a stock row
// gives one card to every column and may be dealt only when the game's deal rule allows it (unrestricted,
// or no column empty, or seven runs complete). Thirteen cards King to Ace of one suit on top of a column
// leave it at once, and a face-down card that comes to the top is turned up.
#include "common/model/CardEnums.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Tindra::Solver {

inline constexpr int ColumnCount = 10;
inline constexpr int RunLength = 13;
inline constexpr int MaxCards = 104;
inline constexpr int MaxStockRows = 10;

// One card as the game hands it over: its id (position in the deal order), suit, rank and face.
struct SolverCard
{
    int id = 0;
    Common::CardSuit suit = Common::CardSuit::Spades;
    Common::CardRank rank = Common::CardRank::Ace;
    bool faceDown = false;
};

// What the game knows of a table: columns bottom first, the stock rows in the order they will be dealt
// (element i of a row goes to column i), the runs already in the foundation and the deal rule.
struct TableSnapshot
{
    std::array<std::vector<SolverCard>, ColumnCount> columns;
    std::vector<std::array<SolverCard, ColumnCount>> stockRows;
    int completedRuns = 0;
    bool unrestrictedDeal = true;
};

// A move: `count` cards from the top of column `from` onto column `to`, or a stock row (from = Stock).
struct SolverMove
{
    static constexpr int8_t Stock = -1;
    int8_t from = 0;
    int8_t to = 0;
    uint8_t count = 0;

    bool IsStock() const { return from == Stock; }
    bool operator==(const SolverMove&) const = default;
};

class Position
{
  public:
    Position() = default;
    // Empty text when the snapshot is a table this solver can hold (ids 0..103 each at most once, face-down
    // cards only under face-up ones, at most ten stock rows); otherwise why not.
    static std::string Validate(const TableSnapshot& snapshot);
    // The snapshot must be valid (Validate); a bad one is the caller's bug.
    explicit Position(const TableSnapshot& snapshot);

    int CardCount(int column) const { return _columns[size_t(column)].count; }
    int FaceDownCount(int column) const { return _columns[size_t(column)].down; }
    // The card at `index` from the bottom of the column.
    int IdAt(int column, int index) const { return _columns[size_t(column)].ids[size_t(index)]; }
    int SuitOf(int id) const { return _suit[size_t(id)]; }
    int RankOf(int id) const { return _rank[size_t(id)]; }
    int StockRowsLeft() const { return _stockRows - _stockDealt; }
    int CompletedRuns() const { return _completed; }
    bool UnrestrictedDeal() const { return _unrestrictedDeal; }

    // The top cards of the column that move together: a one-suit descent ending at the top card.
    int MovableRun(int column) const;
    bool CanDealStock() const;
    bool IsWon() const;
    // Every move the game allows here, in a fixed order: column moves by source, count and target, then
    // the stock row.
    std::vector<SolverMove> LegalMoves() const;
    bool IsLegal(const SolverMove& move) const;
    // Plays a legal move (IsLegal), with the completed runs leaving and the uncovered cards turned up.
    void Apply(const SolverMove& move);
    // Equal for positions that are the same game: cards compare by suit and rank, not by id, since the
    // two copies of a card are interchangeable.
    uint64_t Hash() const;
    // The id of the lowest card that a column move picks up.
    int HeadId(const SolverMove& move) const;

  private:
    struct Column
    {
        uint8_t count = 0;
        uint8_t down = 0;
        std::array<uint8_t, MaxCards> ids{};
    };
    bool TopIsCompleteRun(int column) const;
    void RemoveCompleteRun(int column);
    void TurnUpTop(int column);

    std::array<Column, ColumnCount> _columns{};
    std::array<std::array<uint8_t, ColumnCount>, MaxStockRows> _stock{};
    std::array<uint8_t, MaxCards> _suit{};
    std::array<uint8_t, MaxCards> _rank{};
    uint8_t _stockRows = 0;
    uint8_t _stockDealt = 0;
    uint8_t _completed = 0;
    bool _unrestrictedDeal = true;
};

} // namespace Tindra::Solver
