// The settings window and the picker, driven through the window commands on the real game scene: what
// each control writes, what it logs in "analytics.log", and the picker's live face with its revert.
#include "cli/CliFixture.h"
#include "app/startup/GameScene.h"
#include "app/startup/SpiderApp.h"
#include "core/BackView.h"
#include "core/Card.h"
#include "input/CardCreator.h"
#include "platform/OstrelAnalytics.h"
#include "scoring/Timer.h"
#include "spider/SpiderCardEngine.h"
#include "ui/UIManagerNew.h"
#include "ui/UIWindow.h"

#include <fstream>

namespace Tindra::Spider::Testing {
namespace {

// Taps the rows of the settings window by path, built from the prefix below, and checks what
// follows from the tap. Get reads the stored setting, Seen the new lines of the analytics log,
// Stack the open windows, and TableFace, TableBack and Paused look at the running game directly.
// Seen remembers how far it has read, so its result depends on the calls before it: OpenSettings
// makes the first one to skip the start-up, and later calls report what was logged in between. A
// test that leaves events unread will meet them in its next check.
constexpr const char* List = "SettingsWindow/Panel/Scroll/List/";

// The test framework builds a new object for each test, so the log position starts at zero every
// time. The helpers that look at the table need a session already started.
class CliSettingsTest : public CliTest
{
  protected:
    // The arguments go to the game's start, so a test can fix a setting before the window first
    // reads it. A deal is on the table first, which gives the tests real cards and a clock to look
    // at.
    void OpenSettings(std::vector<std::string> args = {})
    {
        Start(std::move(args));
        DealAndSettle();
        Ok({{"cmd", "ui"}, {"open", "SettingsWindow"}});
        Ok({{"cmd", "settle"}});
        Seen(); // the log so far is the start-up's
    }
    // Taps a control, scrolling its list first as a player would when it lies outside the view.
    Json Click(const std::string& path) const
    {
        // Send is used instead of Ok because a refusal is an expected answer here: its error text
        // tells whether scrolling can help.
        Json answer = Send({{"cmd", "ui"}, {"click", path}});
        // The part before the first slash, "SettingsWindow" or "PickerWindow", also leads to the
        // list to drag, as both windows keep it at /Panel/Scroll.
        const std::string window = path.substr(0, path.find('/'));
        // Drags go on while the answer says that the control is outside its view; success or
        // another error ends the loop. At most 40 drags of 120 are made, so a control that cannot
        // be reached fails the test instead of hanging it. Each drag moves the finger up and
        // brings in rows from further down.
        for (int i = 0; i < 40 && answer.value("error", "").find("outside its scroll view") != std::string::npos; ++i) {
            Ok({{"cmd", "ui"}, {"drag", {{"path", window + "/Panel/Scroll"}, {"dx", 0}, {"dy", -120}}}});
            Ok({{"cmd", "settle"}});
            answer = Send({{"cmd", "ui"}, {"click", path}});
        }
        // This has to be an EXPECT: a fatal ASSERT cannot be used in a function that returns a
        // value. The message carries the driver's last answer.
        EXPECT_EQ(answer.value("ok", false), true) << path << " -> " << answer.dump();
        Ok({{"cmd", "settle"}});
        return answer;
    }
    // Settings with named choices come back as their names, such as "OneSuit", even when they were
    // set by number.
    Json Get(const std::string& key) const { return Ok({{"cmd", "get"}, {"key", key}})["value"]; }

