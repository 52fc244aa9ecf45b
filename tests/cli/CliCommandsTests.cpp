// Every command of the headless driver on its happy path, and the answers to input it cannot use.
#include "CliFixture.h"

#include "app/startup/GameScene.h"
#include "app/startup/SpiderApp.h"
#include "core/Card.h"
#include "host/Camera.h"
#include "host/Node.h"
#include "input/CardCreator.h"

#include <cmath>

namespace Tindra::Spider::Testing {
namespace {

// Plays a session inside the test process: JSON commands go in, and the answers, the listed piles
// and the recorded events are checked. Ok is used where a command should succeed, Send where the
// answer itself is under test, mostly a refusal. A command that sets cards moving is followed by
// settle before the piles are read, since the movement takes frames to finish. The events command
// hands over what was recorded since the previous call, so tests call it once beforehand to drop
// what startup or dealing raised.
TEST_F(CliTest, StateListsEveryPileInOrderBeforeAndAfterADeal)
{
    Start({"--set", "SuitsCountsMode=2"});
    Json state = State();
    EXPECT_EQ(state["state"], "Default");
    EXPECT_EQ(state["suits"], 2);
    EXPECT_EQ(state["windows"], Json::array());
    EXPECT_EQ(state["hint"], "");
    // 24 is the sum of the counts below: 1 dealer, 8 foundations, 10 columns and 5 stock piles.
    ASSERT_EQ(state["piles"].size(), 24u);
    const std::vector<std::pair<std::string, int>> kinds = {
        {"Dealer", 1}, {"Foundation", 8}, {"Tableau", 10}, {"ExtraDeal", 5}};
    // Runs on across the kinds while index restarts for each, so the first column is expected at 1
    // + 8 = 9 and the first stock pile at 19.
    size_t at = 0;
    for (const auto& [type, count] : kinds)
        for (int index = 0; index < count; ++index, ++at) {
            EXPECT_EQ(state["piles"][at]["type"], type);
            EXPECT_EQ(state["piles"][at]["index"], index);
        }
    // Two full decks, 2 * 52 cards, wait on the dealer until the first deal.
    EXPECT_EQ(Pile(state, "Dealer", 0)["cards"].size(), 104u);

    DealAndSettle();
    state = State();
    EXPECT_EQ(state["state"], "Playing");
    EXPECT_EQ(state["dealType"], "Random");
    EXPECT_EQ(state["animating"], false);
    EXPECT_EQ(state["score"], 0);
    EXPECT_EQ(Pile(state, "Dealer", 0)["cards"].size(), 0u);
    // Counts cards, not distinct ids: 4 * 6 + 6 * 5 = 54 in the columns, which leaves 50 for the
    // stock piles to reach 104.
    int ids = 0;
    for (int column = 0; column < 10; ++column) {
        const Json cards = Pile(state, "Tableau", column)["cards"];
        // An assertion that ends the test, because back() below must not be called on an empty
        // array.
        ASSERT_EQ(cards.size(), column < 4 ? 6u : 5u);
        // Written as k + 1 < size because size() is unsigned: size() - 1 would wrap round to a
        // huge number for an empty column. The last card is left out, as it is the one lying face
        // up.
        for (size_t k = 0; k + 1 < cards.size(); ++k)
            EXPECT_TRUE(cards[k]["faceDown"].get<bool>()) << "column " << column << " card " << k;
        EXPECT_FALSE(cards.back()["faceDown"].get<bool>());
        EXPECT_TRUE(cards.back()["draggable"].get<bool>());
        for (const Json& card : cards) {
            EXPECT_TRUE(card["suit"] == "Spades" || card["suit"] == "Hearts") << card.dump();
            ++ids;
        }
    }
    for (int pile = 0; pile < 5; ++pile)
        ids += int(Pile(state, "ExtraDeal", pile)["cards"].size());
    EXPECT_EQ(ids, 104);
}

TEST_F(CliTest, SetAndGetGoThroughTheSettingsFacades)
{
    Start();
    // Empties the record, so that events[0] below is the first operation raised by the set
    // commands and not one from startup.
    Ok({{"cmd", "events"}});
    Ok({{"cmd", "set"}, {"key", "CardFaceType"}, {"value", "Face_3"}});
    EXPECT_EQ(Ok({{"cmd", "get"}, {"key", "CardFaceType"}})["value"], "Face_3");
    Ok({{"cmd", "set"}, {"key", "UnrestrictedDealOn"}, {"value", false}});
    EXPECT_EQ(Ok({{"cmd", "get"}, {"key", "UnrestrictedDealOn"}})["value"], false);

    const Json events = Ok({{"cmd", "events"}})["events"];
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0]["op"], "ChangeCardFace") << "the facade's notification fires";
}

