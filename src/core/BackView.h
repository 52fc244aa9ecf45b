#pragma once
// The back of a card: one sprite ("back/<n>") hung under the card's basis at the template's position.
#include "host/Math.h"

#include <memory>
#include <string>

namespace Tindra::Host {
class Node;
class Sprite;
} // namespace Tindra::Host

namespace Tindra::Common {

class BackView
{
  public:
    BackView(Host::Vec2 size, Host::Vec3 localPosition = {}, std::string name = "Back");
    ~BackView();
    BackView(const BackView&) = delete;
    BackView& operator=(const BackView&) = delete;

    Host::Node& GetNode() const { return *_node; }
    Host::Sprite& SpriteRenderer() const { return *_spriteRenderer; }
    Host::Vec3 TemplateLocalPosition() const { return _templateLocalPosition; }
    void Setup(const std::string& pictureId);

  private:
    std::unique_ptr<Host::Node> _node;
    Host::Sprite* _spriteRenderer = nullptr;
    Host::Vec3 _templateLocalPosition;
};

} // namespace Tindra::Common
