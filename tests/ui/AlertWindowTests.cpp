// The alert on its shipped layout: what it shows, and that every way of closing it ends in exactly one
// callback.
#include "support/UiFixture.h"
#include "ui/windows/AlertWindow.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Tindra::UI {
namespace {

// Drives the alert through the headless backend, from opening to the callback it answers with.
// SetUp adds the Hud first, which makes it the default window beneath the alert, and loads the
// alert's real layout before the manager starts. Ask then sets both callbacks, prepares the texts
// and opens the window. Each way of closing leaves its trace in the answers list, in the pauses
// recorded by the hub and in the window stack, which the tests compare as whole lists so that a
// doubled callback fails too.
class AlertWindowTest : public Testing::UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        AddSimpleWindow("Hud", "Overlay", false);
        const std::filesystem::path designer = std::filesystem::path(SPIDER_ASSETS_DIR) / "designer";
        std::string error;
        const auto theme = Theme::Load(Theme::PathIn(designer), &error);
        ASSERT_TRUE(theme) << error;
        // AddWindow has to parse some layout, so this one-element tree only fills the place until
        // LoadLayout below brings the shipped one.
        _alert = &AddWindow<AlertWindow>("{\"window\":\"AlertWindow\",\"portrait\":{\"name\":\"C\"}}");
        ASSERT_TRUE(_alert->LoadLayout(designer, *theme, &error)) << error;
        Start();
        Settle();
    }

    AlertWindow& Alert() { return *_alert; }
    // Prepared and opened the way the callers do it, then slid in.
    void Ask(const std::string& cancel, bool settle = true)
    {
        Alert().OnOkButtonClicked = [this] { answers.push_back("ok"); };
        Alert().OnCancelButtonClicked = [this] { answers.push_back("cancel"); };
        Alert().Prepare("Quit?", "Leave the game", "now?", "Yes", cancel);
        Manager().OpenWindow(Alert());
        // Without settling, the open tween is still running when Ask returns.
        if (settle)
            Settle();
    }
    std::string TextOf(const std::string& path)
    {
        // A wrong path or an element without text gives a readable mismatch instead of a null
        // dereference.
        Widget* w = Alert().Find(path);
        return w && w->text ? w->text->text : "<none>";
    }

    std::vector<std::string> answers;

  private:
    AlertWindow* _alert = nullptr;
};

TEST_F(AlertWindowTest, ShowsTheTextsHandedInAndPausesWhileOpen)
{
    Ask("No");
    EXPECT_EQ(TextOf("Panel/Title"), "Quit?");
    // Prepare's second and third strings are joined by a space into one body text.
    EXPECT_EQ(TextOf("Panel/Body"), "Leave the game now?");
    EXPECT_EQ(TextOf("Panel/Buttons/Ok/Label"), "Yes");
    EXPECT_EQ(TextOf("Panel/Buttons/Cancel/Label"), "No");
    EXPECT_TRUE(Alert().Find("Panel/Buttons/Cancel")->active);
    EXPECT_FALSE(Alert().Find("Panel/Icon")->active) << "no sprite: no icon";
    EXPECT_EQ(hub.pauses, std::vector<bool>{true});
    Tap("AlertWindow", "Panel/Buttons/Cancel");
    EXPECT_EQ(answers, std::vector<std::string>{"cancel"});
    // Tap steps just three frames, so the callback, the resume and the removal from the stack do
    // not wait for the close tween.
    EXPECT_EQ(hub.pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(StackNames(), std::vector<std::string>{"Hud"});
}

TEST_F(AlertWindowTest, WithoutCancelTextOnlyOkShowsAndTheBackKeyStillCancels)
{
    Ask("");
    EXPECT_FALSE(Alert().Find("Panel/Buttons/Cancel")->active);
    const Rect ok = Alert().Find("Panel/Buttons/Ok")->worldRect;
    const Rect panel = Alert().Find("Panel")->worldRect;
    EXPECT_NEAR(ok.x + ok.width / 2, panel.x + panel.width / 2, 1.f) << "the lone button is centred";
    Back();
    EXPECT_EQ(answers, std::vector<std::string>{"cancel"});
}

TEST_F(AlertWindowTest, TwoAlertsInARowOkThenBackKey)
{
    Ask("No");
    Tap("AlertWindow", "Panel/Buttons/Ok");
    Settle();
    Ask("No");
    Back();
    Settle();
    EXPECT_EQ(answers, (std::vector<std::string>{"ok", "cancel"}));
    EXPECT_EQ(hub.pauses, (std::vector<bool>{true, false, true, false}));
}

TEST_F(AlertWindowTest, BackdropTapCancelsOnlyWhenAllowed)
{
    const Host::Vec2 corner{10, 10};
    Ask("No");
    TapAt(corner);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(StackNames(), (std::vector<std::string>{"Hud", "AlertWindow"}));
    // The flag is read at the tap, so it can change while the alert is open.
    Alert().IsHandleFadeClick = true;
    TapAt(corner);
    EXPECT_EQ(answers, std::vector<std::string>{"cancel"});
    EXPECT_EQ(StackNames(), std::vector<std::string>{"Hud"});
}

TEST_F(AlertWindowTest, ABackKeyDuringTheOpenTweenEndsInTheCancelCallback)
{
    Ask("No", false);
    Frames(2);
    Back();
    Settle();
    EXPECT_EQ(answers, std::vector<std::string>{"cancel"});
    EXPECT_FALSE(Alert().IsActive());
}

TEST_F(AlertWindowTest, PanelGrowsWithTheBodyAndStaysOnScreen)
{
    Ask("No");
    const float shortHeight = Alert().Find("Panel")->worldRect.height;
    std::string body;
    // 14 characters times 40 make 560, or 308 em at 0.55 em each, which must wrap over many lines.
    for (int i = 0; i < 40; ++i)
        body += "several words ";
    // Prepared again while open; the new height is known after the next layout pass, hence the
    // Settle.
    Alert().Prepare("Rules", body, "", "OK", "");
    Settle();
    const Rect panel = Alert().Find("Panel")->worldRect;
    EXPECT_GT(panel.height, shortHeight);
    EXPECT_GE(panel.y, 0);
    EXPECT_LE(panel.y + panel.height, Manager().ScreenSize().y);
}

} // namespace
} // namespace Tindra::UI
