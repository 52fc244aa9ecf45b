#pragma once
// The table components the card engine drives but that live in the layers above the table core: the game
// clock and the two counters (scoring/), the camera fitter, the pile placer and the card factory (input/).
// The core cannot include those layers, so it speaks to them through these interfaces; the concrete classes
// derive from them. None of them is owned by the engine except the score and the move counter.
#include "common/model/CardEnums.h"
#include "common/model/CardModel.h"
#include "common/model/DeckModel.h"
#include "host/Math.h"

#include <cstdint>
#include <vector>

namespace Tindra::Common {

class Card;
class Deck;
class ICardBehaviour;

// The game clock of the current game (seconds of game time). Writes of the elapsed time announce whole
// seconds on the event hub.
class ITimer
{
  public:
    virtual ~ITimer() = default;
    virtual bool IsRunning() const = 0;
    virtual float ElapsedTime() const = 0;
    virtual void SetElapsedTime(float seconds) = 0;
    virtual void Run() = 0;
    virtual void Stop() = 0;
    virtual void Reset() = 0;
};

class IScoreSystem
{
  public:
    virtual ~IScoreSystem() = default;
    virtual int Score() const = 0;
    virtual void SetScore(int score) = 0; // bounded below by 0; announces ChangeScores
    virtual void AddScore(int addScore) = 0;
    virtual void Penalty(int penalty) = 0;
    virtual void Reset() = 0; // always announces ChangeScores(0)
};

class IMovesCount
{
  public:
    virtual ~IMovesCount() = default;
    virtual int Moves() const = 0;
    virtual void SetMoves(int moves) = 0; // announces MovesCountChanged on a change
    virtual void Reset() = 0;
};

class ICameraFit
{
  public:
    virtual ~ICameraFit() = default;
    virtual Host::Vec2 SizeInUnits() const = 0; // visible world width and height
    virtual bool IsLandscape() const = 0;
    virtual void Init() = 0;
};

class IDeckPositionManager
{
  public:
    virtual ~IDeckPositionManager() = default;
    virtual void SetDecksPositions(DeckType deckType, const std::vector<Deck*>& decks, float yOffset, bool isLandscape,
                                   bool needMirrorX, bool keepOrder) = 0;
    virtual void SetSingleDeckPosition(DeckType deckType, Deck& deck, float yOffset, bool isLandscape,
                                       bool needMirrorX) = 0;
    virtual Host::Vec3 GetPosition(DeckType deckType, float yOffset, bool isLandscape, bool needMirrorX) const = 0;
    virtual Host::Vec2 GetOffset(DeckType deckType, bool isLandscape, bool needMirrorX) const = 0;
};

// Makes the card objects of a deal and owns them until the next CreateCards.
class ICardCreator
{
  public:
    virtual ~ICardCreator() = default;
    virtual void CreateCards(ICardBehaviour& cardEngine, Deck& deck, const std::vector<int32_t>& cardsOrders,
                             SuitCountMode suitCountMode) = 0;
    virtual Card* GetCard(const CardModel& cardModel) const = 0;
    virtual void CardToStartDeck() = 0;
    virtual void HandleChangeCardFace() = 0;
    virtual void HandleChangeCardBack() = 0;
    virtual bool IsCardMove() const = 0;                    // any card's layout slide is running
    virtual const std::vector<Card*>& AllCards() const = 0; // in deal-order position (index = card id)
};

} // namespace Tindra::Common
