#pragma once
// The small widgets every window uses, each a view over an element of a window's tree (the element is
// owned by the window): UIFade (the backdrop), UIElement (fades and moves through its alpha group),
// UILabel (title and value), UIButton (its label text), UISwitcher (on/off objects), UIColorTintButton
// (the tint reaches every graphic under it), UIMinTextSize (one shared best-fit size), UIVersionLabel,
// the content area's followers (UIContentUpdater, UIContentAnchors, UIHeightChangeWithContent) and
// DeviceInfo. Main thread only.
#include "host/Tween.h"
#include "ui/UITypes.h"
#include "ui/Widget.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Tindra::UI {

class UIFade
{
  public:
    explicit UIFade(Widget& image);
    ~UIFade();
    // value: catch taps from now on (true) or not; the alpha tweens to fadeTo (true) or 0 over 0.35 s,
    // linear, unscaled.
    void Activate(bool value, float fadeTo);
    int AddOnClick(std::function<void()> handler);
    void RemoveOnClick(int id);
    void HandleButtonClicked();
    Widget& Image() const { return _image; }
    bool IsActive() const { return _active; }

  private:
    Widget& _image;
    bool _active = false;
    Host::Tween _tween;
    std::vector<std::pair<int, std::function<void()>>> _onClick;
    int _nextId = 1;
};

class UIElement
{
  public:
    explicit UIElement(Widget& widget);
    virtual ~UIElement();
    void FadeIn(float delaySeconds = 0);
    void FadeOut(float delaySeconds = 0);
    void MoveToX(float x, float delaySeconds = 0);
    void MoveToY(float y, float delaySeconds = 0);
    bool Interactable() const { return _widget.group->interactable; }
    void SetInteractable(bool value) { _widget.group->interactable = value; }
    bool Active() const { return _widget.active; }
    void SetActive(bool value) { _widget.active = value; }
    float XPosition() const { return _widget.rt.anchoredPosition.x; }
    Widget& GetWidget() const { return _widget; }

  private:
    void Fade(float to, bool on, float delaySeconds);
    Widget& _widget;
    Host::Tween _sequence;
};

class UILabel : public UIElement
{
  public:
    explicit UILabel(Widget& widget); // children "Title" and "Value", each a label
    std::string Value() const;
    void SetValue(const std::string& text);
    void SetTitle(const std::string& text);

  private:
    Widget* _title;
    Widget* _value;
};

class UIButton
{
  public:
    explicit UIButton(Widget& widget); // its label: the first label under it
    // With a term binding the term is set (and localised), else the label's text.
    void SetText(const std::string& text);
    void BindTerm(bool on) { _localize = on; }
    std::string Text() const;

  private:
    Widget& _widget;
    Widget* _label;
    bool _localize = false;
};

class UISwitcher
{
  public:
    explicit UISwitcher(Widget& widget); // children "On" and "Off"
    bool IsOn() const { return _isOn; }
    void SetIsOn(bool on);

  private:
    Widget* _on;
    Widget* _off;
    bool _isOn = false;
};

class UIColorTintButton
{
  public:
    explicit UIColorTintButton(Widget& widget) { widget.button->tintChildren = true; }
};

class UIMinTextSize
{
  public:
    explicit UIMinTextSize(Widget& root, float fontSizeMax = 100);
    // Fits every text with the largest size fontSizeMax in its box, takes the smallest size any got, and
    // makes it every text's largest size. Measures inactive texts as if they were shown.
    void SetUp(float pixelsPerUnit);
    void SetTextsScale(float scale);
    float GetTextHeight(size_t index) const;
    const std::vector<Widget*>& GetTexts() const { return _texts; }

  private:
    std::vector<Widget*> _texts;
    float _fontSizeMax;
};

class UIVersionLabel
{
  public:
    // The label's text pattern takes {VERSION} and {BUILD}.
    static void Apply(Widget& label, const std::string& pattern, const std::string& version, int build);
};

// The content area's followers, run after the content's offsets changed.
class UIContentUpdater
{
  public:
    // Sets the content's offsets, then moves every follower under `root`.
    static void HandleChanges(Widget& root, Widget& content, Vec2 offsetMinScaled, Vec2 offsetMaxScaled,
                              float screenWidth, Vec2 offsetMaxScaledWithoutIgnore);
};

class UIContentAnchors
{
  public:
    static void HandleContentChanged(Widget& follower, const Widget& content, float screenWidth,
                                     Vec2 offsetMaxScaledWithoutIgnore);
};

class UIHeightChangeWithContent
{
  public:
    static void HandleContentChanged(Widget& follower, const Widget& content);
};

class DeviceInfo
{
  public:
    // Tablet from a 7-inch diagonal up.
    static ScreenType ScreenTypeFor(float widthPixels, float heightPixels, float dpi);
    static ScreenType GetScreenType(); // of the host's screen
};

} // namespace Tindra::UI
