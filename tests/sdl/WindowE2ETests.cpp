// The game program in a real window on a private X server, driven by real pointer and key events
// (xdotool) and read back through its state dump: what a player sees and does, end to end. Each test
// starts its own Xvfb and skips, saying why, when Xvfb or xdotool is missing. Every wait has a deadline.
//
// The deal is fixed (--seed, one suit) so that the table has the moves a test needs; the tests still find
// those moves in the dump by the rules rather than by remembered card ids.
#include "XvfbSession.h"

#include "art/ArtStyle.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace Tindra::Testing {
namespace {

using Json = nlohmann::json;

const std::filesystem::path GameProgram = std::filesystem::path(SPIDER_BUILD_DIR) / "spider";
const std::filesystem::path LeakSuppressions = std::filesystem::path(__FILE__).parent_path() / "lsan.supp";

// Sanitizer builds are slow to start and to draw; the deadlines only bound a fault, they never pace a test.
constexpr Seconds LaunchTimeout{90};
constexpr Seconds ActionTimeout{30};
constexpr uint64_t Seed = 7;

int RankValue(const std::string& name)
{
    static const char* names[] = {"Ace",   "Two",  "Three", "Four", "Five",  "Six", "Seven",
                                  "Eight", "Nine", "Ten",   "Jack", "Queen", "King"};
    for (int i = 0; i < 13; ++i)
        if (name == names[i])
            return i + 1;
    return 0;
}

// --- reading the dump -------------------------------------------------------------------------------------

std::vector<const Json*> Columns(const Json& dump)
{
    std::vector<const Json*> columns;
    for (const Json& pile : dump["piles"])
        if (pile["type"] == "Tableau")
            columns.push_back(&pile);
    std::sort(columns.begin(), columns.end(),
              [](const Json* a, const Json* b) { return (*a)["index"] < (*b)["index"]; });
    return columns;
}

const Json* Top(const Json& pile)
{
    return pile["cards"].empty() ? nullptr : &pile["cards"].back();
}

// Where a card's id lies: {column index, position in the column}, or {-1, -1}.
std::pair<int, int> Locate(const Json& dump, int id)
{
    for (const Json* column : Columns(dump)) {
        const Json& cards = (*column)["cards"];
        for (size_t i = 0; i < cards.size(); ++i)
            if (cards[i]["id"] == id)
                return {(*column)["index"].get<int>(), int(i)};
    }
    return {-1, -1};
}

// Whether a run whose base is `card` may be laid on `column` (one suit: any card one rank up, or nothing).
bool Accepts(const Json& column, const Json& card)
{
    const Json* top = Top(column);
    return !top || (!(*top)["faceDown"].get<bool>() && RankValue((*top)["rank"]) == RankValue(card["rank"]) + 1);
}

struct ScreenPoint
{
    double x = 0, y = 0;
};

struct CardOnScreen
{
    ScreenPoint centre;
    double width = 0, height = 0;
};

CardOnScreen OnScreen(const Json& dump, int id)
{
    for (const Json& card : dump["window"]["cards"])
        if (card["id"] == id)
            return {{card["centre"][0].get<double>(), card["centre"][1].get<double>()},
                    card["size"][0].get<double>(),
                    card["size"][1].get<double>()};
    ADD_FAILURE() << "card " << id << " is not on screen";
    return {};
}

// Where a click reaches the card itself: its centre when it lies on top, else the middle of the strip
// that the next card of its column leaves showing (y grows downwards in the window).
ScreenPoint PressPoint(const Json& dump, int id)
{
    const CardOnScreen card = OnScreen(dump, id);
    const auto [column, position] = Locate(dump, id);
    if (column < 0)
        return card.centre;
    const Json& cards = (*Columns(dump)[size_t(column)])["cards"];
    if (size_t(position) + 1 >= cards.size())
        return card.centre;
    const CardOnScreen next = OnScreen(dump, cards[size_t(position) + 1]["id"]);
    const double top = card.centre.y - card.height / 2, nextTop = next.centre.y - next.height / 2;
    return {card.centre.x, (top + nextTop) / 2};
}

ScreenPoint PileCentre(const Json& dump, int column)
{
    for (const Json& pile : dump["window"]["piles"])
        if (pile["type"] == "Tableau" && pile["index"] == column)
            return {pile["centre"][0].get<double>(), pile["centre"][1].get<double>()};
    ADD_FAILURE() << "no window point for column " << column;
    return {};
}

// The piles as the player sees them: which card lies where, face up or down.
Json Layout(const Json& dump)
{
    Json layout = Json::array();
    for (const Json& pile : dump["piles"]) {
        Json cards = Json::array();
        for (const Json& card : pile["cards"])
            cards.push_back({card["id"], card["faceDown"]});
        layout.push_back({pile["type"], pile["index"], std::move(cards)});
    }
    return layout;
}

// What the player sees of the table: a restart deals the same faces to the same places, though the card
// objects that show them may be others than at the first deal.
Json Faces(const Json& dump)
{
    Json faces = Json::array();
    for (const Json& pile : dump["piles"]) {
        Json cards = Json::array();
        for (const Json& card : pile["cards"])
            cards.push_back({card["suit"], card["rank"], card["faceDown"]});
        faces.push_back({pile["type"], pile["index"], std::move(cards)});
    }
    return faces;
}

bool Dealt(const Json& dump)
{
    if (dump.value("state", "") != "Playing")
        return false;
    size_t onTable = 0;
    for (const Json* column : Columns(dump))
        onTable += (*column)["cards"].size();
    return onTable == 54;
}

// Where a window's control shows, by its path ("HudWindow/BottomPanel/Buttons/Undo"); none while it is
// not open or not reachable.
std::optional<ScreenPoint> ControlCentre(const Json& dump, const std::string& path)
{
    for (const Json& control : dump["window"]["ui"])
        if (control["path"] == path)
            return ScreenPoint{control["centre"][0].get<double>(), control["centre"][1].get<double>()};
    return std::nullopt;
}

bool ShowsWindow(const Json& dump, const std::string& name)
{
    for (const Json& window : dump["windows"])
        if (window == name)
            return true;
    return false;
}

// --- the fixture --------------------------------------------------------------------------------------------

class WindowGame : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        if (!ProgramExists("xdotool")) {
            Unavailable() = "xdotool is not installed (scripts/deps installs it: package xdotool)";
            return;
        }
        Server() = XvfbServer::Start(1280, 1024, &Unavailable());
    }
    static void TearDownTestSuite() { Server().reset(); }

    void SetUp() override
    {
        if (!Server())
            GTEST_SKIP() << "no X server for the window tests: " << Unavailable();
        ASSERT_TRUE(std::filesystem::exists(GameProgram)) << GameProgram << " was not built";
        std::string pattern = (std::filesystem::temp_directory_path() / "window-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _folder = pattern;
        _data = _folder / "data";
        std::filesystem::create_directories(_data);
    }

    void TearDown() override
    {
        if (_game)
            _game->Kill();
        _game.reset();
        if (HasFailure() && !_folder.empty()) {
            std::ifstream log(_folder / "game.log");
            std::stringstream text;
            text << log.rdbuf();
            std::cerr << "---- the game's output ----\n" << text.str() << "---------------------------\n";
        }
        std::error_code ignored;
        if (!_folder.empty())
            std::filesystem::remove_all(_folder, ignored);
    }

    static std::unique_ptr<XvfbServer>& Server()
    {
        static std::unique_ptr<XvfbServer> server;
        return server;
    }
    static std::string& Unavailable()
    {
        static std::string why;
        return why;
    }

    std::filesystem::path DumpFile() const { return _folder / "dump.json"; }

    std::map<std::string, std::string> GameEnvironment() const
    {
        std::map<std::string, std::string> env = Server()->Environment();
        const char* lsan = std::getenv("LSAN_OPTIONS");
        std::string options = lsan ? lsan : "";
        if (options.find("suppressions=") == std::string::npos)
            options += (options.empty() ? "" : ":") + std::string("suppressions=") + LeakSuppressions.string();
        env["LSAN_OPTIONS"] = options;
        // Xvfb has no GPU, so OpenGL would be Mesa's software rasteriser anyway; but Mesa's driver keeps
        // a few allocations when it is unloaded, and once unloaded the leak checker cannot name it to
        // suppress it. SDL's own software renderer on a plain X framebuffer draws the same scene.
        env["SDL_RENDER_DRIVER"] = "software";
        env["SDL_FRAMEBUFFER_ACCELERATION"] = "0";
        return env;
    }

    // Starts the game on this test's data folder with a fixed one-suit deal and no automatic hints (a
    // hint flashing over the table would move what the test aims at).
    void Launch(std::vector<std::string> extra = {})
    {
        std::error_code ignored;
        std::filesystem::remove(DumpFile(), ignored);
        std::vector<std::string> argv{GameProgram.string(), "--data-dir", _data.string(),      "--seed",
                                      std::to_string(Seed), "--set",      "SuitsCountsMode=1", "--set",
                                      "AutoHintOn=false",   "--set",      "FirstLoad=false",   "--dump-state",
                                      DumpFile().string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        std::string why;
        _game = ChildProcess::Start(argv, GameEnvironment(), _folder / "game.log", &why);
        ASSERT_TRUE(_game) << why;
    }

    // The latest dump that satisfies `ready`, polled until the deadline; null (and a failure) when none came.
    std::optional<Json> WaitForDump(const std::function<bool(const Json&)>& ready, Seconds timeout, const char* what)
    {
        std::optional<Json> found;
        const bool ok = WaitUntil(
            [&] {
                std::ifstream in(DumpFile());
                if (!in)
                    return false;
                Json dump = Json::parse(in, nullptr, false);
                if (dump.is_discarded() || !ready(dump))
                    return false;
                found = std::move(dump);
                return true;
            },
            timeout);
        if (!ok) {
            const bool running = _game && _game->Running();
            ADD_FAILURE() << "the game never showed " << what << (running ? "" : " (it is no longer running)");
        }
        return found;
    }

    // A dump written after `frame` with the pointer up: the table's answer to a gesture that ended.
    std::optional<Json> WaitForRestAfter(const Json& before, const std::function<bool(const Json&)>& ready,
                                         const char* what)
    {
        const int64_t frame = before["window"]["frame"];
        return WaitForDump(
            [&](const Json& dump) {
                return dump["window"]["frame"].get<int64_t>() > frame && !dump["window"]["pointerDown"].get<bool>() &&
                       ready(dump);
            },
            ActionTimeout, what);
    }

    std::optional<Json> LaunchAndWaitForTheTable(std::vector<std::string> extra = {})
    {
        Launch(std::move(extra));
        if (HasFatalFailure())
            return std::nullopt;
        std::optional<Json> dump = WaitForDump(Dealt, LaunchTimeout, "a dealt table at rest");
        if (dump) {
            _window = Server()->WaitForWindow(_game->Pid(), ActionTimeout);
            EXPECT_TRUE(_window) << "the game's window never became visible";
        }
        return _window ? dump : std::nullopt;
    }

    std::string WindowId() const { return std::to_string(_window.value_or(0)); }

    void Click(ScreenPoint p)
    {
        ASSERT_TRUE(Server()->Xdotool(
            {"mousemove", "--window", WindowId(), Coord(p.x), Coord(p.y), "sleep", "0.1", "click", "1"}));
    }

    // Press at `from`, move there in steps, release at `to`: a player's drag.
    void Drag(ScreenPoint from, ScreenPoint to)
    {
        std::vector<std::string> args{"mousemove", "--window",  WindowId(), Coord(from.x), Coord(from.y), "sleep",
                                      "0.1",       "mousedown", "1"};
        constexpr int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            const double t = double(i) / steps;
            args.insert(args.end(), {"sleep", "0.05", "mousemove", "--window", WindowId(),
                                     Coord(from.x + (to.x - from.x) * t), Coord(from.y + (to.y - from.y) * t)});
        }
        args.insert(args.end(), {"sleep", "0.2", "mouseup", "1"});
        ASSERT_TRUE(Server()->Xdotool(args));
    }

    // Keys go to the window under the pointer (there is no window manager to give focus).
    void Key(const std::string& keys)
    {
        ASSERT_TRUE(Server()->Xdotool({"mousemove", "--window", WindowId(), "4", "4", "key", keys}));
    }

    static std::string Coord(double v) { return std::to_string(int(std::lround(v))); }

    std::filesystem::path _folder, _data;
    std::unique_ptr<ChildProcess> _game;
    std::optional<unsigned long> _window;
};

