// The pause menu's solver tools and deal code, and the deal code dialog, on the real game scene through
// the driver's window commands: "still winnable?" resumes and leaves a verdict, the code goes to the
// clipboard stand-in (none during a daily deal), a code entered on the keypad or typed deals that very
// deal, and a refused code, Cancel, the back key and the backdrop leave the game as it was.
#include "cli/CliFixture.h"

#include "app/startup/GameScene.h"
#include "app/startup/ServiceManager.h"
#include "app/startup/SpiderApp.h"
#include "common/model/DailyDeal.h"
#include "events/Communicator.h"
#include "platform/Browser.h"
#include "spider/ui/DealCodeWindow.h"
#include "ui/UIManagerNew.h"

namespace Tindra::Spider::Testing {
namespace {

constexpr const char* CodePath = "PauseWindow/Panel/Code";
constexpr const char* CopyPath = "PauseWindow/Panel/Tools/DealCode/Copy";
constexpr const char* EnterPath = "PauseWindow/Panel/Tools/DealCode/Enter";
constexpr const char* FieldTextPath = "DealCodeWindow/Panel/Field/Text";
constexpr const char* MessagePath = "DealCodeWindow/Panel/Message";

class CliDealCodeTest : public CliTest
{
  protected:
    static std::string TextOf(const Json& answer, const std::string& path)
    {
        const Json control = Control(answer, path);
        return control.is_null() ? "<not shown>" : control.value("text", "");
    }
    void Click(const std::string& path) const
    {
        Ok({{"cmd", "ui"}, {"click", path}});
        Ok({{"cmd", "settle"}});
    }
    void OpenPause() const
    {
        Ok({{"cmd", "ui"}, {"open", "PauseWindow"}});
        Ok({{"cmd", "settle"}});
    }
    void OpenDialogFromPause() const
    {
        OpenPause();
        Click(EnterPath);
        ASSERT_EQ(Stack(Ui()), (std::vector<std::string>{"HudWindow", "PauseWindow", "DealCodeWindow"}));
    }
    // Taps a code in on the dialog's keypad, key by key.
    void TapOnKeypad(const std::string& code) const
    {
        static const char* rows[] = {"789AB", "456CD", "123EF", "0-"};
        for (char c : code) {
            std::string path;
            for (int r = 0; r < 4 && path.empty(); ++r)
                if (std::string(rows[r]).find(c) != std::string::npos)
                    path = "DealCodeWindow/Panel/Keypad/Row" + std::to_string(r + 1) + "/" +
                           (c == '-' ? std::string("KeyDash") : "Key" + std::string(1, c));
            ASSERT_FALSE(path.empty()) << c;
            Click(path);
        }
    }
    // The cards of every pile as "rank suit" in pile order: a deal, compared without its noise in a failure.
    static std::vector<std::string> Cards(const Json& state)
    {
        std::vector<std::string> cards;
        for (const Json& pile : state["piles"])
            for (const Json& card : pile["cards"])
                cards.push_back(card["rank"].get<std::string>() + " " + card["suit"].get<std::string>());
        return cards;
    }
    // The table and the game's counters: what a dialog that changes nothing must leave alone.
    Json Game() const
    {
        Json state = State();
        Json kept;
        for (const char* key : {"dealCode", "dealType", "moves", "score", "suits", "state"})
            kept[key] = state[key];
        kept["cards"] = Cards(state);
        return kept;
    }
    static const Common::Browser& Clipboard()
    {
        const Common::Browser* browser = Common::ServiceManager::Browser();
        EXPECT_NE(browser, nullptr);
        return *browser;
    }
};

TEST_F(CliDealCodeTest, BeforeTheFirstDealOnlyEnteringACodeIsOfferedAndTheMenuFollowsTheDeal)
{
    Start();
    ASSERT_NE(State()["state"], "Playing");
    OpenPause();
    Json ui = Ui();
    EXPECT_EQ(TextOf(ui, CodePath), "No deal code yet: deal a new game.");
    for (const char* off : {"PauseWindow/Panel/Tools/Solver/StillWinnable", "PauseWindow/Panel/Tools/Solver/Rewind", CopyPath})
        EXPECT_FALSE(Control(ui, off)["interactable"].get<bool>()) << off << ": no game for it";
    EXPECT_TRUE(Control(ui, EnterPath)["interactable"].get<bool>());

    // A deal that starts while the menu stays open: within a second the menu shows its code and tools.
    Ok({{"cmd", "hub"}, {"op", "Play"}, {"args", {"Random"}}});
    Ok({{"cmd", "settle"}});
    Ok({{"cmd", "advance"}, {"seconds", 1}});
    ASSERT_EQ(Stack(Ui()), (std::vector<std::string>{"HudWindow", "PauseWindow"}));
    ui = Ui();
    EXPECT_EQ(TextOf(ui, CodePath), "Deal code: " + Ok({{"cmd", "deal-code"}})["code"].get<std::string>());
    EXPECT_TRUE(Control(ui, "PauseWindow/Panel/Tools/Solver/StillWinnable")["interactable"].get<bool>());
    EXPECT_TRUE(Control(ui, CopyPath)["interactable"].get<bool>());
}

TEST_F(CliDealCodeTest, StillWinnableFromThePauseMenuResumesAndLeavesAVerdict)
{
    Start({"--set", "SuitsCountsMode=1"});
    DealAndSettle();
    EXPECT_EQ(State()["verdict"], nullptr);
    OpenPause();
    Click("PauseWindow/Panel/Tools/Solver/StillWinnable");
    EXPECT_EQ(Stack(Ui()), std::vector<std::string>{"HudWindow"}) << "the menu closed: the game runs again";
    // The search runs on its worker; its answer comes back on a later frame.
    Json verdict;
    for (int i = 0; i < 200 && verdict.is_null(); ++i) {
        Ok({{"cmd", "advance"}, {"seconds", 0.1}});
        verdict = State()["verdict"];
    }
    ASSERT_FALSE(verdict.is_null()) << "no verdict within 20 s of game time";
    EXPECT_EQ(verdict["verdict"], "winnable") << "a one-suit deal is solved at once";
    EXPECT_EQ(verdict["current"], true) << "about the table as it is";
    EXPECT_FALSE(State()["hint"].get<std::string>().empty()) << "the answer shows on the hint line";

    // Proved winnable at the deal, then a move: the rewind is there and takes the move back.
    const Json solved = Ok({{"cmd", "solve"}, {"seconds", 30}});
    Ok(solved["line"][0]);
    Ok({{"cmd", "settle"}});
    ASSERT_EQ(State()["moves"], 1);
    OpenPause();
    EXPECT_TRUE(Control(Ui(), "PauseWindow/Panel/Tools/Solver/Rewind")["interactable"].get<bool>());
    Click("PauseWindow/Panel/Tools/Solver/Rewind");
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(Stack(Ui()), std::vector<std::string>{"HudWindow"});
    EXPECT_EQ(State()["verdict"]["current"], true) << "back on the position proved winnable";
}

TEST_F(CliDealCodeTest, CopyPutsTheCodeOnTheClipboardAndSaysSoButADailyDealHasNone)
{
    Start({"--today", "2024-03-07"});
    DealAndSettle();
    const std::string code = Ok({{"cmd", "deal-code"}})["code"];
    OpenPause();
    EXPECT_EQ(TextOf(Ui(), CodePath), "Deal code: " + code);
    Click(CopyPath);
    ASSERT_FALSE(Clipboard().SharedTexts().empty());
    EXPECT_EQ(Clipboard().SharedTexts().back(), code) << "the code alone, ready to paste";
    EXPECT_EQ(TextOf(Ui(), CodePath), "Copied to the clipboard: " + code);
    EXPECT_EQ(Stack(Ui()), (std::vector<std::string>{"HudWindow", "PauseWindow"})) << "copying keeps the menu open";
    Ok({{"cmd", "advance"}, {"seconds", 4}});
    EXPECT_EQ(TextOf(Ui(), CodePath), "Deal code: " + code) << "the note gives way to the code again";
    Ok({{"cmd", "ui"}, {"back", true}});
    Ok({{"cmd", "settle"}});

    const Klondike::CalendarDate day{std::chrono::year(2024), std::chrono::month(3), std::chrono::day(7)};
    Common::Communicator::Instance()->PlayDailyDeal(
        Klondike::DailyDeal(day, 0, 31, Klondike::SpiderDailyData{2, WinningDeal().Order()}));
    Ok({{"cmd", "settle"}});
    ASSERT_EQ(State()["dealType"], "DailyDeal");
    OpenPause();
    const Json ui = Ui();
    EXPECT_EQ(TextOf(ui, CodePath), "A daily deal has no deal code.");
    EXPECT_FALSE(Control(ui, CopyPath)["interactable"].get<bool>());
    const size_t copies = Clipboard().SharedTexts().size();
    EXPECT_EQ(Send(Json{{"cmd", "ui"}, {"click", CopyPath}})["ok"], false) << "the copy button is off";
    EXPECT_EQ(Clipboard().SharedTexts().size(), copies);
    EXPECT_TRUE(Control(ui, EnterPath)["interactable"].get<bool>()) << "another code can still be entered";
}

TEST_F(CliDealCodeTest, ACodeEnteredOnTheKeypadOrTypedDealsThatDeal)
{
    Start({"--set", "SuitsCountsMode=1"});
    DealAndSettle();
    // The deal of a code as the driver deals it, to compare the dialog's deal with.
    const std::string code = "2-0000BEEF";
    Ok({{"cmd", "play-code"}, {"code", code}});
    Ok({{"cmd", "settle"}});
    const std::vector<std::string> reference = Cards(State());
    DealAndSettle();
    ASSERT_NE(State()["dealCode"], code);

    OpenDialogFromPause();
    TapOnKeypad("2-0000BEEFF");
    EXPECT_EQ(TextOf(Ui(), FieldTextPath), code) << "the eleventh key finds the field full";
    Click("DealCodeWindow/Panel/Buttons/Play");
    EXPECT_EQ(Stack(Ui()), std::vector<std::string>{"HudWindow"}) << "the dialog and the menu give the table back";
    Ok({{"cmd", "settle"}});
    Json state = State();
    EXPECT_EQ(Ok({{"cmd", "deal-code"}})["code"], code);
    EXPECT_EQ(state["suits"], 2) << "the code's suit count";
    EXPECT_EQ(Cards(state), reference) << "the same cards in the same places as play-code deals";
    EXPECT_EQ(state["state"], "Playing");

    // A keyboard: the field takes the focus on a tap; lower case, a stray character and a backspace;
    // Enter plays. The clipboard holds a pasted code's spaces too.
    DealAndSettle();
    OpenDialogFromPause();
    EXPECT_EQ(Send(Json{{"cmd", "ui"}, {"type", "1"}})["ok"], false) << "no field has the focus yet";
    Click("DealCodeWindow/Panel/Field");
    Ok({{"cmd", "ui"}, {"type", "2-0000bx"}});
    EXPECT_EQ(TextOf(Ui(), FieldTextPath), "2-0000B|") << "folded to upper case, the x refused, the caret after it";
    Ok({{"cmd", "ui"}, {"key", "Backspace"}});
    Ok({{"cmd", "ui"}, {"type", "beef"}});
    EXPECT_EQ(TextOf(Ui(), FieldTextPath), "2-0000BEEF|");
    Ok({{"cmd", "ui"}, {"key", "Enter"}});
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(Stack(Ui()), std::vector<std::string>{"HudWindow"});
    EXPECT_EQ(Cards(State()), reference);

    // Paste: the code copied from the pause menu comes back through the keypad's Paste key.
    DealAndSettle();
    const std::string copied = Ok({{"cmd", "deal-code"}})["code"];
    OpenPause();
    Click(CopyPath);
    const std::vector<std::string> copiedDeal = Cards(State());
    Ok({{"cmd", "ui"}, {"back", true}});
    DealAndSettle();
    OpenDialogFromPause();
    Click("DealCodeWindow/Panel/Keypad/Row4/Paste");
    EXPECT_EQ(TextOf(Ui(), FieldTextPath), copied);
    Click("DealCodeWindow/Panel/Buttons/Play");
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(Ok({{"cmd", "deal-code"}})["code"], copied);
    EXPECT_EQ(Cards(State()), copiedDeal) << "the copied deal again";
}

TEST_F(CliDealCodeTest, ACodeThatDoesNotParseIsRefusedInTheDialogAndNothingChanges)
{
    Start();
    DealAndSettle();
    const Json before = Game();
    OpenDialogFromPause();
    struct Refused
    {
        const char* typed;
        const char* message;
    };
    for (const Refused& c : {Refused{"", "Type a deal code first."},
                             Refused{"4-12", "“4-12” is no deal code: a code is 1, 2 or 4, a dash and eight digits 0-9 "
                                             "or A-F."},
                             Refused{"3-0000ABCD", "“3-0000ABCD” is no deal code: a code is 1, 2 or 4, a dash and "
                                                   "eight digits 0-9 or A-F."},
                             Refused{"20000ABCDE", "“20000ABCDE” is no deal code: a code is 1, 2 or 4, a dash and "
                                                   "eight digits 0-9 or A-F."}}) {
        SCOPED_TRACE(c.typed);
        Click("DealCodeWindow/Panel/Field");
        for (int i = 0; i < 10; ++i)
            Ok({{"cmd", "ui"}, {"key", "Backspace"}});
        if (*c.typed)
            Ok({{"cmd", "ui"}, {"type", c.typed}});
        Click("DealCodeWindow/Panel/Buttons/Play");
        const Json ui = Ui();
        EXPECT_EQ(Stack(ui), (std::vector<std::string>{"HudWindow", "PauseWindow", "DealCodeWindow"}))
            << "the dialog stays for a correction";
        EXPECT_EQ(TextOf(ui, MessagePath), c.message);
        EXPECT_EQ(Game(), before);
    }
    // Correcting the text takes the reason away.
    Click("DealCodeWindow/Panel/Keypad/Row4/Backspace");
    EXPECT_EQ(TextOf(Ui(), MessagePath), "");
}

TEST_F(CliDealCodeTest, CancelTheBackKeyAndTheBackdropCloseTheDialogAndChangeNothing)
{
    Start();
    DealAndSettle();
    const Json before = Game();
    enum class Way
    {
        Cancel,
        Back,
        Backdrop
    };
    for (Way way : {Way::Cancel, Way::Back, Way::Backdrop}) {
        SCOPED_TRACE(int(way));
        OpenDialogFromPause();
        TapOnKeypad("1-0000ABCD");
        switch (way) {
        case Way::Cancel:
            Click("DealCodeWindow/Panel/Buttons/Cancel");
            break;
        case Way::Back:
            Ok({{"cmd", "ui"}, {"back", true}});
            break;
        case Way::Backdrop:
            session->App().Game()->Windows().FindWindow("DealCodeWindow")->HandleFadeClicked();
            break;
        }
        Ok({{"cmd", "settle"}});
        EXPECT_EQ(Stack(Ui()), (std::vector<std::string>{"HudWindow", "PauseWindow"})) << "back in the menu";
        EXPECT_EQ(Game(), before);
        Ok({{"cmd", "ui"}, {"back", true}});
        Ok({{"cmd", "settle"}});
    }
    // Opened on its own (not from the menu), it pauses the game and gives it back when it closes.
    Ok({{"cmd", "tap"}, {"pile", PileRef("ExtraDeal", 0)}}); // a move starts the game clock
    Ok({{"cmd", "settle"}});
    Ok({{"cmd", "advance"}, {"seconds", 1}});
    Ok({{"cmd", "ui"}, {"open", "DealCodeWindow"}});
    Ok({{"cmd", "settle"}});
    const double time = State()["time"];
    ASSERT_GT(time, 0.5);
    Ok({{"cmd", "advance"}, {"seconds", 2}});
    EXPECT_EQ(State()["time"], time) << "paused while open";
    Click("DealCodeWindow/Panel/Buttons/Cancel");
    Ok({{"cmd", "advance"}, {"seconds", 2}});
    EXPECT_GT(State()["time"].get<double>(), time + 1) << "the clock runs again";
    EXPECT_EQ(State()["dealCode"], before["dealCode"]);
}

} // namespace
} // namespace Tindra::Spider::Testing
