/*
 * Builds a card's face from picture views and optional sprites below one node, and keeps their
 * drawing orders in step. Setup hands suit, rank and style to the views and writes an order to
 * each part present, while SetSortingOrder later rewrites the orders alone. Parts therefore have
 * to be added first: a view added after Setup has no picture until Setup runs again. The face owns
 * the nodes; the raw sprite pointers borrow from them and also tell whether a part exists.
 */
#include "core/CardFace.h"

#include "core/CardView.h"
#include "host/Node.h"

namespace Tindra::Common {

namespace {

// Offsets from the face order F = card order + Constants::Solitaire::FaceSortingOrder: the overlay draws
// at card + 10, the background at card + 3 and the sub-background at card + 2.
constexpr int OverlayOffset = 6;
constexpr int BackgroundOffset = -1;
constexpr int SubBackgroundOffset = -2;

// The caller must keep the returned node: the pointer written to sprite refers to a sprite of that
// node and owns nothing.
std::unique_ptr<Host::Node> MakePart(Host::Node& parent, const char* name, Host::Sprite*& sprite)
{
    auto node = std::make_unique<Host::Node>(name);
    node->SetParent(&parent, false);
    sprite = &node->AddSprite();
    return node;
}

} // namespace

CardFace::CardFace(std::string name) : _node(std::make_unique<Host::Node>(std::move(name))) {}

CardFace::~CardFace() = default;

CardView& CardFace::AddView(std::unique_ptr<CardView> view)
{
    view->GetNode().SetParent(_node.get(), false);
    _views.push_back(std::move(view));
    // The views are held by pointer, so this reference stays good when the vector grows with later
    // views.
    return *_views.back();
}

void CardFace::SetBackground(const std::string& pictureId, Host::Vec2 size)
{
    if (!_backgroundNode)
        _backgroundNode = MakePart(*_node, "Background", _background);
    _background->PictureId = pictureId;
    _background->Size = size;
}

void CardFace::SetSubBackground(const std::string& pictureId, Host::Vec2 size)
{
    if (!_subBackgroundNode)
        _subBackgroundNode = MakePart(*_node, "SubBackground", _subBackground);
    _subBackground->PictureId = pictureId;
    _subBackground->Size = size;
}

void CardFace::AddOverlay(Host::Vec2 size, const std::string& pictureId, Host::Color tint)
{
    if (!_overlay)
        _overlay = MakePart(*_node, "Overlay", _overlayRenderer);
    _overlayRenderer->PictureId = pictureId;
    _overlayRenderer->Size = size;
    _overlayRenderer->Tint = tint;
    // Runs on each call, so changing the picture of a shown overlay also hides it until
    // SetOverlayShown(true).
    _overlay->SetActive(false);
}

bool CardFace::IsOverlayShown() const
{
    return _overlay && _overlay->ActiveSelf();
}

void CardFace::SetOverlayShown(bool shown)
{
    if (_overlay)
        _overlay->SetActive(shown);
}

void CardFace::Setup(CardSuit suit, CardRank rank, const CardSprites& sprites, int sortingOrder)
{
    for (auto& view : _views)
        view->Setup(suit, rank, sprites, sortingOrder);
    if (_overlayRenderer)
        _overlayRenderer->SortingOrder = sortingOrder + OverlayOffset;
    if (_background)
        _background->SortingOrder = sortingOrder;
    if (_subBackground)
        _subBackground->SortingOrder = sortingOrder;
}

void CardFace::SetSortingOrder(int faceSortingOrder)
{
    for (auto& view : _views)
        view->SetSortingOrder(faceSortingOrder);
    if (_overlayRenderer)
        _overlayRenderer->SortingOrder = faceSortingOrder + OverlayOffset;
    if (_background)
        _background->SortingOrder = faceSortingOrder + BackgroundOffset;
    if (_subBackground)
        _subBackground->SortingOrder = faceSortingOrder + SubBackgroundOffset;
}

} // namespace Tindra::Common
