// The headless driver's window commands: the window stack with its visible controls, a tap on a control
// through the same hit test a finger meets, the back key, and a drag. Controls are named by their window
// and their path in the layout file ("AlertWindow/Panel/Buttons/Ok"), so a path holds in every language
// and orientation.
#include "app/startup/CliSession.h"

#include "app/startup/GameScene.h"
#include "app/startup/SpiderApp.h"
#include "ui/UIManagerNew.h"
#include "ui/UIProbe.h"
#include "ui/UITextField.h"
#include "ui/UIWindow.h"

#include <cmath>
#include <optional>

namespace Tindra::Spider {

using Json = nlohmann::ordered_json;
using Tindra::UI::UIProbe;

namespace {

// Builds the failure reply. Ui reaches each of its calls here before it sends input or opens a
// window, so a refused command leaves the game as it was.
Json Error(const std::string& message)
{
    return Json{{"ok", false}, {"error", message}};
}

// Scales by ten, rounds and scales back: 12.34 becomes 123.4, then 123, then 12.3. std::round
// sends halves away from zero, so 0.25 gives 0.3.
double Tenth(double v)
{
    return std::round(v * 10.0) / 10.0;
}

} // namespace

// Walks the stack in the manager's own order and asks UIProbe for the controls of each window.
// Successful branches of Ui end here, so a reply shows the windows as they stand after the
// command.
Json CliSession::UiState() const
{
    const Tindra::UI::UIManagerNew& windows = _app->Game()->Windows();
    Json stack = Json::array();
    for (const Tindra::UI::UIWindow* window : windows.Stack()) {
        Json controls = Json::array();
        for (const Tindra::UI::UIControlInfo& info : UIProbe::Controls(windows, *window)) {
            Json control;
            control["path"] = info.path;
            control["kind"] = info.kind;
            // A control without text or an on state has the key left out, not set to null, so a
            // reader must test for it.
            if (info.text)
                control["text"] = *info.text;
            if (info.on)
                control["on"] = *info.on;
            control["interactable"] = info.interactable;
            control["rect"] =
                Json::array({Tenth(info.rect.x), Tenth(info.rect.y), Tenth(info.rect.width), Tenth(info.rect.height)});
            controls.push_back(std::move(control));
        }
        Json entry;
        entry["name"] = window->Name();
        // A window still opening is listed with "opened" false, even if IsOpened already holds.
        entry["opened"] = window->IsOpened() && !window->IsOpening();
        entry["controls"] = std::move(controls);
        stack.push_back(std::move(entry));
    }
    return Json{{"ok", true}, {"windows", std::move(stack)}};
}

Json CliSession::Ui(const Json& command)
{
    // Only presence counts here: {"back": false} still selects the back branch and is refused
    // there by its value.
    const bool click = command.contains("click"), back = command.contains("back"), drag = command.contains("drag");
    const bool open = command.contains("open");
    const bool type = command.contains("type"), key = command.contains("key");
    // Each flag counts as 0 or 1. Click with drag gives 2 and is refused; a command with none
    // gives 0 and falls through to the plain listing.
    if (int(click) + int(back) + int(drag) + int(open) + int(type) + int(key) > 1)
        return Error("ui takes one of \"click\", \"back\", \"drag\", \"open\", \"type\" or \"key\"");
    if (type || key) {
        // Text reaches the field with the focus as the window build's keyboard hands it on: through the
        // frame's input, one event per frame.
        if (!Tindra::UI::UITextField::Focused())
            return Error("no text field has the focus: click one first");
        if (type) {
            if (!command["type"].is_string())
                return Error("\"type\" is the text to type");
            _backend.TypeText(command["type"].get<std::string>());
        } else {
            const Json& name = command["key"];
            // The type test comes first, so a number or null ends as nullopt. Names match exactly:
            // "enter" is refused.
            const std::optional<Host::EditKey> edit = !name.is_string()          ? std::nullopt
                                                      : name == "Backspace" ? std::optional(Host::EditKey::Backspace)
                                                      : name == "Enter"     ? std::optional(Host::EditKey::Enter)
                                                      : name == "Paste"     ? std::optional(Host::EditKey::Paste)
                                                                            : std::nullopt;
            if (!edit)
                return Error("\"key\" is one of \"Backspace\", \"Enter\", \"Paste\"");
            _backend.PressEditKey(*edit);
        }
        ApplyPointer();
        return UiState();
    }
    if (open) {
        // Reaches a window before any button of the game leads to it, so each window can be checked alone.
        Tindra::UI::UIManagerNew& windows = _app->Game()->Windows();
        const Json& name = command["open"];
        // A value that is not a string takes the same path as an unknown name, and the reply then
        // lists the names that would work.
        Tindra::UI::UIWindow* window = name.is_string() ? windows.FindWindow(name.get<std::string>()) : nullptr;
        if (!window) {
            std::string names;
            for (const Tindra::UI::UIWindow* w : windows.Windows())
                names += (names.empty() ? "" : ", ") + w->Name();
            return Error("\"open\" names a window: " + names);
        }
        // Goes straight to the manager, with no tap and no hit test.
        windows.OpenWindow(*window);
        ApplyPointer();
        return UiState();
    }
    if (back) {
        // The JSON value must be the boolean itself; 1 or "true" is refused.
        if (command["back"] != true)
            return Error("\"back\" is true");
        _backend.PressBack();
        ApplyPointer();
        return UiState();
    }
    if (!click && !drag)
        return UiState();

    // Reading an absent key through a const json is undefined, so the contains tests must come
    // before these lookups.
    const Json& path = click ? command["click"] : command["drag"];
    const Json* name = click ? &path : (path.is_object() && path.contains("path") ? &path["path"] : nullptr);
    if (!name || !name->is_string())
        return Error(click ? "\"click\" is a control's path, as {\"cmd\":\"ui\"} lists it"
                           : "\"drag\" is {\"path\":PATH,\"dx\":N,\"dy\":N}");
    // An empty error marks success; only then are the pixels used.
    const Tindra::UI::UIReach reach = UIProbe::Reach(_app->Game()->Windows(), name->get<std::string>(),
                                                     click ? UIProbe::Gesture::Tap : UIProbe::Gesture::Drag);
    if (!reach.error.empty())
        return Error(reach.error);
    const Host::Vec2 at = reach.pixels;
    if (click) {
        _backend.PressScreen(at);
        _backend.ReleaseScreen(at);
        ApplyPointer();
        return UiState();
    }
    // A missing offset becomes null and fails the number test below. value() throws on anything
    // but an object, which the path lookup above has already ruled out for a drag.
    const Json dx = path.value("dx", Json()), dy = path.value("dy", Json());
    if (!dx.is_number() || !dy.is_number() || std::abs(dx.get<double>()) > 1e5 || std::abs(dy.get<double>()) > 1e5)
        return Error("\"drag\" needs numbers \"dx\" and \"dy\" (screen points, y down)");
    // Screen points from the top-left, as the rectangles: a positive dy moves down.
    const Host::Vec2 to{at.x + float(dx.get<double>()), at.y - float(dy.get<double>())};
    constexpr int steps = 10;
    _backend.PressScreen(at);
    // Starts at 1 because the press already covers the start point. With dx 200 the moves are 20
    // apart, and the tenth has t = 1, so the pointer has arrived before the release.
    for (int i = 1; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        _backend.MoveScreen({at.x + (to.x - at.x) * t, at.y + (to.y - at.y) * t});
    }
    _backend.ReleaseScreen(to);
    ApplyPointer();
    return UiState();
}

} // namespace Tindra::Spider
