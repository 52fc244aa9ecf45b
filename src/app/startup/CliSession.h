#pragma once
// The headless driver's core: starts the app headless through its real start-up (splash, services, game
// scene, UI ready) and answers one JSON command line with one JSON answer line. Every answer is
// {"ok":true,...} or {"ok":false,"error":"..."}; no input makes it throw, crash or run without bound.
//
//   state                         the table: state, counters, piles bottom first, hint text, open windows
//   set/get                       a setting by key, through its facade
//   hub                           a hub operation by name with JSON arguments
//   tap/drag                      a card or pile pressed through the touch input, at a visible point, once
//                                 the table is at rest (so that a list of them plays in order); "moved"
//                                 says whether any card changed its pile (release says it too)
//   press/move/release            the raw pointer, world units
//   advance/settle                frames: a given game time, or until the table is at rest (at most 120 s)
//   events                        hub operations traced since the last call
//   solve                         the solver's verdict on the table now, with a winning line as tap/drag commands
//   deal-code/play-code           the code of the deal in play; deal the game a code names
//   smart-hint/rewind             the next move of the known winning line; undo back to the last winnable position
//   restart/kill                  relaunch on the same data folder, through the exit path or as a crash
//   ui                            the window stack and its controls; a tap on a control, the back key, a drag
//   help                          every command with its argument shape
//
// Sections (CliSession.cpp unless noted): options, lifecycle, dispatch, commands; the table's answer and
// the pointer geometry are in CliTable.cpp, the window commands in CliUi.cpp. Main thread only; one session per process.
#include "app/startup/AppOptions.h"
#include "host/Math.h"
#include "host/headless/HeadlessBackend.h"

#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tindra::Common {
class Card;
class Deck;
} // namespace Tindra::Common


namespace Tindra::Spider {

class SpiderApp;
struct TableAction;

// What one command may cost at most: the game time a settle or an advance may run, the seconds a solve may
// search, and whether restart and kill relaunch (without, they answer that relaunching is off). The
// defaults are the driver's own; a caller that sends thousands of commands a second (the fuzz target)
// lowers them, so that an input costs milliseconds rather than minutes. A relaunch costs a whole start.
struct CliLimits
{
    float settleSeconds = 120.f;
    float advanceSeconds = 600.f;
    double solveSeconds = 600.0;
    bool relaunch = true;
};

struct CliOptions
{
    AppOptions app;
    CliLimits limits;
    int screenWidthPixels = 1080;
    int screenHeightPixels = 1920;
    std::optional<float> dpi;
    // Unsafe borders in pixels: left, top, right, bottom.
    std::optional<std::array<float, 4>> safeAreaInsets;
};

struct CliOptionsParse
{
    CliOptions options;
    std::string error; // empty when every flag was understood
};

// --data-dir, --today, --seed, --set KEY=JSON (repeatable), --screen WxH, --dpi N, --safe-area L,T,R,B.
CliOptionsParse ParseCliOptions(const std::vector<std::string>& args);

class CliSession
{
  public:
    // Game seconds a launch may take before the driver gives up (the splash and the services' frames).
    static constexpr float MaxLaunchSeconds = 30.f;
    static constexpr size_t MaxTracedEvents = 100000;

    // Without a data folder the session makes a fresh temporary one and removes it at the end.
    explicit CliSession(CliOptions options);
    ~CliSession();
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    // Launches the app and runs frames until its table is ready. Empty on success, else why not.
    std::string Start();
    // One command line in, one answer line out (no line break).
    std::string Handle(std::string_view line);

    SpiderApp& App() const { return *_app; }
    const std::filesystem::path& DataFolder() const { return _dataFolder; }

  private:
    using Json = nlohmann::ordered_json;
    struct Traced
    {
        std::string op;
        std::vector<std::string> args;
    };

    std::string Launch(AppOptions options);
    Json Answer(std::string_view line);
    Json Dispatch(const Json& command);

    Json State() const;
    Json Set(const Json& command);
    Json Get(const Json& command);
    Json Hub(const Json& command);
    Json Tap(const Json& command);
    Json Drag(const Json& command);
    Json Pointer(const std::string& kind, const Json& command);
    Json Advance(const Json& command);
    Json Settle();
    Json Events();
    Json Restart(bool crash);
    Json Help() const;

    // CliUi.cpp
    Json Ui(const Json& command);
    Json UiState() const;
    Json Solve(const Json& command);
    Json DealCodeNow();
    Json PlayCode(const Json& command);
    Json SmartHint();
    Json Rewind();
    static Json ActionCommand(const TableAction& action);

    // CliTable.cpp
    bool AtRest() const;
    // The card or pile a command names; null with `error` set when it names none.
    Common::Card* FindCard(const Json& id, std::string& error) const;
    Common::Deck* FindPile(const Json& pile, std::string& error) const;
    // A world point where the point query answers the card (or, for a pile, the pile or one of its
    // cards); none when no part of it can be reached.
    std::optional<Host::Vec2> CardPressPoint(const Common::Card& card) const;
    std::optional<Host::Vec2> PilePressPoint(const Common::Deck& deck) const;
    // Runs frames until the queued pointer events have been applied, and one more for their effects.
    void ApplyPointer();
    // The card ids of every pile, bottom first: a move changes where cards lie the frame it begins, so
    // comparing two of these tells a touch that moved cards from one that did not.
    std::vector<std::vector<int>> CardPlaces() const;
    // Applies the queued pointer events and answers whether they moved any card.
    Json MovedAnswer();

    CliOptions _options;
    std::filesystem::path _dataFolder;
    bool _ownsDataFolder = false;
    Host::HeadlessBackend _backend;
    std::unique_ptr<SpiderApp> _app;
    std::vector<Traced> _events;
    bool _eventsTruncated = false;
};

} // namespace Tindra::Spider