    // The "Settings" and "Info" events logged since the last call, as [event, parameters or label].
    Json Seen()
    {
        std::ifstream in(Host::SaveFiles::DataFolder() / Common::OstrelAnalytics::LogFileName);
        std::vector<Json> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(Json::parse(line, nullptr, false));
        Json events = Json::array();
        // The events the settings window can cause. Others in the log are passed over, so a new
        // button's event must be added here before a test can see it.
        static const std::set<std::string> windowEvents = {
            "Set",          "Scoring", "Leaderboards",     "Achievements",   "Social",         "Invite",
            "Rate",         "Customer_Support", "Privacy_Policy", "Terms_Of_Service", "Privacy_Center",
            "Acknowledgements", "More_Games"};
        // Starts after the lines already read. The second item of a pair is the event's parameters
        // if it has them, otherwise its label, otherwise an empty text.
        for (size_t i = _seen; i < lines.size(); ++i)
            if (windowEvents.count(lines[i].value("event", "")))
                events.push_back(Json::array({lines[i]["event"], lines[i].value("parameters", lines[i].value("label", ""))}));
        // Moves past the skipped lines too, because the position counts lines of the file and not
        // events returned.
        _seen = lines.size();
        return events;
    }
    // The driver is asked anew at each call, and the names come bottom window first.
    std::vector<std::string> Stack() const
    {
        std::vector<std::string> names;
        const Json ui = Ok({{"cmd", "ui"}});
        for (const Json& window : ui["windows"])
            names.push_back(window["name"]);
        return names;
    }
    // The face style every card of the table is drawn with ("card/basis/<style>"), or "mixed".
    std::string TableFace() const
    {
        std::string style;
        // The first card sets the style and the others must match it; one that differs is enough
        // for "mixed". This catches a change of face that reached just part of the table.
        for (const Common::Card* card : session->App().Game()->Cards().AllCards()) {
            const std::string picture = card->Basis().PictureId;
            if (!style.empty() && picture != style)
                return "mixed";
            style = picture;
        }
        return style;
    }
    std::string TableBack() const
    {
        // Looks at the first card alone and takes it to speak for the table.
        return session->App().Game()->Cards().AllCards().front()->BackView()->SpriteRenderer().PictureId;
    }
    // Judged by the game timer, which stands still while the game is paused.
    bool Paused() const { return !session->App().Game()->GameTimer().IsRunning(); }

