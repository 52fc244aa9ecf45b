#pragma once
// UiTest: windows on the headless backend with the headless text metrics (every code point 0.55 em wide,
// lines 1.2 em), so that a test can work out any rectangle or fitted size by hand.
//
//   auto& w = AddWindow<UIWindow>("Dialog", R"({"window":"Dialog", "portrait":{...}})");
//   Start();                       // the manager initialises; the first window is the default one
//   Open(w); Settle();             // open tween done
//   Tap("Dialog", "Panel/Ok");     // press and release at the control's centre, through the hit test
//
// A layout that does not parse fails the test with the loader's message. Main thread only.
#include "host/FrameLoop.h"
#include "host/Input.h"
#include "host/Screen.h"
#include "host/UiLayer.h"
#include "host/headless/HeadlessBackend.h"
#include "ui/LayoutFile.h"
#include "ui/UIManagerNew.h"
#include "ui/UIWindow.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Tindra::UI::Testing {

// Records what the manager tells the game.
class RecordingUiHub : public IUIManagerHub
{
  public:
    void HandOverWindow(UIWindow& window) override { handedOver.push_back(window.Name()); }
    void UIReady() override { ++uiReady; }
    void Pause(bool isPause) override { pauses.push_back(isPause); }
    float BannerHeight() const override { return banner; }

    std::vector<std::string> handedOver;
    int uiReady = 0;
    std::vector<bool> pauses;
    float banner = 0;
};

inline const Theme& TestTheme()
{
    static const Theme theme = [] {
        Theme t;
        t.colors["accent"] = {0.2f, 0.6f, 0.4f, 1};
        t.colors["text"] = {0.1f, 0.1f, 0.1f, 1};
        return t;
    }();
    return theme;
}

inline WindowLayout ParseLayout(const std::string& jsonText)
{
    std::string error;
    auto layout = LayoutFile::Parse(nlohmann::json::parse(jsonText), "test.json", TestTheme(), &error);
    EXPECT_TRUE(layout) << error;
    return layout ? std::move(*layout) : WindowLayout{};
}

// One element tree, for tests of the layout pass alone.
inline std::unique_ptr<Widget> ParseTree(const std::string& jsonText)
{
    std::string error;
    auto tree = LayoutFile::ParseElement(nlohmann::json::parse(jsonText), TestTheme(), &error);
    EXPECT_TRUE(tree) << error;
    return tree ? std::move(tree) : std::make_unique<Widget>("missing");
}

class UiTest : public ::testing::Test
{
  protected:
    void SetUp() override { Fresh(1080, 1920); }
    void TearDown() override
    {
        _manager.reset();
        _windows.clear();
        Host::FrameLoop::SetBackend(nullptr);
        Host::FrameLoop::ResetAll();
    }

    void Fresh(int widthPixels, int heightPixels, float dpi = 440)
    {
        Host::FrameLoop::SetBackend(&backend);
        Host::FrameLoop::ResetAll();
        Host::TextMetrics::Install(nullptr);
        Host::Screen::SetSize(widthPixels, heightPixels);
        Host::Screen::SetDpi(dpi);
    }

    template <class T = UIWindow, class... Args> T& AddWindow(const std::string& layoutJson, Args&&... args)
    {
        auto window = std::make_unique<T>(std::forward<Args>(args)...);
        window->SetLayout(ParseLayout(layoutJson));
        T& ref = *window;
        _windows.push_back(std::move(window));
        return ref;
    }
    // A named plain window with a given mode, escapable flag and backdrop, and one button "Panel/Ok".
    UIWindow& AddSimpleWindow(const std::string& name, const std::string& mode = "Overlay", bool escapable = true,
                              bool fade = false)
    {
        const std::string json = R"({"window":")" + name + R"(","mode":")" + mode + R"(","escapable":)" +
                                 (escapable ? "true" : "false") + (fade ? R"(,"fade":{"alpha":0.75})" : "") +
                                 R"(,"portrait":{"name":"Content","stretch":true,"children":[
              {"name":"Panel","size":[600,400],"image":{"raycast":true},"children":[
                {"name":"Ok","kind":"button","size":[200,100],"image":{}}]}]}})";
        return AddWindow<UIWindow>(json, name);
    }

    // The manager over every window added so far, in order; the first is the default window.
    UIManagerNew& Start()
    {
        std::vector<UIWindow*> base;
        for (auto& w : _windows)
            base.push_back(w.get());
        _manager = std::make_unique<UIManagerNew>(base, base.empty() ? nullptr : base.front(), hub);
        _manager->Init();
        return *_manager;
    }
    UIManagerNew& Manager() { return *_manager; }

    static void Frames(int count) { Host::HeadlessBackend::StepFrames(count); }
    // Long enough for any window tween (0.35 s) and backdrop fade.
    static void Settle() { Host::HeadlessBackend::StepSeconds(0.5f); }

    // Screen pixels (origin bottom-left) of a control's centre, from the last layout pass.
    Host::Vec2 CentreOf(const std::string& window, const std::string& path)
    {
        UIWindow* w = _manager->FindWindow(window);
        Widget* control = w ? w->Find(path) : nullptr;
        EXPECT_TRUE(control) << window << "/" << path;
        if (!control)
            return {};
        const Rect r = control->worldRect;
        return _manager->ToPixels({r.x + r.width / 2, r.y + r.height / 2});
    }
    // Press and release at a screen point, one frame each, then one more frame for the handlers' effects.
    void TapAt(Host::Vec2 pixels)
    {
        backend.PressScreen(pixels);
        backend.ReleaseScreen(pixels);
        Frames(3);
    }
    void Tap(const std::string& window, const std::string& path) { TapAt(CentreOf(window, path)); }
    void Back()
    {
        backend.PressBack();
        Frames(1);
    }
    std::vector<std::string> StackNames() const
    {
        std::vector<std::string> names;
        for (const UIWindow* w : _manager->Stack())
            names.push_back(w->Name());
        return names;
    }

    Host::HeadlessBackend backend;
    RecordingUiHub hub;

  private:
    std::vector<std::unique_ptr<UIWindow>> _windows;
    std::unique_ptr<UIManagerNew> _manager;
};

} // namespace Tindra::UI::Testing
