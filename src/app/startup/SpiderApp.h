#pragma once
// SpiderApp: the whole game as either program runs it. Launch builds the first scene (the service manager,
// the splash screen's window manager and the entry point); from then on the frames do the rest: the asset
// check, the services' two stages, the splash, and the game scene with its table. The caller owns the frame
// loop and its backend; the app owns the scenes and the services.
//
//   SpiderApp app(options);   app.Launch();
//   while (...) FrameLoop::Step(dt);            // until the backend or FrameLoop::QuitRequestedByGame stops
//   app.Quit();                                  // the exit path (also run by the destructor)
//
// Quit is what the operating system's close does: the service manager goes first (it has the hub record a
// win whose animation had not finished), then the scenes. Kill drops the app as a crash would: nothing the
// teardown writes reaches the data folder, so the next launch sees exactly what was written before.
// One app at a time per process. Main thread only.
#include "app/startup/AppOptions.h"
#include "app/startup/GameScene.h"
#include "host/Routine.h"
#include "ui/ISceneLoader.h"

#include <optional>
#include <string>

namespace Tindra::Spider {

class SplashScene;

class SpiderApp final : public Tindra::UI::ISceneLoader, public Host::RoutineOwner
{
  public:
    explicit SpiderApp(AppOptions options);
    ~SpiderApp() override;
    SpiderApp(const SpiderApp&) = delete;
    SpiderApp& operator=(const SpiderApp&) = delete;

    // Writes the --set values into the store; empty on success, else why one was refused. Launch does it
    // when it has not been done, so a program that opens a window first calls it before the window opens.
    std::string ApplyLaunchSettings();
    // Empty on success, else why the app cannot start (a --set value the settings refuse). Missing or
    // unusable assets are found by the launch itself, which then quits at the end of its frame.
    std::string Launch();
    // The exit path: the saved game keeps the time played, the services and scenes are torn down.
    void Quit();
    // A crash: nothing of the exit path runs and nothing is written.
    void Kill();
    bool IsLaunched() const { return _launched; }

    // The app goes to the background (true: the saved game keeps the time played) or comes back (false).
    void OnApplicationPause(bool paused);
    // Before the app hands the screen to something else (a link opened in the browser).
    void SaveTimePlayed();

    // The game scene's window manager has raised UIReady and the engine has built the table.
    bool IsGameReady() const;
    GameScene* Game() const { return _game; }
    SplashScene* Splash() const { return _splash; }
    // -1 before launch, 0 the splash scene, 1 the game scene.
    int ActiveSceneIndex() const { return _activeScene; }
    const AppOptions& Options() const { return _options; }

    // Replaces the running scene with the scene of that build index at once (1: the game scene), as a
    // scene loaded later in the same run; its entry point then initialises only its window manager.
    void LoadScene(int buildIndex);

    // --- ISceneLoader ---
    void LoadSceneAsync(int buildIndex) override;
    float LoadProgress() const override;
    void AllowSceneActivation() override;

  private:
    Host::Routine SceneActivationRoutine();
    Host::Routine DailyFillRoutine();
    void TearDown();

    AppOptions _options;
    std::optional<GameScene::Design> _gameDesign;
    std::string _gameDesignProblem; // why there is no game design, for the quit message
    bool _launched = false;
    int _activeScene = -1;
    int _loadingScene = -1;
    bool _activationAllowed = false;
    SplashScene* _splash = nullptr;
    GameScene* _game = nullptr;
};

} // namespace Tindra::Spider
