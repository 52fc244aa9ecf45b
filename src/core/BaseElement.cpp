/*
 * Gathers the parts below a node once, in the constructor, and fades them with one tween per part.
 * Parts added to the node later are not in the lists, so a fade skips them. The lists hold plain
 * pointers, so the collected parts have to outlive any fade.
 */
#include "core/BaseElement.h"

#include "host/Node.h"

namespace Tindra::Common {

BaseElement::BaseElement(Host::Node& node) : _node(node)
{
    node.CollectSprites(_sprites);
    node.CollectTexts(_texts);
}

BaseElement::~BaseElement()
{
    for (Host::Tween& fade : _fades)
        fade.Kill();
}

void BaseElement::FadeIn()
{
    FadeTo(1.f);
}

void BaseElement::FadeOut()
{
    FadeTo(0.f);
}

void BaseElement::FadeTo(float alpha)
{
    // A new fade replaces one still running, so the group never fights itself.
    for (Host::Tween& fade : _fades)
        fade.Kill();
    _fades.clear();
    for (Host::Sprite* sprite : _sprites)
        _fades.push_back(Host::Tweens::Fade(*sprite, alpha, FadeSeconds));
    for (Host::TextLabel* text : _texts)
        _fades.push_back(Host::Tweens::Fade(*text, alpha, FadeSeconds));
}

Host::Vec3 BaseElement::Position() const
{
    return _node.Position();
}

void BaseElement::SetPosition(Host::Vec3 world)
{
    _node.SetPosition(world);
}

} // namespace Tindra::Common
