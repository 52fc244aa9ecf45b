#pragma once
// A fresh host for every test: no components, routines, tweens or queued work; the clock at zero; a
// portrait phone screen; no backend.
#include "host/Camera.h"
#include "host/FrameLoop.h"
#include "host/Screen.h"
#include "host/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

namespace Tindra::Host::Testing {

class HostTest : public ::testing::Test
{
  protected:
    void SetUp() override { Fresh(); }
    void TearDown() override { Fresh(); }

    static void Fresh()
    {
        FrameLoop::SetBackend(nullptr);
        FrameLoop::ResetAll();
        Screen::SetSize(1080, 1920);
        Screen::SetDpi(440);
    }
    static void Frames(int count) { HeadlessBackend::StepFrames(count); }
};

// Runs a function once per frame in phase 3; registered for as long as it lives.
class LambdaComponent : public IFrameComponent
{
  public:
    explicit LambdaComponent(std::function<void()> update) : _update(std::move(update)) { FrameLoop::Register(this); }
    ~LambdaComponent() override { FrameLoop::Unregister(this); }
    void Update() override { _update(); }

  private:
    std::function<void()> _update;
};

} // namespace Tindra::Host::Testing
