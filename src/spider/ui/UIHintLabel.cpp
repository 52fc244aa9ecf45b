/*
 * Turns a loosely typed hint message into words on every line element and controls how they
 * appear. ShowHintText decodes the type and starts a fade-in, then, depending on the type, sets
 * the text and starts or stops the flashing; Clear fades out and empties the text at the end.
 * Plain fades and the flash routine share one tween, so a running fade is stopped before the next
 * one starts.
 */
#include "spider/ui/UIHintLabel.h"

#include "common/model/CardEnums.h"
#include "host/Localization.h"
#include "spider/HintType.h"

#include <optional>

namespace Tindra::Spider::UI {

namespace {

// any_cast matches the exact type, so a number has to be an int; a long or a string gives no type.
// An int is accepted only when IsDefined knows its value.
std::optional<HintType> HintTypeOf(const std::any& value)
{
    if (const auto* type = std::any_cast<HintType>(&value))
        return *type;
    if (const auto* number = std::any_cast<int>(&value))
        return Common::IsDefined(HintType(*number)) ? std::optional<HintType>(HintType(*number)) : std::nullopt;
    return std::nullopt;
}

std::string NumberText(const std::vector<std::any>& parameters, size_t index)
{
    // The bound is tested before the element is touched. A short list or a value that is not an
    // int gives "0", so a Move without its count still fills both places of the format.
    if (index < parameters.size())
        if (const auto* number = std::any_cast<int>(&parameters[index]))
            return std::to_string(*number);
    return "0";
}

// Upper case for ASCII and the Latin-1 letters (ä → Ä), which covers the game's languages; ß and every
// other character stay as they are, so a multi-byte sequence is never broken.
std::string Upper(std::string text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'a' && c <= 'z') {
            text[i] = char(c - 'a' + 'A');
        } else if (c == 0xC3 && i + 1 < text.size()) {
            // 0xC3 leads the two-byte UTF-8 forms of À to ÿ, where a small letter lies 0x20 above
            // its capital: ä is C3 A4 and becomes C3 84. B7 is the division sign, and BF is ÿ,
            // whose capital lies outside this block.
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0xA0 && next <= 0xBE && next != 0xB7)
                text[i + 1] = char(next - 0x20);
            ++i;
        }
    }
    return text;
}

} // namespace

UIHintLabel::UIHintLabel(std::vector<Tindra::UI::Widget*> lines) : _lines(std::move(lines))
{
    for (Tindra::UI::Widget* line : _lines) {
        // FadeTo and Alpha use the group without a check, so each line must have one from here on.
        if (!line->group)
            line->group = Tindra::UI::AlphaGroupPart{};
        line->group->alpha = 0;
    }
    SetText("");
}

UIHintLabel::~UIHintLabel()
{
    // The fade's completion callback and the flash routine both use this object, so neither may
    // outlive it.
    _fadeTweener.Kill();
    StopAllRoutines();
}

float UIHintLabel::Alpha() const
{
    return _lines.empty() ? 0.f : _lines.front()->group->alpha;
}

namespace {

// The solver's answers, told on the hint line like the game's own hints.
const char* SolverTerm(HintType type)
{
    switch (type) {
    case HintType::StillWinnable:
        return "HINT_STILL_WINNABLE_TEXT";
    case HintType::NotWinnable:
        return "HINT_NOT_WINNABLE_TEXT";
    case HintType::WinnableUnknown:
        return "HINT_WINNABLE_UNKNOWN_TEXT";
    case HintType::SmartMove:
        return "HINT_SMART_MOVE_TEXT";
    default:
        return "HINT_WINNABLE_DEAL_NOT_FOUND_TEXT";
    }
}

} // namespace

