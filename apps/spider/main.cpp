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
#include "settings/GameSettings.h"
#include "spider/SpiderCardEngine.h"
#include "ui/UIManagerNew.h"
#include "ui/UIWindow.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace Tindra;
using Host::FrameLoop;

namespace {

constexpr const char* Usage =
    "usage: spider [--data-dir DIR] [--today YYYY-MM-DD] [--seed N] [--set KEY=JSON]...\n"
    "              [--language en|de] [--screen WxH] [--dpi N] [--safe-area L,T,R,B] [--hidden]\n"
    "              [--screenshot FILE.png [--after SECONDS]] [--dump-state FILE.json] [--frame-log FILE]\n"
    "              [--open WINDOW]... (opens windows by name over the first deal: SettingsWindow ...)\n"
    "Keys: N new game, R restart, Ctrl+Z/U undo, Ctrl+Y/Shift+U redo, H hint, F11 full screen, Esc back.\n";

struct GameFlags
{
    std::optional<std::filesystem::path> dumpState;
    std::optional<std::filesystem::path> frameLog;
    std::vector<std::string> open; // windows to open over the first deal, in order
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
            flags.open.push_back(args[++i]);
        else if (args[i] == "--dump-state")
            flags.dumpState = args[++i];
        else if (args[i] == "--frame-log")
            flags.frameLog = args[++i];
        else
            flags.error = "unknown flag " + args[i];
    }
    return flags;
}

// A game that waits for its first deal (nothing saved) starts one as soon as the table is built, so the
// window opens on a dealt game; on the first launch the HUD deals once the player has answered its
// question.
class FirstDeal final : public Host::IFrameComponent
{
  public:
    FirstDeal(const Spider::SpiderApp& app, std::vector<std::string> open) : _app(app), _open(std::move(open))
    {
        FrameLoop::Register(this);
    }
    ~FirstDeal() override { FrameLoop::Unregister(this); }

    void Update() override
    {
        if (!_app.IsGameReady())
            return;
        FrameLoop::Unregister(this);
        Common::Communicator* hub = Common::Communicator::Instance();
        if (hub && !Common::GameSettings::IsFirstLoad() && _app.Game()->Engine().State() == Common::GameState::Default)
            hub->Play(Common::DealType::Random);
        Tindra::UI::UIManagerNew& windows = _app.Game()->Windows();
        for (const std::string& name : _open) {
            if (name == "WinWindow")
                continue; // a win brings it, with the game's own figures (below)
            if (Tindra::UI::UIWindow* window = windows.FindWindow(name))
                windows.OpenWindow(*window, true);
            else
                Host::Log::Warning("--open: there is no window \"" + name + "\"");
        }
    }

  private:
    const Spider::SpiderApp& _app;
    std::vector<std::string> _open;
};

// --open WinWindow: once the first deal has settled, the game is won so that the win window comes the way
// a win brings it, with the game's figures.
class WinOnStart final : public Host::IFrameComponent
{
  public:
    WinOnStart(const Spider::SpiderApp& app, const std::vector<std::string>& open) : _app(app)
    {
        _wanted = std::find(open.begin(), open.end(), "WinWindow") != open.end();
        if (_wanted)
            FrameLoop::Register(this);
    }
    ~WinOnStart() override
    {
        if (_wanted)
            FrameLoop::Unregister(this);
    }

    void Update() override
    {
        if (!_app.IsGameReady() || _app.Game()->Engine().State() != Common::GameState::Playing ||
            Common::CardEngine::IsCardAnimated)
            return;
        FrameLoop::Unregister(this);
        _wanted = false;
        if (Common::Communicator* hub = Common::Communicator::Instance())
            hub->CheatWin();
    }

  private:
    const Spider::SpiderApp& _app;
    bool _wanted = false;
};

} // namespace

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    // Pictures are painted into buffers of a megabyte or more, several on workers, and freed once uploaded.
    // After the first such free glibc raises its threshold for giving a buffer its own mapping, and from
    // then on keeps them in its arenas (one per worker thread), which hold on to the freed pages: a won game
    // at 450x800 ended at 41-46 MiB resident instead of 38. A fixed threshold keeps every large buffer in a
    // mapping of its own, handed back to the system when it is freed; and one heap for every thread lets
    // what a worker leaves be reused by the others (the workers allocate little beside their pictures).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_ARENA_MAX, 1);
#endif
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
            running->SaveTimePlayed();
        Host::Sdl::SdlBackend::OpenUrl(url);
    };
    options.shareHandler = [](const std::string& text) { Host::Sdl::SdlBackend::SetClipboardText(text); };
    options.clipboardReader = [] { return Host::Sdl::SdlBackend::ClipboardText(); };
    auto app = std::make_unique<Spider::SpiderApp>(std::move(options));
    Spider::SpiderApp& game = *app;
    running = &game;
    // A --set the settings refuse is a flag error: it is reported before any window opens.
    if (const std::string error = game.ApplyLaunchSettings(); !error.empty()) {
        std::fprintf(stderr, "spider: %s\n%s", error.c_str(), Usage);
        return 2;
    }

    std::unique_ptr<Host::Sdl::SdlBackend> backend = Host::Sdl::SdlBackend::Create(window.options);
    if (!backend)
        return 1;
    FrameLoop::SetBackend(backend.get());
    Host::Audio::SetOutput(
        Host::Sdl::SdlAudioOutput::Create([] { return Art::SoundSynth::Load(Art::SoundSynth::DefaultPath()); }));
    if (const std::string error = game.Launch(); !error.empty()) {
        std::fprintf(stderr, "spider: %s\n", error.c_str());
        return 1;
    }

    Host::Sdl::KeyBindings keys;
    Spider::BindGameShortcuts(keys, game, [&backend] { backend->ToggleFullScreen(); });
    backend->SetKeyHandler([&keys](const Host::Sdl::KeyChord& chord) { keys.Dispatch(chord); });
    backend->SetBackgroundHandler([&game](bool entering) { game.OnApplicationPause(entering); });
    FirstDeal firstDeal(game, flags.open);
    WinOnStart winOnStart(game, flags.open);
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
