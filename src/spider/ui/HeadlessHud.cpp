/*
 * Turns hub events into the label texts and request counters that the header's getters read back.
 * Loosely typed events arrive as a vector of std::any and are taken apart by position; a value of
 * an unexpected type is skipped rather than thrown on. A hint text is translated when its event
 * arrives and is then kept as plain text.
 */
#include "spider/ui/HeadlessHud.h"

#include "events/Communicator.h"
#include "settings/GameSettings.h"
#include "common/StringExtension.h"
#include "host/Localization.h"
#include "spider/HintType.h"

#include <cctype>
#include <optional>

namespace Tindra::Spider::UI {

namespace {

// Accepts the enum itself or an int holding its value; an int outside the defined values, or any
// other type, gives nullopt, so the caller needs no second check.
std::optional<HintType> HintTypeOf(const std::any& value)
{
    if (const auto* type = std::any_cast<HintType>(&value))
        return *type;
    if (const auto* number = std::any_cast<int>(&value))
        return Common::IsDefined(HintType(*number)) ? std::optional<HintType>(HintType(*number)) : std::nullopt;
    return std::nullopt;
}

// For {Move, 3, 7} index 1 gives "3"; a missing entry or one that is not an int gives "0", so the
// hint sentence stays whole.
std::string NumberText(const std::vector<std::any>& parameters, size_t index)
{
    if (index < parameters.size())
        if (const auto* number = std::any_cast<int>(&parameters[index]))
            return std::to_string(*number);
    return "0";
}

std::string Upper(std::string text)
{
    // The hint label has no localisation binding, so it shows the translation upper-cased; only ASCII
    // letters change, which leaves the other languages' letters as they are rather than breaking them.
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

HeadlessHud::HeadlessHud() : UIWindow("HudWindow") {}

HeadlessHud::~HeadlessHud()
{
    Common::Communicator::UnregisterHud(this);
}

void HeadlessHud::HandleBackgroundClicked()
{
    if (_state == Common::GameState::Playing)
        _buttonPanelShown = !_buttonPanelShown;
}

void HeadlessHud::HandleShowHintText(const std::vector<std::any>& parameters)
{
    if (parameters.empty())
        return;
    const std::optional<HintType> type = HintTypeOf(parameters[0]);
    if (!type)
        return;
    // Cleared for every known type before the switch, so flashing does not carry over to the next
    // hint; only two cases can turn it on again.
    _hintFlashing = false;
    switch (*type) {
    case HintType::NoUsefulMoves:
        _hintText = Upper(Host::Localization::Get("HINT_NO_MOVES_TEXT"));
        // The flash flag sits at index 4, so shorter events leave the hint steady.
        if (parameters.size() >= 5)
            if (const auto* flash = std::any_cast<bool>(&parameters[4]))
                _hintFlashing = *flash;
        break;
    case HintType::Move:
        _hintText = Upper(
            Host::Localization::GetFormatted("HINT_MOVE_TEXT", {NumberText(parameters, 1), NumberText(parameters, 2)}));
        break;
    case HintType::FillEmpty:
    case HintType::MoveToEmpty:
        _hintText = Upper(Host::Localization::Get("HINT_MOVE_TO_EMPTY_TEXT"));
        break;
    case HintType::Clear:
        _hintText.clear();
        break;
    case HintType::TapToContinue:
        _hintText = Upper(Host::Localization::Get("HINT_TAP_TO_CONTINUE_TEXT"));
        _hintFlashing = true;
        break;
    case HintType::DealCard:
        _hintText = Upper(Host::Localization::Get("HINT_DEAL_TEXT"));
        break;
    case HintType::UnrestrictedDeal:
        _hintText = Host::Localization::Get("HINT_UNREST_DEAL_TEXT");
        break;
    case HintType::StillWinnable:
        _hintText = Upper(Host::Localization::Get("HINT_STILL_WINNABLE_TEXT"));
        break;
    case HintType::NotWinnable:
        _hintText = Upper(Host::Localization::Get("HINT_NOT_WINNABLE_TEXT"));
        break;
    case HintType::WinnableUnknown:
        _hintText = Upper(Host::Localization::Get("HINT_WINNABLE_UNKNOWN_TEXT"));
        break;
    case HintType::SmartMove:
        _hintText = Upper(Host::Localization::Get("HINT_SMART_MOVE_TEXT"));
        break;
    case HintType::WinnableDealNotFound:
        _hintText = Upper(Host::Localization::Get("HINT_WINNABLE_DEAL_NOT_FOUND_TEXT"));
        break;
    // These types keep the text of the last hint; only its flashing has been stopped above.
    case HintType::Limit:
    case HintType::DrawDealer:
    case HintType::Recycle:
        break;
    }
}

void HeadlessHud::HandleTimerValueChanged(float valueSeconds)
{
    _timeText = Extensions::StringExtension::GetFormattedTime(valueSeconds);
}

void HeadlessHud::HandleTimeMovesChanged()
{
    _timeMovesShown = Common::GameSettings::IsTimeMovesOn();
}

void HeadlessHud::HandleShowWinWindow(const std::vector<std::any>& parameters)
{
    // Counted before the parameters are looked at, so a request with too few of them still shows.
    ++_winWindowRequests;
    if (parameters.size() >= 3) {
        // The casts need the exact types: seconds sent as a double would not match float, and the
        // previous _winTime would stay.
        if (const auto* score = std::any_cast<int>(&parameters[0]))
            _winScore = *score;
        if (const auto* seconds = std::any_cast<float>(&parameters[1]))
            _winTime = *seconds;
        if (const auto* moves = std::any_cast<int>(&parameters[2]))
            _winMoves = *moves;
    }
}

} // namespace Tindra::Spider::UI
