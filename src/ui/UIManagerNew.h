#pragma once
// The window manager of one scene: registers its windows, opens the default window (the HUD) at the
// bottom of the window stack, opens and closes windows by the stack rules, answers the back key, watches
// the screen's shape for orientation changes, captures the safe area once per orientation, lays the open
// windows out on the UI canvas every frame, draws them through the host's UI layer and answers the UI hit
// test that keeps the table from touches on a window. Main thread only.
//
// One manager per scene: the one made last and still alive is the running scene's (Current), which the
// service start-up initialises when it finishes.
#include "host/FrameLoop.h"
#include "host/Math.h"
#include "ui/UIEventSystem.h"
#include "ui/UITypes.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Tindra::UI {

class UIWindow;

// What the manager asks of the rest of the game; the app wires it to the event hub and the advertising
// service. Every member has a harmless default, so tests implement only what they look at.
class IUIManagerHub
{
  public:
    virtual ~IUIManagerHub() = default;
    // Called for every window before its own Init, in list order; the HUD becomes the hub's receiver.
    virtual void HandOverWindow(UIWindow&) {}
    virtual void UIReady() {}
    virtual void Pause(bool) {}
    // The banner with its separator, UI units; 0 without advertising.
    virtual float BannerHeight() const { return 0; }
};

class UIManagerNew : public Host::IFrameComponent
{
  public:
    // windowBase: the scene's windows, in designer order, not owned; defaultWindow: one of them (or null).
    // hub: not owned, outlives the manager.
    UIManagerNew(std::vector<UIWindow*> windowBase, UIWindow* defaultWindow, IUIManagerHub& hub);
    ~UIManagerNew() override;
    UIManagerNew(const UIManagerNew&) = delete;
    UIManagerNew& operator=(const UIManagerNew&) = delete;

    static UIManagerNew* Current();

    // Runs once per manager; later calls do nothing, so the start-up may reach it from two paths.
    void Init();
    bool IsInit() const { return _isInit; }

    void OpenWindow(UIWindow& window, bool notCloseActiveWindow = false, std::function<void()> onClose = {});
    void CloseActiveWindow(); // the top window, when it is escapable
    bool IsAnyWindowOpen() const { return !_activeWindows.empty(); }
    bool IsWindowOpen(const UIWindow* window) const;
    const std::vector<UIWindow*>& Stack() const { return _activeWindows; } // bottom first
    // Active windows in drawing order (a closing window still draws, under the ones opened after it).
    const std::vector<UIWindow*>& DrawOrder() const { return _drawOrder; }
    const std::vector<UIWindow*>& Windows() const { return _windowBase; }

    template <class T> T* GetWindow() const
    {
        for (UIWindow* window : _windowBase)
            if (auto* typed = dynamic_cast<T*>(window))
                return typed;
        return nullptr;
    }
    UIWindow* FindWindow(const std::string& name) const;

    // --- screen ---
    Vec2 ScreenSize() const { return _screenSize; } // UI units
    float ScaleFactor() const { return _scaleFactor; }
    float CanvasScale() const { return _canvasScale; } // unrounded pixels per UI unit, for drawing
    Orientation CurrentOrientation() const { return _currentOrientation; }
    Vec2 DzOffsetMinScaled() const { return _dzOffsetMin * (1.f / _scaleFactor); }
    Vec2 DzOffsetMaxScaled() const { return _dzOffsetMax * (1.f / _scaleFactor); }
    Vec2 DzSize() const { return _dzOffsetMin + _dzOffsetMax; }
    bool IsTablet() const;
    // The share of the screen height (0 to 1) that the top unsafe border and the banner take: what the
    // table keeps clear of (the HUD hands it to the hub as the banner size).
    float TopBorderShare() const
    {
        return _screenPixels.y > 0 ? (DzOffsetMaxScaled().y + BannerHeight()) * _scaleFactor / _screenPixels.y : 0.f;
    }
    float BannerHeight() const { return _hub.BannerHeight(); }
    IUIManagerHub& Hub() const { return _hub; }

    // --- events ---
    int AddOnWindowOpened(std::function<void(UIWindow&)> f);
    int AddOnWindowClose(std::function<void(UIWindow&)> f);
    int AddOnOrientationChanged(std::function<void(Orientation, Vec2)> f);
    void Remove(int subscription);
    std::function<void()> OnEscape; // the back key with a window on top that is not escapable

    // --- per frame ---
    void Update() override; // phase 3: the back key, the focused text field's input, then pointer events
    void HandleBackKey();   // what the back key does (also the CLI's "back")
    void LayoutAndDraw();   // phase 6: orientation check, layout, draw commands
    // Canvas units from screen pixels (origin bottom-left) and back.
    Vec2 ToCanvas(Vec2 pixels) const { return pixels * (1.f / _canvasScale); }
    Vec2 ToPixels(Vec2 units) const { return units * _canvasScale; }
    // The topmost UI element under a canvas point in any open window.
    Widget* HitTest(Vec2 canvasPoint) const;
    UIWindow* WindowOf(const Widget* widget) const;
    UIEventSystem& Events() { return _events; }

  private:
    void DetectOrientation();
    // The frame's typed text and editing keys go to the focused text field; `pressed`: a press began.
    void RouteTextInput(bool pressed);
    void Raise(std::vector<std::pair<int, std::function<void(UIWindow&)>>>& list, UIWindow& w);

    std::vector<UIWindow*> _windowBase;
    UIWindow* _defaultwindow;
    IUIManagerHub& _hub;
    std::vector<UIWindow*> _activeWindows;
    std::vector<UIWindow*> _drawOrder;
    std::function<void()> _onClose;
    bool _isInit = false;
    Orientation _currentOrientation = Orientation::Unknown;
    float _scaleFactor = 1, _canvasScale = 1;
    Vec2 _screenSize{};
    Vec2 _screenPixels{};
    Vec2 _dzOffsetMin{}, _dzOffsetMax{};
    std::map<Orientation, Rect> _savedSafeAreas;
    std::vector<std::pair<int, std::function<void(UIWindow&)>>> _onWindowOpened, _onWindowClose;
    std::vector<std::pair<int, std::function<void(Orientation, Vec2)>>> _onOrientationChanged;
    int _nextSubscription = 1;
    int _layoutHook = 0;
    bool _registered = false;
    UIEventSystem _events;
    Vec2 _lastPointer{};
};

} // namespace Tindra::UI
