/*
 * Gives one part of a card face its node, picture and drawing order. Setup is the shared path: it
 * stores suit and rank, asks the derived class's PictureFor for the picture id, then writes the
 * order.
 */
#include "core/CardView.h"

#include "core/CardSprites.h"
#include "common/model/CardIndex.h"
#include "host/Node.h"

namespace Tindra::Common {

CardView::CardView(const CardViewTemplate& viewTemplate, std::string name)
    : _node(std::make_unique<Host::Node>(std::move(name))), _startSortingOrder(viewTemplate.StartSortingOrder)
{
    _node->SetLocalPosition(viewTemplate.LocalPosition);
    _spriteRenderer = &_node->AddSprite();
    _spriteRenderer->Size = viewTemplate.Size;
}

CardView::~CardView() = default;

void CardView::Setup(CardSuit suit, CardRank rank, const CardSprites& sprites, int faceSortingOrder)
{
    _suit = suit;
    _rank = rank;
    // Needs _suit and _rank already stored, since the PictureFor overrides read the members.
    _spriteRenderer->PictureId = PictureFor(sprites);
    SetSortingOrder(faceSortingOrder);
}

void CardView::SetSortingOrder(int faceSortingOrder)
{
    // Counts from the given face order, not the current one, so repeated calls do not add up: 24
    // with a start order of 2 gives 26 each time.
    _spriteRenderer->SortingOrder = faceSortingOrder + _startSortingOrder;
}

const std::string& FaceView::PictureFor(const CardSprites& sprites) const
{
    return sprites.GetFaceSprite(_suit, _rank);
}

const std::string& RankView::PictureFor(const CardSprites& sprites) const
{
    return ColorOfSuit(_suit) == CardColor::Black ? sprites.GetBlackSprite(_rank) : sprites.GetRedSprite(_rank);
}

const std::string& SuitView::PictureFor(const CardSprites& sprites) const
{
    return sprites.GetSprite(_suit);
}

} // namespace Tindra::Common
