#pragma once
// One picture part of a card face: the face picture, a rank glyph or a suit symbol. Each part keeps the
// drawing order its template gave it as an offset above the face's own order.
#include "common/model/CardEnums.h"
#include "host/Math.h"

#include <memory>
#include <string>

namespace Tindra::Host {
class Node;
class Sprite;
} // namespace Tindra::Host

namespace Tindra::Common {

class CardSprites;

// Designer values of one part of a face template.
struct CardViewTemplate
{
    Host::Vec3 LocalPosition{};
    Host::Vec2 Size{0.3f, 0.3f};
    int StartSortingOrder = 0;
};

class CardView
{
  public:
    explicit CardView(const CardViewTemplate& viewTemplate, std::string name);
    virtual ~CardView();
    CardView(const CardView&) = delete;
    CardView& operator=(const CardView&) = delete;

    Host::Node& GetNode() const { return *_node; }
    Host::Sprite& SpriteRenderer() const { return *_spriteRenderer; }
    int StartSortingOrder() const { return _startSortingOrder; }
    CardSuit Suit() const { return _suit; }
    CardRank Rank() const { return _rank; }

    // Takes the picture of this suit and rank from the style and draws at faceOrder + the start order.
    void Setup(CardSuit suit, CardRank rank, const CardSprites& sprites, int faceSortingOrder);
    void SetSortingOrder(int faceSortingOrder);

  protected:
    virtual const std::string& PictureFor(const CardSprites& sprites) const = 0;

    CardSuit _suit = CardSuit::Hearts;
    CardRank _rank = CardRank::Ace;

  private:
    std::unique_ptr<Host::Node> _node;
    Host::Sprite* _spriteRenderer = nullptr;
    int _startSortingOrder = 0;
};

// The picture of the whole face (court figures, pips).
class FaceView final : public CardView
{
  public:
    explicit FaceView(const CardViewTemplate& viewTemplate) : CardView(viewTemplate, "FaceView") {}

  protected:
    const std::string& PictureFor(const CardSprites& sprites) const override;
};

// The rank glyph: black for Clubs and Spades, red otherwise.
class RankView final : public CardView
{
  public:
    explicit RankView(const CardViewTemplate& viewTemplate) : CardView(viewTemplate, "RankView") {}

  protected:
    const std::string& PictureFor(const CardSprites& sprites) const override;
};

// The suit symbol.
class SuitView final : public CardView
{
  public:
    explicit SuitView(const CardViewTemplate& viewTemplate) : CardView(viewTemplate, "SuitView") {}

  protected:
    const std::string& PictureFor(const CardSprites& sprites) const override;
};

} // namespace Tindra::Common
