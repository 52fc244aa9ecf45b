/*
 * Runs an endless loop of shape and colour changes on one mesh until asked to stop. The
 * constructor starts EmblemRoutine, which awaits Morph for the shape while a colour tween runs
 * beside it, both writing to the same mesh. Morph blends two outlines into _currVertices2D, and
 * RebuildMesh hands the result to the mesh. A stop request only stores a callback and sets a flag,
 * which the routine looks at between its waits.
 */
#include "effects/SplashMeshAnim.h"

#include "host/Clock.h"

#include <algorithm>

namespace Tindra::Klondike {

namespace {

Host::Mesh& MeshOf(Host::Node& node)
{
    return node.GetMesh() ? *node.GetMesh() : node.AddMesh();
}

} // namespace

SplashMeshAnim::SplashMeshAnim(Host::Node& node, const SplashMeshAnimDesign& design)
    : _node(node), _renderer(MeshOf(node)), _vertices2D(design.outlines[0]), _vertices2D_2(design.outlines[1]),
      _vertices2D_3(design.outlines[2]), _vertices2D_4(design.outlines[3]),
      _waitBetweenAnimTime(design.waitBetweenAnimTime), _colorAnimTime(design.colorAnimTime),
      _meshAnimTime(design.meshAnimTime)
{
    _renderer.SortingLayer = design.sortingLayer;
    _renderer.SortingOrder = design.sortingOrder;
    StartRoutine(EmblemRoutine());
}

SplashMeshAnim::~SplashMeshAnim()
{
    StopAllRoutines();
    // The tween writes through this object but belongs to the node, which lives longer, so it must
    // be killed here.
    if (_colorTween.IsActive())
        _colorTween.Kill();
}

void SplashMeshAnim::NeedStopFlashAnim(std::function<void()> done)
{
    _onStopped = std::move(done);
    _needStopAnim = true;
}

Host::Routine SplashMeshAnim::EmblemRoutine()
{
    _renderer.Tint = Black;
    _currVertices2D = _vertices2D_4;
    RebuildMesh();
    co_await Host::WaitRealSeconds(_waitBetweenAnimTime);

    struct Step
    {
        Host::Color color;
        const std::vector<Host::Vec2>* from;
        const std::vector<Host::Vec2>* to;
    };
    // Each step starts from the outline where the one before it ended, 4 to 2 to 1 to 3 to 4, so
    // the loop wraps without a jump.
    const std::array<Step, 4> steps{{{Red, &_vertices2D_4, &_vertices2D_2},
                                     {Black, &_vertices2D_2, &_vertices2D},
                                     {Red, &_vertices2D, &_vertices2D_3},
                                     {Black, &_vertices2D_3, &_vertices2D_4}}};
    // The first look comes after the opening pause.
    for (size_t i = 0;; i = (i + 1) % steps.size()) {
        if (_needStopAnim)
            break;
        // Not awaited: the fade runs alongside the morph, and one still active at the next step is
        // replaced from the tint it has reached.
        TweenColor(steps[i].color);
        co_await Morph(*steps[i].from, *steps[i].to, _meshAnimTime);
        if (_needStopAnim)
            break;
        co_await Host::WaitRealSeconds(_waitBetweenAnimTime);
    }
    // Keep the shape and colour where they are; the callback may destroy us, so it runs last.
    auto stopped = std::move(_onStopped);
    _onStopped = nullptr;
    if (stopped)
        stopped();
}

Host::Routine SplashMeshAnim::Morph(const std::vector<Host::Vec2>& from, const std::vector<Host::Vec2>& to, float time)
{
    // Outlines may differ in length: going from 10 points to 12, the last two appear at their
    // targets at once.
    _currVertices2D.resize(to.size());
    float t = 0.f;
    while (t < 1.f) {
        // With a time of 0.45 s, a 0.09 s frame adds 0.2. A time of zero or less finishes in one
        // frame.
        t += time > 0.f ? Host::Time::DeltaTime() / time : 1.f;
        const float k = std::clamp(t, 0.f, 1.f);
        for (size_t i = 0; i < to.size(); ++i)
            _currVertices2D[i] = i < from.size() ? from[i] + (to[i] - from[i]) * k : to[i];
        RebuildMesh();
        co_await Host::NextFrame();
    }
}

void SplashMeshAnim::TweenColor(Host::Color to)
{
    if (_colorTween.IsActive())
        _colorTween.Kill();
    const Host::Color from = _renderer.Tint;
    _colorTween = Host::Tweens::Value(
        0.f, 1.f, _colorAnimTime,
        [this, from, to](float k) {
            _renderer.Tint = {from.r + (to.r - from.r) * k, from.g + (to.g - from.g) * k,
                              from.b + (to.b - from.b) * k, from.a + (to.a - from.a) * k};
        },
        &_node);
}

void SplashMeshAnim::RebuildMesh()
{
    _renderer.Vertices = _currVertices2D;
    _renderer.Indices = _triangulator.Triangulate(_currVertices2D);
}

} // namespace Tindra::Klondike
