#pragma once
// The face of a card: its picture parts (CardView), optional background sprites and an optional dimming
// overlay, all below one node that the card hangs under its basis.
//
// Drawing orders relative to the face order F (the card writes F = its order + 4): views F + their start
// order, overlay F + 6, background F − 1, sub-background F − 2. Setup is given the card's order + 2 and
// uses views + start, overlay + 6, backgrounds + 0, until the card's next order write.
#include "common/model/CardEnums.h"
#include "host/Math.h"

#include <memory>
#include <string>
#include <vector>

namespace Tindra::Host {
class Node;
class Sprite;
} // namespace Tindra::Host

namespace Tindra::Common {

class CardSprites;
class CardView;

class CardFace
{
  public:
    explicit CardFace(std::string name = "Face");
    ~CardFace();
    CardFace(const CardFace&) = delete;
    CardFace& operator=(const CardFace&) = delete;

    Host::Node& GetNode() const { return *_node; }

    // Building from a template: each part hangs under the face node.
    CardView& AddView(std::unique_ptr<CardView> view);
    void SetBackground(const std::string& pictureId, Host::Vec2 size);
    void SetSubBackground(const std::string& pictureId, Host::Vec2 size);
    void AddOverlay(Host::Vec2 size, const std::string& pictureId = "card/overlay",
                    Host::Color tint = {0.f, 0.f, 0.f, 0.35f});

    const std::vector<std::unique_ptr<CardView>>& Views() const { return _views; }
    Host::Sprite* Background() const { return _background; }
    Host::Sprite* SubBackground() const { return _subBackground; }
    Host::Sprite* Overlay() const { return _overlayRenderer; }
    bool HasOverlay() const { return _overlay != nullptr; }
    bool IsOverlayShown() const;
    void SetOverlayShown(bool shown); // nothing without an overlay

    // Dresses every part for the suit and rank from the style; see the header for the orders.
    void Setup(CardSuit suit, CardRank rank, const CardSprites& sprites, int sortingOrder);
    void SetSortingOrder(int faceSortingOrder);

  private:
    std::unique_ptr<Host::Node> _node;
    std::vector<std::unique_ptr<CardView>> _views;
    std::unique_ptr<Host::Node> _overlay;
    std::unique_ptr<Host::Node> _backgroundNode;
    std::unique_ptr<Host::Node> _subBackgroundNode;
    Host::Sprite* _background = nullptr;
    Host::Sprite* _subBackground = nullptr;
    Host::Sprite* _overlayRenderer = nullptr;
};

} // namespace Tindra::Common
