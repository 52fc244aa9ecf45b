// Every window in every language at the phone sizes, fitted with the TrueType fonts the window draws
// with: no text the window shows is cut to an ellipsis. German words are long; a box that fits the
// English text can still be too small for the German one, also in the part of a scroll view not on screen.
#include "app/startup/CliSession.h"
#include "app/startup/GameScene.h"
#include "app/startup/SpiderApp.h"
#include "host/Localization.h"
#include "host/Log.h"
#include "host/SaveFile.h"
#include "host/UiLayer.h"
#include "host/sdl/SdlFonts.h"
#include "host/sdl/SdlTextMetrics.h"
#include "ui/UIManagerNew.h"
#include "ui/UIWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Tindra::Spider {
namespace {

const std::string Ellipsis = "\xE2\x80\xA6";

bool EndsWithEllipsis(const std::string& line)
{
    return line.size() >= Ellipsis.size() && line.compare(line.size() - Ellipsis.size(), Ellipsis.size(), Ellipsis) == 0;
}

struct FitCase
{
    const char* language;
    const char* screen;
};

class LanguageFit : public ::testing::TestWithParam<FitCase>
{
  protected:
    void SetUp() override
    {
        Host::Log::SetEchoToStderr(false);
        Host::SaveFiles::SetSync(false);
        Host::TextMetrics::Install(&metrics);
    }
    void TearDown() override
    {
        session.reset();
        Host::TextMetrics::Install(nullptr);
        Host::Localization::SetLanguage("en");
    }
    // A session at the parameter's screen and language with a random deal at rest.
    void StartDealt()
    {
        auto parse = ParseCliOptions({"--seed", "7", "--screen", GetParam().screen, "--set", "FirstLoad=false",
                                      "--language", GetParam().language});
        ASSERT_EQ(parse.error, "");
        session = std::make_unique<CliSession>(std::move(parse.options));
        ASSERT_EQ(session->Start(), "");
        session->Handle(R"({"cmd":"hub","op":"Play","args":["Random"]})");
        session->Handle(R"({"cmd":"settle"})");
    }
    // The shown texts of a window (or of the HUD) that ended cut, as "path: line".
    std::vector<std::string> CutTexts(const Tindra::UI::UIWindow& window) const
    {
        std::vector<std::string> cut;
        const_cast<Tindra::UI::Widget&>(window.Root()).ForEach([&](Tindra::UI::Widget& w) {
            if (!w.text || !w.ActiveInHierarchy() || w.text->text.empty() || EndsWithEllipsis(w.text->text))
                return;
            for (const std::string& line : w.text->lines)
                if (EndsWithEllipsis(line))
                    cut.push_back(window.Name() + "/" + w.PathFrom(&window.Root()) + ": " + line);
        });
        return cut;
    }

    Host::Sdl::FontCache fonts;
    Host::Sdl::SdlTextMetrics metrics{fonts};
    std::unique_ptr<CliSession> session;
};

TEST_P(LanguageFit, NoWindowCutsItsTexts)
{
    StartDealt();
    if (HasFatalFailure())
        return;
    Tindra::UI::UIManagerNew& windows = session->App().Game()->Windows();
    std::vector<std::string> names;
    for (const Tindra::UI::UIWindow* w : windows.Windows())
        names.push_back(w->Name());
    ASSERT_FALSE(names.empty());
    std::vector<std::string> cut;
    int checked = 0;
    for (const std::string& name : names) {
        const Tindra::UI::UIWindow* window = windows.FindWindow(name);
        if (name != "HudWindow") {
            const std::string answer = session->Handle(R"({"cmd":"ui","open":")" + name + "\"}");
            if (answer.find("\"ok\":true") == std::string::npos)
                continue; // a window that only its game situation opens (the win window)
            session->Handle(R"({"cmd":"settle"})");
        }
        ++checked;
        for (std::string& c : CutTexts(*window))
            cut.push_back(std::move(c));
        if (name != "HudWindow") {
            session->Handle(R"({"cmd":"ui","back":true})");
            session->Handle(R"({"cmd":"settle"})");
        }
    }
    EXPECT_GE(checked, 6) << "the HUD and the menu windows at least";
    EXPECT_EQ(cut, std::vector<std::string>{});
}

// The deal code dialog's refusals show only after a refused code, so the pass above never sees them: the
// longest one (a full field quoted back) must fit its box too.
TEST_P(LanguageFit, TheDealCodeRefusalsFitTheDialog)
{
    StartDealt();
    if (HasFatalFailure())
        return;
    session->Handle(R"({"cmd":"ui","open":"DealCodeWindow"})");
    session->Handle(R"({"cmd":"settle"})");
    const Tindra::UI::UIWindow* dialog = session->App().Game()->Windows().FindWindow("DealCodeWindow");
    ASSERT_NE(dialog, nullptr);
    const auto play = [&] {
        session->Handle(R"({"cmd":"ui","click":"DealCodeWindow/Panel/Buttons/Play"})");
        session->Handle(R"({"cmd":"settle"})");
    };
    play(); // empty
    std::vector<std::string> cut = CutTexts(*dialog);
    session->Handle(R"({"cmd":"ui","click":"DealCodeWindow/Panel/Field"})");
    session->Handle(R"({"cmd":"ui","type":"2000ABCDEF"})");
    play();
    ASSERT_NE(dialog->Find("Panel/Message"), nullptr);
    ASSERT_NE(dialog->Find("Panel/Message")->text->text.find("2000ABCDEF"), std::string::npos)
        << "the refusal quotes the text";
    for (std::string& c : CutTexts(*dialog))
        cut.push_back(std::move(c));
    EXPECT_EQ(cut, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(SDL, LanguageFit,
                         ::testing::Values(FitCase{"de", "450x800"}, FitCase{"de", "800x450"},
                                           FitCase{"en", "450x800"}, FitCase{"en", "800x450"}),
                         [](const auto& info) {
                             std::string screen = info.param.screen;
                             screen[screen.find('x')] = '_';
                             return std::string(info.param.language) + "_" + screen;
                         });

} // namespace
} // namespace Tindra::Spider
