#pragma once
// The hint line: one text over the table that fades in with a hint's words, fades out and empties on a
// Clear, and flashes (1 s shown, 0.2 s out, 0.4 s hidden, 0.2 s in, again) for the prompts that wait for
// the player. It drives the same element in every layout tree of its window, so a turn of the screen
// shows the same line. The element's alpha group fades; its first label holds the text. The label has no
// localisation binding: texts are upper-cased translations, except the unrestricted-deal rule, which
// keeps its case. Main thread only.
#include "host/Routine.h"
#include "host/Tween.h"
#include "ui/Widget.h"

#include <any>
#include <string>
#include <vector>

namespace Tindra::Spider::UI {

class UIHintLabel final : public Host::RoutineOwner
{
  public:
    // lines: the hint element of each tree, not owned; they outlive the label. Each starts invisible.
    explicit UIHintLabel(std::vector<Tindra::UI::Widget*> lines);
    ~UIHintLabel() override;

    // parameters[0] is a HintType (or its number); Move takes the hint's number and the count at [1], [2];
    // NoUsefulMoves flashes when a fifth value is true. A list that does not start with a hint type is
    // ignored.
    void ShowHintText(const std::vector<std::any>& parameters);
    void Clear();

    const std::string& Text() const { return _text; }
    // The last text the line showed, kept after it faded (the line is up for a second or two only).
    const std::string& LastShownText() const { return _lastShown; }
    bool IsFlashing() const { return _isFlashAnim; }
    float Alpha() const;

    static constexpr float FadeSeconds = 0.2f;
    static constexpr float FlashShownSeconds = 1.0f;
    static constexpr float FlashHiddenSeconds = 0.4f;

  private:
    void SetText(const std::string& text);
    void FadeIn();
    void FadeOut();
    void FadeTo(float alpha, bool emptyWhenDone);
    void StopFade();
    void Flash();
    void StopFlash();
    Host::Routine FlashRoutine();

    std::vector<Tindra::UI::Widget*> _lines;
    std::string _text;
    std::string _lastShown;
    Host::Tween _fadeTweener;
    bool _isFlashAnim = false;
    Host::RoutineHandle _flash;
};

} // namespace Tindra::Spider::UI
