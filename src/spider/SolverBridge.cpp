/*
 * Turns a table into the snapshot the solver searches, and a solver line back into table actions.
 * The snapshot comes from a saved record, which may be refused, or from a deal order, laid out by
 * arithmetic. Both routes note which stock pile deals each snapshot row; TableActionsOf needs that
 * list, so it must get the table the line was solved from.
 */
#include "spider/SolverBridge.h"

#include "common/model/CardIndex.h"

namespace Tindra::Spider {

using Solver::ColumnCount;
using Solver::SolverCard;

namespace {

SolverCard ToSolver(const Common::CardModel& card)
{
    return SolverCard{card.Id(), card.Suit(), card.Rank(), card.IsFaceDown()};
}

} // namespace

std::optional<SolverTable> SolverTableOf(const GameCardsState& state, std::string& error)
{
    SolverTable table;
    if (state.TableauModels().size() != size_t(ColumnCount)) {
        error = "the table has no ten columns";
        return std::nullopt;
    }
    if (!state.DealerModels().CardModelList().empty()) {
        error = "the deal has not finished";
        return std::nullopt;
    }
    for (int c = 0; c < ColumnCount; ++c)
        for (const Common::CardModel& card : state.TableauModels()[size_t(c)].CardModelList())
            table.snapshot.columns[size_t(c)].push_back(ToSolver(card));
    // The game deals from the first stock pile that has cards, its top card to column 0.
    for (size_t p = 0; p < state.ExtraDealerModels().size(); ++p) {
        const std::vector<Common::CardModel>& pile = state.ExtraDealerModels()[p].CardModelList();
        // Spent piles are skipped, so row and pile numbers can differ: with piles 0 and 1 empty,
        // row 0 comes from pile 2.
        if (pile.empty())
            continue;
        if (pile.size() != size_t(ColumnCount)) {
            error = "stock pile " + std::to_string(p) + " does not hold one card per column";
            return std::nullopt;
        }
        // The list ends with the top card, so row[0] takes pile[9] and row[9] takes pile[0].
        std::array<SolverCard, ColumnCount> row;
        for (int i = 0; i < ColumnCount; ++i)
            row[size_t(i)] = ToSolver(pile[pile.size() - 1 - size_t(i)]);
        table.snapshot.stockRows.push_back(row);
        table.stockPileOfRow.push_back(int(p));
    }
    int home = 0;
    for (const CardModelsList& cell : state.FoundationModels())
        home += int(cell.CardModelList().size());
    table.snapshot.completedRuns = home / Solver::RunLength;
    table.snapshot.unrestrictedDeal = state.UnrestrictedDeal();
    // An empty text means the snapshot is accepted, so success also clears whatever the caller's
    // error held.
    error = Solver::Position::Validate(table.snapshot);
    if (!error.empty())
        return std::nullopt;
    return table;
}

SolverTable SolverTableOfDeal(const std::vector<int32_t>& order, Common::SuitCountMode mode, bool unrestrictedDeal)
{
    // The id is the card's place in the order, whatever the mode; the order must hold all 104
    // entries, as the lookup does not check.
    const auto card = [&](int id, bool faceDown) {
        const int32_t index = Common::ChangeIndexWithSuitCount(mode, order[size_t(id)]);
        return SolverCard{id, Common::SuitOfIndex(index), Common::RankOfIndex(index), faceDown};
    };
    SolverTable table;
    // Card k from the bottom of column c is entry 103 − 10k − c: the deal goes pass by pass from the
    // order's end, columns 0–3 getting six cards and the others five, only the top one face up.
    for (int c = 0; c < ColumnCount; ++c) {
        // Column 0 runs from entry 103 to 53 on top, column 4 from 99 to 59. Together the columns
        // use entries 50 to 103, leaving 0 to 49 for the stock.
        const int height = c < 4 ? 6 : 5;
        for (int k = 0; k < height; ++k)
            table.snapshot.columns[size_t(c)].push_back(card(103 - 10 * k - c, k != height - 1));
    }
    // Stock pile p deals entry 10p + i to column i.
    for (int p = 0; p < 5; ++p) {
        std::array<SolverCard, ColumnCount> row;
        for (int i = 0; i < ColumnCount; ++i)
            row[size_t(i)] = card(10 * p + i, true);
        table.snapshot.stockRows.push_back(row);
        table.stockPileOfRow.push_back(p);
    }
    table.snapshot.unrestrictedDeal = unrestrictedDeal;
    return table;
}

std::vector<TableAction> TableActionsOf(const SolverTable& table, const std::vector<Solver::SolverMove>& line)
{
    std::vector<TableAction> actions;
    Solver::Position position(table.snapshot);
    int rowsDealt = 0;
    for (const Solver::SolverMove& move : line) {
        TableAction action;
        if (move.IsStock()) {
            action.stock = true;
            action.stockPile = table.stockPileOfRow[size_t(rowsDealt++)];
        } else {
            // Read before Apply below, because the move refers to the position it starts from.
            action.cardId = position.HeadId(move);
            action.column = move.to;
        }
        actions.push_back(action);
        position.Apply(move);
    }
    return actions;
}

} // namespace Tindra::Spider
