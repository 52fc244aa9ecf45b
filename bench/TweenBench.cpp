// One frame of the tween engine under a busy table: 200 running tweens and 125 running sequences (the pool
// sizes the game starts with). The frame budget of the whole update phase is well under 50 µs.
#include "host/Node.h"
#include "host/Tween.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace Tindra::Host;

namespace {

constexpr float Frame = 1.f / 60.f;

struct BusyTable
{
    std::vector<std::unique_ptr<Node>> nodes;
    int callbacks = 0;

    BusyTable(int tweens, int sequences)
    {
        Tweens::Clear();
        for (int i = 0; i < tweens; ++i) {
            Node& node = Add(i);
            // Endless, so that every frame of the benchmark has the same work.
            Tweens::LocalMove(node, {float(i % 10), -float(i / 10), 0}, 0.25f + 0.01f * float(i % 7))
                .SetEase(Ease::OutSine)
                .SetLoops(-1, LoopType::Yoyo);
        }
        for (int i = 0; i < sequences; ++i) {
            Node& node = Add(i);
            node.AddSprite().SetAlpha(1);
            Sequence seq = Tweens::NewSequence(&node);
            seq.AppendInterval(0.03f * float(i % 10))
                .Append(Tweens::Scale(node, {1.2f, 1.2f, 1}, 0.25f))
                .Join(Tweens::Fade(*node.GetSprite(), 0.5f, 0.25f))
                .AppendCallback([this] { ++callbacks; })
                .Append(Tweens::LocalRotate(node, {0, 90, 0}, 0.125f))
                .SetLoops(-1, LoopType::Yoyo);
        }
    }
    ~BusyTable() { Tweens::Clear(); }

    Node& Add(int i)
    {
        nodes.push_back(std::make_unique<Node>("n" + std::to_string(i)));
        return *nodes.back();
    }
};

void BM_TweenFrame(benchmark::State& state)
{
    BusyTable table(int(state.range(0)), int(state.range(1)));
    Tweens::Update(Frame, Frame); // start values read outside the timing
    for (auto _ : state)
        Tweens::Update(Frame, Frame);
    state.counters["tweens"] = double(Tweens::ActiveTweenCount());
    state.counters["sequences"] = double(Tweens::ActiveSequenceCount());
}
BENCHMARK(BM_TweenFrame)->Args({200, 125})->Args({800, 500})->Unit(benchmark::kMicrosecond);

// A new deal: every card slides to its place with a fresh tween, then the slides are killed by the next layout.
void BM_TweenMakeAndKill(benchmark::State& state)
{
    std::vector<std::unique_ptr<Node>> cards;
    for (int i = 0; i < 104; ++i)
        cards.push_back(std::make_unique<Node>());
    std::vector<Tween> slides(cards.size());
    for (auto _ : state) {
        for (size_t i = 0; i < cards.size(); ++i)
            slides[i] = Tweens::LocalMove(*cards[i], {float(i), 0, 0}, 0.25f).OnComplete([] {});
        Tweens::Update(Frame, Frame);
        for (Tween& slide : slides)
            slide.Kill();
    }
    Tweens::Clear();
}
BENCHMARK(BM_TweenMakeAndKill)->Unit(benchmark::kMicrosecond);

} // namespace