TEST_F(CliTest, HubRaisesByNameAndEventsAnswerEachOperationOnce)
{
    Start();
    // Drops the startup events; the checks on events[0] and events[1] count from here.
    Ok({{"cmd", "events"}});
    EXPECT_EQ(Ok({{"cmd", "hub"}, {"op", "GetDealType"}})["answer"], "Random");
    DealAndSettle();

    const Json events = Ok({{"cmd", "events"}})["events"];
    ASSERT_GE(events.size(), 2u);
    // A question such as GetDealType is recorded like any other operation, with an empty argument
    // array, and comes before the Play raised after it.
    EXPECT_EQ(events[0], Json({{"op", "GetDealType"}, {"args", Json::array()}}));
    EXPECT_EQ(events[1], Json({{"op", "Play"}, {"args", {"Random"}}}));
    // Searched for anywhere in the list, because the number of operations a deal raises before the
    // state changes is not part of what is tested.
    bool playing = false;
    for (const Json& event : events)
        playing = playing || event == Json({{"op", "ChangeGameState"}, {"args", {"Playing"}}});
    EXPECT_TRUE(playing);
    EXPECT_EQ(Ok({{"cmd", "events"}})["events"], Json::array()) << "only what happened since the last call";
}

TEST_F(CliTest, TappingTheStockDealsARowAndStartsTheClock)
{
    Start();
    DealAndSettle();
    Ok({{"cmd", "tap"}, {"pile", PileRef("ExtraDeal", 0)}});
    Ok({{"cmd", "settle"}});
    const Json state = State();
    EXPECT_EQ(Pile(state, "ExtraDeal", 0)["cards"].size(), 0u);
    // One stock pile holds ten cards and gives one to each column, so the 6 and 5 of the fresh
    // deal become 7 and 6.
    for (int column = 0; column < 10; ++column)
        EXPECT_EQ(Pile(state, "Tableau", column)["cards"].size(), column < 4 ? 7u : 6u);
    // The whole row is a single move and a single undo step, not ten.
    EXPECT_EQ(state["moves"], 1);
    EXPECT_EQ(state["undo"], 1);
    EXPECT_EQ(state["timerRunning"], true);

    Ok({{"cmd", "advance"}, {"seconds", 2.0}});
    const double time = State()["time"].get<double>();
    EXPECT_GT(time, 2.0);
    EXPECT_LT(time, 4.0) << "the deal's settling frames come on top of the two seconds";
}

