#pragma once
// What the hint finder reads of the Spider engine: the piles, the hint frame, the engine's node (the
// frame's resting parent) and a host for the routines that show hints across frames.
#include <vector>

namespace Tindra::Host {
class Node;
class Sprite;
class RoutineOwner;
} // namespace Tindra::Host

namespace Tindra::Common {
class Deck;
class DeckModel;
class Mover;
} // namespace Tindra::Common

namespace Tindra::Spider {

class IHints
{
  public:
    virtual ~IHints() = default;
    virtual Common::Mover& Mover() = 0;
    virtual const std::vector<Common::Deck*>& TableauCells() const = 0;
    virtual Host::Sprite& HintHighlight() = 0; // a sliced sprite; hidden under EngineNode when unused
    virtual const std::vector<Common::Deck*>& ExtraDeals() const = 0;
    virtual Common::Deck& Dealer() = 0;
    virtual Common::Deck* GetDeck(const Common::DeckModel& deckModel) = 0;
    virtual Host::Node& EngineNode() = 0;
    virtual Host::RoutineOwner& RoutineHost() = 0;
};

// The hint finder as the engine uses it: it forwards its hint operations and nothing more.
class IHintFinder
{
  public:
    virtual ~IHintFinder() = default;
    virtual void ShowHint() = 0;
    virtual void AutoHint() = 0; // the caller has cancelled what showed
    virtual void CancelHints() = 0;
    virtual void ShowCantUnrestrictedDealHint() = 0;
    virtual void ShowTapToContinueHint() = 0;
};

// An engine composed without hints (tools, rule tests) shows nothing.
class NullHintFinder final : public IHintFinder
{
  public:
    void ShowHint() override {}
    void AutoHint() override {}
    void CancelHints() override {}
    void ShowCantUnrestrictedDealHint() override {}
    void ShowTapToContinueHint() override {}
};

} // namespace Tindra::Spider
