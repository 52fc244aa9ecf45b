/*
 * Builds the node and sprite of a card's back and swaps its picture on request.
 */
#include "core/BackView.h"

#include "host/Node.h"
#include "host/Scene.h"

namespace Tindra::Common {

BackView::BackView(Host::Vec2 size, Host::Vec3 localPosition, std::string name)
    : _node(std::make_unique<Host::Node>(std::move(name))), _templateLocalPosition(localPosition)
{
    _node->SetLocalPosition(localPosition);
    _spriteRenderer = &_node->AddSprite();
    _spriteRenderer->Size = size;
}

// Defined here because destroying the unique_ptr needs the complete Host::Node type.
BackView::~BackView() = default;

void BackView::Setup(const std::string& pictureId)
{
    _spriteRenderer->PictureId = pictureId;
    Host::Scene::MarkDirty();
}

} // namespace Tindra::Common
