#pragma once
// Between the table and the solver: the solver's view of a saved-game record or of a fresh deal, and a
// winning line turned back into what a player does on the table (a card dragged onto a column, a tap on
// the stock pile that deals next).
#include "common/model/CardEnums.h"
#include "solver/SolverPosition.h"
#include "spider/GameCardsState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tindra::Spider {

struct SolverTable
{
    Solver::TableSnapshot snapshot;
    std::vector<int> stockPileOfRow; // the stock pile index that deals each row of the snapshot
};

// The table of a record; none (with `error` set) when it is no table the solver can hold.
std::optional<SolverTable> SolverTableOf(const GameCardsState& state, std::string& error);
// The table right after the deal of `order` (104 card indexes) in `mode`, as the game lays it out.
SolverTable SolverTableOfDeal(const std::vector<int32_t>& order, Common::SuitCountMode mode, bool unrestrictedDeal);

struct TableAction
{
    bool stock = false; // a tap on stock pile `stockPile`; otherwise card `cardId` dragged onto `column`
    int cardId = -1;
    int column = -1;
    int stockPile = -1;
};
// The line as actions from the table's position; the line must be legal there (the solver's own line).
std::vector<TableAction> TableActionsOf(const SolverTable& table, const std::vector<Solver::SolverMove>& line);

} // namespace Tindra::Spider