// A session given lower bounds keeps every command within them and says which bound a refusal met; the
// driver's own bounds still take what lies within theirs.
TEST_F(CliTest, EachCommandStaysWithinTheSessionsLimits)
{
    // Set before Start, which takes the limits along with the flags. Each bound is far below the
    // driver's default, so a refusal that quotes the smaller number shows that the session's own
    // limit was used.
    CliLimits limits;
    limits.settleSeconds = 0.25f;
    limits.advanceSeconds = 0.5f;
    limits.solveSeconds = 0.02;
    limits.relaunch = false;
    Start({}, limits);
    // The first case asks for exactly the 0.5 seconds allowed and must pass, the second goes over:
    // the upper bound is inclusive.
    const struct
    {
        Json command;
        const char* refusal; // empty: answered ok
    } cases[] = {
        {{{"cmd", "advance"}, {"seconds", 0.5}}, ""},
        {{{"cmd", "advance"}, {"seconds", 0.75}}, "advance needs \"seconds\" from 0 to 0.5"},
        {{{"cmd", "solve"}, {"seconds", 0.5}}, "solve needs \"seconds\" above 0 and at most 0.02"},
        {{{"cmd", "restart"}}, "relaunching is off in this session"},
        {{{"cmd", "kill"}}, "relaunching is off in this session"},
    };
    for (const auto& c : cases) {
        const Json answer = Send(c.command);
        // An empty refusal text marks a command that should succeed, so ok is expected to be true
        // exactly when the first character is the terminator.
        EXPECT_EQ(answer["ok"], *c.refusal == '\0') << c.command.dump() << " -> " << answer.dump();
        if (*c.refusal != '\0') {
            EXPECT_EQ(answer.value("error", ""), c.refusal) << c.command.dump();
        }
    }
    // A deal flies for longer than a quarter of a second: the settle stops at its bound, unsettled.
    Ok({{"cmd", "hub"}, {"op", "Play"}, {"args", {"Random"}}});
    // Settle still answers ok when it runs out of time; only its "settled" field tells that cards
    // are still moving. A caller that needs the table at rest has to read that field.
    const Json settle = Ok({{"cmd", "settle"}});
    EXPECT_FALSE(settle["settled"].get<bool>());
    // 0.25 seconds at 60 frames a second is 15 frames.
    EXPECT_EQ(settle["frames"], 15);

    // The limited session is destroyed before the next one starts with the default limits, where
    // 600 seconds is the most allowed and 601 is the first whole number refused.
    session.reset();
    Start();
    EXPECT_EQ(Send({{"cmd", "advance"}, {"seconds", 601}}).value("error", ""),
              "advance needs \"seconds\" from 0 to 600");
    EXPECT_EQ(Send({{"cmd", "solve"}, {"seconds", 601}}).value("error", ""),
              "solve needs \"seconds\" above 0 and at most 600");
    EXPECT_EQ(Ok({{"cmd", "restart"}})["ok"], true);
}

TEST_F(CliTest, DragPutsACardOnTheTargetColumnAndUndoRedoFollow)
{
    Start();
    DealWinningDeal(4);
    // Column 0, row 5, both counted from zero: the sixth and last card of a six-card column, so it
    // lies open and can be dragged.
    const int queen = WinningDeal::TableauId(0, 5);
    Ok({{"cmd", "drag"}, {"card", queen}, {"to", PileRef("Tableau", 4)}});
    Ok({{"cmd", "settle"}});
    Json state = State();
    EXPECT_EQ(Pile(state, "Tableau", 4)["cards"].back()["id"], queen);
    // Six cards less the queen.
    EXPECT_EQ(Pile(state, "Tableau", 0)["cards"].size(), 5u);
    EXPECT_FALSE(Pile(state, "Tableau", 0)["cards"].back()["faceDown"].get<bool>()) << "the card below turns up";
    EXPECT_EQ(state["score"], 10) << "a card revealed";

    Ok({{"cmd", "hub"}, {"op", "Undo"}});
    Ok({{"cmd", "settle"}});
    state = State();
    EXPECT_EQ(Pile(state, "Tableau", 0)["cards"].back()["id"], queen);
    // The undone move is kept for Redo, which puts the queen back on column 4 below.
    EXPECT_EQ(state["redo"], 1);
    Ok({{"cmd", "hub"}, {"op", "Redo"}});
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(Pile(State(), "Tableau", 4)["cards"].back()["id"], queen);

    // A drop where the card cannot go leaves it in place.
    Ok({{"cmd", "drag"}, {"card", WinningDeal::TableauId(1, 5)}, {"to", PileRef("Tableau", 3)}});
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(Pile(State(), "Tableau", 1)["cards"].back()["id"], WinningDeal::TableauId(1, 5));
}

