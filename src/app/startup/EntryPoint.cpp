/*
 * Takes the app from a scene's Awake to started services and an initialised window manager. On a
 * first start a worker checks the assets and posts its result to the main thread, which either
 * runs Init or logs the reason and quits.
 */
#include "app/startup/EntryPoint.h"

#include "settings/GameSettings.h"
#include "app/startup/ServiceManager.h"
#include "host/Dispatcher.h"
#include "host/FrameLoop.h"
#include "host/Log.h"
#include "platform/WorkerTasks.h"
#include "ui/UIManagerNew.h"

namespace Tindra::Common {

EntryPoint::EntryPoint(Design design) : SceneObject("EntryPoint"), _design(std::move(design)) {}

EntryPoint::~EntryPoint()
{
    StopAllRoutines();
}

void EntryPoint::Awake()
{
    // With the services already up, the asset check and the orientation step are both skipped.
    if (ServiceManager* services = ServiceManager::Existing(); services && services->IsInited()) {
        Init();
        return;
    }
    // The main-thread dispatcher is the host's and always runs; nothing to set up for it.
    StartRoutine(OrientationRoutine());
    // Everything is captured by value, since the worker may outlast this object; it carries self
    // but does not dereference it.
    WorkerTasks::Run([folder = _design.assetsFolder, required = _design.requiredAssets,
                      windows = _design.windowLayouts, pictures = _design.knownPicture,
                      alive = std::weak_ptr<bool>(_alive), self = this] {
        AssetCheckResult result = AssetCheck::Run(folder, required, windows, pictures);
        Host::MainThreadDispatcher::Post([alive, self, result = std::move(result)] {
            // Destruction and this test share the main thread, so the object cannot vanish between
            // the test and the call.
            if (!alive.expired())
                self->HandleAssetCheck(result);
        });
    });
}

void EntryPoint::HandleAssetCheck(const AssetCheckResult& result)
{
    if (result.Ok()) {
        Init();
        return;
    }
    const std::string reason = result.ReasonText();
    Host::Log::Error("the game cannot start, " + reason);
    StartRoutine(DelayedQuit(reason));
}

void EntryPoint::Init()
{
    StartRoutine(InitRoutine());
}

Host::Routine EntryPoint::InitRoutine()
{
    ServiceManager::Instance().Init();
    co_await Host::NextFrame();
    // Module initialisation may already have initialised the window manager during that frame; it
    // initialises once, so reaching it again here does nothing.
    if (ServiceManager::Instance().IsInited())
        if (UI::UIManagerNew* windows = UI::UIManagerNew::Current())
            windows->Init();
}

Host::Routine EntryPoint::OrientationRoutine()
{
    // Auto holds until the end of the frame, then the stored orientation replaces it.
    GameSettings::SetAutorotationParams(OrientationType::Auto);
    co_await Host::EndOfFrame();
    GameSettings::SetAutorotationParams(GameSettings::OrientationType());
}

// Takes the reason by value because the caller's string is gone when the coroutine resumes.
Host::Routine EntryPoint::DelayedQuit(std::string reason)
{
    co_await Host::EndOfFrame();
    Host::FrameLoop::RequestQuit(std::move(reason));
}

} // namespace Tindra::Common
