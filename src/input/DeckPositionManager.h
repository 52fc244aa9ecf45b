#pragma once
// DeckPositionManager: the pile placer. For every pile kind it holds three layouts (portrait, landscape on
// a phone, landscape on a tablet) and turns them into world positions, mirrored for left-handed play.
//
// Position of pile i of a kind, with layout L, the caller's vertical offset, mirror offset M and s = -1
// when mirrored (else +1):
//   x0 = L.StartPos.x, or the world x of the viewport point StartPos when IsXRelative;
//   y0 = L.StartPos.y (+ yOffset unless IsIgnoreYOffset) (+ the world y of the view centre when
//        IsYFromCenter), replaced by the world y of the viewport point StartPos when IsYRelative;
//   x  = s * (x0 + L.Spacing.x * i) (+ M when mirrored),  y = y0 + L.Spacing.y * i,  z = 0.
// Mirroring therefore reflects a row about x = M / 2. Viewport points go through the main camera, so the
// camera must be fitted before the placer runs. Main thread only.
#include "core/TableServices.h"
#include "common/model/CardEnums.h"
#include "host/Math.h"

#include <functional>
#include <map>
#include <vector>

namespace Tindra::Common {

class Deck;

// One layout of one pile kind. World units, or viewport fractions (0..1) where a relative switch is on.
struct LayoutParam
{
    Host::Vec2 StartPos{};    // where the kind's first pile goes
    Host::Vec2 Spacing{};     // step from one pile of the kind to the next
    bool IsXRelative = false; // StartPos.x is a viewport fraction (0 = left edge, 1 = right edge)
    bool IsYRelative = false; // StartPos.y is a viewport fraction (0 = bottom, 1 = top)
    bool IsIgnoreYOffset = false;
    bool IsYFromCenter = false; // the world height of the screen centre is added
};

class DeckLayoutParam
{
  public:
    DeckLayoutParam() = default;
    DeckLayoutParam(DeckType deckType, LayoutParam landscapeParam, LayoutParam portraitParam,
                    LayoutParam tabletLandscapeParam)
        : _deckType(deckType), _landscapeParam(landscapeParam), _portraitParam(portraitParam),
          _tabletLandscapeParam(tabletLandscapeParam)
    {
    }

    DeckType Type() const { return _deckType; }
    const LayoutParam& LandscapeParam() const { return _landscapeParam; }
    const LayoutParam& PortraitParam() const { return _portraitParam; }
    const LayoutParam& TabletLandscapeParam() const { return _tabletLandscapeParam; }

  private:
    DeckType _deckType = DeckType::Dealer;
    LayoutParam _landscapeParam;
    LayoutParam _portraitParam;
    LayoutParam _tabletLandscapeParam;
};

// Scene values of the placer.
struct DeckPositionDesign
{
    float landscapeMirrorOffsetX = 0;
    float portraitMirrorOffsetX = 0;
    std::vector<DeckLayoutParam> deckLayoutParams; // each kind at most once
};

class DeckPositionManager final : public IDeckPositionManager
{
  public:
    // isTablet: whether landscape uses the tablet layouts; unset = IsTabletScreen().
    explicit DeckPositionManager(DeckPositionDesign design, std::function<bool()> isTablet = {});

    void SetDecksPositions(DeckType deckType, const std::vector<Deck*>& decks, float yOffset, bool isLandscape,
                           bool needMirrorX, bool keepOrder) override;
    void SetSingleDeckPosition(DeckType deckType, Deck& deck, float yOffset, bool isLandscape,
                               bool needMirrorX) override;
    // Where the kind's first pile goes, without the centre height of IsYFromCenter; zero for a kind
    // without a layout.
    Host::Vec3 GetPosition(DeckType deckType, float yOffset, bool isLandscape, bool needMirrorX) const override;
    // The step between neighbours in the placed row: (s * Spacing.x, Spacing.y); zero without a layout.
    Host::Vec2 GetOffset(DeckType deckType, bool isLandscape, bool needMirrorX) const override;

    // The layout that applies to a kind now, or null for a kind without an entry.
    const LayoutParam* ChooseLayout(DeckType deckType, bool isLandscape) const;

    // A screen with a diagonal of 7 inches or more (pixels over dpi), the window manager's tablet rule.
    static bool IsTabletScreen();

  private:
    const std::map<DeckType, DeckLayoutParam>& Layouts() const;
    float MirrorOffset(bool isLandscape) const;
    Host::Vec3 PilePosition(const LayoutParam& layout, int index, float yOffset, bool isLandscape, bool needMirrorX,
                            bool addCenterHeight) const;

    float _landscapeMirrorOffsetX = 0;
    float _portraitMirrorOffsetX = 0;
    std::vector<DeckLayoutParam> _deckLayoutParams;
    // Built from the list on first use and never changed after.
    mutable std::map<DeckType, DeckLayoutParam> _deckLayoutsParamDictionary;
    mutable bool _dictionaryBuilt = false;
    std::function<bool()> _isTablet;
};

} // namespace Tindra::Common
