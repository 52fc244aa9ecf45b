/*
 * SetUp puts the process-wide host state (frame loop, screen, save files, log) into a known
 * condition and points the options at an empty folder. A test may still change the options, then
 * calls Launch, which builds the app from them. From there the test drives time itself: Step
 * advances frames, RunUntil and RunUntilReady step until a condition holds, and the log helpers
 * read back what the app wrote. TearDown destroys the app first and only then clears the host
 * state it ran on.
 */
#pragma once
// A fixture that launches the whole app headless on a fresh data folder and steps its frames, joining the
// stand-ins' worker threads before each frame so that every run takes the same frames.
#include "app/startup/ServiceManager.h"
#include "app/startup/SpiderApp.h"
#include "host/FrameLoop.h"
#include "host/Log.h"
#include "host/SaveFile.h"
#include "host/Screen.h"
#include "host/headless/HeadlessBackend.h"
#include "platform/WorkerTasks.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Tindra::Spider::Testing {

class AppTest : public ::testing::Test
{
  protected:
    // 1800 frames; the limit turns a launch that never gets ready into a failed test instead of a
    // hang.
    static constexpr int MaxLaunchFrames = 60 * 30;

    void SetUp() override
    {
        // The process id separates test programs running side by side, the counter separates the
        // tests within one program.
        static std::atomic<int> folders{0};
        folder = std::filesystem::temp_directory_path() /
                 ("startup-test-" + std::to_string(::getpid()) + "-" + std::to_string(folders++));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Host::Log::SetEchoToStderr(false);
        Host::FrameLoop::ResetAll();
        Host::FrameLoop::SetBackend(&backend);
        Host::Screen::SetSize(1080, 1920);
        Host::SaveFiles::SetSync(false);
        options.dataFolder = folder;
        options.seed = 7;
        options.hubTrace = [this](const std::string& op, const std::vector<std::string>&) { trace.push_back(op); };
    }

    void TearDown() override
    {
        // The app's destructor must run while the backend is still installed and the folder still
        // exists.
        app.reset();
        Host::FrameLoop::ResetAll();
        Host::FrameLoop::SetBackend(nullptr);
        Host::SaveFiles::DropAll();
        Host::Log::SetFolder("");
        // The overload taking an error code does not throw, so a failed removal cannot fail the
        // test.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    SpiderApp& Launch()
    {
        app = std::make_unique<SpiderApp>(options);
        const std::string error = app->Launch();
        EXPECT_EQ(error, "");
        return *app;
    }

    static void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            Common::WorkerTasks::JoinAll();
            Host::HeadlessBackend::StepFrames(1);
        }
    }

    // Frames until `done` holds; false when it never did within the launch's budget.
    static bool RunUntil(const std::function<bool()>& done, int maxFrames = MaxLaunchFrames)
    {
        // The condition is tested before each step, so one that already holds costs no frame, and
        // once more after the last step.
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (done())
                return true;
            Step();
        }
        return done();
    }

    bool RunUntilReady()
    {
        return RunUntil([this] { return app->IsGameReady(); });
    }

    std::string LogText() const
    {
        std::ifstream in(folder / "spider.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static int CountOf(const std::string& text, const std::string& part)
    {
        int count = 0;
        // Matches do not overlap: "aa" is found once in "aaa". The part must not be empty, or the
        // position would never advance.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }

    std::filesystem::path folder;
    Host::HeadlessBackend backend;
    AppOptions options;
    std::unique_ptr<SpiderApp> app;
    std::vector<std::string> trace;
};

} // namespace Tindra::Spider::Testing
