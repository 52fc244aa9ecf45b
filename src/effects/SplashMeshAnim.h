#pragma once
// The splash screen's emblem: a flat polygon morphing through four outlines (the four suits), turning red
// and black in turn, until it is asked to stop. Pauses run on real time so that a slowed game clock never
// holds the splash; the morphs and colour changes follow game time. Main thread only.
#include "effects/Triangulator.h"
#include "host/Math.h"
#include "host/Node.h"
#include "host/Routine.h"
#include "host/Tween.h"

#include <array>
#include <functional>
#include <vector>

namespace Tindra::Klondike {

struct SplashMeshAnimDesign
{
    // Outlines 1 to 4, each a simple polygon in drawing order, in the emblem's local units.
    std::array<std::vector<Host::Vec2>, 4> outlines;
    float waitBetweenAnimTime = 0.175f;
    float colorAnimTime = 0.4f;
    float meshAnimTime = 0.45f;
    int sortingLayer = 0;
    int sortingOrder = 0;
};

class SplashMeshAnim final : public Host::RoutineOwner
{
  public:
    static constexpr Host::Color Black{0, 0, 0, 1};
    static constexpr Host::Color Red{1, 0, 0, 1};

    // The emblem's mesh lives on `node` (not owned; it must outlive the emblem). The routine starts at once.
    SplashMeshAnim(Host::Node& node, const SplashMeshAnimDesign& design);
    ~SplashMeshAnim() override;

    // Asks the emblem to stop at its next look (after the running morph or pause); `done` runs then.
    void NeedStopFlashAnim(std::function<void()> done);

    const std::vector<Host::Vec2>& CurrentOutline() const { return _currVertices2D; }
    Host::Color CurrentColor() const { return _renderer.Tint; }
    bool IsRunning() const { return RunningRoutineCount() > 0; }

  private:
    Host::Routine EmblemRoutine();
    Host::Routine Morph(const std::vector<Host::Vec2>& from, const std::vector<Host::Vec2>& to, float time);
    void TweenColor(Host::Color to);
    void RebuildMesh();

    Host::Node& _node;
    Host::Mesh& _renderer; // the host mesh both holds the polygon and draws it in one colour
    Triangulator _triangulator;
    std::vector<Host::Vec2> _vertices2D, _vertices2D_2, _vertices2D_3, _vertices2D_4;
    std::vector<Host::Vec2> _currVertices2D;
    bool _needStopAnim = false;
    float _waitBetweenAnimTime;
    float _colorAnimTime;
    float _meshAnimTime;
    std::function<void()> _onStopped;
    Host::Tween _colorTween;
};

} // namespace Tindra::Klondike