void UIHintLabel::ShowHintText(const std::vector<std::any>& parameters)
{
    const std::optional<HintType> type = parameters.empty() ? std::nullopt : HintTypeOf(parameters[0]);
    if (!type)
        return;
    _isFlashAnim = false;
    StopFade();
    FadeIn();
    using Host::Localization;
    switch (*type) {
    case HintType::NoUsefulMoves: {
        SetText(Upper(Localization::Get("HINT_NO_MOVES_TEXT")));
        const bool* flash = parameters.size() >= 5 ? std::any_cast<bool>(&parameters[4]) : nullptr;
        if (flash && *flash)
            Flash();
        else
            StopFlash();
        break;
    }
    case HintType::Move:
        StopFlash();
        SetText(Upper(
            Localization::GetFormatted("HINT_MOVE_TEXT", {NumberText(parameters, 1), NumberText(parameters, 2)})));
        break;
    case HintType::FillEmpty:
    case HintType::MoveToEmpty:
        StopFlash();
        SetText(Upper(Localization::Get("HINT_MOVE_TO_EMPTY_TEXT")));
        break;
    case HintType::Clear:
        // The fade-in begun above is stopped at once by FadeOut, so the line goes from its present
        // alpha to 0.
        Clear();
        break;
    case HintType::TapToContinue:
        SetText(Upper(Localization::Get("HINT_TAP_TO_CONTINUE_TEXT")));
        Flash();
        break;
    case HintType::DealCard:
        StopFlash();
        SetText(Upper(Localization::Get("HINT_DEAL_TEXT")));
        break;
    case HintType::UnrestrictedDeal:
        StopFlash();
        SetText(Localization::Get("HINT_UNREST_DEAL_TEXT"));
        break;
    case HintType::StillWinnable:
    case HintType::NotWinnable:
    case HintType::WinnableUnknown:
    case HintType::SmartMove:
    case HintType::WinnableDealNotFound:
        StopFlash();
        SetText(Upper(Localization::Get(SolverTerm(*type))));
        break;
    case HintType::Limit:
    case HintType::DrawDealer:
    case HintType::Recycle:
        break;
    }
}

void UIHintLabel::Clear()
{
    _isFlashAnim = false;
    StopFlash();
    FadeOut();
}

void UIHintLabel::SetText(const std::string& text)
{
    _text = text;
    if (!text.empty())
        _lastShown = text;
    for (Tindra::UI::Widget* line : _lines) {
        Tindra::UI::Widget* label = nullptr;
        line->ForEach([&](Tindra::UI::Widget& w) {
            if (!label && w.text)
                label = &w;
        });
        if (label) {
            label->text->term.clear();
            label->text->text = text;
        }
    }
}

void UIHintLabel::FadeIn()
{
    FadeTo(1, false);
}

void UIHintLabel::FadeOut()
{
    StopFade();
    FadeTo(0, true);
}

void UIHintLabel::FadeTo(float alpha, bool emptyWhenDone)
{
    // Starts from the alpha on screen, so an interrupted fade goes on without a jump; it still
    // takes the full FadeSeconds, even from 0.5 to 1. The caller stops the previous fade first.
    const float from = Alpha();
    std::vector<Tindra::UI::Widget*> lines = _lines;
    _fadeTweener = Host::Tweens::Value(from, alpha, FadeSeconds, [lines](float a) {
                       for (Tindra::UI::Widget* line : lines)
                           line->group->alpha = a;
                   }).OnComplete([this, emptyWhenDone] {
        // A flash also fades to 0, but its words must still be there when it fades in again, so
        // they are kept.
        if (emptyWhenDone && !_isFlashAnim)
            SetText("");
    });
}

void UIHintLabel::StopFade()
{
    _fadeTweener.Kill();
}

void UIHintLabel::Flash()
{
    _isFlashAnim = true;
    StopFlash();
    _flash = StartRoutine(FlashRoutine());
}

void UIHintLabel::StopFlash()
{
    StopRoutine(_flash);
}

Host::Routine UIHintLabel::FlashRoutine()
{
    for (;;) {
        // One round takes 1 + 0.6 + 0.2 = 1.8 s; the middle wait covers the 0.2 s fade-out and 0.4
        // s hidden. The loop has no end of its own: StopFlash or the destructor ends it.
        co_await Host::WaitSeconds(FlashShownSeconds);
        StopFade();
        FadeTo(0, true);
        co_await Host::WaitSeconds(FadeSeconds + FlashHiddenSeconds);
        StopFade();
        FadeTo(1, false);
        co_await Host::WaitSeconds(FadeSeconds);
    }
}

} // namespace Tindra::Spider::UI