// A top card with exactly one column that takes it: where a tap must send it.
struct TapMove
{
    int card = -1;
    int from = -1, to = -1;
};

std::optional<TapMove> FindSingleTargetTap(const Json& dump)
{
    const auto columns = Columns(dump);
    for (const Json* source : columns) {
        const Json* top = Top(*source);
        if (!top || (*top)["faceDown"].get<bool>() || !(*top)["draggable"].get<bool>())
            continue;
        std::vector<int> targets;
        for (const Json* target : columns)
            if (target != source && Accepts(*target, *top))
                targets.push_back((*target)["index"]);
        if (targets.size() == 1)
            return TapMove{(*top)["id"], (*source)["index"], targets.front()};
    }
    return std::nullopt;
}

// --- tests --------------------------------------------------------------------------------------------------

struct ShapeCase
{
    const char* name;
    int width, height; // window points (one pixel each under Xvfb)
};

class WindowShapes : public WindowGame, public ::testing::WithParamInterface<ShapeCase>
{
};

// The first launch deals, and the frame shows a felt table with cards on it, laid out for the window's
// shape with every column's top card inside the window, left to right.
TEST_P(WindowShapes, DealsAndDrawsTheTable)
{
    const ShapeCase& c = GetParam();
    const std::filesystem::path shot = _folder / "shot.png";
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    Launch({"--screen", size, "--screenshot", shot.string(), "--after", "12", "--hidden"});
    ASSERT_FALSE(HasFatalFailure());
    const std::optional<int> code = _game->Wait(LaunchTimeout);
    ASSERT_TRUE(code) << "the game did not exit after its screenshot";
    EXPECT_EQ(*code, 0);

    // The dump written at exit shows the frame's table.
    std::optional<Json> dump =
        WaitForDump([](const Json& d) { return d.value("atExit", false); }, Seconds(1), "a dump at exit");
    ASSERT_TRUE(dump);
    EXPECT_TRUE(Dealt(*dump)) << "the first launch must deal a game: state " << (*dump)["state"];
    EXPECT_EQ((*dump)["window"]["width"], c.width);
    EXPECT_EQ((*dump)["window"]["height"], c.height);
    double lastX = -1;
    for (const Json* column : Columns(*dump)) {
        ASSERT_TRUE(Top(*column));
        const int id = (*Top(*column))["id"];
        const CardOnScreen card = OnScreen(*dump, id);
        const ScreenPoint p = card.centre;
        EXPECT_GE(p.x - card.width / 2, 0) << "card " << id;
        EXPECT_LE(p.x + card.width / 2, c.width) << "card " << id;
        EXPECT_GE(p.y - card.height / 2, 0) << "card " << id;
        EXPECT_LE(p.y + card.height / 2, c.height) << "card " << id;
        EXPECT_GT(p.x, lastX) << "the columns must run left to right";
        lastX = p.x;
    }

    // Every picture the scene names is one the art can paint: a missing one leaves a hole in the table.
    std::ifstream log(_folder / "game.log");
    for (std::string line; std::getline(log, line);)
        EXPECT_EQ(line.find("no picture"), std::string::npos) << line;

    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_TRUE(loaded) << "no PNG: " << IMG_GetError();
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->w, c.width);
    EXPECT_EQ(image->h, c.height);

    // Felt: between the table style's edge and centre colours, give or take its noise; card faces: light.
    const Art::ArtSet art = Art::ArtSet::Load(Art::ArtSet::DefaultPath());
    const Art::Rgba edge = art.Table(0).edge, centre = art.Table(0).centre;
    const auto within = [](float v, float a, float b) {
        return v >= std::min(a, b) - 0.06f && v <= std::max(a, b) + 0.06f;
    };
    size_t felt = 0, light = 0;
    std::set<uint32_t> colours;
    const size_t total = size_t(image->w) * size_t(image->h);
    for (int y = 0; y < image->h; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(image->pixels) + size_t(y) * size_t(image->pitch);
        for (int x = 0; x < image->w; ++x) {
            const uint8_t* px = row + 4 * size_t(x);
            const float r = px[0] / 255.f, g = px[1] / 255.f, b = px[2] / 255.f;
            felt += within(r, edge.r, centre.r) && within(g, edge.g, centre.g) && within(b, edge.b, centre.b);
            light += r > 0.85f && g > 0.85f && b > 0.85f;
            colours.insert(uint32_t(px[0]) << 16 | uint32_t(px[1]) << 8 | px[2]);
        }
    }
    SDL_FreeSurface(image);
    EXPECT_GT(colours.size(), 200u) << "the frame is (nearly) one colour";
    EXPECT_GT(double(felt) / double(total), 0.25) << "too little of the frame shows the table's felt";
    EXPECT_GT(double(light) / double(total), 0.03) << "too little of the frame shows card faces";
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowShapes,
                         ::testing::Values(ShapeCase{"Portrait", 450, 800}, ShapeCase{"Landscape", 800, 450}),
                         [](const auto& info) { return std::string(info.param.name); });

