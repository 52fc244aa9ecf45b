#pragma once
// A group of every sprite and text label below one node, collected when the element is made: fades the
// whole group in or out together. The base of the blinking label; cards do not use it.
#include "common/Constants.h"
#include "host/Math.h"
#include "host/Tween.h"

#include <vector>

namespace Tindra::Host {
class Node;
class Sprite;
class TextLabel;
} // namespace Tindra::Host

namespace Tindra::Common {

class BaseElement
{
  public:
    static constexpr float FadeSeconds = Constants::UI::FadeTime;

    explicit BaseElement(Host::Node& node); // the node outlives the element
    virtual ~BaseElement();

    void FadeIn();  // every part to opacity 1 over FadeSeconds
    void FadeOut(); // every part to opacity 0 over FadeSeconds
    Host::Vec3 Position() const;
    void SetPosition(Host::Vec3 world);
    Host::Node& GetNode() const { return _node; }

  protected:
    Host::Node& _node;
    std::vector<Host::Sprite*> _sprites;
    std::vector<Host::TextLabel*> _texts;

  private:
    void FadeTo(float alpha);
    std::vector<Host::Tween> _fades;
};

} // namespace Tindra::Common
