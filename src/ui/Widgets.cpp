/*
 * Drives the small widgets of a window's tree: tweens for alpha and position, label and button
 * texts, on/off pairs, a shared font size, and the elements that follow the content area. The
 * wrapper objects keep references or pointers into a tree they do not own, so that tree has to
 * outlive them. Children are looked up once, in the constructors, and later calls work on what was
 * found then. When the content area changes, HandleChanges sets its offsets first and then passes
 * the followers to the anchor and height rules.
 */
#include "ui/Widgets.h"

#include "host/Localization.h"
#include "host/Log.h"
#include "host/Screen.h"

#include <algorithm>
#include <cmath>

namespace Tindra::UI {

namespace {
constexpr float FadeSeconds = 0.35f;    // the backdrop
constexpr float ElementSeconds = 0.25f; // UIElement's fades and moves
} // namespace

// --- UIFade --------------------------------------------------------------------------------------------

UIFade::UIFade(Widget& image) : _image(image)
{
    if (!_image.group)
        _image.group = AlphaGroupPart{};
    _image.group->alpha = 0;
    _image.group->blocksRaycasts = false;
    _image.onTap = [this] { HandleButtonClicked(); };
}

// Kills the tween and clears the tap handler because both capture this, while the image lives on
// in the window's tree.
UIFade::~UIFade()
{
    _tween.Kill();
    _image.onTap = nullptr;
}

void UIFade::Activate(bool value, float fadeTo)
{
    _active = value;
    _image.group->blocksRaycasts = value;
    _tween.Kill();
    const float from = _image.group->alpha, to = value ? fadeTo : 0.f;
    _tween = Host::Tweens::Value(from, to, FadeSeconds, [this](float a) { _image.group->alpha = a; })
                 .SetEase(Host::Ease::Linear)
                 .SetUnscaled();
}

int UIFade::AddOnClick(std::function<void()> handler)
{
    _onClick.emplace_back(_nextId, std::move(handler));
    return _nextId++;
}

void UIFade::RemoveOnClick(int id)
{
    std::erase_if(_onClick, [id](const auto& p) { return p.first == id; });
}

void UIFade::HandleButtonClicked()
{
    const auto handlers = _onClick; // a handler may unsubscribe
    for (const auto& [id, h] : handlers)
        h();
}

// --- UIElement -----------------------------------------------------------------------------------------

UIElement::UIElement(Widget& widget) : _widget(widget)
{
    if (!_widget.group)
        _widget.group = AlphaGroupPart{};
}

UIElement::~UIElement()
{
    _sequence.Kill();
}

// An inactive widget takes the end state at once, ignoring the delay. An active one tweens from
// its present alpha, and its interactable and raycast flags change only when the tween completes,
// so an element fading out keeps the flags it had until then.
void UIElement::Fade(float to, bool on, float delaySeconds)
{
    _sequence.Kill();
    AlphaGroupPart& g = *_widget.group;
    if (!_widget.ActiveInHierarchy()) {
        g.alpha = to, g.interactable = on, g.blocksRaycasts = on;
        return;
    }
    Widget* w = &_widget;
    _sequence = Host::Tweens::Value(g.alpha, to, ElementSeconds, [w](float a) { w->group->alpha = a; })
                    .SetDelay(delaySeconds)
                    .OnComplete([w, on] { w->group->interactable = on, w->group->blocksRaycasts = on; });
}

void UIElement::FadeIn(float delaySeconds)
{
    Fade(1, true, delaySeconds);
}

void UIElement::FadeOut(float delaySeconds)
{
    Fade(0, false, delaySeconds);
}

void UIElement::MoveToX(float x, float delaySeconds)
{
    Widget* w = &_widget;
    const float from = w->rt.anchoredPosition.x;
    Host::Tweens::Value(from, x, ElementSeconds, [w](float v) { w->rt.anchoredPosition.x = v; }).SetDelay(delaySeconds);
}

void UIElement::MoveToY(float y, float delaySeconds)
{
    Widget* w = &_widget;
    const float from = w->rt.anchoredPosition.y;
    Host::Tweens::Value(from, y, ElementSeconds, [w](float v) { w->rt.anchoredPosition.y = v; }).SetDelay(delaySeconds);
}

// --- UILabel, UIButton, UISwitcher ---------------------------------------------------------------------

UILabel::UILabel(Widget& widget) : UIElement(widget), _title(widget.Find("Title")), _value(widget.Find("Value")) {}

std::string UILabel::Value() const
{
    return _value && _value->text ? _value->text->text : std::string();
}

void UILabel::SetValue(const std::string& text)
{
    if (_value && _value->text)
        _value->text->text = text;
}

void UILabel::SetTitle(const std::string& text)
{
    if (_title && _title->text)
        _title->text->text = text;
}

// Keeps the first widget with a text part that ForEach reaches; the methods below rely on that
// part and check only the pointer.
UIButton::UIButton(Widget& widget) : _widget(widget), _label(nullptr)
{
    _widget.ForEach([this](Widget& w) {
        if (!_label && w.text)
            _label = &w;
    });
}

void UIButton::SetText(const std::string& text)
{
    if (!_label)
        return;
    if (_localize) {
        _label->text->term = text;
        _label->text->text = Host::Localization::Get(text);
    } else {
        _label->text->term.clear();
        _label->text->text = text;
    }
}

std::string UIButton::Text() const
{
    return _label ? _label->text->text : std::string();
}

UISwitcher::UISwitcher(Widget& widget) : _on(widget.Find("On")), _off(widget.Find("Off")) {}

void UISwitcher::SetIsOn(bool on)
{
    _isOn = on;
    if (_on)
        _on->active = on;
    if (_off)
        _off->active = !on;
}

// --- UIMinTextSize -------------------------------------------------------------------------------------

UIMinTextSize::UIMinTextSize(Widget& root, float fontSizeMax) : _fontSizeMax(fontSizeMax)
{
    root.ForEach([this](Widget& w) {
        if (w.text)
            _texts.push_back(&w);
    });
}

// Each text is measured on a copy, so the widgets change only in the second loop. The copy's cap
// is lifted first; otherwise the cap from an earlier SetUp would limit the result and the shared
// size could never grow again. With a maximum of 100 and fits of 80, 42 and 60, all three texts
// get the cap 42.
void UIMinTextSize::SetUp(float ppu)
{
    float smallest = _fontSizeMax;
    for (Widget* w : _texts) {
        TextPart t = *w->text;
        t.maxSize = std::max(t.minSize, _fontSizeMax);
        t.capSize = std::numeric_limits<float>::infinity();
        // Measured in its last laid-out box, shown or not.
        UILayout::FitText(t, w->localRect.width, w->localRect.height, ppu);
        smallest = std::min(smallest, t.fittedSize);
    }
    for (Widget* w : _texts)
        w->text->capSize = smallest;
}

void UIMinTextSize::SetTextsScale(float scale)
{
    for (Widget* w : _texts)
        w->rt.scale = {scale, scale};
}

float UIMinTextSize::GetTextHeight(size_t index) const
{
    if (index >= _texts.size())
        return 0;
    const TextPart& t = *_texts[index]->text;
    return t.lineHeight * float(t.lines.size());
}

void UIVersionLabel::Apply(Widget& label, const std::string& pattern, const std::string& version, int build)
{
    if (label.text)
        label.text->text =
            Host::Localization::FormatNamed(pattern, {{"VERSION", version}, {"BUILD", std::to_string(build)}});
}

// --- the content area's followers ----------------------------------------------------------------------

void UIContentUpdater::HandleChanges(Widget& root, Widget& content, Vec2 offsetMinScaled, Vec2 offsetMaxScaled,
                                     float screenWidth, Vec2 offsetMaxScaledWithoutIgnore)
{
    // The content goes first because the followers read its new offsets.
    content.rt.Stretch();
    content.rt.SetOffsetMin(offsetMinScaled);
    content.rt.SetOffsetMax(offsetMaxScaled);
    root.ForEach([&](Widget& w) {
        if (w.contentAnchor != ContentAnchor::None)
            UIContentAnchors::HandleContentChanged(w, content, screenWidth, offsetMaxScaledWithoutIgnore);
    });
    // Runs after the anchor pass, so for a widget with both settings the bottom offset set here is
    // the one that stays.
    root.ForEach([&](Widget& w) {
        if (w.heightWithContent)
            UIHeightChangeWithContent::HandleContentChanged(w, content);
    });
}

void UIContentAnchors::HandleContentChanged(Widget& f, const Widget& content, float screenWidth, Vec2 unignored)
{
    const float preferred = f.layoutElement ? f.layoutElement->preferredWidth : -1;
    const float w = preferred > 0 && preferred < screenWidth ? preferred : screenWidth;
    switch (f.contentAnchor) {
    case ContentAnchor::Right:
        if (!f.inRightUseOnlyMax)
            f.rt.anchoredPosition.x = unignored.x;
        else
            f.rt.SetOffsetMax({unignored.x, f.rt.OffsetMax().y});
        break;
    case ContentAnchor::Bottom: {
        const float minHeight = f.layoutElement ? std::max(0.f, f.layoutElement->minHeight) : 0.f;
        // A minimum height of 120 and a content bottom offset of 50 give 170.
        f.rt.sizeDelta.y = minHeight + content.rt.OffsetMin().y;
        if (preferred > 0) {
            // Leaves equal margins: 600 preferred on a screen 1000 wide gives offsets of 200 and
            // -200. A preferred width at or above the screen's gives 0 on both sides.
            f.rt.SetOffsetMin({(screenWidth - w) * 0.5f, f.rt.OffsetMin().y});
            f.rt.SetOffsetMax({(screenWidth - w) * -0.5f, f.rt.OffsetMax().y});
        }
        break;
    }
    case ContentAnchor::Top:
        f.rt.SetOffsetMax({f.rt.OffsetMax().x, content.rt.OffsetMax().y});
        break;
    default:
        Host::Log::Warning("Not supported achor type: Left");
        break;
    }
}

void UIHeightChangeWithContent::HandleContentChanged(Widget& f, const Widget& content)
{
    // A content bottom offset of 80 gives 80 when the flag is true and -80 when it is false.
    const float y = content.rt.OffsetMin().y;
    f.rt.SetOffsetMin({f.rt.OffsetMin().x, *f.heightWithContent ? y : -y});
}

// --- DeviceInfo ----------------------------------------------------------------------------------------

ScreenType DeviceInfo::ScreenTypeFor(float widthPixels, float heightPixels, float dpi)
{
    // Without a usable dpi there is no size in inches, and dividing by 0 would turn a real screen
    // into a tablet.
    if (dpi <= 0)
        return ScreenType::Phone;
    // 672 by 896 pixels at 160 dpi is 4.2 by 5.6 inches, a diagonal of 7.0, hence a tablet.
    const double w = double(widthPixels) / dpi, h = double(heightPixels) / dpi;
    // Pixels over dpi is never exact: a screen sold as 7.0 inches must not come out at 6.9999.
    return std::sqrt(w * w + h * h) + 1e-4 >= 7.0 ? ScreenType::Tablet : ScreenType::Phone;
}

ScreenType DeviceInfo::GetScreenType()
{
    return ScreenTypeFor(float(Host::Screen::Width()), float(Host::Screen::Height()), Host::Screen::Dpi());
}

} // namespace Tindra::UI
