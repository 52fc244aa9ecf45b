#pragma once
// Move: one change the player made to the table, as a plain record that carries itself out and back.
// The public fields, in this order, are what a saved game stores. Piles and cards are named by their
// models and resolved through the table (IMoveContext) when the move runs.
#include "core/MoveType.h"
#include "common/model/CardModel.h"
#include "common/model/DeckModel.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Tindra::Common {

class Deck;
class IMoveContext;

using CardModelList = std::vector<CardModel>;

// Held by std::shared_ptr: a stock deal keeps its record alive until the row has landed.
class Move : public std::enable_shared_from_this<Move>
{
  public:
    Move() = default;
    // Copies every field; the copy shares the Cards list and the pile models (identity is what
    // MoveComparer compares).
    Move(const Move& move) = default;
    Move& operator=(const Move& move) = default;
    virtual ~Move() = default;

    // The cards moved, lowest first; null for a stock deal.
    std::shared_ptr<CardModelList> Cards;
    // For a stock deal both name the stock pile.
    std::shared_ptr<DeckModel> SourceDeck;
    std::shared_ptr<DeckModel> TargetDeck;
    int32_t CardIndex = 0; // target position of a Single move; always 0 in Spider
    MoveType Type = MoveType::Single;
    int32_t OldIndex = 0;          // position of the first moved card in the source, written when the move executes
    bool IsOnFaceDownCard = false; // the move uncovers a face-down card in the source
    bool IsWasWinStack = false;    // executing it completed at least one run that went to a foundation
    // Stock deal only: the columns whose runs were completed, in the order they were sent.
    std::vector<std::shared_ptr<DeckModel>> WinStackDecks;
    // One entry per completed run: 1 when the card just below the run was face down at completion.
    std::vector<int32_t> IsWinStackOnFaceDownCardList;

    virtual void Execute(IMoveContext& cardEngine);
    virtual void Undo(IMoveContext& cardEngine);

    // True when the column ends in a completed same-suit run, King (lowest) to Ace (top).
    static bool CheckHaveWinStack(const Deck& deck);

  private:
    void ResetWinStackRecord();
    // Records whether the card below the completed run on `column` is face down and flies the run away.
    void SendWinStack(Deck& column, Deck& foundation);
    void DealOneFinished(IMoveContext& cardEngine);
    void ExecuteStack(IMoveContext& cardEngine, bool checkWinStack);
    void UndoStack(IMoveContext& cardEngine);
};

} // namespace Tindra::Common
