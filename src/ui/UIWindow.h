#pragma once
// The window base: a full-screen root that slides in from its edge and out to it (0.35 s, out-quad in,
// in-quad out, on unscaled time), an optional backdrop (UIFade) that closes the window when tapped once
// the window has finished opening, and a content area that follows the safe area and the banner. The
// element trees come from the window's layout file (one per orientation where it has two); a window
// class finds its controls by path and binds its handlers in OnCreated, through the helpers below that
// reach the same path in every orientation's tree. Main thread only.
#include "host/Tween.h"
#include "ui/LayoutFile.h"
#include "ui/UITypes.h"
#include "ui/Widget.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Tindra::UI {

class UIManagerNew;
class UIFade;

class UIWindow
{
  public:
    // name: the window's class name, which is also its layout file's name and its name in `ui` answers.
    explicit UIWindow(std::string name);
    virtual ~UIWindow();
    UIWindow(const UIWindow&) = delete;
    UIWindow& operator=(const UIWindow&) = delete;

    const std::string& Name() const { return _name; }

    // The layout: from <designer folder>/windows/<Name>.json, or handed in (tests). False with the reason
    // (file and element) when the file is unusable; the window then keeps no tree at all.
    bool LoadLayout(const std::filesystem::path& designerFolder, const Theme& theme, std::string* error = nullptr);
    void SetLayout(WindowLayout layout);
    bool HasLayout() const { return _portrait != nullptr; }
    const WindowSettings& Settings() const { return _settings; }

    // --- finding controls (the tree of the current orientation) and binding them (every tree) ---
    Widget& Root() { return *_root; }
    const Widget& Root() const { return *_root; }
    Widget* Content() const; // the current orientation's tree, null without a layout
    Widget* Find(const std::string& path) const;
    void OnClick(const std::string& path, std::function<void()> handler);
    void OnToggle(const std::string& path, std::function<void(bool)> handler);
    void SetText(const std::string& path, const std::string& text);
    void SetTerm(const std::string& path, const std::string& term); // localised now and on every change
    void SetOn(const std::string& path, bool on);
    void SetVisible(const std::string& path, bool visible);
    void SetInteractable(const std::string& path, bool interactable);
    // Calls `visit` with the element at `path` in every orientation's tree that has it.
    void ForEachTree(const std::string& path, const std::function<void(Widget&)>& visit);

    // --- the manager's calls ---
    virtual void Init(UIManagerNew& manager, Orientation orientation, Vec2 screenSize);
    virtual void Open(const std::function<void()>& done);
    virtual void Close(const std::function<void()>& done);
    virtual void HandleOrientationChanged(Orientation orientation, Vec2 screenSize);
    virtual void HandleFadeClicked();
    virtual void OnLocalizeCall() {}

    void SetMoveFromRight();
    WindowMode Mode() const { return _settings.mode; }
    virtual bool IsEscapable() const { return _settings.isEscapable; }
    bool IsOpened() const { return _isOpened; }
    bool IsActive() const { return _root->active; }
    void SetActive(bool active);
    bool IsOpening() const { return _showTweener.IsActive(); }
    bool IsClosing() const { return _hideTweener.IsActive(); }
    Vec2 ScreenSize() const { return _screenSize; }
    Orientation CurrentOrientation() const { return _orientation; }
    Rect ContentRect() const; // canvas units, from the last layout pass
    UIFade* Fade() const { return _fade.get(); }
    UIManagerNew* Manager() const { return _manager; }

  protected:
    // Once, after the layout is set: find controls and bind handlers here.
    virtual void OnCreated() {}
    // After every placement (open, orientation change): the scaled and compressed windows fit their panel.
    virtual void AfterPlacement() {}
    void MoveBannerPlaceholder();

  private:
    void Place(bool keepPosition);
    void ApplyTerms();
    void ShowTreeFor(Orientation orientation);

    std::string _name;
    WindowSettings _settings;
    std::unique_ptr<Widget> _root;
    Widget* _portrait = nullptr;
    Widget* _landscape = nullptr;
    std::unique_ptr<UIFade> _fade;
    int _fadeSubscription = 0;
    UIManagerNew* _manager = nullptr;
    Vec2 _screenSize{};
    Orientation _orientation = Orientation::Unknown;
    bool _isOpened = false;
    Host::Tween _showTweener, _hideTweener;
    std::function<void()> _doneShowAction, _doneHideAction;
    int _languageListener = 0;
};

// Scales the inner panel to fit the content area.
class UIScaledWindow : public UIWindow
{
  public:
    using UIWindow::UIWindow;
    // The scale that fits a panel into a content area (both in canvas units).
    static float FitScale(Vec2 content, Vec2 panel, Orientation orientation, float offsetPercent,
                          float landscapeOffsetPercent);

  protected:
    void AfterPlacement() override;
};

// Shrinks the inner panel to the content area less an offset.
class UICompressedWindow : public UIWindow
{
  public:
    using UIWindow::UIWindow;
    static Vec2 FitSize(Vec2 content, Vec2 designed, float offset);

  protected:
    void AfterPlacement() override;

  private:
    float _windowSizeDeltaX = -1, _windowSizeDeltaY = -1;
};

} // namespace Tindra::UI
