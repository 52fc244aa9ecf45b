#include "ui/UIManagerNew.h"

#include "events/Communicator.h"
#include "events/IHUDHandledEvents.h"
#include "host/Log.h"
#include "ui/UIWindow.h"

#include <algorithm>

namespace Tindra::UI {

namespace {

std::vector<UIManagerNew*>& Alive()
{
    static std::vector<UIManagerNew*> alive;
    return alive;
}

} // namespace

UIManagerNew::UIManagerNew(std::vector<UIWindow*> windowBase, UIWindow* defaultWindow, Common::Communicator* hub)
    : _windowBase(std::move(windowBase)), _defaultWindow(defaultWindow), _hub(hub)
{
    Alive().push_back(this);
}

UIManagerNew::~UIManagerNew()
{
    auto& alive = Alive();
    alive.erase(std::remove(alive.begin(), alive.end(), this), alive.end());
}

UIManagerNew* UIManagerNew::Current()
{
    const auto& alive = Alive();
    return alive.empty() ? nullptr : alive.back();
}

void UIManagerNew::Init()
{
    if (_isInit)
        return;
    _isInit = true;

    Common::Communicator* hub = _hub ? _hub : Common::Communicator::Instance();
    std::vector<const UIWindow*> seen;
    for (UIWindow* window : _windowBase) {
        if (!window)
            continue;
        if (std::find(seen.begin(), seen.end(), window) != seen.end()) {
            Host::Log::Error("window \"" + window->Name() + "\" is listed twice; the second entry is skipped");
            continue;
        }
        seen.push_back(window);
        // The HUD must be the hub's before its own initialisation, which may already raise operations.
        if (auto* hud = dynamic_cast<Common::IHUDHandledEvents*>(window); hud && hub)
            hub->Init(hud);
        window->Init(*this);
        if (window != _defaultWindow)
            window->SetActive(false);
    }
    _stack.clear();
    if (_defaultWindow)
        OpenWindow(*_defaultWindow);
    if (hub)
        hub->UIReady();
}

void UIManagerNew::OpenWindow(UIWindow& window, bool, std::function<void()> onClose)
{
    if (IsWindowOpen(&window))
        return;
    _onClose = std::move(onClose);
    window.SetActive(true);
    _stack.push_back(&window);
    window.Open({});
}

void UIManagerNew::CloseActiveWindow()
{
    if (_stack.empty() || !_stack.back()->IsEscapable())
        return;
    UIWindow* window = _stack.back();
    _stack.pop_back();
    if (_onClose)
        _onClose();
    window->Close([window] { window->SetActive(false); });
}

bool UIManagerNew::IsWindowOpen(const UIWindow* window) const
{
    return window && std::find(_stack.begin(), _stack.end(), window) != _stack.end();
}

} // namespace Tindra::UI