// A real click on a card with one legal column moves it there; the undo and redo keys take it back and
// forth in both spellings.
TEST_F(WindowGame, ClickMovesACardAndTheKeysUndoAndRedoIt)
{
    std::optional<Json> dealt = LaunchAndWaitForTheTable();
    ASSERT_TRUE(dealt);
    const std::optional<TapMove> move = FindSingleTargetTap(*dealt);
    ASSERT_TRUE(move) << "the fixed deal has no card with exactly one target column; pick another seed";

    Click(PressPoint(*dealt, move->card));
    std::optional<Json> moved = WaitForRestAfter(
        *dealt, [&](const Json& d) { return Locate(d, move->card).first == move->to; }, "the clicked card moved");
    ASSERT_TRUE(moved);
    EXPECT_EQ((*moved)["moves"], 1);
    EXPECT_EQ((*moved)["undo"], 1);

    struct KeyCase
    {
        const char* keys;
        bool onTarget; // where the card must lie afterwards
        int undo, redo;
    };
    const KeyCase keys[] = {
        {"u", false, 0, 1}, {"shift+u", true, 1, 0}, {"ctrl+z", false, 0, 1}, {"ctrl+y", true, 1, 0}};
    Json before = *moved;
    for (const KeyCase& k : keys) {
        SCOPED_TRACE(k.keys);
        Key(k.keys);
        const int column = k.onTarget ? move->to : move->from;
        std::optional<Json> after = WaitForRestAfter(
            before, [&](const Json& d) { return Locate(d, move->card).first == column && d["redo"] == k.redo; },
            "the card where the key puts it");
        ASSERT_TRUE(after);
        EXPECT_EQ((*after)["undo"], k.undo);
        before = *after;
    }
}

