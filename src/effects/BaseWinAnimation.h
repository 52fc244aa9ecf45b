#pragma once
// The base of the cards' win animations. An animation takes the cards off the given piles, flies them under
// its own node, and at the end puts every one of them into the finish pile and calls back, once, whether it
// ran to its end or was skipped. Each object is reused for every win.
#include "core/EngineHooks.h"
#include "host/Math.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Tindra::Host {
class Node;
}

namespace Tindra::Common {

class Deck;

class BaseWinAnimation
{
  public:
    BaseWinAnimation();
    virtual ~BaseWinAnimation();
    BaseWinAnimation(const BaseWinAnimation&) = delete;
    BaseWinAnimation& operator=(const BaseWinAnimation&) = delete;

    virtual WinAnimationType Type() const = 0;
    // `target` is where the cards fly to, for the animations that need one.
    virtual void PlayAnimation(const std::vector<Deck*>& decks, Deck& finishDeck, std::function<void()> onFinished,
                               std::optional<Host::Vec3> target) = 0;
    virtual void Complete() = 0; // skip: every card to the finish pile at once; nothing when idle
    virtual void HandleChangeOrientation() = 0;

    // The cards fly under this node (at the world origin, unless the composition places it).
    Host::Node& GetNode() const { return *_node; }

  private:
    std::unique_ptr<Host::Node> _node;
};

} // namespace Tindra::Common
