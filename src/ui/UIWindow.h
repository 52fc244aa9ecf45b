#pragma once
// The window base, reduced to what the start-up needs until the windows are written: a name, an active
// flag, opened/closed, and the window manager that initialised it. Opening and closing happen at once
// (no tween yet). Main thread only.
#include <functional>
#include <string>

namespace Tindra::UI {

class UIManagerNew;

class UIWindow
{
  public:
    explicit UIWindow(std::string name) : _name(std::move(name)) {}
    virtual ~UIWindow() = default;
    UIWindow(const UIWindow&) = delete;
    UIWindow& operator=(const UIWindow&) = delete;

    const std::string& Name() const { return _name; }

    // Called by the manager for every window of its scene, before the default window opens.
    virtual void Init(UIManagerNew& manager) { _manager = &manager; }
    // Called by the manager only; `done` runs when the window has finished opening or closing.
    virtual void Open(const std::function<void()>& done);
    virtual void Close(const std::function<void()>& done);
    virtual bool IsEscapable() const { return true; }

    bool IsOpened() const { return _opened; }
    bool IsActive() const { return _active; }
    void SetActive(bool active) { _active = active; }

  protected:
    UIManagerNew* Manager() const { return _manager; }

  private:
    std::string _name;
    UIManagerNew* _manager = nullptr;
    bool _opened = false;
    bool _active = true;
};

inline void UIWindow::Open(const std::function<void()>& done)
{
    _opened = true;
    if (done)
        done();
}

inline void UIWindow::Close(const std::function<void()>& done)
{
    _opened = false;
    if (done)
        done();
}

} // namespace Tindra::UI