// Dropping a run where it does not fit brings it home; dropping it where it fits lays it there. A drag
// that the game took for a tap would instead send the run to its one legal column both times.
TEST_F(WindowGame, DragDropsARunOnlyWhereItFits)
{
    std::optional<Json> dealt = LaunchAndWaitForTheTable();
    ASSERT_TRUE(dealt);
    // Find a top card `a` that fits on column B's top `b`, where the run b-a then fits on a third column C.
    const auto columns = Columns(*dealt);
    int a = -1, b = -1, columnA = -1, columnB = -1, columnC = -1, columnWrong = -1;
    for (const Json* sa : columns)
        for (const Json* sb : columns) {
            if (a >= 0 || sa == sb || !Top(*sa) || !Top(*sb) || !Accepts(*sb, *Top(*sa)))
                continue;
            for (const Json* sc : columns)
                if (sc != sa && sc != sb && Accepts(*sc, *Top(*sb))) {
                    a = (*Top(*sa))["id"], b = (*Top(*sb))["id"];
                    columnA = (*sa)["index"], columnB = (*sb)["index"], columnC = (*sc)["index"];
                }
        }
    ASSERT_GE(a, 0) << "the fixed deal has no run of two to move; pick another seed";
    // The wrong column lies far from the right one, so that the drop cannot be read as aimed at it.
    const Json& baseCard = *Top(*columns[size_t(columnB)]);
    for (const Json* s : columns) {
        const int index = (*s)["index"];
        if (index != columnA && index != columnB && !Accepts(*s, baseCard) &&
            (columnWrong < 0 || std::abs(index - columnC) > std::abs(columnWrong - columnC)))
            columnWrong = index;
    }
    ASSERT_GE(columnWrong, 0);

    // First the single card a onto b, by a drag, which makes the run b-a.
    const auto dropOn = [](const Json& dump, int card, int column) {
        const Json* top = Top(*Columns(dump)[size_t(column)]);
        const ScreenPoint grab = PressPoint(dump, card), centre = OnScreen(dump, card).centre;
        const ScreenPoint target = top ? OnScreen(dump, (*top)["id"]).centre : PileCentre(dump, column);
        return std::pair{grab, ScreenPoint{target.x + grab.x - centre.x, target.y + grab.y - centre.y}};
    };
    auto [grabA, onB] = dropOn(*dealt, a, columnB);
    Drag(grabA, onB);
    std::optional<Json> run = WaitForRestAfter(
        *dealt, [&](const Json& d) { return Locate(d, a).first == columnB; }, "the first card dropped on its column");
    ASSERT_TRUE(run);

    // The run where it does not fit: it must come back, and nothing counts as a move.
    auto [grabB, onWrong] = dropOn(*run, b, columnWrong);
    Drag(grabB, onWrong);
    std::optional<Json> refused = WaitForRestAfter(
        *run, [](const Json&) { return true; }, "the table after a refused drop");
    ASSERT_TRUE(refused);
    EXPECT_EQ(Layout(*refused), Layout(*run)) << "a drop where the run does not fit changed the table";
    EXPECT_EQ((*refused)["moves"], (*run)["moves"]);

    // The run where it fits: both cards go, in order, and the move counts once.
    auto [grabB2, onC] = dropOn(*refused, b, columnC);
    Drag(grabB2, onC);
    std::optional<Json> dropped = WaitForRestAfter(
        *refused, [&](const Json& d) { return Locate(d, a).first == columnC; }, "the run on the column it fits");
    ASSERT_TRUE(dropped);
    const auto [atB, positionB] = Locate(*dropped, b);
    const auto [atA, positionA] = Locate(*dropped, a);
    EXPECT_EQ(atB, columnC);
    EXPECT_EQ(positionA, positionB + 1) << "the run must keep its order";
    EXPECT_EQ((*dropped)["moves"].get<int>(), (*refused)["moves"].get<int>() + 1);
}

