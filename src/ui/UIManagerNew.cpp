#include "ui/UIManagerNew.h"

#include "host/Clock.h"
#include "host/Input.h"
#include "host/Log.h"
#include "ui/UITextField.h"
#include "host/Screen.h"
#include "host/UiLayer.h"
#include "ui/UIWindow.h"
#include "ui/Widgets.h"

#include <algorithm>
#include <cmath>

namespace Tindra::UI {

namespace {

std::vector<UIManagerNew*>& Alive()
{
    static std::vector<UIManagerNew*> alive;
    return alive;
}

float RoundDown(float x, int decimals)
{
    const float k = std::pow(10.f, float(decimals));
    return std::floor(x * k + 1e-4f) / k;
}

} // namespace

UIManagerNew::UIManagerNew(std::vector<UIWindow*> windowBase, UIWindow* defaultWindow, IUIManagerHub& hub)
    : _windowBase(std::move(windowBase)), _defaultwindow(defaultWindow), _hub(hub)
{
    Alive().push_back(this);
}

UIManagerNew::~UIManagerNew()
{
    auto& alive = Alive();
    alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
    if (_registered) {
        Host::FrameLoop::Unregister(this);
        Host::FrameLoop::RemoveLayoutHook(_layoutHook);
        Host::Input::SetOverUITest(nullptr);
        Host::Input::SetTextInputWanted(false);
        if (alive.empty())
            Host::UiLayer::SetCommands({});
    }
    if (!alive.empty() && alive.back()->_registered) {
        UIManagerNew* current = alive.back();
        Host::Input::SetOverUITest([current](Vec2 px) { return current->HitTest(current->ToCanvas(px)) != nullptr; });
    }
}

UIManagerNew* UIManagerNew::Current()
{
    const auto& alive = Alive();
    return alive.empty() ? nullptr : alive.back();
}

bool UIManagerNew::IsTablet() const
{
    return DeviceInfo::GetScreenType() == ScreenType::Tablet;
}

void UIManagerNew::Init()
{
    if (_isInit)
        return;
    // 1. the scale factor, before any window is placed
    _currentOrientation = Orientation::Unknown;
    _screenPixels = {float(Host::Screen::Width()), float(Host::Screen::Height())};
    _canvasScale = Host::UiLayer::ScaleFactorFor(Host::Screen::Width(), Host::Screen::Height());
    _scaleFactor = std::max(0.01f, RoundDown(_canvasScale, 2));
    _screenSize = ToCanvas(_screenPixels);
    // 2.
    _isInit = true;
    DetectOrientation();
    // 3. the windows, in list order
    std::vector<UIWindow*> seen;
    for (UIWindow* window : _windowBase) {
        if (!window)
            continue;
        // Keyed by the window's name, which is its class's name (and its layout file's): a second window of
        // one name is a scene error and stays unregistered.
        if (std::any_of(seen.begin(), seen.end(),
                        [window](const UIWindow* w) { return w->Name() == window->Name(); })) {
            Host::Log::Error("window \"" + window->Name() + "\": a second window of that name; it is not registered");
            continue;
        }
        seen.push_back(window);
        _hub.HandOverWindow(*window);
        window->Init(*this, _currentOrientation, _screenSize);
        if (window != _defaultwindow)
            window->SetActive(false);
    }
    _windowBase.assign(seen.begin(), seen.end()); // what GetWindow answers: the registered ones
    // 4.
    _activeWindows.clear();
    _drawOrder.clear();
    Host::FrameLoop::Register(this);
    _layoutHook = Host::FrameLoop::AddLayoutHook([this] { LayoutAndDraw(); });
    Host::Input::SetOverUITest([this](Vec2 px) { return HitTest(ToCanvas(px)) != nullptr; });
    _registered = true;
    // 5.
    if (_defaultwindow)
        OpenWindow(*_defaultwindow);
    LayoutAndDraw();
    // 6.
    _hub.UIReady();
}

UIWindow* UIManagerNew::FindWindow(const std::string& name) const
{
    for (UIWindow* w : _windowBase)
        if (w->Name() == name)
            return w;
    return nullptr;
}

void UIManagerNew::OpenWindow(UIWindow& window, bool notCloseActiveWindow, std::function<void()> onClose)
{
    if (IsWindowOpen(&window))
        return;
    _onClose = std::move(onClose);
    if (!notCloseActiveWindow && window.Mode() == WindowMode::Fullscreen && _activeWindows.size() > 1)
        CloseActiveWindow();
    window.SetActive(true);
    _activeWindows.push_back(&window);
    std::erase(_drawOrder, &window);
    _drawOrder.push_back(&window);
    UIWindow* w = &window;
    window.Open([this, w] { Raise(_onWindowOpened, *w); });
    // A re-open that interrupted a close left the window active, opened and on the stack.
    window.SetActive(true);
}

void UIManagerNew::CloseActiveWindow()
{
    if (_activeWindows.empty() || !_activeWindows.back()->IsEscapable())
        return;
    UIWindow* window = _activeWindows.back();
    _activeWindows.pop_back();
    if (_onClose) {
        auto onClose = _onClose; // stays set until the next OpenWindow
        onClose();
    }
    window->Close([this, window] {
        if (IsWindowOpen(window))
            return; // opened again meanwhile: it stays
        window->SetActive(false);
        std::erase(_drawOrder, window);
        Raise(_onWindowClose, *window);
    });
}

bool UIManagerNew::IsWindowOpen(const UIWindow* window) const
{
    return window && std::find(_activeWindows.begin(), _activeWindows.end(), window) != _activeWindows.end();
}

int UIManagerNew::AddOnWindowOpened(std::function<void(UIWindow&)> f)
{
    _onWindowOpened.emplace_back(_nextSubscription, std::move(f));
    return _nextSubscription++;
}

int UIManagerNew::AddOnWindowClose(std::function<void(UIWindow&)> f)
{
    _onWindowClose.emplace_back(_nextSubscription, std::move(f));
    return _nextSubscription++;
}

int UIManagerNew::AddOnOrientationChanged(std::function<void(Orientation, Vec2)> f)
{
    _onOrientationChanged.emplace_back(_nextSubscription, std::move(f));
    return _nextSubscription++;
}

void UIManagerNew::Remove(int id)
{
    std::erase_if(_onWindowOpened, [id](const auto& p) { return p.first == id; });
    std::erase_if(_onWindowClose, [id](const auto& p) { return p.first == id; });
    std::erase_if(_onOrientationChanged, [id](const auto& p) { return p.first == id; });
}

void UIManagerNew::Raise(std::vector<std::pair<int, std::function<void(UIWindow&)>>>& list, UIWindow& w)
{
    const auto copy = list;
    for (const auto& [id, f] : copy)
        f(w);
}

void UIManagerNew::DetectOrientation()
{
    if (!_isInit)
        return;
    // A square root counts as landscape.
    const Orientation orientation = _screenSize.x < _screenSize.y ? Orientation::Portrait : Orientation::Landscape;
    if (orientation == _currentOrientation)
        return;
    _currentOrientation = orientation;
    if (!_savedSafeAreas.count(orientation))
        _savedSafeAreas[orientation] = Host::Screen::SafeArea();
    const Rect safe = _savedSafeAreas[orientation];
    _dzOffsetMin = {safe.x, safe.y};
    _dzOffsetMax = {_screenPixels.x - safe.x - safe.width, _screenPixels.y - safe.y - safe.height};
    const auto copy = _onOrientationChanged;
    for (const auto& [id, f] : copy)
        f(orientation, _screenSize);
}

void UIManagerNew::HandleBackKey()
{
    if (_activeWindows.empty())
        return;
    if (_activeWindows.back()->IsEscapable())
        CloseActiveWindow();
    else if (OnEscape)
        OnEscape();
}

void UIManagerNew::Update()
{
    if (!_isInit)
        return;
    if (Host::Input::BackKeyDown())
        HandleBackKey();
    const Host::Input::Pointer p = Host::Input::PrimaryPointer();
    _lastPointer = ToCanvas(p.position);
    RouteTextInput(p.down);
    // The events walk the windows top first, as the hit test does.
    Widget* target = nullptr;
    if (p.down || p.up || p.held || Host::Input::ScrollDelta().SqrMagnitude() > 0)
        target = HitTest(_lastPointer);
    UIWindow* window = target ? WindowOf(target) : nullptr;
    if (Widget* captured = _events.Captured())
        window = WindowOf(captured);
    if (!window && !_drawOrder.empty())
        window = _drawOrder.back();
    if (window)
        _events.Update(window->Root(), p.down, p.held, p.up, _lastPointer, Host::Input::ScrollDelta(),
                       Host::Time::UnscaledDeltaTime());
    for (UIWindow* w : _drawOrder)
        if (w != window)
            UIEventSystem::UpdateScrolls(w->Root(), Host::Time::UnscaledDeltaTime());
    // A tap may have focused a field just now: the host starts text entry from the next frame.
    Host::Input::SetTextInputWanted(UITextField::Focused() != nullptr);
}

void UIManagerNew::RouteTextInput(bool pressed)
{
    UITextField* field = UITextField::Focused();
    if (!field)
        return;
    // The field's window closed (or is closing), or a press landed elsewhere than on the field or its
    // keypad: the field lets the focus go.
    bool shown = false;
    for (const Widget* view : field->Views()) {
        const UIWindow* window = WindowOf(view);
        shown = shown || (window && IsWindowOpen(window) && !window->IsClosing() && view->ActiveInHierarchy());
    }
    if (!shown || (pressed && !field->KeepsFocusFor(HitTest(_lastPointer)))) {
        field->Blur();
        return;
    }
    if (!Host::Input::TypedText().empty())
        field->Type(Host::Input::TypedText());
    if (Host::Input::EditKeyDown(Host::EditKey::Backspace))
        field->Backspace();
    if (Host::Input::EditKeyDown(Host::EditKey::Paste))
        field->Paste();
    // Last: submitting may close the window and end the field's focus.
    if (Host::Input::EditKeyDown(Host::EditKey::Enter))
        field->Submit();
}

void UIManagerNew::LayoutAndDraw()
{
    if (!_isInit)
        return;
    const Vec2 pixels{float(Host::Screen::Width()), float(Host::Screen::Height())};
    if (!(pixels == _screenPixels)) {
        _screenPixels = pixels;
        _canvasScale = Host::UiLayer::ScaleFactorFor(Host::Screen::Width(), Host::Screen::Height());
        _scaleFactor = std::max(0.01f, RoundDown(_canvasScale, 2));
        _screenSize = ToCanvas(pixels);
        const Orientation before = _currentOrientation;
        DetectOrientation();
        if (before == _currentOrientation) // same orientation, new size: the windows still follow it
            for (UIWindow* w : _windowBase)
                w->HandleOrientationChanged(_currentOrientation, _screenSize);
    }
    std::vector<Host::UiDrawCommand> commands;
    std::vector<Host::UiGroup> groups;
    const Rect canvas{0, 0, _screenSize.x, _screenSize.y};
    for (UIWindow* w : _drawOrder) {
        if (!w->IsActive())
            continue;
        Widget& root = w->Root();
        // The root is laid out over the canvas, where the window rests (the hit test too: a tap during
        // the 0.35 s slide lands where the window will be). A sliding window is handed over from there
        // with the slide's offset in whole pixels, so the renderer can draw it once and move the picture;
        // its backdrop covers the screen, fading, outside the picture. A root that draws or tints
        // something itself cannot be split from its children and is drawn where it rests.
        UILayout::Run(root, canvas, _canvasScale);
        const Vec2 moved = root.rt.anchoredPosition;
        const Host::UiGroup slid{0, 0, int(std::lround(moved.x * _canvasScale)),
                                 int(std::lround(-moved.y * _canvasScale))};
        const bool plainRoot = !root.image && !root.text && !root.toggle && !root.button && !root.group && !root.scroll;
        if ((slid.offsetX == 0 && slid.offsetY == 0) || !plainRoot) {
            UILayout::Emit(root, _canvasScale, _screenPixels.y, commands);
            continue;
        }
        const Widget* backdrop = w->Fade() ? &w->Fade()->Image() : nullptr;
        if (backdrop)
            UILayout::Emit(*backdrop, _canvasScale, _screenPixels.y, commands);
        Host::UiGroup group = slid;
        group.owner = w;
        group.first = commands.size();
        for (const auto& child : root.Children())
            if (child.get() != backdrop)
                UILayout::Emit(*child, _canvasScale, _screenPixels.y, commands);
        group.count = commands.size() - group.first;
        if (group.count > 0)
            groups.push_back(group);
    }
    Host::UiLayer::SetCommands(std::move(commands), std::move(groups));
}

Widget* UIManagerNew::HitTest(Vec2 point) const
{
    for (auto it = _drawOrder.rbegin(); it != _drawOrder.rend(); ++it)
        if ((*it)->IsActive())
            if (Widget* hit = UILayout::HitTest((*it)->Root(), point))
                return hit;
    return nullptr;
}

UIWindow* UIManagerNew::WindowOf(const Widget* widget) const
{
    const Widget* top = widget;
    while (top && top->Parent())
        top = top->Parent();
    for (UIWindow* w : _windowBase)
        if (&w->Root() == top)
            return w;
    return nullptr;
}

} // namespace Tindra::UI
