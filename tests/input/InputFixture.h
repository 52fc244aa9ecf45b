#pragma once
// The headless table for the input and layout tests: a fresh data folder (the settings the card factory
// and the background read start empty), a fresh frame loop and camera, a phone screen, the journal hub,
// and a scripted pointer that applies one frame's input per frame, by mouse or by finger.
#include "../scoring/HubJournal.h"

#include "core/ITouchInput.h"
#include "host/Camera.h"
#include "host/FrameLoop.h"
#include "host/Input.h"
#include "host/Node.h"
#include "host/SaveFile.h"
#include "host/Screen.h"
#include "host/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Tindra::Testing {

// Applies at most one queued step per frame, in the input phase, after the host cleared last frame's edges.
class ScriptedPointer final : public Host::IBackend
{
  public:
    void CollectInput() override
    {
        if (_steps.empty())
            return;
        auto step = std::move(_steps.front());
        _steps.pop_front();
        step();
    }
    void Render() override {}
    bool QuitRequested() const override { return false; }

    static Host::Vec2 Pixels(Host::Vec2 world) { return Host::Camera::Main().WorldToScreenPoint(Host::Vec3(world)); }

    // Mouse path.
    void Press(Host::Vec2 world)
    {
        Then([=] { Host::Input::MousePress(Pixels(world)); });
    }
    void Move(Host::Vec2 world)
    {
        Then([=] { Host::Input::MouseMove(Pixels(world)); });
    }
    void Release(Host::Vec2 world)
    {
        Then([=] { Host::Input::MouseRelease(Pixels(world)); });
    }
    // Touch path: the first finger in a phase at a world point.
    void Finger(Host::TouchPhase phase, Host::Vec2 world)
    {
        Then([=] { Host::Input::SetTouches({Host::Touch{0, Pixels(world), phase}}); });
    }
    void Idle()
    {
        Then([] {});
    }
    void Then(std::function<void()> step) { _steps.push_back(std::move(step)); }
    bool Done() const { return _steps.empty(); }

  private:
    std::deque<std::function<void()>> _steps;
};

// A touch area with a receiver that journals what it gets ("card.down", "card.drag(0.50,0.00)", "card.up").
class ProbeTarget final : public Common::ITouchInput
{
  public:
    ProbeTarget(Journal& journal, std::string name, Host::Vec2 at, Host::Vec2 size = {1.f, 1.4f}, int priority = 1)
        : _log(journal), _name(std::move(name)), _node(std::make_unique<Host::Node>(_name))
    {
        _node->SetPosition(Host::Vec3(at));
        auto& collider = _node->AddCollider();
        collider.SetSize(size);
        collider.SetPriority(priority);
        collider.SetReceiver(this);
    }

    bool endTouchOnDrag = false; // asks the touch input to end the touch, as a card dragged too high does
    Host::Vec3 lastPosition{};
    Host::Vec3 lastOffset{};

    void OnTouchDown(Host::Vec3 p) override
    {
        lastPosition = p;
        _log.push_back(_name + ".down");
    }
    void OnTouchDrag(Host::Vec3 p, Host::Vec3 offset, std::function<void()> onDragOverBoard) override
    {
        lastPosition = p;
        lastOffset = offset;
        _log.push_back(_name + ".drag(" + FormatFloat(offset.x) + "," + FormatFloat(offset.y) + ")");
        if (endTouchOnDrag)
            onDragOverBoard();
    }
    void OnTouchUp(Host::Vec3 p) override
    {
        lastPosition = p;
        _log.push_back(_name + ".up");
    }

  private:
    Journal& _log;
    std::string _name;
    std::unique_ptr<Host::Node> _node;
};

class InputFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "input-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _folder = pattern;
        Host::SaveFiles::SetDataFolder(_folder);
        Host::FrameLoop::ResetAll();
        Host::Input::Reset();
        SetScreen(1080, 1920, 440);
        Host::FrameLoop::SetBackend(&pointer);
    }

    void TearDown() override
    {
        Host::FrameLoop::SetBackend(nullptr);
        Host::FrameLoop::ResetAll();
        Host::Input::Reset();
        SetScreen(1080, 1920, 440);
        Host::SaveFiles::DropAll();
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

    static void SetScreen(int width, int height, float dpi)
    {
        Host::Screen::SetSize(width, height);
        Host::Screen::SetDpi(dpi);
    }

    // Runs frames until the script is used up, then `extra` more.
    void RunScript(int extra = 0)
    {
        while (!pointer.Done())
            Host::HeadlessBackend::StepFrames(1);
        Host::HeadlessBackend::StepFrames(extra);
    }

    JournalHub wired;
    ScriptedPointer pointer;

  private:
    std::filesystem::path _folder;
};

} // namespace Tindra::Testing
