/*
 * Drives the game without a window: it parses the driver's arguments, launches the app over a
 * headless backend, and answers each line of JSON with one line of JSON. Handle passes a line to
 * Answer, which checks its form, and Dispatch then picks the command's method. Pointer commands
 * queue events on the backend and step frames until they have landed. The session keeps the app,
 * the backend and the trace of hub operations, and commands are refused until Start has brought
 * the game to its ready state. A relaunch goes through the same Launch as the first start.
 */
#include "app/startup/CliSession.h"

#include "events/Communicator.h"
#include "events/HubCommands.h"
#include "settings/SettingsByKey.h"
#include "app/startup/CheckedSettings.h"
#include "app/startup/SpiderApp.h"
#include "core/Card.h"
#include "core/Deck.h"
#include "host/FrameLoop.h"
#include "host/Input.h"
#include "host/Log.h"
#include "host/Node.h"
#include "host/Screen.h"
#include "host/Dispatcher.h"
#include "platform/WorkerTasks.h"
#include "solver/SpiderSolver.h"
#include "spider/DealCode.h"
#include "spider/SolverAssistant.h"
#include "spider/SpiderCardEngine.h"
#include "app/startup/GameScene.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <chrono>
#include <system_error>
#include <thread>

namespace Tindra::Spider {

using Json = nlohmann::ordered_json;

namespace {

Json Error(const std::string& message)
{
    return Json{{"ok", false}, {"error", message}};
}

Json Ok()
{
    return Json{{"ok", true}};
}

// Every command with the shape of its line; the README shows the same table.
struct CommandShape
{
    const char* cmd;
    const char* shape; // a JSON example of the whole line
    const char* does;
};

// Help parses each shape as JSON and would throw on a malformed one. Entries of the same command
// must stay next to each other, because the list of names in Dispatch only compares an entry with
// the one before it.
const std::vector<CommandShape>& Shapes()
{
    static const std::vector<CommandShape> shapes = {
        {"state", R"({"cmd":"state"})", "the table: state, counters, piles bottom first, undo/redo, open windows, hint"},
        {"set", R"({"cmd":"set","key":"TimeMovesOn","value":false})", "writes a setting through its facade"},
        {"get", R"({"cmd":"get","key":"TimeMovesOn"})", "reads a setting"},
        {"hub", R"({"cmd":"hub","op":"Play","args":["Random"]})", "raises an event hub operation by name"},
        {"tap", R"({"cmd":"tap","card":12})", "press and release on a card"},
        {"tap", R"({"cmd":"tap","pile":{"type":"ExtraDeal","index":0}})", "press and release on a pile"},
        {"drag", R"({"cmd":"drag","card":12,"to":{"type":"Tableau","index":3}})", "drags a card onto a pile"},
        {"press", R"({"cmd":"press","x":0.5,"y":-1.0})", "raw pointer down, world units"},
        {"move", R"({"cmd":"move","x":0.5,"y":-1.0})", "raw pointer move, world units"},
        {"release", R"({"cmd":"release","x":0.5,"y":-1.0})", "raw pointer up, world units"},
        {"advance", R"({"cmd":"advance","seconds":1.5})", "runs frames of 1/60 s for that much game time"},
        {"settle", R"({"cmd":"settle"})", "runs frames until the table is at rest (at most 120 s)"},
        {"events", R"({"cmd":"events"})", "hub operations since the last call"},
        {"restart", R"({"cmd":"restart"})", "closes the app as the OS would and launches it again"},
        {"kill", R"({"cmd":"kill"})", "drops the app without its exit path and launches it again"},
        {"ui", R"({"cmd":"ui"})", "the window stack, bottom first, with each window's visible controls"},
        {"ui", R"({"cmd":"ui","click":"AlertWindow/Panel/Buttons/Ok"})",
         "taps a control's centre through the hit test; refused when hidden, covered or not interactable"},
        {"ui", R"({"cmd":"ui","back":true})", "presses the back key"},
        {"ui", R"({"cmd":"ui","drag":{"path":"AlertWindow/Panel/Body","dx":0,"dy":-300}})",
         "drags from a control's centre by screen points (y down)"},
        {"ui", R"({"cmd":"ui","open":"AlertWindow"})", "opens a window by name, as the game's buttons would"},
        {"ui", R"({"cmd":"ui","type":"4-09F3A1C0"})",
         "types into the text field that has the focus (click the field first), as a keyboard would"},
        {"ui", R"({"cmd":"ui","key":"Backspace"})", "an editing key for the focused field: Backspace, Enter or Paste"},
        {"help", R"({"cmd":"help"})", "this list"},
    };
    return shapes;
}

std::optional<float> ParseFloat(const std::string& text)
{
    float value = 0;
    // The whole text must be consumed, so "96dpi" is refused. from_chars also accepts "inf" and
    // "nan", which is why the result is tested for being finite.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "L,T,R,B" of non-negative pixel sizes.
std::optional<std::array<float, 4>> ParseInsets(const std::string& text)
{
    std::array<float, 4> insets{};
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t comma = text.find(',', start);
        // The first three numbers must be followed by a comma and the fourth must not: "1,2,3"
        // fails at the third number and "1,2,3,4,5" at the fourth.
        if ((i < 3) == (comma == std::string::npos))
            return std::nullopt;
        const auto value =
            ParseFloat(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!value || *value < 0)
            return std::nullopt;
        insets[size_t(i)] = *value;
        // After the fourth number there is no comma and this wraps to 0, which is harmless because
        // the loop has ended.
        start = comma + 1;
    }
    return insets;
}

std::optional<std::pair<int, int>> ParseScreen(const std::string& text)
{
    const size_t x = text.find('x');
    if (x == std::string::npos)
        return std::nullopt;
    int width = 0, height = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto w = std::from_chars(begin, begin + x, width);
    const auto h = std::from_chars(begin + x + 1, end, height);
    // Each number must end exactly where its part ends, so "1280x720" passes while "1280 x720" and
    // "1280x720x2" do not. The bounds keep both sides between 1 and 16384 pixels.
    if (w.ec != std::errc() || w.ptr != begin + x || h.ec != std::errc() || h.ptr != end || width < 1 || height < 1 ||
        width > 16384 || height > 16384)
        return std::nullopt;
    return std::make_pair(width, height);
}

// Levels of arrays and objects a command may nest, far above the few that real commands use. The parser's
// memory grows with depth many times faster than with length, so a line of brackets is refused unparsed.
constexpr int MaxNestingDepth = 64;

// Counts brackets outside strings; the parser judges everything else.
bool NestsDeeperThan(std::string_view text, int limit)
{
    // Brackets inside a string are text and do not count, and an escaped quote must not end the
    // string, hence the two flags. With a limit of 1, "[[1]]" is refused at its second bracket,
    // before the rest is looked at.
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// "600", "0.25": a limit as an answer states it.
std::string FormatSeconds(double seconds)
{
    // The JSON writer prints a whole double as "600.0"; the ending is cut to leave "600", while
    // "0.25" passes unchanged.
    std::string text = Json(seconds).dump();
    if (text.size() > 2 && text.ends_with(".0"))
        text.resize(text.size() - 2);
    return text;
}

std::optional<double> Number(const Json& command, const char* key)
{
    // An absent key, a value of another type and a number that is not finite all give nothing. The
    // quoted "1.5" is a text and is refused as well.
    const auto it = command.find(key);
    if (it == command.end() || !it->is_number())
        return std::nullopt;
    const double value = it->get<double>();
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace

// --- options -------------------------------------------------------------------------------------------

CliOptionsParse ParseCliOptions(const std::vector<std::string>& args)
{
    CliOptionsParse parse;
    // The shared flags are taken out first, and what they leave is judged below. An error from
    // that pass keeps the loop from starting, so the first message is the one reported.
    AppOptionsParse app = ParseAppOptions(args);
    parse.options.app = std::move(app.options);
    parse.error = app.error;
    CliOptions& options = parse.options;
    for (size_t i = 0; i < app.rest.size() && parse.error.empty(); ++i) {
        std::string flag = app.rest[i];
        std::optional<std::string> value;
        if (const auto equals = flag.find('='); flag.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = flag.substr(equals + 1);
            flag.resize(equals);
        }
        if (flag != "--screen" && flag != "--dpi" && flag != "--safe-area") {
            // Nothing reads the arguments after this function, so one that is not known here is an
            // error and is not passed on. The message quotes it as it was typed.
            parse.error = "unknown argument \"" + app.rest[i] + "\"";
            break;
        }
        if (!value) {
            if (i + 1 >= app.rest.size()) {
                parse.error = flag + " needs a value";
                break;
            }
            value = app.rest[++i];
        }
        if (flag == "--screen") {
            const auto size = ParseScreen(*value);
            if (!size)
                parse.error = "--screen needs WIDTHxHEIGHT in pixels, not \"" + *value + "\"";
            else
                std::tie(options.screenWidthPixels, options.screenHeightPixels) = *size;
        } else if (flag == "--dpi") {
            options.dpi = ParseFloat(*value);
            if (!options.dpi || *options.dpi <= 0)
                parse.error = "--dpi needs a positive number, not \"" + *value + "\"";
        } else {
            options.safeAreaInsets = ParseInsets(*value);
            if (!options.safeAreaInsets)
                parse.error = "--safe-area needs L,T,R,B in pixels, not \"" + *value + "\"";
        }
    }
    // Checked after the loop because --safe-area may stand before --screen. On a screen 1280
    // pixels wide, insets of 640 left and 640 right are refused, since they leave a width of zero.
    if (parse.error.empty() && options.safeAreaInsets) {
        const auto& [left, top, right, bottom] = *options.safeAreaInsets;
        if (left + right >= float(options.screenWidthPixels) || top + bottom >= float(options.screenHeightPixels))
            parse.error = "--safe-area leaves no screen";
    }
    return parse;
}

// --- lifecycle -----------------------------------------------------------------------------------------

CliSession::CliSession(CliOptions options) : _options(std::move(options))
{
    _dataFolder = _options.app.dataFolder;
    if (_dataFolder.empty()) {
        // The process id separates drivers that run side by side, and the counter separates
        // sessions within one process; it is atomic so that sessions made on different threads
        // still get different numbers.
        static std::atomic<int> sessions{0};
        std::error_code ec;
        _dataFolder = std::filesystem::temp_directory_path(ec) /
                      ("spider-cli-" + std::to_string(::getpid()) + "-" + std::to_string(sessions++));
        // Process ids are reused, so a folder left by an earlier process could carry the same
        // name; it is emptied so that the session starts without old data.
        std::filesystem::remove_all(_dataFolder, ec);
        _ownsDataFolder = true;
    }
    std::error_code ec;
    std::filesystem::create_directories(_dataFolder, ec);
    // Written back so that every relaunch opens the same folder and finds the data of the run
    // before.
    _options.app.dataFolder = _dataFolder;
    // The trace holds this session's address and is copied into each app that is launched, so the
    // session must stay where it is for as long as an app lives.
    _options.app.hubTrace = [this](const std::string& op, const std::vector<std::string>& args) {
        // When the list is full the new operations are dropped and the oldest are kept, and the
        // flag makes the next events answer say so.
        if (_events.size() >= MaxTracedEvents) {
            _eventsTruncated = true;
            return;
        }
        _events.push_back({op, args});
    };
}

CliSession::~CliSession()
{
    // The app goes through its exit path and is destroyed while the backend is still attached. The
    // backend is a member of this session, so the frame loop must let go of it before the
    // session's memory is gone.
    if (_app)
        _app->Quit();
    _app.reset();
    Host::FrameLoop::SetBackend(nullptr);
    // Only a temporary folder made by the constructor is deleted; one named by the flag or the
    // environment stays. It goes last, after the app that used it is gone.
    if (_ownsDataFolder) {
        Host::Log::SetFolder("");
        std::error_code ec;
        std::filesystem::remove_all(_dataFolder, ec);
    }
}

std::string CliSession::Start()
{
    if (_app)
        return {};
    return Launch(_options.app);
}

std::string CliSession::Launch(AppOptions options)
{
    // The frame loop is cleared before each launch, so a relaunch begins without what the previous
    // run left in it. The backend and the screen are set up before the app is constructed.
    Host::FrameLoop::ResetAll();
    Host::FrameLoop::SetBackend(&_backend);
    Host::Screen::SetSize(_options.screenWidthPixels, _options.screenHeightPixels);
    if (_options.dpi)
        Host::Screen::SetDpi(*_options.dpi);
    if (_options.safeAreaInsets) {
        const auto& [left, top, right, bottom] = *_options.safeAreaInsets;
        // Turns insets from the edges into a rectangle of left, bottom, width and height. On a
        // screen of 1000 by 2000, the insets 10,80,20,40 give {10, 40, 970, 1880}.
        Host::Screen::SetSafeArea({left, bottom, float(_options.screenWidthPixels) - left - right,
                                   float(_options.screenHeightPixels) - top - bottom});
    }
    _app = std::make_unique<SpiderApp>(std::move(options));
    if (std::string error = _app->Launch(); !error.empty())
        return error;
    // The wait is bounded in game frames, not in wall time, so a game that never gets ready ends
    // with an error instead of hanging the driver.
    const int maxFrames = int(MaxLaunchSeconds / Host::HeadlessBackend::FrameSeconds);
    for (int frame = 0; frame < maxFrames && !_app->IsGameReady(); ++frame) {
        // The stand-ins answer from worker threads; waiting for them before each frame makes every run
        // take the same frames.
        Common::WorkerTasks::JoinAll();
        Host::HeadlessBackend::StepFrames(1);
        // Checked after every frame, so a launch that the game itself gives up returns its reason
        // at once instead of running into the frame bound.
        if (Host::FrameLoop::QuitRequestedByGame())
            return "the game quit: " + Host::FrameLoop::QuitReason();
    }
    if (!_app->IsGameReady())
        return "the game scene was not ready after " + std::to_string(int(MaxLaunchSeconds)) + " s";
    return {};
}

// --- dispatch ------------------------------------------------------------------------------------------

std::string CliSession::Handle(std::string_view line)
{
    Json answer;
    try {
        // An exception in one command becomes that command's error answer, and the session can go
        // on to the next line.
        answer = Answer(line);
    } catch (const std::exception& e) {
        answer = Error(std::string("the command failed: ") + e.what());
    }
    // Invalid UTF-8 echoed back from the input must not make the answer itself fail.
    return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json CliSession::Answer(std::string_view line)
{
    // The parser takes a NUL for the end of its input, so "{...}\0garbage" would pass for the command before it.
    if (line.find('\0') != std::string_view::npos)
        return Error("the line holds a NUL byte; a command is one line of JSON text");
    // Has to come before the parser, whose memory use the depth limit is there to bound.
    if (NestsDeeperThan(line, MaxNestingDepth))
        return Error("the line nests deeper than " + std::to_string(MaxNestingDepth) + " levels; no command does");
    // Parsed without exceptions: malformed text yields a discarded value, which gets its own
    // message.
    const Json command = Json::parse(line, nullptr, false);
    if (command.is_discarded())
        return Error("the line is not JSON");
    if (!command.is_object())
        return Error("a command is a JSON object");
    if (const auto cmd = command.find("cmd"); cmd == command.end() || !cmd->is_string())
        return Error("a command needs \"cmd\" with a name");
    // Comes after the checks of the line's form, so a malformed line is told what is wrong with it
    // even while no game is running.
    if (!_app || !_app->IsGameReady())
        return Error("the game is not running");
    return Dispatch(command);
}

Json CliSession::Dispatch(const Json& command)
{
    // Relies on Answer having checked that "cmd" is present and a string; indexing a constant JSON
    // object with an absent key is undefined.
    const std::string cmd = command["cmd"].get<std::string>();
    if (cmd == "state")
        return State();
    if (cmd == "set")
        return Set(command);
    if (cmd == "get")
        return Get(command);
    if (cmd == "hub")
        return Hub(command);
    if (cmd == "tap")
        return Tap(command);
    if (cmd == "drag")
        return Drag(command);
    if (cmd == "press" || cmd == "move" || cmd == "release")
        return Pointer(cmd, command);
    if (cmd == "advance")
        return Advance(command);
    if (cmd == "settle")
        return Settle();
    if (cmd == "events")
        return Events();
    if (cmd == "solve")
        return Solve(command);
    if (cmd == "deal-code")
        return DealCodeNow();
    if (cmd == "play-code")
        return PlayCode(command);
    if (cmd == "smart-hint")
        return SmartHint();
    if (cmd == "rewind")
        return Rewind();
    if (cmd == "restart")
        return Restart(false);
    if (cmd == "kill")
        return Restart(true);
    if (cmd == "ui")
        return Ui(command);
    if (cmd == "help")
        return Help();
    std::string names;
    // Remembers the last name written, so a command with several shapes, such as tap or ui, is
    // listed once.
    const char* previous = "";
    for (const CommandShape& shape : Shapes()) // the shapes of one command stand together
        if (std::string_view(shape.cmd) != previous)
            names += (names.empty() ? "" : ", ") + std::string(previous = shape.cmd);
    return Error("unknown command \"" + cmd + "\" (commands: " + names + ")");
}

Json CliSession::Help() const
{
    Json commands = Json::array();
    // Each shape is parsed so that the answer carries it as a nested JSON object and not as
    // escaped text.
    for (const CommandShape& shape : Shapes())
        commands.push_back(Json{{"cmd", shape.cmd}, {"shape", Json::parse(shape.shape)}, {"does", shape.does}});
    Json answer = Ok();
    answer["commands"] = std::move(commands);
    return answer;
}

// --- commands ------------------------------------------------------------------------------------------

Json CliSession::Set(const Json& command)
{
    const auto key = command.find("key");
    const auto value = command.find("value");
    if (key == command.end() || !key->is_string())
        return Error("set needs \"key\"");
    if (value == command.end())
        return Error("set needs \"value\"");
    // The value is turned back into JSON text because settings are written in that form: false
    // becomes the text false, and a string keeps its quotes. A null counts as a value that is
    // present.
    if (const std::string error = SetCheckedSetting(key->get<std::string>(), value->dump()); !error.empty())
        return Error(error);
    return Ok();
}

Json CliSession::Get(const Json& command)
{
    const auto key = command.find("key");
    if (key == command.end() || !key->is_string())
        return Error("get needs \"key\"");
    const std::optional<std::string> value = Common::SettingsByKey::Get(key->get<std::string>());
    if (!value)
        return Error("unknown setting \"" + key->get<std::string>() + "\"");
    Json answer = Ok();
    answer["key"] = *key;
    // A stored text that is not valid JSON is handed back as a plain string, so the answer still
    // shows it.
    answer["value"] = Json::parse(*value, nullptr, false);
    if (answer["value"].is_discarded())
        answer["value"] = *value;
    return answer;
}

Json CliSession::Hub(const Json& command)
{
    const auto op = command.find("op");
    if (op == command.end() || !op->is_string())
        return Error("hub needs \"op\"");
    // Stays empty when the command has no "args"; a given array is passed on as JSON text, so "[]"
    // and no array at all reach the hub differently.
    std::string args;
    if (const auto it = command.find("args"); it != command.end()) {
        if (!it->is_array())
            return Error("\"args\" must be an array");
        args = it->dump();
    }
    Common::Communicator* hub = Common::Communicator::Instance();
    if (!hub)
        return Error("there is no event hub");
    const Common::HubCallResult result = Common::HubCommands::Raise(*hub, op->get<std::string>(), args);
    if (!result.Ok)
        return Error(result.Error);
    Json answer = Ok();
    // An operation without an answer leaves the text empty, and the reply then has no "answer"
    // member.
    if (!result.AnswerJson.empty())
        answer["answer"] = Json::parse(result.AnswerJson, nullptr, false);
    return answer;
}

Json CliSession::Tap(const Json& command)
{
    // The press point is computed from where things lie now, so the table is brought to rest
    // first; otherwise a card in flight could have moved on before the press lands.
    Settle();
    std::string error;
    std::optional<Host::Vec2> at;
    // When a command names both a card and a pile, the card wins.
    if (const auto card = command.find("card"); card != command.end()) {
        const Common::Card* target = FindCard(*card, error);
        if (!target)
            return Error(error);
        at = CardPressPoint(*target);
        if (!at)
            return Error("no part of card " + std::to_string(target->CardId()) + " can be pressed");
    } else if (const auto pile = command.find("pile"); pile != command.end()) {
        const Common::Deck* target = FindPile(*pile, error);
        if (!target)
            return Error(error);
        at = PilePressPoint(*target);
        if (!at)
            return Error("no part of the pile can be pressed");
    } else {
        return Error("tap needs \"card\" or \"pile\"");
    }
    // Both events are only queued here; the frames that deliver them run inside MovedAnswer.
    _backend.Press(*at);
    _backend.Release(*at);
    return MovedAnswer();
}

Json CliSession::Drag(const Json& command)
{
    // Positions are read below and used over several later frames, so the table must have stopped
    // moving first.
    Settle();
    std::string error;
    const auto cardId = command.find("card");
    const auto to = command.find("to");
    if (cardId == command.end() || to == command.end())
        return Error("drag needs \"card\" and \"to\"");
    const Common::Card* card = FindCard(*cardId, error);
    if (!card)
        return Error(error);
    const Common::Deck* target = FindPile(*to, error);
    if (!target)
        return Error(error);
    const std::optional<Host::Vec2> grab = CardPressPoint(*card);
    if (!grab)
        return Error("no part of card " + std::to_string(card->CardId()) + " can be pressed");

    // The card keeps the offset at which it was taken, so it comes to lie on the drop point itself: the
    // target's top card, or the pile's own place when it is empty.
    const Host::Vec3 cardAt = card->GetNode().Position();
    // For a card at (1, 2) gripped at (1.2, 2.5) the offset is (0.2, 0.5); with a target at (4, 0)
    // the pointer is let go at (4.2, 0.5), which puts the card at (4, 0).
    const Host::Vec2 offset{grab->x - cardAt.x, grab->y - cardAt.y};
    const Host::Vec3 dropPoint = target->HasCards() ? target->TopCard()->GetNode().Position() : target->Position();
    const Host::Vec2 drop{dropPoint.x + offset.x, dropPoint.y + offset.y};
    constexpr int steps = 8;
    _backend.Press(*grab);
    // Eight equal steps lead from the grip to the drop point. The last has t = 1, so the pointer
    // is already at the drop point when it is released.
    for (int i = 1; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        _backend.Move({grab->x + (drop.x - grab->x) * t, grab->y + (drop.y - grab->y) * t});
    }
    _backend.Release(drop);
    return MovedAnswer();
}

Json CliSession::Pointer(const std::string& kind, const Json& command)
{
    const std::optional<double> x = Number(command, "x");
    const std::optional<double> y = Number(command, "y");
    if (!x || !y)
        return Error(kind + " needs numbers \"x\" and \"y\" (world units)");
    constexpr double limit = 1e6; // far beyond any table, still exact as a float
    // Compared as doubles, before the conversion to float below could lose precision or overflow.
    if (std::abs(*x) > limit || std::abs(*y) > limit)
        return Error(kind + ": the point lies too far off the table");
    const Host::Vec2 at{float(*x), float(*y)};
    if (kind == "press") {
        _backend.Press(at);
    } else if (kind == "move") {
        _backend.Move(at);
    } else {
        // A move begins when the pointer is let go.
        _backend.Release(at);
        return MovedAnswer();
    }
    // Press and move run their frames too, so that the event has landed when the answer is given,
    // but they do not report whether cards moved.
    ApplyPointer();
    return Ok();
}

Json CliSession::Advance(const Json& command)
{
    const std::optional<double> seconds = Number(command, "seconds");
    const float limit = _options.limits.advanceSeconds;
    // Zero is allowed and the limit itself is too. Number has already turned away values that are
    // not finite, so the comparisons can be relied on.
    if (!seconds || *seconds < 0 || *seconds > limit)
        return Error("advance needs \"seconds\" from 0 to " + FormatSeconds(limit));
    Host::HeadlessBackend::StepSeconds(float(*seconds));
    return Ok();
}

Json CliSession::Settle()
{
    // Rounded: a bound of a whole number of frames must not lose the last one to the float division.
    const int maxFrames = int(std::lround(_options.limits.settleSeconds / Host::HeadlessBackend::FrameSeconds));
    int frames = 0;
    // The table is tested before each frame, so one that is already at rest costs no game time and
    // reports 0 frames.
    while (frames < maxFrames && !AtRest()) {
        Host::HeadlessBackend::StepFrames(1);
        ++frames;
    }
    Json answer = Ok();
    // Running into the bound is not an error: the answer is still ok, with "settled" false.
    // Commands that settle first ignore this result and carry on.
    answer["settled"] = AtRest();
    answer["frames"] = frames;
    return answer;
}

Json CliSession::Events()
{
    Json events = Json::array();
    for (const Traced& traced : _events) {
        Json args = Json::array();
        for (const std::string& arg : traced.args) {
            // An argument that reads as JSON is shown as its value, so the text 12 becomes a
            // number; anything else stays a string.
            Json value = Json::parse(arg, nullptr, false);
            args.push_back(value.is_discarded() ? Json(arg) : value);
        }
        events.push_back(Json{{"op", traced.op}, {"args", std::move(args)}});
    }
    // Reading empties the list, so each operation is reported once and the room under the cap is
    // free again. The truncation flag is reset below for the same reason.
    _events.clear();
    Json answer = Ok();
    answer["events"] = std::move(events);
    if (_eventsTruncated)
        answer["truncated"] = true;
    _eventsTruncated = false;
    return answer;
}

Json CliSession::Restart(bool crash)
{
    if (!_options.limits.relaunch)
        return Error("relaunching is off in this session");
    // Both ways lead to the same launch below; they differ in whether the app gets to run its exit
    // path before it is replaced.
    if (crash)
        _app->Kill();
    else
        _app->Quit();
    // A copy, so the session's own options stay whole. It carries the same data folder and hub
    // trace, so saved data is found again and operations of both runs gather in one list.
    AppOptions options = _options.app;
    // The stored settings carry over as the player left them; the launch flags applied once.
    options.settings.clear();
    if (const std::string error = Launch(std::move(options)); !error.empty())
        return Error("the relaunch failed: " + error);
    return Ok();
}

// --- the solver --------------------------------------------------------------------------------------------

Json CliSession::Solve(const Json& command)
{
    // Without "seconds" the search gets 10 seconds, or the session's limit when that is lower: a
    // limit of 5 gives 5.
    double seconds = std::min(10.0, _options.limits.solveSeconds);
    // Asked separately from Number, which cannot tell an absent key from a bad one: absent takes
    // the default, bad is an error.
    if (command.contains("seconds")) {
        const std::optional<double> asked = Number(command, "seconds");
        const double limit = _options.limits.solveSeconds;
        if (!asked || *asked <= 0 || *asked > limit)
            return Error("solve needs \"seconds\" above 0 and at most " + FormatSeconds(limit));
        seconds = *asked;
    }
    Settle();
    SolverAssistant& solver = _app->Game()->Table().Solver();
    std::optional<SolverAssistant::Answer> answer;
    std::string error;
    // The callback writes to a local variable of this call, so the function must not return while
    // the search can still answer. The loop below waits for either the answer or the end of the
    // search.
    if (!solver.Ask(seconds, [&answer](const SolverAssistant::Answer& a) { answer = a; }, &error))
        return Error("cannot solve now: " + error);
    // The search runs on its worker; its answer comes through the dispatcher, drained here without running
    // frames, so that no game time passes while the driver waits.
    while (!answer && solver.IsBusy()) {
        Host::MainThreadDispatcher::Drain();
        if (!answer)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The loop can also end because the solver is no longer busy, without the callback having run.
    if (!answer)
        return Error("the search was cancelled");
    Json line = Json::array();
    // Every move is written as a tap or drag command, so the driver can send the entries back one
    // by one to play the line.
    for (const TableAction& action : answer->line)
        line.push_back(ActionCommand(action));
    Json result = Ok();
    result["verdict"] = Solver::VerdictName(answer->verdict);
    result["line"] = std::move(line);
    result["nodes"] = answer->nodes;
    return result;
}

Json CliSession::DealCodeNow()
{
    const std::optional<DealCode>& code = _app->Game()->Engine().CurrentDealCode();
    if (!code)
        return Error("this game has no deal code (a daily deal, or no random deal yet)");
    Json answer = Ok();
    answer["code"] = FormatDealCode(*code);
    return answer;
}

Json CliSession::PlayCode(const Json& command)
{
    const auto text = command.find("code");
    if (text == command.end() || !text->is_string())
        return Error("play-code needs \"code\" with a deal code");
    const DealCodeParse parse = ParseDealCode(text->get<std::string>());
    if (!parse.code)
        return Error(parse.error);
    Settle();
    // The table was settled first, so a deal still running gets the chance to finish; the engine
    // may refuse all the same.
    if (!_app->Game()->Engine().PlayDealCode(*parse.code))
        return Error("no deal can start now (the game is dealing or won; close the win window first)");
    Json answer = Ok();
    // Formatted from the parsed code, not copied from the input, so the answer has the same form
    // as that of deal-code.
    answer["code"] = FormatDealCode(*parse.code);
    return answer;
}

Json CliSession::SmartHint()
{
    Settle();
    SolverAssistant& solver = _app->Game()->Table().Solver();
    // Answers from a winning line already known and starts no search, so the driver has to send
    // solve beforehand.
    const std::optional<TableAction> move = solver.SmartHintNow();
    if (!move)
        return Error("no winning line is known for this position: send solve first");
    solver.ShowSmartHint();
    Json answer = Ok();
    answer["move"] = ActionCommand(*move);
    return answer;
}

Json CliSession::Rewind()
{
    Settle();
    SolverAssistant& solver = _app->Game()->Table().Solver();
    // Read before rewinding, because the rewind changes the position that the count is measured
    // from.
    const std::optional<int> undos = solver.UndosToLastWinnable();
    if (!undos)
        return Error("no position of this game is known to be winnable, or the undo history no longer reaches it");
    if (!solver.Rewind())
        return Error("cannot rewind now");
    // Lets the table come to rest again, so the answer is given after the undone moves have played
    // out or the settle bound is reached.
    Settle();
    Json answer = Ok();
    answer["undos"] = *undos;
    return answer;
}

Json CliSession::ActionCommand(const TableAction& action)
{
    // A stock action needs only its pile and becomes a tap; any other action names a card and a
    // column and becomes a drag. Both have the shape that Tap and Drag read.
    if (action.stock)
        return Json{{"cmd", "tap"}, {"pile", Json{{"type", "ExtraDeal"}, {"index", action.stockPile}}}};
    return Json{{"cmd", "drag"}, {"card", action.cardId}, {"to", Json{{"type", "Tableau"}, {"index", action.column}}}};
}

void CliSession::ApplyPointer()
{
    // One queued pointer event lands per frame.
    const int frames = _backend.PendingEvents() + 1;
    // The count is fixed before the first frame runs. With ten events pending, 11 frames are run,
    // and an empty queue still gets one.
    Host::HeadlessBackend::StepFrames(frames);
}

Json CliSession::MovedAnswer()
{
    // Taken while the pointer events are still queued, so it shows the table before they act.
    const std::vector<std::vector<int>> before = CardPlaces();
    ApplyPointer();
    Json answer = Ok();
    // Compares the places right after the events have landed, without settling, so a change that
    // comes in a later frame is not counted.
    answer["moved"] = CardPlaces() != before;
    return answer;
}

} // namespace Tindra::Spider
