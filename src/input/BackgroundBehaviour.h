#pragma once
// BackgroundBehaviour: the table background, one sprite that covers the camera's view with a 0.1 unit
// margin and shows the tile chosen in the settings ("table/<n>"). The event hub's background receiver:
// it registers itself for its whole life, resizes on ChangeOrientation and re-tiles on
// ChangeBackgroundType. It draws on a sorting layer below everything else on the table. Main thread only.
#include "events/IBackgroundHandledEvents.h"
#include "host/Math.h"

#include <memory>
#include <string>
#include <vector>

namespace Tindra::Host {
class Node;
class Sprite;
} // namespace Tindra::Host

namespace Tindra::Common {

// Scene values of the background.
struct BackgroundDesign
{
    std::vector<std::string> tiles; // picture ids by BackgroundType value
    int sortingLayer = -1;          // below the table's default layer
    int sortingOrder = 0;
};

class BackgroundBehaviour final : public IBackgroundHandledEvents
{
  public:
    // Shows the tile of the current setting and covers the current view at once.
    explicit BackgroundBehaviour(BackgroundDesign design);
    ~BackgroundBehaviour() override;
    BackgroundBehaviour(const BackgroundBehaviour&) = delete;
    BackgroundBehaviour& operator=(const BackgroundBehaviour&) = delete;

    // Follows the camera and sets the drawn size to the view plus 0.1 units: width 2·s/h·w + 0.1,
    // height 2·s + 0.1 (s the orthographic half-height, w and h the screen's pixels).
    void HandleChangeOrientation() override;
    // That drawn size for a half height and a screen.
    static Host::Vec2 CoverSize(float orthographicSize, int widthPixels, int heightPixels);
    // Shows the tile at the index of GameSettings::Background (nothing when the tile list is empty).
    void HandleChangeBackgroundType() override;

    Host::Node& GetNode() const { return *_node; }
    Host::Sprite& SpriteRenderer() const { return *_spriteRenderer; }

  private:
    BackgroundDesign _design;
    std::unique_ptr<Host::Node> _node;
    Host::Sprite* _spriteRenderer = nullptr;
};

} // namespace Tindra::Common
