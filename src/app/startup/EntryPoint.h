#pragma once
// EntryPoint: the component each scene carries that starts the app. In the first scene it checks that the
// game's assets are present (on a worker thread, handed back through the main-thread dispatcher), locks the
// stored orientation after the first frame, and then runs the init routine: the service manager's first
// stage, one frame, and the window manager of this scene. A scene loaded after the services have started
// only runs the init routine. Main thread only.
#include "app/startup/AssetCheck.h"
#include "app/startup/SceneObjects.h"
#include "host/Routine.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tindra::Common {

class EntryPoint final : public SceneObject, public Host::RoutineOwner
{
  public:
    struct Design
    {
        std::filesystem::path assetsFolder;
        std::vector<std::string> requiredAssets = AssetCheck::RequiredAssets();
        std::vector<std::string> windowLayouts; // window names whose layout files must load
        std::function<bool(std::string_view)> knownPicture; // empty: picture ids are not checked
    };

    explicit EntryPoint(Design design);
    ~EntryPoint() override;

    // Starts the init routine.
    void Init();

  protected:
    void Awake() override;

  private:
    Host::Routine InitRoutine();
    Host::Routine OrientationRoutine();
    Host::Routine DelayedQuit(std::string reason);
    void HandleAssetCheck(const AssetCheckResult& result);

    Design _design;
    // Work handed back from the worker thread checks this before it touches the entry point.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace Tindra::Common
