/*
 * Turns the running game into JSON for scripts and tells whether the table has stopped moving.
 * TableStateJson collects values from the engine, the HUD, the window stack and the solver, and
 * has PileStateJson write each pile. Neither waits for anything, so the state can be taken in the
 * middle of an animation; a caller that wants a settled picture asks IsTableAtRest first and
 * repeats until it is true.
 */
#include "app/startup/TableReport.h"

#include "app/startup/GameScene.h"
#include "app/startup/SpiderApp.h"
#include "core/Card.h"
#include "core/Deck.h"
#include "core/EngineFlags.h"
#include "common/model/CardEnums.h"
#include "host/Tween.h"
#include "input/CardCreator.h"
#include "scoring/Timer.h"
#include "solver/SpiderSolver.h"
#include "spider/SolverAssistant.h"
#include "spider/SpiderCardEngine.h"
#include "spider/ui/HudWindow.h"
#include "ui/UIManagerNew.h"
#include "ui/UIWindow.h"

#include <cmath>

namespace Tindra::Spider {

using Json = nlohmann::ordered_json;

namespace {

std::string Name(auto value)
{
    return std::string(Common::NameOf(value));
}

} // namespace

Json TableStateJson(const SpiderApp& app)
{
    const GameScene& game = *app.Game();
    SpiderCardEngine& engine = game.Engine();
    const UI::HudWindow& hud = game.Hud();

    Json piles = Json::array();
    // The push order is the only thing that fixes a pile's place in the array. With the pile
    // counts given in the header, the dealer is 0, the foundations 1 to 8, the tableau 9 to 18 and
    // the extra deals 19 to 23.
    piles.push_back(PileStateJson(engine.Dealer()));
    for (const Common::Deck* deck : engine.FoundationCells())
        piles.push_back(PileStateJson(*deck));
    for (const Common::Deck* deck : engine.TableauCells())
        piles.push_back(PileStateJson(*deck));
    for (const Common::Deck* deck : engine.ExtraDeals())
        piles.push_back(PileStateJson(*deck));

    Json windows = Json::array();
    // The HUD is left out by address, not by name; the cast gives both sides of the comparison the
    // same base pointer type. The remaining names keep the stack's order.
    const auto& stack = game.Windows().Stack();
    // The HUD is the table's frame at the bottom of the stack; the windows are what lies over it.
    for (size_t i = 0; i < stack.size(); ++i)
        if (stack[i] != static_cast<const Tindra::UI::UIWindow*>(&hud))
            windows.push_back(stack[i]->Name());

    // The JSON type keeps keys in the order they are added, so moving an assignment below changes
    // the text of the answer.
    Json answer{{"ok", true}};
    answer["state"] = Name(engine.State());
    answer["dealType"] = Name(engine.CurrentDealType());
    answer["suits"] = int(engine.SuitMode());
    answer["score"] = engine.ScoreSystem().Score();
    answer["moves"] = engine.MovesCount().Moves();
    // Milliseconds are all the timer shows; a float's tail would only make answers differ between runs.
    answer["time"] = std::round(double(engine.Timer().ElapsedTime()) * 1000.0) / 1000.0;
    answer["timerRunning"] = engine.Timer().IsRunning();
    answer["undo"] = engine.GetMover().History().UndoSize();
    answer["redo"] = engine.GetMover().History().RedoSize();
    answer["animating"] = Common::CardEngineFlags::IsCardAnimated;
    answer["piles"] = std::move(piles);
    // What the HUD's labels show, as the player reads them.
    answer["hint"] = hud.HintText();
    // Score, moves and time above come from the engine, these from the HUD, so a script can check
    // one against the other.
    answer["hud"] = Json{{"score", hud.ScoreText()},
                         {"moves", hud.MovesText()},
                         {"time", hud.TimeText()},
                         {"hint", hud.HintText()},
                         {"lastHint", hud.LastHintText()},
                         {"hintFlashing", hud.IsHintFlashing()},
                         {"countersShown", hud.AreCountersShown()},
                         {"panel", hud.IsSidePanelCurrent() ? "side" : "bottom"},
                         {"panelShown", hud.IsPanelVisible()}};
    // The deal code, the winnable deal and the verdict are written as null when there is nothing
    // to tell, so their keys are present in each answer.
    const std::optional<DealCode>& code = engine.CurrentDealCode();
    answer["dealCode"] = code ? Json(FormatDealCode(*code)) : Json(nullptr);
    const auto& winnableDeal = engine.LastWinnableDeal();
    answer["winnableDeal"] = !winnableDeal ? Json(nullptr)
                             : *winnableDeal == SpiderCardEngine::WinnableDeal::Proved ? Json("proved")
                                                                                       : Json("not found in time");
    // The last answer of the solver, and whether it is about the table as it is now.
    const SolverAssistant& solver = game.Table().Solver();
    if (const auto& last = solver.LastAnswer())
        answer["verdict"] = Json{{"verdict", Solver::VerdictName(last->verdict)},
                                 {"current", solver.IsAboutNow(*last)},
                                 {"nodes", last->nodes}};
    else
        answer["verdict"] = nullptr;
    answer["windows"] = std::move(windows);
    return answer;
}

// Suit and rank are written for face-down cards too, so a script knows cards that the player
// cannot see. The active count is the deck's own figure and is not worked out from the list.
Json PileStateJson(const Common::Deck& deck)
{
    Json cards = Json::array();
    for (const Common::Card* card : deck.Cards())
        cards.push_back(Json{{"id", card->CardId()},
                             {"suit", Name(card->Suit())},
                             {"rank", Name(card->Rank())},
                             {"faceDown", card->IsFaceDown()},
                             {"draggable", card->IsDragable()},
                             {"dimmed", card->IsDimmed()}});
    return Json{{"type", Name(deck.Type())},
                {"index", deck.Index()},
                {"active", deck.ActiveCardsCount()},
                {"cards", std::move(cards)}};
}

bool IsTableAtRest(const SpiderApp& app)
{
    const GameScene& game = *app.Game();
    SpiderCardEngine& engine = game.Engine();
    // Each term is a separate sign of movement and one is enough to answer false. A new kind of
    // movement needs its own term here, or scripts would press too early.
    if (engine.IsBusy() || engine.HasPendingMoveWork() || Common::CardEngineFlags::IsCardAnimated ||
        Common::Card::IsDragNow || game.Cards().IsCardMove() || Host::Tweens::PlayingCount(false) != 0 ||
        game.Table().Solver().IsRewinding())
        return false;
    // A pile's layout finishes each card after its slide (drawing order, touch): until then a card that
    // looks in place may not take a press yet.
    const auto settled = [](const Common::Deck* deck) {
        return deck->RunningRoutineCount() == 0 && deck->RunningSequencesCount() == 0;
    };
    if (!settled(&engine.Dealer()))
        return false;
    // One loop over the addresses of the three lists works only while the getters return
    // references to the same container type.
    for (const auto* piles : {&engine.FoundationCells(), &engine.TableauCells(), &engine.ExtraDeals()})
        for (const Common::Deck* deck : *piles)
            if (!settled(deck))
                return false;
    return true;
}

} // namespace Tindra::Spider