// N deals a new game and R restarts the current one: the same cards in the same places as at its deal.
TEST_F(WindowGame, KeysRestartTheDealAndDealANewOne)
{
    std::optional<Json> dealt = LaunchAndWaitForTheTable();
    ASSERT_TRUE(dealt);
    const std::optional<TapMove> move = FindSingleTargetTap(*dealt);
    ASSERT_TRUE(move);
    Click(PressPoint(*dealt, move->card));
    std::optional<Json> moved = WaitForRestAfter(
        *dealt, [&](const Json& d) { return d["moves"] == 1; }, "a move");
    ASSERT_TRUE(moved);

    Key("r");
    std::optional<Json> restarted = WaitForRestAfter(
        *moved, [&](const Json& d) { return Dealt(d) && d["moves"] == 0 && Faces(d) == Faces(*dealt); },
        "the same deal again after R");
    ASSERT_TRUE(restarted);
    EXPECT_EQ((*restarted)["undo"], 0);

    Key("n");
    std::optional<Json> fresh = WaitForRestAfter(
        *restarted, [&](const Json& d) { return Dealt(d) && Faces(d) != Faces(*dealt); }, "a new deal after N");
    ASSERT_TRUE(fresh);
    EXPECT_EQ((*fresh)["moves"], 0);
}

