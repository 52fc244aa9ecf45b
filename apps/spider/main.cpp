// spider: the game in an SDL2 window. The same composition as the headless driver runs here on the window
// backend, which steps the frames with real time and sleeps while the table is idle.
#include "FrameLog.h"
#include "GameShortcuts.h"
#include "StateDump.h"

#include "app/startup/AppOptions.h"
#include "app/startup/GameScene.h"
#include "app/startup/SpiderApp.h"
#include "art/SoundSynth.h"
#include "common/model/CardEnums.h"
#include "events/Communicator.h"
#include "host/Audio.h"
#include "host/FrameLoop.h"
#include "host/Log.h"
#include "host/sdl/SdlAudioOutput.h"
#include "host/sdl/SdlBackend.h"
#include "spider/SpiderCardEngine.h"
#include "ui/UIManagerNew.h"
#include "ui/UIWindow.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Tindra;
using Host::FrameLoop;

namespace {

constexpr const char* Usage =
    "usage: spider [--data-dir DIR] [--today YYYY-MM-DD] [--seed N] [--set KEY=JSON]...\n"
    "              [--screen WxH] [--dpi N] [--safe-area L,T,R,B] [--hidden]\n"
    "              [--screenshot FILE.png [--after SECONDS]] [--dump-state FILE.json] [--frame-log FILE]\n"
    "              [--open WINDOW]\n"
    "Keys: N new game, R restart, Ctrl+Z/U undo, Ctrl+Y/Shift+U redo, H hint, F11 full screen, Esc back.\n";

struct GameFlags
{
    std::optional<std::filesystem::path> dumpState;
    std::optional<std::filesystem::path> frameLog;
    std::string openWindow;
    bool help = false;
    std::string error;
};

// The flags that belong to neither the backend nor the app.
GameFlags ParseGameFlags(const std::vector<std::string>& args)
{
    GameFlags flags;
    for (size_t i = 0; i < args.size() && flags.error.empty(); ++i) {
        const bool hasFile = i + 1 < args.size() && !args[i + 1].empty();
        if (args[i] == "--help" || args[i] == "-h")
            flags.help = true;
        else if ((args[i] == "--dump-state" || args[i] == "--frame-log") && !hasFile)
            flags.error = args[i] + " needs a file";
        else if (args[i] == "--open" && !hasFile)
            flags.error = "--open needs a window name";
        else if (args[i] == "--open")
            flags.openWindow = args[++i];
        else if (args[i] == "--dump-state")
            flags.dumpState = args[++i];
        else if (args[i] == "--frame-log")
            flags.frameLog = args[++i];
        else
            flags.error = "unknown flag " + args[i];
    }
    return flags;
}

// A game that waits for its first deal (nothing saved) starts one as soon as the table is built: the
// window opens on a dealt game, as the HUD would deal it.
class FirstDeal final : public Host::IFrameComponent
{
  public:
    explicit FirstDeal(const Spider::SpiderApp& app) : _app(app) { FrameLoop::Register(this); }
    ~FirstDeal() override { FrameLoop::Unregister(this); }

    void Update() override
    {
        if (!_app.IsGameReady())
            return;
        FrameLoop::Unregister(this);
        Common::Communicator* hub = Common::Communicator::Instance();
        if (hub && _app.Game()->Engine().State() == Common::GameState::Default)
            hub->Play(Common::DealType::Random);
    }

  private:
    const Spider::SpiderApp& _app;
};

// --open: once the first deal has settled, opens a window by name, so that it can be looked at (and
// screenshotted) before a button leads to it. The win window comes the way a win brings it, with the
// current game's figures.
class OpenOnStart final : public Host::IFrameComponent
{
  public:
    OpenOnStart(const Spider::SpiderApp& app, std::string name) : _app(app), _name(std::move(name))
    {
        if (!_name.empty())
            FrameLoop::Register(this);
    }
    ~OpenOnStart() override
    {
        if (!_name.empty() && !_done)
            FrameLoop::Unregister(this);
    }

    void Update() override
    {
        if (!_app.IsGameReady() || _app.Game()->Engine().State() != Common::GameState::Playing ||
            Common::CardEngine::IsCardAnimated)
            return;
        FrameLoop::Unregister(this);
        _done = true;
        Common::Communicator* hub = Common::Communicator::Instance();
        if (_name == "WinWindow" && hub) {
            hub->CheatWin();
            return;
        }
        UI::UIManagerNew& windows = _app.Game()->Windows();
        if (UI::UIWindow* window = windows.FindWindow(_name))
            windows.OpenWindow(*window);
        else
            Host::Log::Warning("--open: there is no window \"" + _name + "\"");
    }

