/*
 * Writes the table and its on-screen layout as one line of JSON whenever the picture has settled
 * into something new. A layout hook runs the check each time the frame loop calls it; the check
 * compares the scene version and a text signature of the windows with those of the last write.
 * Only a difference leads to a write, which collects the table state, positions and controls, then
 * swaps the finished file into place. The destructor removes the hook, so the object has to go
 * before the app and backend it refers to.
 */
#include "StateDump.h"

#include "app/startup/GameScene.h"
#include "app/startup/SpiderApp.h"
#include "app/startup/TableReport.h"
#include "core/Card.h"
#include "core/Deck.h"
#include "common/model/CardEnums.h"
#include "host/Camera.h"
#include "host/Clock.h"
#include "host/FrameLoop.h"
#include "host/Input.h"
#include "host/Log.h"
#include "host/Scene.h"
#include "host/sdl/SdlBackend.h"
#include "input/CardCreator.h"
#include "spider/SpiderCardEngine.h"
#include "spider/ui/HudWindow.h"
#include "ui/UIManagerNew.h"
#include "ui/UIProbe.h"
#include "ui/UIWindow.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <system_error>

namespace Tindra::Spider {

using Json = nlohmann::ordered_json;

namespace {

// Window points with two decimals: finer than a pixel, and stable between runs.
Json Point(const Host::Sdl::WindowMetrics& metrics, Host::Vec3 world)
{
    const Host::Vec2 p =
        Host::Sdl::ScreenPixelsToWindowPoint(metrics, Host::Camera::Main().WorldToScreenPoint(world));
    // Scaling by 100 before rounding keeps two decimals: 123.456 becomes 12346 and then 123.46.
    return Json::array({std::round(p.x * 100.f) / 100.f, std::round(p.y * 100.f) / 100.f});
}

Json WindowJson(const GameScene& game, const Host::Sdl::WindowMetrics& metrics)
{
    Json cards = Json::array();
    for (const Common::Card* card : game.Cards().AllCards()) {
        if (!card)
            continue;
        const Host::Vec3 centre = card->GetNode().Position();
        // A mirrored node has a negative scale, hence the absolute values below; without them the
        // half extents would change sign.
        const Host::Vec3 scale = card->GetNode().LossyScale();
        const Host::Vec2 half{card->Collider().Size().x * std::abs(scale.x) * 0.5f,
                              card->Collider().Size().y * std::abs(scale.y) * 0.5f};
        // The size is measured between two opposite corners after projection, so it follows the
        // camera's zoom. Window y runs downwards while world y runs up, so the differences are
        // taken as absolute values.
        const Json low = Point(metrics, {centre.x - half.x, centre.y - half.y, 0});
        const Json high = Point(metrics, {centre.x + half.x, centre.y + half.y, 0});
        cards.push_back(Json{{"id", card->CardId()},
                             {"centre", Point(metrics, centre)},
                             {"size", Json::array({std::abs(high[0].get<float>() - low[0].get<float>()),
                                                   std::abs(high[1].get<float>() - low[1].get<float>())})}});
    }
    Json piles = Json::array();
    for (const Common::Deck* deck : game.Engine().AllDecks())
        piles.push_back(Json{{"type", std::string(Common::NameOf(deck->Type()))},
                             {"index", deck->Index()},
                             {"centre", Point(metrics, deck->Position())}});
    // The open windows' visible controls in window points, so a test can click a control where it is.
    Json ui = Json::array();
    const Tindra::UI::UIManagerNew& windows = game.Windows();
    // Control rectangles come in screen pixels and are scaled to points: at 2 pixels a point, a
    // control at x 100 with width 40 has its centre at 120 px, which is 60 points.
    const float sx = 1.f / metrics.PixelsPerPointX(), sy = 1.f / metrics.PixelsPerPointY();
    for (const Tindra::UI::UIWindow* window : windows.Stack()) {
        // A window still opening is left out here, as its controls may not yet be where they will
        // end up; UiJson lists it too, but marked as not opened.
        if (!window->IsOpened() || window->IsOpening())
            continue;
        for (const Tindra::UI::UIControlInfo& c : Tindra::UI::UIProbe::Controls(windows, *window)) {
            const float x = (c.rect.x + c.rect.width / 2) * sx, y = (c.rect.y + c.rect.height / 2) * sy;
            Json control{{"path", c.path},
                         {"centre", Json::array({std::round(x * 100.f) / 100.f, std::round(y * 100.f) / 100.f})},
                         {"rect", Json::array({c.rect.x * sx, c.rect.y * sy, c.rect.width * sx, c.rect.height * sy})},
                         {"interactable", c.interactable}};
            // The state is written only for controls that have one, so a reader can tell "off"
            // from "not a switch".
            if (c.on)
                control["on"] = *c.on;
            ui.push_back(std::move(control));
        }
    }
    return Json{{"width", metrics.pointsWidth},
                {"ui", std::move(ui)},
                {"height", metrics.pointsHeight},
                {"frame", Host::Time::FrameCount()},
                {"pointerDown", Host::Input::MouseButton() || Host::Input::TouchCount() > 0},
                {"cards", std::move(cards)},
                {"piles", std::move(piles)},
                {"ui", std::move(ui)}};
}

// The open windows and their shown controls, each control's centre in window points.
Json UiJson(const GameScene& game, const Host::Sdl::WindowMetrics& metrics)
{
    Json windows = Json::array();
    const Tindra::UI::UIManagerNew& manager = game.Windows();
    for (const Tindra::UI::UIWindow* window : manager.Stack()) {
        Json controls = Json::array();
        for (const Tindra::UI::UIControlInfo& info : Tindra::UI::UIProbe::Controls(manager, *window)) {
            const float x = (info.rect.x + info.rect.width / 2) / metrics.PixelsPerPointX();
            const float y = (info.rect.y + info.rect.height / 2) / metrics.PixelsPerPointY();
            // A control without text is given an empty string, so the key is present in each
            // entry.
            controls.push_back(
                Json{{"path", info.path},
                     {"text", info.text.value_or("")},
                     {"interactable", info.interactable},
                     {"centre", Json::array({std::round(x * 100.f) / 100.f, std::round(y * 100.f) / 100.f})}});
        }
        windows.push_back(Json{{"name", window->Name()},
                               {"opened", window->IsOpened() && !window->IsOpening()},
                               {"controls", std::move(controls)}});
    }
    return windows;
}

// What of the windows a dump must follow: which are open and settled, what the HUD shows and the shown
// controls with their texts.
std::string UiSignature(const GameScene& game, const Host::Sdl::WindowMetrics& metrics)
{
    // The dumped list holds positions as well as texts, so a control that merely moves, as after a
    // resize, also counts as a change.
    std::string signature = UiJson(game, metrics).dump();
    for (const Tindra::UI::UIWindow* window : game.Windows().Stack())
        signature += window->Name() + (window->IsOpened() && !window->IsOpening() ? "+" : "-") + ";";
    signature += game.Hud().LastHintText() + ";" + game.Hud().ScoreText() + ";" + game.Hud().MovesText();
    return signature;
}

} // namespace

StateDump::StateDump(std::filesystem::path file, const SpiderApp& app, const Host::Sdl::SdlBackend& backend)
    : _file(std::move(file)), _app(app), _backend(backend)
{
    // The hook captures this, so the object must stay at its address while registered; the
    // returned id is what the destructor needs to take the hook out again.
    _hook = Host::FrameLoop::AddLayoutHook([this] { AfterFrame(); });
}

StateDump::~StateDump()
{
    Host::FrameLoop::RemoveLayoutHook(_hook);
}

void StateDump::AfterFrame()
{
    // A gesture in progress is not a result: a press that has not moved yet may look like rest.
    if (!_app.IsGameReady() || Host::Input::MouseButton() || Host::Input::TouchCount() > 0 || !IsTableAtRest(_app))
        return;
    // The version is compared first because it is cheap; the signature, which walks the open
    // windows, is built only when the version is unchanged. Before the first write the stored
    // signature is empty and a real one never is, so the first settled table is written.
    if (Host::Scene::Version() == _writtenVersion && UiSignature(*_app.Game(), _backend.Metrics()) == _writtenUi)
        return;
    Write(false);
}

// Does not test for rest or a held pointer itself, so the call at exit records the table even in
// the middle of a move.
void StateDump::Write(bool atExit)
{
    if (!_app.IsGameReady())
        return;
    // Both marks are stored before the file is touched, so a write that fails warns once and is
    // tried again at the next change, not on every frame.
    _writtenVersion = Host::Scene::Version();
    _writtenUi = UiSignature(*_app.Game(), _backend.Metrics());
    Json state = TableStateJson(_app);
    state["window"] = WindowJson(*_app.Game(), _backend.Metrics());
    state["ui"] = UiJson(*_app.Game(), _backend.Metrics());
    state["atExit"] = atExit;
    const std::string text = state.dump();
    // The temporary file sits beside the target, so the rename stays within one folder and needs
    // no copy.
    const std::filesystem::path temporary = _file.string() + ".part";
    {
        // The inner block closes the stream before the rename. Flushing first brings a full disk
        // or a bad path to light; the early return then leaves the previous dump as it was.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text << '\n';
        if (!out.flush()) {
            Host::Log::Warning("dump-state: cannot write " + temporary.string());
            return;
        }
    }
    std::error_code ec;
    // The overload with an error code reports failure without throwing, so a dump that cannot be
    // replaced costs a warning and not the game.
    std::filesystem::rename(temporary, _file, ec);
    if (ec)
        Host::Log::Warning("dump-state: cannot replace " + _file.string() + " (" + ec.message() + ")");
}

} // namespace Tindra::Spider