// A tap or drag says whether it moved anything: each of these touches reaches the table and moves nothing,
// and the table is as it was; then a tap that sends a card home and a tap on the stock move.
TEST_F(CliTest, TapAndDragAnswerWhetherAnyCardMoved)
{
    Start();
    DealWinningDeal(4);
    const int queen = WinningDeal::TableauId(0, 5);
    const int two = WinningDeal::TableauId(5, 4); // no three lies open for it
    // Each touch below is compared with this one snapshot. They share a session, so a touch that
    // did move a card would also upset the cases after it.
    const Json before = State()["piles"];
    struct Touch
    {
        const char* what;
        Json command;
    };
    const Touch nothing[] = {
        {"onto its own pile", {{"cmd", "drag"}, {"card", two}, {"to", PileRef("Tableau", 5)}}},
        {"onto a card it does not fit", {{"cmd", "drag"}, {"card", queen}, {"to", PileRef("Tableau", 3)}}},
        {"onto a foundation cell", {{"cmd", "drag"}, {"card", queen}, {"to", PileRef("Foundation", 0)}}},
        {"onto a stock pile", {{"cmd", "drag"}, {"card", queen}, {"to", PileRef("ExtraDeal", 1)}}},
        {"a face-down card", {{"cmd", "tap"}, {"card", WinningDeal::TableauId(0, 2)}}},
        {"an empty foundation cell", {{"cmd", "tap"}, {"pile", PileRef("Foundation", 0)}}},
    };
    // "moved" is read from the answer to the touch itself, while the piles are compared only after
    // settle, when a card that was picked up has had time to fly back.
    for (const Touch& touch : nothing) {
        SCOPED_TRACE(touch.what);
        EXPECT_EQ(Ok(touch.command)["moved"], false);
        Ok({{"cmd", "settle"}});
        // Compared inside EXPECT_TRUE, so a failure does not print two full lists of 104 cards.
        EXPECT_TRUE(State()["piles"] == before);
    }
    // Taken up by the raw pointer and let go far off the table, the card goes back where it was. The top
    // card shows whole, so its middle presses it.
    const Host::Vec3 at = session->App().Game()->Cards().AllCards()[size_t(queen)]->GetNode().Position();
    Ok({{"cmd", "press"}, {"x", at.x}, {"y", at.y}});
    Ok({{"cmd", "move"}, {"x", at.x + 40}, {"y", at.y + 40}});
    EXPECT_EQ(Ok({{"cmd", "release"}, {"x", at.x + 40}, {"y", at.y + 40}})["moved"], false);
    Ok({{"cmd", "settle"}});
    EXPECT_TRUE(State()["piles"] == before);

    // The same queen that refused every target above now goes to column 4 by a plain tap, so the
    // earlier false answers were down to the targets and not to the card.
    EXPECT_EQ(Ok({{"cmd", "tap"}, {"card", queen}})["moved"], true);
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(Pile(State(), "Tableau", 4)["cards"].back()["id"], queen);
    EXPECT_EQ(Ok({{"cmd", "tap"}, {"pile", PileRef("ExtraDeal", 0)}})["moved"], true);
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(Pile(State(), "ExtraDeal", 0)["cards"].size(), 0u);
}