    // Lines of the log already read, the passed-over ones included.
    size_t _seen = 0;
};

TEST_F(CliSettingsTest, SwitchesWriteAtOnceAndLogTheirParameter)
{
    OpenSettings();
    EXPECT_TRUE(Paused()) << "the game is paused while the settings are open";
    // One row of the list, the setting it writes, the value expected after a single tap from the
    // default, and the log text.
    struct Case
    {
        const char* row;
        const char* key;
        Json storedAfterTap;
        const char* logged; // empty: the switch logs nothing
    };
    // The Animation row works the other way round: its key says disabled, so switching the row off
    // stores true.
    const Case cases[] = {{"Sounds", "SoundOn", false, R"({"Sounds":0})"},
                          {"TimeMoves", "TimeMovesOn", false, R"({"TimeMoves":0})"},
                          {"Animation", "AnimationDisabled", true, ""},
                          {"HighlightCards", "CardHighlightingOn", false, R"({"HighlightCards":0})"},
                          {"UnrestrictedDeal", "UnrestrictedDealOn", false, R"({"UnrestrictedDeal":0})"},
                          {"UnrestrictedUndo", "UnrestrictedUndoOn", false, R"({"UnrestrictedUndo":0})"},
                          {"AutoHints", "AutoHintOn", false, R"({"AutoHints":0})"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Click(std::string(List) + c.row);
        EXPECT_EQ(Get(c.key), c.storedAfterTap);
        const Json expected = *c.logged ? Json::array({Json::array({"Set", c.logged})}) : Json::array();
        // The full list is compared, so a doubled or stray event fails just as a missing one does.
        EXPECT_EQ(Seen(), expected);
    }
    // Back on: the switch logs 1.
    Click(std::string(List) + "Sounds");
    EXPECT_EQ(Get("SoundOn"), true);
    EXPECT_EQ(Seen(), Json::parse(R"([["Set", "{\"Sounds\":1}"]])"));
    EXPECT_TRUE(Paused()) << "taps and scrolls on the window leave the game paused";
}

TEST_F(CliSettingsTest, LeftHandedMirrorsTheTableAtOnce)
{
    OpenSettings();
    // A reference to the live engine, held across the tap, so both positions are read from the
    // same running game.
    const SpiderCardEngine& engine = session->App().Game()->Engine();
    const float before = engine.ExtraDeals().front()->Position().x;
    Click(std::string(List) + "LeftHanded");
    EXPECT_EQ(Get("LeftHanded"), true);
    const float after = engine.ExtraDeals().front()->Position().x;
    // The product is negative only when x changed its sign: 3 and -3 give -9, while two places on
    // the same side give a positive number.
    EXPECT_LT(after * before, 0.f) << "the stock moves to the other hand without a new deal";
}

TEST_F(CliSettingsTest, SuitModeChangeIsStoredOnceAndTheGameKeepsItsSuits)
{
    OpenSettings({"--set", "SuitsCountsMode=2"});
    // A snapshot of the piles as JSON; the change of mode below must leave it equal in every
    // detail.
    const Json suitsBefore = State()["piles"];
    EXPECT_EQ(Click(std::string(List) + "Suits/Two").value("ok", false), true);
    EXPECT_EQ(Seen(), Json::array()) << "the stored mode tapped again writes nothing";

    Click(std::string(List) + "Suits/One");
    EXPECT_EQ(Get("SuitsCountsMode"), "OneSuit");
    EXPECT_EQ(Seen(), Json::parse(R"([["Set", "{\"SuitCountMode\":\"OneSuit\"}"]])")) << "exactly one event";
    EXPECT_EQ(State()["piles"], suitsBefore) << "the game in progress keeps its two suits";

    // The chosen segment shows as on.
    const Json ui = Ok({{"cmd", "ui"}});
    // Without this flag a missing segment would pass, because the loop would find nothing to
    // check.
    bool seen = false;
    for (const Json& window : ui["windows"])
        for (const Json& control : window["controls"])
            if (control["path"] == std::string(List) + "Suits/One") {
                EXPECT_EQ(control["on"], true);
                seen = true;
            }
    EXPECT_TRUE(seen);
}

TEST_F(CliSettingsTest, TheStoredOrientationTappedAgainWritesNothing)
{
    OpenSettings({"--set", "OrientationType=1"});
    Click(std::string(List) + "Orientation/Portrait");
    EXPECT_EQ(Get("OrientationType"), "Portrait");
    EXPECT_EQ(Seen(), Json::array());
    Click(std::string(List) + "Orientation/Auto");
    EXPECT_EQ(Get("OrientationType"), "Auto");
    // The orientation is logged as a number in text form, whereas the suit mode is logged by name.
    EXPECT_EQ(Seen(), Json::parse(R"([["Set", "{\"Orientation\":\"0\"}"]])"));
}

TEST_F(CliSettingsTest, PickerChangesTheFacesLiveAndTheBackdropRevertsThem)
{
    // The number counts from zero and the names from one: 3 is picture "card/basis/3", picker row
    // Row3 and the stored name "Face_4".
    OpenSettings({"--set", "CardFaceType=3"});
    ASSERT_EQ(TableFace(), "card/basis/3");
    Click(std::string(List) + "CardFace");
    EXPECT_EQ(Stack(), (std::vector<std::string>{"HudWindow", "SettingsWindow", "PickerWindow"}));
    Json ui = Ok({{"cmd", "ui"}});
    Json row3;
    // Index 2 is the picker, the third window from the bottom, as the stack check above has just
    // confirmed.
    for (const Json& control : ui["windows"][2]["controls"])
        if (control["path"] == "PickerWindow/Panel/Scroll/List/Row3")
            row3 = control;
    ASSERT_TRUE(row3.is_object());
    EXPECT_EQ(row3["on"], true);

    for (int row : {5, 6}) {
        Click("PickerWindow/Panel/Scroll/List/Row" + std::to_string(row));
        EXPECT_EQ(TableFace(), "card/basis/" + std::to_string(row)) << "the cards change at each step";
    }
    // Both steps are logged, not just the last one, since each tap on a row is stored at once.
    // Rows 5 and 6 give Face_6 and Face_7.
    EXPECT_EQ(Seen(), Json::parse(R"([["Set", "{\"CardFace\":\"Face_6\"}"], ["Set", "{\"CardFace\":\"Face_7\"}"]])"));

    // The backdrop: the face the picker opened with comes back, and the picker closes.
    session->App().Game()->Windows().FindWindow("PickerWindow")->HandleFadeClicked();
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(TableFace(), "card/basis/3");
    // The stored setting goes back as well as the cards, so the faces tried out do not return at
    // the next start.
    EXPECT_EQ(Get("CardFaceType"), "Face_4");
    EXPECT_EQ(Stack(), (std::vector<std::string>{"HudWindow", "SettingsWindow"}));

    // The back key counts as the backdrop too.
    Click(std::string(List) + "CardFace");
    Click("PickerWindow/Panel/Scroll/List/Row0");
    EXPECT_EQ(TableFace(), "card/basis/0");
    Ok({{"cmd", "ui"}, {"back", true}});
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(TableFace(), "card/basis/3");
    EXPECT_EQ(Stack(), (std::vector<std::string>{"HudWindow", "SettingsWindow"}));
    Seen();

    // Done keeps the choice.
    Click(std::string(List) + "CardFace");
    Click("PickerWindow/Panel/Scroll/List/Row1");
    Click("PickerWindow/Panel/Done");
    EXPECT_EQ(TableFace(), "card/basis/1");
    // Row1 is the second face, hence "Face_2".
    EXPECT_EQ(Get("CardFaceType"), "Face_2");
}

TEST_F(CliSettingsTest, CardBackIsChosenOnDoneAndUnchangedByTheBackdrop)
{
    OpenSettings({"--set", "CardBackType=2"});
    const std::string back = TableBack();
    Click(std::string(List) + "CardBack");
    Click("PickerWindow/Panel/Scroll/List/Row5");
    // Unlike a face, a back chosen in the list does not reach the cards yet, so leaving by the
    // backdrop has nothing to undo.
    EXPECT_EQ(TableBack(), back) << "a card back waits for done";
    session->App().Game()->Windows().FindWindow("PickerWindow")->HandleFadeClicked();
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(Get("CardBackType"), "CardBack_3");
    EXPECT_EQ(TableBack(), back);
    EXPECT_EQ(Seen(), Json::array());

    // Done on the same item writes nothing; done on another stores and logs it.
    Click(std::string(List) + "CardBack");
    Click("PickerWindow/Panel/Done");
    EXPECT_EQ(Seen(), Json::array());
    Click(std::string(List) + "CardBack");
    Click("PickerWindow/Panel/Scroll/List/Row5");
    Click("PickerWindow/Panel/Done");
    // Row5 counts from zero: the picture is "back/5" and the stored name is "CardBack_6".
    EXPECT_EQ(Get("CardBackType"), "CardBack_6");
    EXPECT_EQ(TableBack(), "back/5");
    EXPECT_EQ(Seen(), Json::parse(R"([["Set", "{\"CardBack\":\"CardBack_6\"}"]])"));
}

TEST_F(CliSettingsTest, InfoButtonsLogAndReachTheLocalServices)
{
    OpenSettings();
    struct Case
    {
        const char* row;
        Json logged;
        bool opensInfoPage;
    };
    // Invite has to stay last, because its message is looked for after the loop, and a later row
    // could replace it.
    const Case cases[] = {{"Achievements", {"Achievements", ""}, true},
                          {"Leaderboards", {"Leaderboards", ""}, true},
                          {"CustomerSupport", {"Customer_Support", ""}, true},
                          {"PrivacyCenter", {"Privacy_Center", ""}, true},
                          {"Acknowledgements", {"Acknowledgements", ""}, true},
                          {"Like", {"Social", "FB"}, false},
                          {"Follow", {"Social", "Twitter"}, false},
                          {"PrivacyPolicy", {"Privacy_Policy", ""}, false},
                          {"TermsOfService", {"Terms_Of_Service", ""}, false},
                          {"MoreGames", {"More_Games", ""}, false},
                          {"Rate", {"Rate", ""}, false},
                          {"Invite", {"Invite", ""}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Click(std::string(List) + c.row);
        // The expected pair is wrapped in an outer list, as Seen returns a list of pairs; this
        // also demands exactly one event per tap.
        EXPECT_EQ(Seen(), Json::array({c.logged}));
        if (c.opensInfoPage) {
            EXPECT_EQ(Stack(), (std::vector<std::string>{"HudWindow", "SettingsWindow", "AlertWindow"}));
            // The info page lies over the settings, so it must be closed before the next row can
            // be tapped.
            Click("AlertWindow/Panel/Buttons/Ok");
            EXPECT_TRUE(Paused()) << "closing an info page leaves the settings paused";
        }
        EXPECT_EQ(Stack(), (std::vector<std::string>{"HudWindow", "SettingsWindow"}));
    }
    const Json ui = Ok({{"cmd", "ui"}});
    bool toast = false;
    for (const Json& control : ui["windows"][1]["controls"])
        toast = toast || (control["path"] == "SettingsWindow/Panel/Toast/Label" &&
                          control["text"].get<std::string>().find("clipboard") != std::string::npos);
    EXPECT_TRUE(toast) << "the invitation says it went to the clipboard";

    Click("SettingsWindow/Panel/Done");
    EXPECT_EQ(Stack(), std::vector<std::string>{"HudWindow"});
    // The other half of the pause rule: leaving the settings themselves starts the clock again.
    EXPECT_FALSE(Paused());
}

// What the player's finger meets on a phone, in both orientations: every control of the settings window
// and the picker at least 44 points each way and inside the screen; in landscape the rows keep to the
// middle of the width.
TEST_F(CliSettingsTest, ControlsAreFingerSizedOnAPhoneInBothOrientations)
{
    for (const char* screen : {"450x800", "800x450"}) {
        SCOPED_TRACE(screen);
        OpenSettings({"--screen", screen});
        // With the picker open over the settings, a single answer from the driver holds the
        // controls of both windows.
        Click(std::string(List) + "CardFace");
        const Json ui = Ok({{"cmd", "ui"}});
        int checked = 0;
        for (const Json& window : ui["windows"]) {
            // A row cut by its scroll view's edge is reached by scrolling: judge the rows shown whole.
            double viewTop = 0, viewBottom = 1e9;
            // These limits are the scroll view's top and bottom edge. A window without a scroll
            // view keeps the wide defaults, so none of its controls is left out.
            for (const Json& control : window["controls"])
                if (control["kind"] == "scroll")
                    viewTop = control["rect"][1], viewBottom = viewTop + control["rect"][3].get<double>();
            for (const Json& control : window["controls"]) {
                if (control["kind"] != "button" && control["kind"] != "toggle")
                    continue;
                const double x = control["rect"][0], y = control["rect"][1], w = control["rect"][2],
                             h = control["rect"][3];
                // Just the rows inside a list may be skipped; a control outside it, such as Done,
                // is judged wherever it lies.
                const bool inList = control["path"].get<std::string>().find("/Scroll/List/") != std::string::npos;
                // A row that touches an edge of the view, within half a point, counts as cut. In a
                // view from 100 to 600 a row starting at 100 is skipped, and one from 101 to 160
                // is judged.
                if (inList && (y <= viewTop + 0.5 || y + h >= viewBottom - 0.5))
                    continue;
                ++checked;
                EXPECT_GE(h, 44) << control.dump();
                EXPECT_GE(w, 44) << control.dump();
                EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= 801 && y + h <= 801) << control.dump();
            }
        }
        EXPECT_GE(checked, 6) << "the test looked at too few controls to mean anything";
        if (std::string(screen) == "800x450") {
            for (const Json& control : ui["windows"][1]["controls"])
                if (control["path"] == "SettingsWindow/Panel/Done") {
                    // Left edge plus half the width: a button at 300 that is 200 wide has its
                    // centre at 400, the middle of the 800 wide screen.
                    const double centre = control["rect"][0].get<double>() + control["rect"][2].get<double>() / 2;
                    EXPECT_NEAR(centre, 400, 2);
                }
        }
        // Ends this game before the next round starts another with the other screen shape.
        session.reset();
    }
}

// A picker opened on the fourth of nine tables shows that row switched on at the scroll view's middle.
TEST_F(CliSettingsTest, PickerOpensScrolledToTheChosenRow)
{
    OpenSettings({"--set", "BackgroundType=3"});
    Click(std::string(List) + "Background");
    const Json ui = Ok({{"cmd", "ui"}});
    Json scroll, row;
    int shown = 0;
    for (const Json& control : ui["windows"][2]["controls"]) {
        const std::string path = control["path"];
        if (path == "PickerWindow/Panel/Scroll")
            scroll = control;
        if (path == "PickerWindow/Panel/Scroll/List/Row3")
            row = control;
        // Picks the rows themselves and not their parts. The prefix is 34 characters long, so the
        // search for a further slash starts at 35, just after the first digit: "Row3" passes, and
        // a path that goes on below Row3 does not.
        const bool isRow = path.rfind("PickerWindow/Panel/Scroll/List/Row", 0) == 0 && path.find('/', 35) == std::string::npos;
        if (isRow) {
            ++shown;
            // Checks both sides at once: Row3 has to be on and the other rows off.
            EXPECT_EQ(control["on"], path == "PickerWindow/Panel/Scroll/List/Row3") << path;
        }
    }
    ASSERT_TRUE(scroll.is_object() && row.is_object()) << ui.dump();
    const double scrollMiddle = scroll["rect"][1].get<double>() + scroll["rect"][3].get<double>() / 2;
    const double rowMiddle = row["rect"][1].get<double>() + row["rect"][3].get<double>() / 2;
    // Both middles are top plus half the height, and two points of difference are allowed.
    EXPECT_NEAR(rowMiddle, scrollMiddle, 2);
    // More than three rows must have been listed, or "the others are off" would say little.
    EXPECT_GT(shown, 3);
}

// The rules and the statistics open over the settings without closing them; closing either returns to
// the settings, still paused. (Where a window is not built into this game yet the tap only logs.)
TEST_F(CliSettingsTest, RulesAndStatisticsStackOverTheSettings)
{
    OpenSettings();
    const std::pair<const char*, const char*> rows[] = {{"Rules", "RulesWindow"}, {"Statistics", "StatisticsWindow"}};
    for (const auto& [row, window] : rows) {
        SCOPED_TRACE(row);
        Click(std::string(List) + row);
        // The Rules row logs its tap under the name "Scoring", while Statistics logs nothing this
        // helper reports.
        const Json logged = std::string(row) == "Rules" ? Json::parse(R"([["Scoring", ""]])") : Json::array();
        EXPECT_EQ(Seen(), logged);
        const std::vector<std::string> stack = Stack();
        if (session->App().Game()->Windows().FindWindow(window)) {
            EXPECT_EQ(stack, (std::vector<std::string>{"HudWindow", "SettingsWindow", window}));
            Ok({{"cmd", "ui"}, {"back", true}});
            Ok({{"cmd", "settle"}});
        }
        EXPECT_EQ(Stack(), (std::vector<std::string>{"HudWindow", "SettingsWindow"}));
        // Checked after each return, because closing the upper window must not start the clock
        // while the settings are still open.
        EXPECT_TRUE(Paused());
    }
}

} // namespace
} // namespace Tindra::Spider::Testing
