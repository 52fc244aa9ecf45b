#pragma once
// Drives the headless driver's core in-process: one session per test on a fresh temporary data folder.
#include "app/startup/CliSession.h"
#include "host/Log.h"
#include "host/SaveFile.h"
#include "support/WinningDeal.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace Tindra::Spider::Testing {

using Json = nlohmann::json;

class CliTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Host::Log::SetEchoToStderr(false);
        Host::SaveFiles::SetSync(false);
    }
    void TearDown() override { session.reset(); }

    // A fresh install would ask its first-launch question over the table a second in; the sessions start
    // as a player who has answered it, unless the test passes its own FirstLoad.
    void Start(std::vector<std::string> args = {}, const CliLimits& limits = {})
    {
        bool firstLoadGiven = false;
        for (const std::string& arg : args)
            firstLoadGiven = firstLoadGiven || arg.rfind("FirstLoad=", 0) == 0 || arg.rfind("--set=FirstLoad=", 0) == 0;
        if (!firstLoadGiven)
            args.insert(args.begin(), {"--set", "FirstLoad=false"});
        args.insert(args.begin(), {"--seed", "11"});
        CliOptionsParse parse = ParseCliOptions(args);
        ASSERT_EQ(parse.error, "");
        parse.options.limits = limits;
        session = std::make_unique<CliSession>(std::move(parse.options));
        ASSERT_EQ(session->Start(), "");
    }

    Json Send(const std::string& line) const { return Json::parse(session->Handle(line)); }
    Json Send(const Json& command) const { return Send(command.dump()); }
    // The answer of a command that must succeed.
    Json Ok(const Json& command) const
    {
        Json answer = Send(command);
        EXPECT_EQ(answer.value("ok", false), true) << command.dump() << " -> " << answer.dump();
        return answer;
    }

    Json State() const { return Ok({{"cmd", "state"}}); }
    Json Ui() const { return Ok({{"cmd", "ui"}}); }
    // The names of the windows in a `ui` answer, bottom first.
    static std::vector<std::string> Stack(const Json& answer)
    {
        std::vector<std::string> names;
        for (const Json& window : answer["windows"])
            names.push_back(window["name"]);
        return names;
    }
    // A control of any window in a `ui` answer, or null.
    static Json Control(const Json& answer, const std::string& path)
    {
        for (const Json& window : answer["windows"])
            for (const Json& control : window["controls"])
                if (control["path"] == path)
                    return control;
        return Json();
    }
    static Json Pile(const Json& state, const std::string& type, int index)
    {
        for (const Json& pile : state["piles"])
            if (pile["type"] == type && pile["index"] == index)
                return pile;
        ADD_FAILURE() << "no pile " << type << " " << index;
        return Json::object();
    }
    static Json PileRef(const std::string& type, int index) { return {{"type", type}, {"index", index}}; }

    void DealAndSettle(const std::string& dealType = "Random") const
    {
        Ok({{"cmd", "hub"}, {"op", "Play"}, {"args", {dealType}}});
        const Json settled = Ok({{"cmd", "settle"}});
        EXPECT_TRUE(settled["settled"].get<bool>());
    }

    // Deals the winning deal (see WinningDeal.h) in the given suit mode and lets it settle.
    void DealWinningDeal(int suits) const
    {
        Ok({{"cmd", "set"}, {"key", "SpiderPreviousCardsOrder"}, {"value", WinningDeal().Order()}});
        Ok({{"cmd", "set"}, {"key", "SuitsCountsMode"}, {"value", suits}});
        DealAndSettle("Winning");
    }
    // Plays steps [first, last) of the winning deal, letting the table settle after each.
    void PlayWinningSteps(size_t first, size_t last) const
    {
        const WinningDeal deal;
        int rowsDealt = 0;
        for (size_t i = 0; i < first && i < deal.Steps().size(); ++i)
            rowsDealt += deal.Steps()[i].kind == WinningStep::Kind::Deal;
        for (size_t i = first; i < last && i < deal.Steps().size(); ++i) {
            const WinningStep& step = deal.Steps()[i];
            SCOPED_TRACE("step " + std::to_string(i));
            // Stock pile p holds row p: the pile on top is the first one that still has cards.
            if (step.kind == WinningStep::Kind::Deal)
                Ok({{"cmd", "tap"}, {"pile", PileRef("ExtraDeal", rowsDealt++)}});
            else
                Ok({{"cmd", "drag"}, {"card", step.cardId}, {"to", PileRef("Tableau", step.column)}});
            const Json settled = Ok({{"cmd", "settle"}});
            ASSERT_TRUE(settled["settled"].get<bool>());
        }
    }

    std::unique_ptr<CliSession> session;
};

} // namespace Tindra::Spider::Testing