// A value the game would refuse at the next launch is refused when it is set, and nothing is stored: the
// game in progress and its deal order survive a relaunch. What the game itself wrote is taken back.
TEST_F(CliTest, SetRefusesWhatTheGameWouldRefuseAndStoresNothing)
{
    Start();
    DealAndSettle();
    // Both values are read back before anything is refused and serve as the reference for the
    // checks that nothing was overwritten.
    const Json order = Ok({{"cmd", "get"}, {"key", "SpiderPreviousCardsOrder"}})["value"];
    const Json saved = Ok({{"cmd", "get"}, {"key", "GameCardsState"}})["value"];
    ASSERT_TRUE(saved.is_string());
    // Well-formed, but one card is not the one its id names in the stored deal order.
    Json wrongCard = Json::parse(saved.get<std::string>());
    Json& rank = wrongCard["_tableauModels"][0]["_cardModelList"][0]["_rank"];
    // The remainder keeps the rank within 0 to 12, for example 12 becomes 0. The text therefore
    // stays a well-formed save with a possible card, and only the mismatch with the stored deal
    // order is left to be noticed.
    rank = (rank.get<int>() + 1) % 13;

    struct Refused
    {
        const char* key;
        Json value;
        const char* errorPart;
    };
    // The bad saves fail at different depths: JSON cut off in the middle, an object without the
    // expected fields, a complete save with one wrong card, and text that is not JSON at all.
    const Refused refused[] = {
        {"SpiderPreviousCardsOrder", {1, 2, 3}, "deal order"},
        {"GameCardsState", "{\"_foundationModels\":", "would not restore"},
        {"GameCardsState", "{}", "would not restore"},
        {"GameCardsState", wrongCard.dump(), "would not restore"},
        {"TestGameCardsState", "not a saved game", "would not restore"},
    };
    for (const Refused& bad : refused) {
        SCOPED_TRACE(std::string(bad.key) + "=" + bad.value.dump());
        const Json answer = Send({{"cmd", "set"}, {"key", bad.key}, {"value", bad.value}});
        EXPECT_EQ(answer["ok"], false) << answer.dump();
        EXPECT_NE(answer.value("error", "").find(bad.errorPart), std::string::npos) << answer.dump();
    }
    // Checked through get after all the refusals, so a value that was stored first and refused
    // afterwards would show up here.
    EXPECT_EQ(Ok({{"cmd", "get"}, {"key", "SpiderPreviousCardsOrder"}})["value"], order);
    EXPECT_EQ(Ok({{"cmd", "get"}, {"key", "GameCardsState"}})["value"], saved);
    EXPECT_EQ(Ok({{"cmd", "get"}, {"key", "TestGameCardsState"}})["value"], "");

    // Its own saved game is taken back, and so is none at all.
    Ok({{"cmd", "set"}, {"key", "TestGameCardsState"}, {"value", saved}});
    Ok({{"cmd", "set"}, {"key", "TestGameCardsState"}, {"value", ""}});

    // Taken before the kill, because the relaunched game has to rebuild these piles from what was
    // stored.
    const Json before = State()["piles"];
    Ok({{"cmd", "kill"}});
    const Json after = State();
    EXPECT_EQ(after["state"], "Playing");
    EXPECT_TRUE(after["piles"] == before) << "the game in progress comes back";
}

// The parser would stop at a NUL and take what comes before it for the whole line.
TEST_F(CliTest, ALineWithANulByteIsRefused)
{
    Start();
    using namespace std::string_literals;
    // The s suffix keeps the length of each literal, so the NUL inside stays part of the string;
    // built from a plain const char*, the text would end at the NUL. The three lines have it in
    // the middle, at the end and at the start.
    for (const std::string& line :
         {"{\"cmd\":\"state\"}\0garbage"s, "{\"cmd\":\"state\"}\0"s, "\0{\"cmd\":\"state\"}"s}) {
        // dump() writes the NUL as an escape, which keeps the trace readable.
        SCOPED_TRACE(Json(line).dump());
        const Json answer = Send(line);
        EXPECT_EQ(answer["ok"], false) << answer.dump();
        EXPECT_NE(answer.value("error", "").find("NUL"), std::string::npos) << answer.dump();
    }
    // Text after a complete object is refused even without a NUL, so the line is not cut down to
    // its valid beginning.
    EXPECT_EQ(Send(std::string("{\"cmd\":\"state\"} garbage"))["ok"], false);
}

// The state carries the hint line the HUD shows: the numbered hint on demand, and nothing once a touch has
// cleared it.
TEST_F(CliTest, StateShowsTheHintLine)
{
    Start();
    DealAndSettle();
    Ok({{"cmd", "events"}});
    Ok({{"cmd", "hub"}, {"op", "Hint"}});
    Ok({{"cmd", "advance"}, {"seconds", 0.1}});
    // The number of hints depends on the cards dealt, so it is taken from the event and not
    // written into the test. The first argument is itself an array, with the kind of hint at 0 and
    // the total at 2.
    int total = 0;
    const Json events = Ok({{"cmd", "events"}});
    for (const Json& event : events["events"])
        if (event["op"] == "ShowHintText" && event["args"][0][0] == "Move")
            total = event["args"][0][2].get<int>();
    // Stops here when no hint event was found, as the text expected below would then read "HINT 1
    // OF 0".
    ASSERT_GT(total, 0) << "the dealt table offers moves";
    EXPECT_EQ(State()["hint"], "HINT 1 OF " + std::to_string(total));

    // Screen pixels are turned into world coordinates, because press and release take the latter.
    const Host::Vec3 at = Host::Camera::Main().ScreenToWorldPoint({540.f, 40.f});
    Ok({{"cmd", "press"}, {"x", at.x}, {"y", at.y}});
    Ok({{"cmd", "release"}, {"x", at.x}, {"y", at.y}});
    // The hint line is read half a second after the touch and not in the same frame.
    Ok({{"cmd", "advance"}, {"seconds", 0.5}});
    EXPECT_EQ(State()["hint"], "");
}

