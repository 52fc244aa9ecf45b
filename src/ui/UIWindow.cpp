/*
 * Builds a window's widget tree, places its root on or beyond the screen, and runs the slides
 * between the two. SetLayout creates the tree and then calls OnCreated; Init attaches the manager,
 * without which orientation changes are ignored. Each placement goes through Place, which sets the
 * root, moves the content clear of the safe area and banner, and lets subclasses fit their panel
 * in AfterPlacement. Open and Close share _isOpened, two tweens and two stored callbacks, and each
 * completes the other's running slide before starting its own. The scaled and compressed variants
 * differ only in how they fit the panel.
 */
#include "ui/UIWindow.h"

#include "host/Localization.h"
#include "ui/UIManagerNew.h"
#include "ui/Widgets.h"

#include <algorithm>

namespace Tindra::UI {

namespace {

constexpr float WindowSeconds = 0.35f;

Vec2 PivotFor(ScreenEdge edge)
{
    // The pivot sits on the middle of the edge the window slides from.
    switch (edge) {
    case ScreenEdge::Bottom:
        return {0.5f, 0};
    case ScreenEdge::Top:
        return {0.5f, 1};
    case ScreenEdge::Left:
        return {0, 0.5f};
    case ScreenEdge::Right:
        return {1, 0.5f};
    }
    return {0.5f, 0.5f};
}

// Where a closed window waits, beyond its edge.
Vec2 OffScreen(ScreenEdge edge, Vec2 size)
{
    // One full screen size beyond the edge, with y up: on a 1920 by 1080 canvas a bottom window
    // waits at (0, -1080) and a right one at (1920, 0).
    switch (edge) {
    case ScreenEdge::Bottom:
        return {0, -size.y};
    case ScreenEdge::Top:
        return {0, size.y};
    case ScreenEdge::Left:
        return {-size.x, 0};
    case ScreenEdge::Right:
        return {size.x, 0};
    }
    return {0, 0};
}

} // namespace

// The root exists from the start, so Root() and IsActive() work before a layout is set.
UIWindow::UIWindow(std::string name) : _name(std::move(name)), _root(std::make_unique<Widget>(_name))
{
    _root->rt.Stretch();
}

UIWindow::~UIWindow()
{
    // The tween steps and completions hold raw pointers to the root and to this window, as does
    // the language listener, so they must end before either is destroyed.
    _showTweener.Kill();
    _hideTweener.Kill();
    if (_languageListener)
        Host::Localization::RemoveLanguageChangedListener(_languageListener);
}

bool UIWindow::LoadLayout(const std::filesystem::path& designerFolder, const Theme& theme, std::string* error)
{
    auto layout = LayoutFile::Load(LayoutFile::PathOf(designerFolder, _name), theme, error);
    if (!layout)
        return false;
    SetLayout(std::move(*layout));
    return true;
}

void UIWindow::SetLayout(WindowLayout layout)
{
    _settings = layout.settings;
    // A new root discards the old trees, so widget pointers obtained from an earlier layout are no
    // longer valid.
    _root = std::make_unique<Widget>(_name);
    _root->rt.Stretch();
    _fade.reset();
    if (_settings.hasFade) {
        Widget& backdrop = _root->Add("Backdrop", WidgetKind::Image);
        backdrop.rt.Stretch();
        backdrop.image = ImagePart{"ui/white", _settings.fadeColor, false, true};
        _fade = std::make_unique<UIFade>(backdrop);
    }
    // The portrait tree is required, the landscape one optional. Each is named before the move,
    // since the local pointer is empty afterwards.
    layout.portrait->name = "Portrait";
    _portrait = &_root->Add(std::move(layout.portrait));
    _landscape = nullptr;
    if (layout.landscape) {
        layout.landscape->name = "Landscape";
        _landscape = &_root->Add(std::move(layout.landscape));
    }
    // OnCreated comes last so that it can find its controls in finished trees with their texts
    // localised.
    ApplyTerms();
    ShowTreeFor(_orientation);
    OnCreated();
}

Widget* UIWindow::Content() const
{
    // An Unknown orientation, or a window without a landscape tree, falls back to portrait.
    if (_landscape && _orientation == Orientation::Landscape)
        return _landscape;
    return _portrait;
}

Widget* UIWindow::Find(const std::string& path) const
{
    // A path within the current tree wins. The second search starts at the root, which lets a path
    // such as "Backdrop" be found.
    Widget* content = Content();
    if (Widget* w = content ? content->Find(path) : nullptr)
        return w;
    return _root->Find(path);
}

void UIWindow::ForEachTree(const std::string& path, const std::function<void(Widget&)>& visit)
{
    // The hidden tree is visited too, so a change made in one orientation is already there after a
    // rotation. A path found in neither tree does nothing.
    for (Widget* tree : {_portrait, _landscape})
        if (tree)
            if (Widget* w = tree->Find(path))
                visit(*w);
}

void UIWindow::OnClick(const std::string& path, std::function<void()> handler)
{
    ForEachTree(path, [&](Widget& w) {
        // An element without a button part gets one, so a plain image can be made clickable. The
        // handler is copied, not moved, because the second tree needs it as well.
        if (!w.button)
            w.button = ButtonPart{};
        w.button->onClick = handler;
    });
}

void UIWindow::OnToggle(const std::string& path, std::function<void(bool)> handler)
{
    ForEachTree(path, [&](Widget& w) {
        if (w.toggle)
            w.toggle->onChanged = handler;
    });
}

void UIWindow::SetText(const std::string& path, const std::string& text)
{
    ForEachTree(path, [&](Widget& w) {
        Widget* label = &w;
        // Without a text of its own, the element passes the change to the first descendant that
        // has one; this lets a path to a button set its label.
        if (!label->text)
            w.ForEach([&](Widget& d) {
                if (!label->text && d.text)
                    label = &d;
            });
        if (label->text) {
            // Clearing the term stops ApplyTerms from replacing this text at the next language
            // change.
            label->text->term.clear();
            label->text->text = text;
        }
    });
}

void UIWindow::SetTerm(const std::string& path, const std::string& term)
{
    ForEachTree(path, [&](Widget& w) {
        Widget* label = &w;
        if (!label->text)
            w.ForEach([&](Widget& d) {
                if (!label->text && d.text)
                    label = &d;
            });
        if (label->text) {
            // The term is stored along with its translation so that ApplyTerms can look it up
            // again when the language changes.
            label->text->term = term;
            label->text->text = Host::Localization::Get(term);
        }
    });
}

void UIWindow::SetOn(const std::string& path, bool on)
{
    ForEachTree(path, [&](Widget& w) {
        if (w.toggle)
            w.toggle->on = on;
    });
}

void UIWindow::SetVisible(const std::string& path, bool visible)
{
    ForEachTree(path, [&](Widget& w) { w.active = visible; });
}

void UIWindow::SetInteractable(const std::string& path, bool interactable)
{
    ForEachTree(path, [&](Widget& w) {
        if (w.button)
            w.button->interactable = interactable;
        if (w.toggle)
            w.toggle->interactable = interactable;
        // Other elements get a group part, created on demand, to carry the flag.
        if (!w.button && !w.toggle) {
            if (!w.group)
                w.group = AlphaGroupPart{};
            w.group->interactable = interactable;
        }
    });
}

void UIWindow::ApplyTerms()
{
    _root->ForEach([](Widget& w) {
        if (w.text && !w.text->term.empty())
            w.text->text = Host::Localization::Get(w.text->term);
    });
}

void UIWindow::ShowTreeFor(Orientation orientation)
{
    if (!_portrait)
        return;
    // One tree is active at a time; a window with only a portrait tree shows it in landscape as
    // well.
    const bool landscape = _landscape && orientation == Orientation::Landscape;
    _portrait->active = !landscape;
    if (_landscape)
        _landscape->active = landscape;
}

void UIWindow::SetActive(bool active)
{
    _root->active = active;
    // A press in progress on a widget of this window is cancelled when the window is deactivated.
    // A press captured by another window is left alone.
    if (_manager && !active && _manager->Events().Captured() &&
        _manager->WindowOf(_manager->Events().Captured()) == this)
        _manager->Events().Cancel();
}

Rect UIWindow::ContentRect() const
{
    const Widget* content = Content();
    return content ? content->worldRect : _root->worldRect;
}

void UIWindow::Init(UIManagerNew& manager, Orientation orientation, Vec2 screenSize)
{
    // The manager must be stored before the placement below, because HandleOrientationChanged
    // returns early without it.
    _manager = &manager;
    _root->rt.Stretch();
    _root->rt.pivot = PivotFor(_settings.edge);
    manager.AddOnOrientationChanged([this](Orientation o, Vec2 size) { HandleOrientationChanged(o, size); });
    // The stored id keeps a repeated Init from adding a second language listener.
    if (!_languageListener)
        _languageListener = Host::Localization::AddLanguageChangedListener([this] {
            ApplyTerms();
            OnLocalizeCall();
        });
    HandleOrientationChanged(orientation, screenSize);
}

void UIWindow::HandleOrientationChanged(Orientation orientation, Vec2 screenSize)
{
    if (!_manager)
        return;
    _screenSize = screenSize;
    _orientation = orientation;
    ShowTreeFor(orientation);
    // The tree is switched first, since Place works on the content of the new orientation.
    Place(false);
}

void UIWindow::Place(bool keepPosition)
{
    // The root is stretched over the canvas, so its size is the screen's; closed, it waits beyond its edge.
    const Vec2 position = _root->rt.anchoredPosition;
    _root->rt.Stretch();
    _root->rt.pivot = PivotFor(_settings.edge);
    // A running slide keeps its position, so a rotation in the middle of it doesn't make the
    // window jump. At rest, an open window sits at zero and a closed one beyond its edge, except
    // that one ignoring the banner rests at zero even when closed.
    if (keepPosition || _showTweener.IsActive() || _hideTweener.IsActive())
        _root->rt.anchoredPosition = position;
    else
        _root->rt.anchoredPosition =
            (_isOpened || _settings.ignoreBanner) ? Vec2{} : OffScreen(_settings.edge, _screenSize);
    MoveBannerPlaceholder();
    AfterPlacement();
}

void UIWindow::SetMoveFromRight()
{
    _settings.edge = ScreenEdge::Right;
    // Places the window again so that the new edge's pivot and waiting position take effect at
    // once.
    HandleOrientationChanged(_orientation, _screenSize);
}

void UIWindow::MoveBannerPlaceholder()
{
    Widget* content = Content();
    if (!_manager || !content)
        return;
    const Vec2 minS = _manager->DzOffsetMinScaled(), maxS = _manager->DzOffsetMaxScaled();
    const float h = _settings.ignoreBanner ? 0.f : _manager->BannerHeight();
    // Ignoring the safe area on an axis clears its offsets in offMin and offMax. The last argument
    // below still uses the unmodified maxS.
    Vec2 offMin = minS, offMax = maxS;
    if (_settings.ignoreSafeAreaByX)
        offMin.x = offMax.x = 0;
    if (_settings.ignoreSafeAreaByY)
        offMin.y = offMax.y = 0;
    // The banner height is added at the top in portrait, in an unknown orientation and on tablets,
    // otherwise at the bottom. With a top offset of 40 and a banner of 50, the content's upper
    // offset becomes -(40 + 50) = -90.
    const bool bannerOnTop = _orientation != Orientation::Landscape || _manager->IsTablet();
    if (bannerOnTop)
        UIContentUpdater::HandleChanges(*_root, *content, offMin, {-offMax.x, -(offMax.y + h)}, _screenSize.x,
                                        {-maxS.x, -(maxS.y + h)});
    else
        UIContentUpdater::HandleChanges(*_root, *content, {offMin.x, offMin.y + h}, {-offMax.x, -offMax.y},
                                        _screenSize.x, {0, 0});
}

void UIWindow::Open(const std::function<void()>& done)
{
    // Opening a window that is already open or opening does nothing, and done is not called. A
    // window still sliding out passes, because _isOpened stays true until that slide ends.
    if (_isOpened && !_hideTweener.IsActive())
        return;
    if (_fade)
        _fade->Activate(true, _settings.fadeAlpha);
    _isOpened = true;
    if (_hideTweener.IsActive()) {
        // Re-opened while closing: the close completes first, then this open wins (active and opened).
        _hideTweener.Kill(true);
        _isOpened = true;
        SetActive(true);
    }
    // Stored after the Kill above, so the completed close runs its own callback before this open's
    // is in place.
    _doneShowAction = done;
    Place(true); // the slide starts where the window waits
    Widget* root = _root.get();
    const Vec2 from = root->rt.anchoredPosition;
    // The offset shrinks from the starting position to zero: from -1080, an eased t of 0.5 gives
    // -540.
    _showTweener =
        Host::Tweens::Value(0, 1, WindowSeconds, [root, from](float t) { root->rt.anchoredPosition = from * (1 - t); })
            .SetEase(Host::Ease::OutQuad)
            .SetUnscaled()
            .OnComplete([this] {
                _root->rt.anchoredPosition = {};
                // Subscribing only now means a tap on the backdrop during the slide does not close
                // the window. The id guards against a second subscription.
                if (_fade && !_fadeSubscription)
                    _fadeSubscription = _fade->AddOnClick([this] { HandleFadeClicked(); });
                // The callback is moved out and the member cleared before the call, so it can open
                // or close the window again without its new callback being wiped.
                auto action = std::move(_doneShowAction);
                _doneShowAction = nullptr;
                if (action)
                    action();
            });
}

void UIWindow::Close(const std::function<void()>& done)
{
    // Closing a window that isn't open does nothing, and done is not called.
    if (!_isOpened)
        return;
    if (_fade)
        _fade->Activate(false, _settings.fadeAlpha);
    const Vec2 target = OffScreen(_settings.edge, _screenSize);
    if (_showTweener.IsActive())
        _showTweener.Kill(true); // OnWindowOpened always comes before OnWindowClose
    // Must follow the Kill above: completing the show is what subscribes the backdrop, and that
    // subscription has to be removed here too.
    if (_fade && _fadeSubscription) {
        _fade->RemoveOnClick(_fadeSubscription);
        _fadeSubscription = 0;
    }
    _doneHideAction = done;
    Widget* root = _root.get();
    // Read after the show has completed, so an interrupted opening slides out from its final
    // position.
    const Vec2 from = root->rt.anchoredPosition;
    _hideTweener =
        Host::Tweens::Value(0, 1, WindowSeconds,
                            [root, from, target](float t) { root->rt.anchoredPosition = from + (target - from) * t; })
            .SetEase(Host::Ease::InQuad)
            .SetUnscaled()
            .OnComplete([this] {
                _isOpened = false;
                auto action = std::move(_doneHideAction);
                _doneHideAction = nullptr;
                if (action)
                    action();
            });
}

void UIWindow::HandleFadeClicked()
{
    // The request goes through the manager, which picks the window to close.
    if (_manager)
        _manager->CloseActiveWindow();
}

// --- scaled and compressed windows ---------------------------------------------------------------------

namespace {

// The panel's designed size, from its own rect transform within the content.
Vec2 PanelSize(const Widget& panel, const Rect& content)
{
    // Resolved from the rect transform rather than read from worldRect, so no layout pass is
    // needed after an orientation change.
    const Rect r = panel.rt.Resolve(content);
    return {r.width, r.height};
}

Rect ContentArea(const Widget& content, Vec2 screen)
{
    return content.rt.Resolve(Rect{0, 0, screen.x, screen.y});
}

} // namespace

float UIScaledWindow::FitScale(Vec2 content, Vec2 panel, Orientation orientation, float offsetPercent,
                               float landscapeOffsetPercent)
{
    // Height is tested first, and width only when the height fits. The offset is subtracted from
    // the ratio: content 900 high, panel 1000 and offset 0.05 give 0.9 - 0.05 = 0.85. A zero panel
    // side is excluded from the division.
    if (content.y < panel.y && panel.y > 0)
        return content.y / panel.y - offsetPercent;
    if (content.x < panel.x && panel.x > 0)
        return content.x / panel.x - offsetPercent;
    return orientation == Orientation::Landscape ? 1 - landscapeOffsetPercent : 1.f;
}

void UIScaledWindow::AfterPlacement()
{
    Widget* content = Content();
    Widget* panel = content ? content->Find(Settings().panel) : nullptr;
    if (!panel)
        return;
    const Rect area = ContentArea(*content, ScreenSize());
    const float s = FitScale({area.width, area.height}, PanelSize(*panel, area), CurrentOrientation(),
                             Settings().offsetPercent, Settings().landscapeOffsetPercent);
    // The scale is assigned, not multiplied onto the last one, so repeated placements don't add
    // up.
    panel->rt.scale = {s, s};
}

Vec2 UICompressedWindow::FitSize(Vec2 content, Vec2 designed, float offset)
{
    // Each axis is fitted on its own. With a designed size of 800 and offset 50, content 820 gives
    // 770 and content 900 gives 800; at exactly 850 both branches would give 800, so there is no
    // jump.
    return {content.x < designed.x + offset ? content.x - offset : designed.x,
            content.y < designed.y + offset ? content.y - offset : designed.y};
}

void UICompressedWindow::AfterPlacement()
{
    Widget* content = Content();
    Widget* panel = content ? content->Find(Settings().panel) : nullptr;
    if (!panel)
        return;
    // The initial -1 marks a size not yet recorded. The designed size has to be saved before the
    // first fit overwrites sizeDelta, or a panel shrunk once could not grow back on a larger
    // screen.
    if (_windowSizeDeltaY < 0) {
        _windowSizeDeltaX = panel->rt.sizeDelta.x;
        _windowSizeDeltaY = panel->rt.sizeDelta.y;
    }
    const Rect area = ContentArea(*content, ScreenSize());
    panel->rt.sizeDelta = FitSize({area.width, area.height}, {_windowSizeDeltaX, _windowSizeDeltaY}, Settings().offset);
}

} // namespace Tindra::UI