// A --set value the settings refuse is a flag error like any other: reported, with no window opened.
TEST_F(WindowGame, ARefusedSetEndsTheProgramBeforeAWindowOpens)
{
    const CommandResult run = RunCommand(
        {GameProgram.string(), "--data-dir", _data.string(), "--set", "SuitsCountsMode=3"}, GameEnvironment());
    ASSERT_TRUE(run.exitCode) << "the program did not end";
    EXPECT_NE(*run.exitCode, 0);
    EXPECT_NE(run.output.find("--set SuitsCountsMode"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("window:"), std::string::npos) << "a window was made first:\n" << run.output;
}

// Closing the window (the window manager's close button) and starting again shows the game as it was
// left, move included; the saved game is in the data folder.
TEST_F(WindowGame, ClosingAndStartingAgainShowsTheSameGame)
{
    std::optional<Json> dealt = LaunchAndWaitForTheTable();
    ASSERT_TRUE(dealt);
    const std::optional<TapMove> move = FindSingleTargetTap(*dealt);
    ASSERT_TRUE(move);
    Click(PressPoint(*dealt, move->card));
    std::optional<Json> left = WaitForRestAfter(
        *dealt, [&](const Json& d) { return Locate(d, move->card).first == move->to; }, "the move before closing");
    ASSERT_TRUE(left);

    ASSERT_TRUE(Server()->CloseWindow(*_window));
    const std::optional<int> code = _game->Wait(ActionTimeout);
    ASSERT_TRUE(code) << "the game did not end when its window was closed";
    EXPECT_EQ(*code, 0);
    std::ifstream save(_data / "save.json");
    std::stringstream saved;
    saved << save.rdbuf();
    EXPECT_NE(saved.str().find("GameCardsState"), std::string::npos) << "no saved game in the data folder";

    std::optional<Json> again = LaunchAndWaitForTheTable();
    ASSERT_TRUE(again);
    EXPECT_EQ(Layout(*again), Layout(*left)) << "the second launch shows another table";
    EXPECT_EQ((*again)["moves"], (*left)["moves"]);
    EXPECT_EQ((*again)["score"], (*left)["score"]);
}

// The HUD's own buttons, clicked for real: the hint button shows the hint line ("HINT n OF m", one hint
// after another), the undo button takes the move back.
TEST_F(WindowGame, TheHudsHintAndUndoButtonsReachTheGame)
{
    std::optional<Json> dealt = LaunchAndWaitForTheTable({"--screen", "450x800"});
    ASSERT_TRUE(dealt);
    const std::optional<ScreenPoint> hint = ControlCentre(*dealt, "HudWindow/BottomPanel/Buttons/Hint");
    const std::optional<ScreenPoint> undo = ControlCentre(*dealt, "HudWindow/BottomPanel/Buttons/Undo");
    ASSERT_TRUE(hint && undo) << (*dealt)["window"]["ui"].dump();
    EXPECT_GT(hint->y, 800 - 120) << "the buttons run along the bottom";

    Click(*hint);
    std::optional<Json> hinted = WaitForRestAfter(
        *dealt, [](const Json& d) { return d["hud"]["lastHint"].get<std::string>().rfind("HINT ", 0) == 0; },
        "the hint line after the hint button");
    ASSERT_TRUE(hinted);

    const std::optional<TapMove> move = FindSingleTargetTap(*hinted);
    ASSERT_TRUE(move);
    Click(PressPoint(*hinted, move->card));
    std::optional<Json> moved = WaitForRestAfter(
        *hinted, [&](const Json& d) { return Locate(d, move->card).first == move->to; }, "the clicked card moved");
    ASSERT_TRUE(moved);
    EXPECT_EQ((*moved)["hud"]["moves"], "1");

    Click(*undo);
    std::optional<Json> undone = WaitForRestAfter(
        *moved, [&](const Json& d) { return Locate(d, move->card).first == move->from && d["redo"] == 1; },
        "the card back after the undo button");
    ASSERT_TRUE(undone);
    EXPECT_EQ((*undone)["undo"], 0);
}

// Esc is the back key: over the table alone it asks whether to quit; "No" closes the question and keeps
// the game running, "Yes" ends it.
TEST_F(WindowGame, TheBackKeyAsksBeforeQuittingNoKeepsPlayingYesLeaves)
{
    std::optional<Json> dealt = LaunchAndWaitForTheTable();
    ASSERT_TRUE(dealt);
    Key("Escape");
    std::optional<Json> asked = WaitForRestAfter(
        *dealt, [](const Json& d) { return ControlCentre(d, "AlertWindow/Panel/Buttons/Cancel").has_value(); },
        "the quit question");
    ASSERT_TRUE(asked);
    EXPECT_TRUE(ShowsWindow(*asked, "AlertWindow"));
    Click(*ControlCentre(*asked, "AlertWindow/Panel/Buttons/Cancel"));
    std::optional<Json> closed = WaitForRestAfter(
        *asked, [](const Json& d) { return d["windows"].empty(); }, "the table without the question");
    ASSERT_TRUE(closed);
    EXPECT_TRUE(_game->Running()) << "\"No\" must not quit";
    EXPECT_EQ(Layout(*closed), Layout(*dealt));

    // "Yes" leaves, and leaving on purpose is a success.
    Key("Escape");
    std::optional<Json> again = WaitForRestAfter(
        *closed, [](const Json& d) { return ControlCentre(d, "AlertWindow/Panel/Buttons/Ok").has_value(); },
        "the quit question again");
    ASSERT_TRUE(again);
    Click(*ControlCentre(*again, "AlertWindow/Panel/Buttons/Ok"));
    const std::optional<int> code = _game->Wait(ActionTimeout);
    ASSERT_TRUE(code) << "\"Yes\" did not end the game";
    EXPECT_EQ(*code, 0);
}

// A fresh install asks first and deals nothing; "Yes" closes the question and shows the rules (the
// tutorial is logged), and the first game is dealt when they close.
TEST_F(WindowGame, TheFirstLaunchAsksAndYesLeadsToTheRulesAndAGame)
{
    Launch({"--set", "FirstLoad=true"});
    ASSERT_FALSE(HasFatalFailure());
    std::optional<Json> asked =
        WaitForDump([](const Json& d) { return ControlCentre(d, "AlertWindow/Panel/Buttons/Ok").has_value(); },
                    LaunchTimeout, "the first-launch question");
    ASSERT_TRUE(asked);
    EXPECT_EQ((*asked)["state"], "Default") << "no game before the answer";
    _window = Server()->WaitForWindow(_game->Pid(), ActionTimeout);
    ASSERT_TRUE(_window);
    Click(*ControlCentre(*asked, "AlertWindow/Panel/Buttons/Ok"));
    std::optional<Json> rules = WaitForRestAfter(
        *asked, [](const Json& d) { return !ShowsWindow(d, "AlertWindow") && ShowsWindow(d, "RulesWindow"); },
        "the rules after \"Yes\"");
    ASSERT_TRUE(rules);
    EXPECT_EQ((*rules)["state"], "Default") << "the game waits for the rules to close";
    Key("Escape");
    std::optional<Json> dealt = WaitForRestAfter(
        *rules, [](const Json& d) { return !ShowsWindow(d, "RulesWindow") && Dealt(d); }, "a game after the rules");
    ASSERT_TRUE(dealt);
    EXPECT_EQ((*dealt)["dealType"], "Random");
    std::ifstream analytics(_data / "analytics.log");
    std::stringstream logged;
    logged << analytics.rdbuf();
    EXPECT_NE(logged.str().find("Tutorial"), std::string::npos) << "the rules were not asked for: " << logged.str();
}

// The control of an open window as the dump lists it, or none.
std::optional<Json> UiControl(const Json& dump, const std::string& path)
{
    for (const Json& control : dump["window"]["ui"])
        if (control["path"] == path)
            return control;
    return std::nullopt;
}

ScreenPoint CentreOf(const Json& control)
{
    const Json& r = control["rect"];
    return {r[0].get<double>() + r[2].get<double>() / 2, r[1].get<double>() + r[3].get<double>() / 2};
}

double StockX(const Json& dump)
{
    for (const Json& pile : dump["window"]["piles"])
        if (pile["type"] == "ExtraDeal" && pile["index"] == 0)
            return pile["centre"][0].get<double>();
    ADD_FAILURE() << "no stock pile on screen";
    return 0;
}

// Settings opened over the table: a real click on the left-handed switch mirrors the table at once, and
// a card face picked in the picker is stored the moment the row is clicked.
TEST_F(WindowGame, SettingsMirrorTheTableAndThePickerChoosesAFace)
{
    std::optional<Json> dealt = LaunchAndWaitForTheTable({"--open", "SettingsWindow"});
    ASSERT_TRUE(dealt);
    const std::string leftHanded = "SettingsWindow/Panel/Scroll/List/LeftHanded";
    std::optional<Json> open = WaitForDump([&](const Json& d) { return UiControl(d, leftHanded).has_value(); },
                                           ActionTimeout, "the settings window");
    ASSERT_TRUE(open);
    const double width = (*open)["window"]["width"].get<double>();
    const bool stockOnTheRight = StockX(*open) > width / 2;

    Click(CentreOf(*UiControl(*open, leftHanded)));
    std::optional<Json> mirrored = WaitForRestAfter(
        *open, [&](const Json& d) { return (StockX(d) > width / 2) != stockOnTheRight; }, "the mirrored table");
    ASSERT_TRUE(mirrored);
    EXPECT_EQ(UiControl(*mirrored, leftHanded).value_or(Json())["on"], true);

    Click(CentreOf(*UiControl(*mirrored, "SettingsWindow/Panel/Scroll/List/CardFace")));
    const std::string row = "PickerWindow/Panel/Scroll/List/Row4";
    std::optional<Json> picker = WaitForDump([&](const Json& d) { return UiControl(d, row).has_value(); },
                                             ActionTimeout, "the card face picker");
    ASSERT_TRUE(picker);
    Click(CentreOf(*UiControl(*picker, row)));
    std::optional<Json> picked = WaitForRestAfter(
        *picker, [&](const Json& d) { return UiControl(d, row).value_or(Json())["on"] == true; }, "row 4 chosen");
    ASSERT_TRUE(picked);
    // The file is written by the game's own frame, not the dump's: read it until the choice is there.
    Json save, face;
    for (const auto until = std::chrono::steady_clock::now() + ActionTimeout;
         face != 4 && std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
        save = Json::parse(std::ifstream(_data / "save.json"), nullptr, false);
        face = save.is_object() ? save.value("CardFaceType", Json::object()).value("value", Json()) : Json();
    }
    EXPECT_EQ(face, 4) << save.dump();
}

// --- the windows over the table ----------------------------------------------------------------------------

// A shown control of an open window in the dump, or null.
const Json* ShownControl(const Json& dump, const std::string& path)
{
    if (!dump.contains("ui"))
        return nullptr;
    for (const Json& window : dump["ui"])
        if (window.value("opened", false))
            for (const Json& control : window["controls"])
                if (control["path"] == path)
                    return &control;
    return nullptr;
}

ScreenPoint CentreOfShown(const Json& control)
{
    return {control["centre"][0].get<double>(), control["centre"][1].get<double>()};
}

TEST_F(WindowGame, FromThePauseMenuTheDailyDealsLetThePlayerPickADayAndPlayIt)
{
    const std::string calendar = "DailyDealWindow/Panel/CalendarPlace/Calendar/";
    // March 2024 starts on a Friday: with the week from Sunday the 3rd is the eighth cell.
    const std::string third = calendar + "Viewport/Slide/GridA/Cell7";
    // The way a player goes: the HUD's play button, then the pause menu's daily deals.
    std::optional<Json> dealt = LaunchAndWaitForTheTable({"--today", "2024-03-05"});
    ASSERT_TRUE(dealt);
    const std::optional<ScreenPoint> play = ControlCentre(*dealt, "HudWindow/BottomPanel/Buttons/Play");
    ASSERT_TRUE(play) << (*dealt)["window"]["ui"].dump();
    Click(*play);
    const std::string dailyDeals = "PauseWindow/Panel/Buttons/DailyDeals";
    std::optional<Json> paused = WaitForDump([&](const Json& d) { return ShownControl(d, dailyDeals) != nullptr; },
                                             ActionTimeout, "the pause menu");
    ASSERT_TRUE(paused);
    Click(CentreOfShown(*ShownControl(*paused, dailyDeals)));
    std::optional<Json> shown = WaitForDump([&](const Json& d) { return ShownControl(d, third) != nullptr; },
                                            ActionTimeout, "the daily deal window with March 2024");
    ASSERT_TRUE(shown);
    EXPECT_EQ((*ShownControl(*shown, calendar + "Header/Month"))["text"], "March 2024");
    EXPECT_FALSE((*ShownControl(*shown, calendar + "Viewport/Slide/GridA/Cell12"))["interactable"].get<bool>())
        << "the 8th is after today";

    Click(CentreOfShown(*ShownControl(*shown, third)));
    std::optional<Json> picked = WaitForRestAfter(
        *shown,
        [&](const Json& d) {
            const Json* day = ShownControl(d, "DailyDealWindow/Panel/CupPanel/MonthDay");
            return day && (*day)["text"] == "Mar 3";
        },
        "the 3rd picked");
    ASSERT_TRUE(picked);

    Click(CentreOfShown(*ShownControl(*picked, "DailyDealWindow/Panel/Buttons/Play")));
    std::optional<Json> playing = WaitForRestAfter(
        *picked, [&](const Json& d) { return Dealt(d) && d["dealType"] == "DailyDeal" && d["ui"].size() == 1; },
        "the day's deal dealt and the window gone");
    ASSERT_TRUE(playing);
    EXPECT_EQ((*playing)["moves"], 0);
}

// A deal code from the pause menu: tapped in on the dialog's keypad, then typed on the keyboard into the
// focused field (the letters go to the field, not to the game's shortcut keys), each played.
TEST_F(WindowGame, FromThePauseMenuACodeEnteredOnTheKeypadOrTypedIsDealt)
{
    std::optional<Json> dealt = LaunchAndWaitForTheTable();
    ASSERT_TRUE(dealt);
    const std::string enter = "PauseWindow/Panel/Tools/DealCode/Enter";
    const std::string keypad = "DealCodeWindow/Panel/Keypad/";
    const auto openDialog = [&](const Json& table) -> std::optional<Json> {
        const std::optional<ScreenPoint> play = ControlCentre(table, "HudWindow/BottomPanel/Buttons/Play");
        EXPECT_TRUE(play);
        if (!play)
            return std::nullopt;
        Click(*play);
        std::optional<Json> paused = WaitForDump([&](const Json& d) { return ShownControl(d, enter) != nullptr; },
                                                 ActionTimeout, "the pause menu");
        if (!paused)
            return std::nullopt;
        Click(CentreOfShown(*ShownControl(*paused, enter)));
        return WaitForDump([&](const Json& d) { return ShownControl(d, keypad + "Row4/KeyDash") != nullptr; },
                           ActionTimeout, "the deal code dialog");
    };

    std::optional<Json> dialog = openDialog(*dealt);
    ASSERT_TRUE(dialog);
    const std::string code = "2-0000BEEF";
    for (const char* key : {"Row3/Key2", "Row4/KeyDash", "Row4/Key0", "Row4/Key0", "Row4/Key0", "Row4/Key0", "Row1/KeyB",
                            "Row2/KeyD", "Row3/KeyE", "Row3/KeyE", "Row3/KeyF", "Row4/Backspace"}) {
        const Json* shown = ShownControl(*dialog, keypad + key);
        ASSERT_TRUE(shown) << key;
        Click(CentreOfShown(*shown));
    }
    // "2-0000BDEEF" less its last character is no code: the dialog says so and stays.
    Click(CentreOfShown(*ShownControl(*dialog, "DealCodeWindow/Panel/Buttons/Play")));
    std::optional<Json> refused = WaitForRestAfter(
        *dialog, [&](const Json& d) { return ShownControl(d, "DealCodeWindow/Panel/Buttons/Play") != nullptr; },
        "the dialog still open after a refused code");
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["dealCode"], (*dealt)["dealCode"]);
    // Erase it on the keypad and tap the right code in.
    for (int i = 0; i < 10; ++i)
        Click(CentreOfShown(*ShownControl(*refused, keypad + "Row4/Backspace")));
    for (const char* key : {"Row3/Key2", "Row4/KeyDash", "Row4/Key0", "Row4/Key0", "Row4/Key0", "Row4/Key0", "Row1/KeyB",
                            "Row3/KeyE", "Row3/KeyE", "Row3/KeyF"})
        Click(CentreOfShown(*ShownControl(*refused, keypad + key)));
    Click(CentreOfShown(*ShownControl(*refused, "DealCodeWindow/Panel/Buttons/Play")));
    std::optional<Json> played = WaitForRestAfter(
        *refused, [&](const Json& d) { return Dealt(d) && d["dealCode"] == code && d["ui"].size() == 1; },
        "the code's deal and the windows gone");
    ASSERT_TRUE(played);
    EXPECT_EQ((*played)["suits"], 2);

    // The keyboard: a tap on the field focuses it; the letters of a code (B among them, the rewind key)
    // and Return go to the field.
    dialog = openDialog(*played);
    ASSERT_TRUE(dialog);
    Click(CentreOfShown(*ShownControl(*dialog, "DealCodeWindow/Panel/Field")));
    // Keys typed before the frame that takes the focus would find text input off (a loaded machine is slow
    // to get there): type once the field shows its caret.
    std::optional<Json> focused = WaitForDump(
        [&](const Json& d) {
            const Json* text = ShownControl(d, "DealCodeWindow/Panel/Field/Text");
            return text && (*text)["text"] == "|";
        },
        ActionTimeout, "the field focused");
    ASSERT_TRUE(focused);
    // As Key(): the keys go to the window under the pointer. (xdotool's type takes every word after it.)
    ASSERT_TRUE(Server()->Xdotool({"mousemove", "--window", WindowId(), "4", "4", "type", "--delay", "60", "1-00c0ffeb"}));
    Key("Return");
    std::optional<Json> typed = WaitForRestAfter(
        *dialog, [&](const Json& d) { return Dealt(d) && d["dealCode"] == "1-00C0FFEB" && d["ui"].size() == 1; },
        "the typed code's deal");
    ASSERT_TRUE(typed);
    EXPECT_EQ((*typed)["suits"], 1);
}

// The win window comes as a win brings it (--open WinWindow ends the game as won); done deals the next game.
TEST_F(WindowGame, DoneOnTheWinWindowDealsTheNextGame)
{
    std::optional<Json> dealt = LaunchAndWaitForTheTable({"--open", "WinWindow"});
    ASSERT_TRUE(dealt);
    std::optional<Json> won =
        WaitForDump([&](const Json& d) { return ShownControl(d, "WinWindow/Panel/Buttons/Done") != nullptr; },
                    ActionTimeout, "the win window");
    ASSERT_TRUE(won);
    Click(CentreOfShown(*ShownControl(*won, "WinWindow/Panel/Buttons/Done")));
    std::optional<Json> next = WaitForRestAfter(
        *won, [&](const Json& d) { return Dealt(d) && d["ui"].size() == 1 && Faces(d) != Faces(*dealt); },
        "a new deal after done");
    ASSERT_TRUE(next);
    EXPECT_EQ((*next)["dealType"], "Random");
}

} // namespace
} // namespace Tindra::Testing
