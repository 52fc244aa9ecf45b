/*
 * Turns designer layouts into world positions for piles. A request first picks the layout for the
 * pile kind, orientation and device, then PilePosition computes the place from the layout, the
 * index and the main camera. The two setters move pile nodes, while the two getters only report
 * numbers. Nothing computed is remembered, so callers have to ask again after the camera or the
 * orientation changes.
 */
#include "input/DeckPositionManager.h"

#include "core/Deck.h"
#include "host/Camera.h"
#include "host/Log.h"
#include "host/Node.h"
#include "host/Screen.h"

#include <cmath>
#include <string>
#include <utility>

namespace Tindra::Common {

namespace {

constexpr float TabletDiagonalInches = 7.f;

} // namespace

DeckPositionManager::DeckPositionManager(DeckPositionDesign design, std::function<bool()> isTablet)
    : _landscapeMirrorOffsetX(design.landscapeMirrorOffsetX), _portraitMirrorOffsetX(design.portraitMirrorOffsetX),
      _deckLayoutParams(std::move(design.deckLayoutParams)), _isTablet(std::move(isTablet))
{
}

bool DeckPositionManager::IsTabletScreen()
{
    const float dpi = Host::Screen::Dpi();
    // Written as a negated comparison so that NaN is caught along with zero and negative values,
    // before the divisions below.
    if (!(dpi > 0))
        return false; // a backend that knows no dpi is treated as a phone
    const float w = float(Host::Screen::Width()) / dpi;
    const float h = float(Host::Screen::Height()) / dpi;
    // 2560x1600 at 320 dpi is 8 by 5 inches with a diagonal of 9.43, a tablet; 2400x1080 at 400
    // dpi gives 6.58, a phone.
    return std::sqrt(w * w + h * h) >= TabletDiagonalInches;
}

const std::map<DeckType, DeckLayoutParam>& DeckPositionManager::Layouts() const
{
    if (!_dictionaryBuilt) {
        _dictionaryBuilt = true;
        for (const DeckLayoutParam& param : _deckLayoutParams) {
            // The designer data holds each kind once; a repeated kind is a data fault, the first one wins.
            if (!_deckLayoutsParamDictionary.emplace(param.Type(), param).second)
                Host::Log::Warning("Table layout: a second layout for pile kind " + std::string(NameOf(param.Type())) +
                                   " is ignored");
        }
    }
    // The map stays unchanged from here on, which keeps the layout pointers handed out by
    // ChooseLayout valid as long as this object lives.
    return _deckLayoutsParamDictionary;
}

const LayoutParam* DeckPositionManager::ChooseLayout(DeckType deckType, bool isLandscape) const
{
    const auto& layouts = Layouts();
    const auto it = layouts.find(deckType);
    if (it == layouts.end())
        return nullptr;
    if (!isLandscape)
        return &it->second.PortraitParam();
    // Asked on each landscape request rather than stored, so a changed answer counts from the next
    // placement on.
    const bool tablet = _isTablet ? _isTablet() : IsTabletScreen();
    return tablet ? &it->second.TabletLandscapeParam() : &it->second.LandscapeParam();
}

float DeckPositionManager::MirrorOffset(bool isLandscape) const
{
    return isLandscape ? _landscapeMirrorOffsetX : _portraitMirrorOffsetX;
}

Host::Vec3 DeckPositionManager::PilePosition(const LayoutParam& layout, int index, float yOffset, bool isLandscape,
                                             bool needMirrorX, bool addCenterHeight) const
{
    const Host::Camera& camera = Host::Camera::Main();
    // Converted for every layout but used only for the axes marked relative; for an absolute axis
    // the result has no meaning and is ignored.
    const Host::Vec3 startInWorld = camera.ViewportToWorldPoint(layout.StartPos);

    const float x0 = layout.IsXRelative ? startInWorld.x : layout.StartPos.x;
    float y0 = layout.StartPos.y;
    if (!layout.IsIgnoreYOffset)
        y0 += yOffset;
    if (layout.IsYFromCenter && addCenterHeight)
        y0 += camera.ViewportToWorldPoint({0.5f, 0.5f}).y;
    // Has to come after the additions above, because a relative height replaces them: with this
    // switch on, neither yOffset nor the centre height has an effect.
    if (layout.IsYRelative)
        y0 = startInWorld.y;

    const float s = needMirrorX ? -1.f : 1.f;
    // With x0 = -4, spacing 2 and a mirror offset of 1, piles 0, 1, 2 stand at -4, -2, 0
    // unmirrored and at 5, 3, 1 mirrored.
    float x = s * (x0 + layout.Spacing.x * float(index));
    if (needMirrorX)
        x += MirrorOffset(isLandscape);
    const float y = y0 + layout.Spacing.y * float(index);
    return {x, y, 0};
}

void DeckPositionManager::SetDecksPositions(DeckType deckType, const std::vector<Deck*>& decks, float yOffset,
                                            bool isLandscape, bool needMirrorX, bool keepOrder)
{
    const LayoutParam* layout = ChooseLayout(deckType, isLandscape);
    if (!layout)
        return;
    std::vector<Host::Vec3> positions;
    positions.reserve(decks.size());
    // A null pile still takes up an index here, so its place in the row stays empty and its
    // neighbours do not close up.
    for (size_t i = 0; i < decks.size(); ++i)
        positions.push_back(PilePosition(*layout, int(i), yOffset, isLandscape, needMirrorX, true));
    // A mirrored row runs right to left; a kind whose order means something on screen (the columns) is
    // renumbered so that pile 0 stays the leftmost.
    if (needMirrorX && keepOrder && positions.size() >= 2) {
        // Reverses the places, not the piles: 5, 3, 1 becomes 1, 3, 5. Whole vectors are swapped,
        // so with a vertical spacing the heights change hands as well. The middle one of an odd
        // count stays put.
        const size_t n = positions.size();
        for (size_t i = 0; i < n / 2; ++i)
            std::swap(positions[i], positions[n - 1 - i]);
    }
    for (size_t i = 0; i < decks.size(); ++i) {
        if (decks[i])
            decks[i]->GetNode().SetPosition(positions[i]);
    }
}

void DeckPositionManager::SetSingleDeckPosition(DeckType deckType, Deck& deck, float yOffset, bool isLandscape,
                                                bool needMirrorX)
{
    if (const LayoutParam* layout = ChooseLayout(deckType, isLandscape))
        deck.GetNode().SetPosition(PilePosition(*layout, 0, yOffset, isLandscape, needMirrorX, true));
}

Host::Vec3 DeckPositionManager::GetPosition(DeckType deckType, float yOffset, bool isLandscape, bool needMirrorX) const
{
    const LayoutParam* layout = ChooseLayout(deckType, isLandscape);
    // Leaves out the centre height that SetSingleDeckPosition adds, so the two differ for a layout
    // with IsYFromCenter unless its y is relative.
    return layout ? PilePosition(*layout, 0, yOffset, isLandscape, needMirrorX, false) : Host::Vec3{};
}

Host::Vec2 DeckPositionManager::GetOffset(DeckType deckType, bool isLandscape, bool needMirrorX) const
{
    const LayoutParam* layout = ChooseLayout(deckType, isLandscape);
    if (!layout)
        return {};
    const float s = needMirrorX ? -1.f : 1.f;
    // The mirror offset shifts all piles of a row alike and cancels out between neighbours, so
    // only the sign of the x step changes.
    return {s * layout->Spacing.x, layout->Spacing.y};
}

} // namespace Tindra::Common