TEST_F(CliTest, RawPointerOnTheFreeTableIsABackgroundTap)
{
    Start();
    DealAndSettle();
    // Dealing raises operations of its own, and the comparison at the end is with the exact list.
    Ok({{"cmd", "events"}});
    // Near the bottom edge of the screen, where a tap on the free table counts as a background tap.
    const Host::Vec3 at = Host::Camera::Main().ScreenToWorldPoint({540.f, 40.f});
    Ok({{"cmd", "press"}, {"x", at.x}, {"y", at.y}});
    // A move to the same point covers no distance, so the touch must still count as a tap and not
    // as a drag.
    Ok({{"cmd", "move"}, {"x", at.x}, {"y", at.y}});
    Ok({{"cmd", "release"}, {"x", at.x}, {"y", at.y}});
    std::vector<std::string> ops;
    const Json events = Ok({{"cmd", "events"}});
    for (const Json& event : events["events"])
        if (event["op"] != "ShowHintText") // the touch clears the hint line
            ops.push_back(event["op"]);
    // Order and number both matter: one TouchDown from the press, then one BackgroundClicked, and
    // no card operation between them.
    EXPECT_EQ(ops, (std::vector<std::string>{"TouchDown", "BackgroundClicked"}));
}

TEST_F(CliTest, TapOnACardThatShowsNothingIsRefused)
{
    Start();
    // Before the first deal the cards lie stacked on the dealer: only the top one can be reached.
    const Json refused = Send(Json{{"cmd", "tap"}, {"card", 0}});
    // Card 0 exists, so this is a different refusal from the "no card" answer given to an id out
    // of range.
    EXPECT_EQ(refused["ok"], false);
    EXPECT_NE(refused["error"].get<std::string>().find("no part of card 0"), std::string::npos) << refused.dump();
}

// One line of input, sent as raw text, with the part of the answer that tells this refusal from
// the others. Being a C string, the line cannot hold a NUL, which is why that case has a test of
// its own.
struct BadLine
{
    const char* line;
    const char* errorPart; // a fragment of the expected error
};

