#pragma once
// The window manager of one scene, reduced to what the start-up needs until the windows are written: it
// initialises the scene's windows (handing the HUD to the event hub), opens the default window as the
// bottom of the window stack and tells the hub that the UI is ready. Screen sizing, the back key and the
// window tweens come with the windows. Main thread only.
//
// One manager per scene: the one made last and still alive is the running scene's (Current), which the
// service start-up initialises when it finishes.
#include <functional>
#include <string>
#include <vector>

namespace Tindra::Common {
class Communicator;
}

namespace Tindra::UI {

class UIWindow;

class UIManagerNew
{
  public:
    // windowBase: the scene's windows, in designer order, not owned; defaultWindow: one of them (or null).
    // hub: null means the app's hub (Communicator::Instance) when Init runs.
    UIManagerNew(std::vector<UIWindow*> windowBase, UIWindow* defaultWindow, Common::Communicator* hub = nullptr);
    ~UIManagerNew();
    UIManagerNew(const UIManagerNew&) = delete;
    UIManagerNew& operator=(const UIManagerNew&) = delete;

    static UIManagerNew* Current();

    // Runs once per manager; later calls do nothing, so the start-up may reach it from two paths.
    void Init();
    bool IsInit() const { return _isInit; }

    void OpenWindow(UIWindow& window, bool notCloseActiveWindow = false, std::function<void()> onClose = {});
    // Closes the top window when it is escapable.
    void CloseActiveWindow();
    bool IsAnyWindowOpen() const { return !_stack.empty(); }
    bool IsWindowOpen(const UIWindow* window) const;
    // Bottom first.
    const std::vector<UIWindow*>& Stack() const { return _stack; }

    template <class T> T* GetWindow() const
    {
        for (UIWindow* window : _windowBase)
            if (auto* typed = dynamic_cast<T*>(window))
                return typed;
        return nullptr;
    }

  private:
    std::vector<UIWindow*> _windowBase;
    UIWindow* _defaultWindow;
    Common::Communicator* _hub;
    std::vector<UIWindow*> _stack;
    std::function<void()> _onClose;
    bool _isInit = false;
};

} // namespace Tindra::UI