  private:
    const Spider::SpiderApp& _app;
    std::string _name;
    bool _done = false;
};

// On a phone an app in the background may be ended without notice: the table is written down first.
void SaveTable(const Spider::SpiderApp& app)
{
    if (!app.IsGameReady())
        return;
    Spider::SpiderCardEngine& engine = app.Game()->Engine();
    // A won game has deleted its saved game on purpose; a deal in progress saves itself when it ends.
    if (engine.State() == Common::GameState::Playing)
        engine.SaveGameCardState(false);
}

} // namespace

int main(int argc, char** argv)
{
    const Host::Sdl::SdlOptionsParse window = Host::Sdl::ParseSdlOptions(std::vector<std::string>(argv + 1, argv + argc));
    Spider::AppOptionsParse launch = Spider::ParseAppOptions(window.rest);
    const GameFlags flags = ParseGameFlags(launch.rest);
    if (flags.help) {
        std::fputs(Usage, stdout);
        return 0;
    }
    for (const std::string& error : {window.error, launch.error, flags.error})
        if (!error.empty()) {
            std::fprintf(stderr, "spider: %s\n%s", error.c_str(), Usage);
            return 2;
        }

    std::unique_ptr<Host::Sdl::SdlBackend> backend = Host::Sdl::SdlBackend::Create(window.options);
    if (!backend)
        return 1;
    FrameLoop::SetBackend(backend.get());
    Host::Audio::SetOutput(
        Host::Sdl::SdlAudioOutput::Create([] { return Art::SoundSynth::Load(Art::SoundSynth::DefaultPath()); }));

    Spider::AppOptions& options = launch.options;
    if (options.dataFolder.empty())
        options.dataFolder = Host::Sdl::SdlBackend::PrefPath("Tindra", "Spider");
    std::error_code ec;
    if (options.dataFolder.empty())
        options.dataFolder = std::filesystem::temp_directory_path(ec) / "tindra-spider";
    std::filesystem::create_directories(options.dataFolder, ec);

    // The openers are part of the options, made before the app they save.
    Spider::SpiderApp* running = nullptr;
    options.linkOpener = [&running](const std::string& url) {
        if (running)
            SaveTable(*running);
        Host::Sdl::SdlBackend::OpenUrl(url);
    };
    options.shareHandler = [](const std::string& text) { Host::Sdl::SdlBackend::SetClipboardText(text); };
    auto app = std::make_unique<Spider::SpiderApp>(std::move(options));
    Spider::SpiderApp& game = *app;
    running = &game;
    if (const std::string error = game.Launch(); !error.empty()) {
        std::fprintf(stderr, "spider: %s\n", error.c_str());
        return 1;
    }

    Host::Sdl::KeyBindings keys;
    Spider::BindGameShortcuts(keys, game, [&backend] { backend->ToggleFullScreen(); });
    backend->SetKeyHandler([&keys](const Host::Sdl::KeyChord& chord) { keys.Dispatch(chord); });
    backend->SetBackgroundHandler([&game](bool entering) {
        if (entering)
            SaveTable(game);
        game.OnApplicationPause(entering);
    });
    FirstDeal firstDeal(game);
    OpenOnStart openOnStart(game, flags.openWindow);
    std::unique_ptr<Spider::StateDump> dump;
    if (flags.dumpState)
        dump = std::make_unique<Spider::StateDump>(*flags.dumpState, game, *backend);

    std::optional<Spider::FrameLog> frames;
    if (flags.frameLog) {
        frames.emplace(game);
        backend->SetFrameObserver([&frames](double seconds) { frames->Record(seconds); });
    }

    int code = backend->Run();
    if (FrameLoop::QuitRequestedByGame() && !FrameLoop::QuitReason().empty()) {
        std::fprintf(stderr, "spider: %s\n", FrameLoop::QuitReason().c_str());
        code = code ? code : 1;
    }
    if (dump)
        dump->Write(true);
    if (frames && !frames->WriteTo(*flags.frameLog))
        Host::Log::Warning("frame-log: cannot write " + flags.frameLog->string());
    dump.reset();
    game.Quit(); // the exit path: services first, then the scenes
    running = nullptr;
    app.reset();
    Host::Log::Info("spider: window closed");
    Host::Audio::SetOutput(nullptr);
    return code;
}