// Goes from text that does not parse, through missing or mistyped fields, to well-formed values
// out of range. Card ids run from 0 to 103, so 104 and -1 are the nearest misses. The twenty-digit
// card number is too big for a 64-bit integer; the JSON library reads it as a floating-point
// number, and so it gets the "whole number" refusal.
const BadLine BadLines[] = {
    BadLine{"", "not JSON"},
    BadLine{"state", "not JSON"},
    BadLine{"{\"cmd\":\"state\"", "not JSON"},
    BadLine{"\xff\xfe{}", "not JSON"},
    BadLine{"[1,2]", "JSON object"},
    BadLine{"{}", "\"cmd\""},
    BadLine{"{\"cmd\":5}", "\"cmd\""},
    BadLine{"{\"cmd\":\"fly\"}", "unknown command \"fly\""},
    BadLine{"{\"cmd\":\"get\"}", "\"key\""},
    BadLine{"{\"cmd\":\"get\",\"key\":\"NoSuchKey\"}", "unknown setting"},
    BadLine{"{\"cmd\":\"set\",\"key\":\"SuitsCountsMode\"}", "\"value\""},
    BadLine{"{\"cmd\":\"set\",\"key\":\"SuitsCountsMode\",\"value\":3}", "SuitsCountsMode"},
    BadLine{"{\"cmd\":\"set\",\"key\":7,\"value\":3}", "\"key\""},
    BadLine{"{\"cmd\":\"hub\"}", "\"op\""},
    BadLine{"{\"cmd\":\"hub\",\"op\":\"Explode\"}", "Explode"},
    BadLine{"{\"cmd\":\"hub\",\"op\":\"Play\",\"args\":\"Random\"}", "array"},
    BadLine{"{\"cmd\":\"hub\",\"op\":\"Play\",\"args\":[\"Sideways\"]}", "argument 0"},
    BadLine{"{\"cmd\":\"tap\"}", "\"card\" or \"pile\""},
    BadLine{"{\"cmd\":\"tap\",\"card\":104}", "no card 104"},
    BadLine{"{\"cmd\":\"tap\",\"card\":-1}", "no card -1"},
    BadLine{"{\"cmd\":\"tap\",\"card\":\"7\"}", "whole number"},
    BadLine{"{\"cmd\":\"tap\",\"card\":1.5}", "whole number"},
    BadLine{"{\"cmd\":\"tap\",\"card\":99999999999999999999}", "whole number"},
    BadLine{"{\"cmd\":\"tap\",\"pile\":{\"type\":\"Tableau\",\"index\":10}}", "no pile"},
    BadLine{"{\"cmd\":\"tap\",\"pile\":{\"type\":\"Waste\",\"index\":0}}", "no pile"},
    BadLine{"{\"cmd\":\"tap\",\"pile\":{\"type\":\"Nope\",\"index\":0}}", "\"type\""},
    BadLine{"{\"cmd\":\"tap\",\"pile\":\"Tableau\"}", "\"type\""},
    BadLine{"{\"cmd\":\"tap\",\"pile\":{\"type\":\"Tableau\",\"index\":\"2\"}}", "\"index\""},
    BadLine{"{\"cmd\":\"drag\",\"card\":3}", "\"to\""},
    BadLine{"{\"cmd\":\"drag\",\"card\":3,\"to\":{\"type\":\"Tableau\",\"index\":-1}}", "no pile"},
    BadLine{"{\"cmd\":\"drag\",\"card\":500,\"to\":{\"type\":\"Tableau\",\"index\":1}}", "no card"},
    BadLine{"{\"cmd\":\"press\",\"x\":\"a\",\"y\":0}", "\"x\" and \"y\""},
    BadLine{"{\"cmd\":\"move\",\"x\":1}", "\"x\" and \"y\""},
    BadLine{"{\"cmd\":\"release\",\"x\":1e300,\"y\":0}", "too far"},
    BadLine{"{\"cmd\":\"advance\"}", "\"seconds\""},
    BadLine{"{\"cmd\":\"advance\",\"seconds\":-1}", "\"seconds\""},
    BadLine{"{\"cmd\":\"advance\",\"seconds\":601}", "\"seconds\""},
    BadLine{"{\"cmd\":\"ui\",\"click\":\"Ok\"}", "Window/Path"},
    BadLine{"{\"cmd\":\"ui\",\"click\":\"AlertWindow/Panel/Buttons/Ok\"}", "not open"}};

TEST_F(CliTest, EveryUnusableLineAnswersAnErrorAndTheSessionCarriesOn)
{
    Start();
    DealAndSettle();
    // One snapshot serves the whole table of bad lines, as they all go to the same session one
    // after another.
    const Json before = State();
    for (const BadLine& bad : BadLines) {
        SCOPED_TRACE(bad.line);
        const Json answer = Send(std::string(bad.line));
        EXPECT_EQ(answer["ok"], false) << answer.dump();
        // Ends the test if the error is missing or not a string, since get<std::string>() on the
        // next line would throw.
        ASSERT_TRUE(answer["error"].is_string()) << answer.dump();
        EXPECT_NE(answer["error"].get<std::string>().find(bad.errorPart), std::string::npos) << answer.dump();
    }
    // The whole state is compared, not just the piles, so a refused line may not change the score,
    // the move count or the hint line either.
    EXPECT_EQ(State(), before) << "nothing an unusable line names changes the table";
}

TEST_F(CliTest, DeeplyNestedInputIsRefusedWithoutCrashing)
{
    Start();
    // The brackets balance, so the text is valid JSON and its depth of 100000 is the real test:
    // code that calls itself once per level could run out of stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const Json answer = Send(deep);
    EXPECT_EQ(answer["ok"], false);
    // An answer to a further command shows that the session outlived the nested line.
    EXPECT_EQ(State()["ok"], true);
}

} // namespace
} // namespace Tindra::Spider::Testing
