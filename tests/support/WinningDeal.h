#pragma once
// A deal order that a fixed list of drags and stock deals wins in every suit mode, for tests that play a
// whole game through the real table.
//
// How the deal places cards: entry k of the order becomes card id k; the last entry is dealt first. Card k
// from the bottom of column c is entry 103 − 10k − c (columns 0–3 get six cards, 4–9 five), and the row that
// stock pile p deals gives column i entry 10p + i. Only each column's top card starts face up.
//
// The plan (runs of one suit each; "K..A" complete goes home by itself):
//   columns 0–3, 6–9 hold ascending runs bottom to top (7..Q, A..6, 8..Q, 3..7), so each feeds its cards
//   one by one, top first, and ends empty; column 4 holds five Kings, column 5 a King under four low cards.
//   Phase 1 builds four runs on column 4's Kings from those feeders, leaving two lone Kings (columns 4, 5)
//   and eight empty columns. Phase 2 deals the five stock rows: after each row the cards that did not land
//   on their run are dragged onto it, building the two lone Kings' runs and two more on Kings the first row
//   deals into columns 0 and 1.
// Suits map cleanly to two and one suits (a run of one suit stays one suit), so one order serves all modes.
#include "common/model/CardEnums.h"
#include "common/model/CardIndex.h"

#include <array>
#include <cassert>
#include <cstdint>
#include <vector>

namespace Tindra::Spider::Testing {

struct WinningStep
{
    enum class Kind
    {
        Drag, // card `cardId` onto tableau column `column`
        Deal  // a row from the stock
    };
    Kind kind;
    int cardId = -1;
    int column = -1;
};

class WinningDeal
{
  public:
    WinningDeal()
    {
        using S = Common::CardSuit;
        _order.assign(Common::SpiderCardsCount, -1);
        // The eight runs' suits: two of each suit across the two packs.
        const S P = S::Spades, Q = S::Hearts, R = S::Clubs, T = S::Diamonds;
        const S X = S::Spades, Y = S::Hearts, Z = S::Clubs, W = S::Diamonds;
        constexpr int A = 0, J = 10, Qn = 11, K = 12;

        // Columns, bottom to top.
        Column(0, {{P, 6}, {P, 7}, {P, 8}, {P, 9}, {P, J}, {P, Qn}});
        Column(1, {{P, A}, {P, 1}, {P, 2}, {P, 3}, {P, 4}, {P, 5}});
        Column(2, {{Q, 6}, {Q, 7}, {Q, 8}, {Q, 9}, {Q, J}, {Q, Qn}});
        Column(3, {{Q, A}, {Q, 1}, {Q, 2}, {Q, 3}, {Q, 4}, {Q, 5}});
        Column(4, {{X, K}, {T, K}, {R, K}, {Q, K}, {P, K}});
        Column(5, {{Y, K}, {T, A}, {T, 1}, {R, A}, {R, 1}});
        Column(6, {{R, 7}, {R, 8}, {R, 9}, {R, J}, {R, Qn}});
        Column(7, {{R, 2}, {R, 3}, {R, 4}, {R, 5}, {R, 6}});
        Column(8, {{T, 7}, {T, 8}, {T, 9}, {T, J}, {T, Qn}});
        Column(9, {{T, 2}, {T, 3}, {T, 4}, {T, 5}, {T, 6}});

        // Stock rows 0–3: X and Y get three cards a row (Q, J, 10 then 9, 8, 7 ...), Z and W two (K, Q ...).
        for (int row = 0; row < 4; ++row) {
            const int high = Qn - 3 * row;
            Stock(row, 4, X, high);
            Stock(row, 2, X, high - 1);
            Stock(row, 8, X, high - 2);
            Stock(row, 5, Y, high);
            Stock(row, 3, Y, high - 1);
            Stock(row, 9, Y, high - 2);
            Stock(row, 0, Z, K - 2 * row);
            Stock(row, 6, Z, K - 2 * row - 1);
            Stock(row, 1, W, K - 2 * row);
            Stock(row, 7, W, K - 2 * row - 1);
        }
        // Row 4: the last five cards of Z and W.
        Stock(4, 0, Z, 4);
        Stock(4, 4, Z, 3);
        Stock(4, 2, Z, 2);
        Stock(4, 6, Z, 1);
        Stock(4, 8, Z, A);
        Stock(4, 1, W, 4);
        Stock(4, 5, W, 3);
        Stock(4, 3, W, 2);
        Stock(4, 7, W, 1);
        Stock(4, 9, W, A);
        assert(Common::IsValidDealOrder(_order) && "the winning deal must use every card of two packs once");

        // Phase 1: four runs on column 4, each fed by its columns top first.
        const auto feed = [this](int from, int count) {
            for (int k = count - 1; k >= 0; --k)
                _steps.push_back({WinningStep::Kind::Drag, TableauId(from, k), 4});
        };
        feed(0, 6);
        feed(1, 6);
        feed(2, 6);
        feed(3, 6);
        feed(6, 5);
        feed(7, 5);
        _steps.push_back({WinningStep::Kind::Drag, TableauId(5, 4), 4});
        _steps.push_back({WinningStep::Kind::Drag, TableauId(5, 3), 4});
        feed(8, 5);
        feed(9, 5);
        _steps.push_back({WinningStep::Kind::Drag, TableauId(5, 2), 4});
        _steps.push_back({WinningStep::Kind::Drag, TableauId(5, 1), 4});

        // Phase 2: the stock rows.
        for (int row = 0; row < 4; ++row) {
            _steps.push_back({WinningStep::Kind::Deal});
            for (const auto& [from, to] : {std::pair{2, 4}, {3, 5}, {6, 0}, {7, 1}, {8, 4}, {9, 5}})
                _steps.push_back({WinningStep::Kind::Drag, StockId(row, from), to});
        }
        _steps.push_back({WinningStep::Kind::Deal});
        for (const auto& [from, to] : {std::pair{4, 0}, {2, 0}, {6, 0}, {8, 0}, {5, 1}, {3, 1}, {7, 1}, {9, 1}})
            _steps.push_back({WinningStep::Kind::Drag, StockId(4, from), to});
    }

    const std::vector<int32_t>& Order() const { return _order; }
    const std::vector<WinningStep>& Steps() const { return _steps; }

    static int TableauId(int column, int fromBottom) { return 103 - 10 * fromBottom - column; }
    static int StockId(int row, int column) { return 10 * row + column; }

  private:
    struct Face
    {
        Common::CardSuit suit;
        int rank;
    };
    void Column(int column, std::vector<Face> bottomToTop)
    {
        for (size_t k = 0; k < bottomToTop.size(); ++k)
            Put(TableauId(column, int(k)), bottomToTop[k]);
    }
    void Stock(int row, int column, Common::CardSuit suit, int rank) { Put(StockId(row, column), {suit, rank}); }
    void Put(int id, Face face)
    {
        assert(_order[size_t(id)] == -1 && "each position of the deal order is filled once");
        _order[size_t(id)] = Common::CardIndex(face.suit, Common::CardRank(face.rank));
    }

    std::vector<int32_t> _order;
    std::vector<WinningStep> _steps;
};

} // namespace Tindra::Spider::Testing
