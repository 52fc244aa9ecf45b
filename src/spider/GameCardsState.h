#pragma once
// The saved game as a plain record: every pile's cards bottom first, the undo history, the counters and the
// game's rule switches. The engine builds it from the live table and rebuilds the table from it; the saved
// game's reader and writer turn it into text.
#include "core/Move.h"
#include "core/MoveStack.h"
#include "common/model/CardEnums.h"
#include "common/model/CardModel.h"
#include "common/model/DailyDeal.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tindra::Spider {

class CardModelsList
{
  public:
    CardModelsList() = default;
    explicit CardModelsList(std::vector<Common::CardModel> cardModelList) : _cardModelList(std::move(cardModelList)) {}

    const std::vector<Common::CardModel>& CardModelList() const { return _cardModelList; }
    void AddList(const std::vector<Common::CardModel>& cardModelList)
    {
        _cardModelList.insert(_cardModelList.end(), cardModelList.begin(), cardModelList.end());
    }

    bool operator==(const CardModelsList&) const = default;

  private:
    std::vector<Common::CardModel> _cardModelList;
};

class GameCardsState
{
  public:
    using MoveList = std::vector<std::shared_ptr<Common::Move>>;
    // Shared with the engine's undo stack: taking a record costs nothing for the history.
    using History = Common::MoveStack;

    GameCardsState() = default;
    GameCardsState(std::vector<CardModelsList> foundationModels, std::vector<CardModelsList> tableauModels,
                   CardModelsList dealerModels, std::vector<CardModelsList> extraDealerModels, History undoHistory,
                   float time, int32_t score, int32_t moves, Common::SuitCountMode suitCountMode, bool unrestrictedUndo,
                   bool unrestrictedDeal, Common::DealType dealType, Klondike::DailyDeal dailyDeal)
        : _foundationModels(std::move(foundationModels)), _tableauModels(std::move(tableauModels)),
          _dealerModels(std::move(dealerModels)), _extraDealerModels(std::move(extraDealerModels)),
          _suitCountMode(suitCountMode), _unrestrictedUndo(unrestrictedUndo), _unrestrictedDeal(unrestrictedDeal),
          _undoHistory(std::move(undoHistory)), _time(time), _score(score), _moves(moves), _dealType(dealType),
          _dailyDeal(std::move(dailyDeal))
    {
    }

    const std::vector<CardModelsList>& FoundationModels() const { return _foundationModels; }
    const std::vector<CardModelsList>& TableauModels() const { return _tableauModels; }
    const CardModelsList& DealerModels() const { return _dealerModels; }
    const std::vector<CardModelsList>& ExtraDealerModels() const { return _extraDealerModels; }
    Common::SuitCountMode SuitCountMode() const { return _suitCountMode; }
    bool UnrestrictedUndo() const { return _unrestrictedUndo; }
    bool UnrestrictedDeal() const { return _unrestrictedDeal; }
    // Most recent move first.
    const History& UndoHistory() const { return _undoHistory; }
    float Time() const { return _time; }
    int32_t Score() const { return _score; }
    int32_t Moves() const { return _moves; }
    Common::DealType DealType() const { return _dealType; }
    // All fields 0 when the game is not a daily deal.
    const Klondike::DailyDeal& DailyDeal() const { return _dailyDeal; }

  private:
    std::vector<CardModelsList> _foundationModels;
    std::vector<CardModelsList> _tableauModels;
    CardModelsList _dealerModels;
    std::vector<CardModelsList> _extraDealerModels;
    Common::SuitCountMode _suitCountMode = Common::SuitCountMode::OneSuit;
    bool _unrestrictedUndo = true;
    bool _unrestrictedDeal = true;
    History _undoHistory;
    float _time = 0;
    int32_t _score = 0;
    int32_t _moves = 0;
    Common::DealType _dealType = Common::DealType::Random;
    Klondike::DailyDeal _dailyDeal;
};

} // namespace Tindra::Spider
