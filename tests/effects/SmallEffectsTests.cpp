// The suit effect, the splash emblem and the blinking label on the headless frame loop.
#include "effects/BlinkingLabel.h"
#include "effects/EffectsDesign.h"
#include "effects/SplashMeshAnim.h"
#include "effects/SuitEffect.h"
#include "effects/Triangulator.h"
#include "host/FrameLoop.h"
#include "host/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Tindra::Common {
namespace {

using Host::HeadlessBackend;
using Host::Vec2;

class SmallEffectsTest : public ::testing::Test
{
  protected:
    SmallEffectsTest() { Host::FrameLoop::ResetAll(); }
    ~SmallEffectsTest() override { Host::FrameLoop::ResetAll(); }
    static void Frames(int n) { HeadlessBackend::StepFrames(n); }
    static void Seconds(float s) { HeadlessBackend::StepSeconds(s); }
};

float Area(const std::vector<Vec2>& p)
{
    float a = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
        a += p[j].x * p[i].y - p[i].x * p[j].y;
    return a * 0.5f;
}

float TrianglesArea(const std::vector<Vec2>& p, const std::vector<int>& t)
{
    float a = 0;
    for (size_t i = 0; i + 2 < t.size(); i += 3)
        a += std::fabs(Area({p[size_t(t[i])], p[size_t(t[i + 1])], p[size_t(t[i + 2])]}));
    return a;
}

// ---- suit effect ------------------------------------------------------------------------------------

SuitEffectDesign TwoEmitters()
{
    SuitEffectDesign d;
    Host::ParticleEmitterDesign e;
    e.Count = 4;
    e.Lifetime = 1.f;
    d.emitters = {e, e};
    for (int s = 0; s < 4; ++s)
        d.materials[size_t(s)] = {"ui/circle", {0.1f * float(s), 0.5f, 0.5f, 1.f}};
    return d;
}

TEST_F(SmallEffectsTest, SuitEffectTakesTurnsBetweenEmittersAndChangesMaterialOnlyForANewSuit)
{
    Host::Node anchor("Foundation");
    SuitEffect effect(anchor, TwoEmitters());
    const auto& systems = effect.ParticleSystems();
    ASSERT_EQ(systems.size(), 2u);

    // Hearts is the suit in place: no material change, and nothing flies before the delay has passed.
    effect.Play(CardSuit::Hearts, 0.2f);
    Seconds(0.1f);
    EXPECT_FALSE(systems[0]->IsPlaying());
    Seconds(0.15f);
    EXPECT_TRUE(systems[0]->IsPlaying());
    EXPECT_FALSE(systems[1]->IsPlaying());

    // A second run of the same suit while the first burst flies takes the next emitter.
    effect.Play(CardSuit::Hearts, 0.f);
    EXPECT_TRUE(systems[1]->IsPlaying());
    const Host::Node& firstParticle = *systems[0]->Particles()[0];
    const Host::Vec3 before = firstParticle.LocalPosition();

    // Both busy: a third landing starts nothing and restarts no burst.
    effect.Play(CardSuit::Hearts, 0.f);
    Frames(1);
    EXPECT_NE(firstParticle.LocalPosition(), before);
    EXPECT_EQ(effect.Suit(), CardSuit::Hearts);

    // A new suit gives every emitter its material, the ones in flight too.
    effect.Play(CardSuit::Spades, 5.f);
    EXPECT_EQ(effect.Suit(), CardSuit::Spades);
    for (const auto& system : systems) {
        EXPECT_EQ(system->Material(), TwoEmitters().materials[3]);
        EXPECT_FLOAT_EQ(system->Particles()[0]->GetSprite()->Tint.r, 0.3f);
    }

    // A burst ends: the particles are hidden and the loop has nothing left to animate.
    Seconds(1.2f);
    EXPECT_FALSE(systems[0]->IsPlaying());
    for (const auto& particle : systems[0]->Particles())
        EXPECT_FALSE(particle->GetSprite()->Enabled);
}

TEST_F(SmallEffectsTest, ParticlesFlyOutFallAndFadeTheSameWayForTheSameSeed)
{
    Host::ParticleEmitterDesign design;
    design.Count = 8;
    design.Lifetime = 1.f;
    design.AngleDegrees = {80, 100};
    design.Speed = {3, 3};
    design.Gravity = {0, -10};
    Host::Node a("A"), b("B");
    Host::ParticleEmitter first(a, design), second(b, design);
    first.Play();
    second.Play();
    Seconds(0.25f);
    for (size_t i = 0; i < first.Particles().size(); ++i) {
        EXPECT_EQ(first.Particles()[i]->LocalPosition(), second.Particles()[i]->LocalPosition());
        EXPECT_GT(first.Particles()[i]->LocalPosition().y, 0.3f); // thrown upwards
    }
    const float risingAlpha = first.Particles()[0]->GetSprite()->Tint.a;
    Seconds(0.6f);
    EXPECT_LT(first.Particles()[0]->LocalPosition().y, 0.f); // gravity brought it down past its start
    EXPECT_LT(first.Particles()[0]->GetSprite()->Tint.a, risingAlpha);
    EXPECT_LT(first.Particles()[0]->GetSprite()->Size.x, design.Size.x);
}

// ---- triangulation ----------------------------------------------------------------------------------

TEST(TriangulatorTest, CoversSimplePolygonsOfEitherWindingExactly)
{
    const std::vector<std::vector<Vec2>> polygons{
        {{0, 0}, {2, 0}, {2, 2}, {0, 2}},                                   // square
        {{0, 0}, {4, 0}, {4, 3}, {2, 1}, {0, 3}},                           // concave "M" top
        {{0, 2}, {1, 0.5f}, {3, 0.5f}, {1.5f, -0.5f}, {2.5f, -2.5f}, {0, -1}, {-2.5f, -2.5f}, {-1.5f, -0.5f},
         {-3, 0.5f}, {-1, 0.5f}},                                           // star
        {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}},                           // a point on an edge
    };
    Klondike::Triangulator triangulator;
    for (auto polygon : polygons) {
        for (int winding = 0; winding < 2; ++winding) {
            const auto triangles = triangulator.Triangulate(polygon);
            EXPECT_EQ(triangles.size() % 3, 0u);
            EXPECT_NEAR(TrianglesArea(polygon, triangles), std::fabs(Area(polygon)), 1e-4f);
            std::reverse(polygon.begin(), polygon.end());
        }
    }
    EXPECT_TRUE(triangulator.Triangulate({{0, 0}, {1, 1}}).empty());
}

// ---- splash emblem ----------------------------------------------------------------------------------

Klondike::SplashMeshAnimDesign Squares()
{
    Klondike::SplashMeshAnimDesign d;
    for (int k = 0; k < 4; ++k) {
        const float s = float(k + 1);
        d.outlines[size_t(k)] = {{0, 0}, {s, 0}, {s, s}, {0, s}};
    }
    d.waitBetweenAnimTime = 0.1f;
    d.colorAnimTime = 0.2f;
    d.meshAnimTime = 0.2f;
    return d;
}

TEST_F(SmallEffectsTest, EmblemStartsBlackOnOutlineFourThenMorphsToOutlineTwoTurningRed)
{
    Host::Node node("Emblem");
    auto design = Squares();
    design.waitBetweenAnimTime = 0.5f; // long pauses, so that each look below falls inside one
    Klondike::SplashMeshAnim emblem(node, design);
    EXPECT_EQ(emblem.CurrentColor(), Klondike::SplashMeshAnim::Black);
    EXPECT_EQ(emblem.CurrentOutline(), design.outlines[3]);
    ASSERT_NE(node.GetMesh(), nullptr);
    EXPECT_EQ(node.GetMesh()->Indices.size(), 6u);

    Seconds(0.5f + 0.1f); // the opening pause, then half of the morph
    const auto halfway = emblem.CurrentOutline();
    EXPECT_GT(halfway[1].x, 2.f);
    EXPECT_LT(halfway[1].x, 4.f);
    Seconds(0.25f); // the morph is over: the last frame of a morph shows its target exactly
    EXPECT_EQ(emblem.CurrentOutline(), design.outlines[1]);
    EXPECT_EQ(emblem.CurrentColor(), Klondike::SplashMeshAnim::Red);
    Seconds(0.5f + 0.25f); // then on to outline 1 in black, and so on for ever
    EXPECT_EQ(emblem.CurrentOutline(), design.outlines[0]);
    EXPECT_EQ(emblem.CurrentColor(), Klondike::SplashMeshAnim::Black);
    EXPECT_TRUE(emblem.IsRunning());
}

TEST_F(SmallEffectsTest, AStopDuringAMorphLetsItFinishThenCallsBackWithoutThePause)
{
    Host::Node node("Emblem");
    auto design = Squares();
    design.waitBetweenAnimTime = 1.f; // a pause far longer than the morph shows whether it was skipped
    Klondike::SplashMeshAnim emblem(node, design);
    Seconds(1.05f); // into the first morph
    int stopped = 0;
    emblem.NeedStopFlashAnim([&] { ++stopped; });
    Seconds(0.1f);
    EXPECT_EQ(stopped, 0); // the morph is still running
    Seconds(0.15f);
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(emblem.IsRunning());
    EXPECT_EQ(emblem.CurrentOutline(), design.outlines[1]); // keeps its shape
    Seconds(2.f);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(emblem.CurrentOutline(), design.outlines[1]);
}

TEST_F(SmallEffectsTest, AMorphToMorePointsShowsTheExtraPointsAtTheirTargetsFromTheFirstFrame)
{
    Host::Node node("Emblem");
    auto design = Squares();
    design.outlines[3] = {{0, 0}, {1, 0}, {1.5f, 0.5f}, {1, 1}, {0, 1}};
    design.outlines[1] = {{0, 0}, {2, 0}, {3, 1}, {2, 2}, {0, 2}, {-5, 7}, {-6, 8}};
    Klondike::SplashMeshAnim emblem(node, design);
    Seconds(0.1f); // the opening pause ends; the first morph frame has run
    Frames(1);
    const auto& outline = emblem.CurrentOutline();
    ASSERT_EQ(outline.size(), 7u);
    EXPECT_EQ(outline[5], (Vec2{-5, 7}));
    EXPECT_EQ(outline[6], (Vec2{-6, 8}));
    EXPECT_GT(outline[1].x, 1.f);
    EXPECT_LT(outline[1].x, 2.f);
}

TEST_F(SmallEffectsTest, TheShippedOutlinesAreFourSimpleShapesTheEmblemCanFill)
{
    std::string error;
    const auto design = LoadEffectsDesign(DefaultEffectsFile(), &error);
    ASSERT_TRUE(design.has_value()) << error;
    Klondike::Triangulator triangulator;
    for (const auto& outline : design->splashEmblem.outlines) {
        const auto triangles = triangulator.Triangulate(outline);
        EXPECT_EQ(triangles.size(), (outline.size() - 2) * 3);
        EXPECT_NEAR(TrianglesArea(outline, triangles), std::fabs(Area(outline)), 1e-3f);
    }
    EXPECT_EQ(design->suitEffect.materials.size(), 4u);
    EXPECT_FALSE(design->suitEffect.emitters.empty());
}

// ---- blinking label ---------------------------------------------------------------------------------

TEST_F(SmallEffectsTest, BlinkingLabelPulsesAfterHalfASecondAndStopsWhereItStarted)
{
    Host::Node node("Label");
    node.AddText().Tint.a = 0.f;
    BlinkingLabel label(node, 0.8f);
    label.SetIsPlaying(true);
    EXPECT_TRUE(label.IsPlaying());
    Seconds(0.45f);
    EXPECT_FLOAT_EQ(label.Label().Tint.a, 0.f);
    Seconds(0.45f);
    EXPECT_GT(label.Label().Tint.a, 0.5f); // the out-quart ease rises fast
    Seconds(1.15f);
    EXPECT_LT(label.Label().Tint.a, 0.5f); // yoyo: near the end of its way back down
    label.SetIsPlaying(true); // restarting replaces the pulse, no second one fights it
    EXPECT_FLOAT_EQ(label.Label().Tint.a, 0.f);
    label.SetIsPlaying(false);
    EXPECT_FALSE(label.IsPlaying());
    EXPECT_FLOAT_EQ(label.Label().Tint.a, 0.f);
    Seconds(2.f);
    EXPECT_FLOAT_EQ(label.Label().Tint.a, 0.f);
}

TEST_F(SmallEffectsTest, BlinkingLabelShowsInThirdsAndHideEndsItTransparent)
{
    Host::Node node("Label");
    node.AddText().Tint.a = 0.f;
    BlinkingLabel label(node, 0.8f);
    label.Show(3.f);
    Seconds(1.05f);
    EXPECT_FLOAT_EQ(label.Label().Tint.a, 1.f);
    Seconds(0.9f);
    EXPECT_FLOAT_EQ(label.Label().Tint.a, 1.f); // held
    Seconds(0.5f);
    EXPECT_GT(label.Label().Tint.a, 0.f);
    EXPECT_LT(label.Label().Tint.a, 1.f);
    label.Hide();
    EXPECT_FLOAT_EQ(label.Label().Tint.a, 0.f);
    // A show completes the one still running before it starts.
    label.Show(3.f);
    Seconds(0.5f);
    label.Show(3.f);
    EXPECT_FLOAT_EQ(label.Label().Tint.a, 0.f);
}

// ---- designer file ----------------------------------------------------------------------------------

TEST(EffectsDesignTest, AMalformedFileNamesTheFirstBadValue)
{
    struct Case
    {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"[]", "file: not a JSON object"},
        {R"({"splashEmblem":{},"blinkingLabel":{"blinkDuration":1}})", "file.suitEffect: missing"},
        {R"({"suitEffect":{"emitters":[{"count":0,"lifetime":1}],"materials":[]}})",
         "suitEffect.emitters[0].count: not a whole number from 1 to 256"},
        {R"({"suitEffect":{"emitters":[{"count":3,"lifetime":1}],"materials":[{"picture":"ui/circle","color":[1,0,0]}]}})",
         "suitEffect.materials: needs one material per suit (4)"},
        {R"({"suitEffect":{"emitters":[{"count":3,"lifetime":1}],"materials":[
             {"picture":"a","color":[1,0,0,1]},{"picture":"a","color":[1,0,0,1]},{"picture":"a","color":[1,0,0,1]},
             {"picture":"a","color":[1,0,2,1]}]}})",
         "suitEffect.materials[3].color[2]: not from 0 to 1"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseEffectsDesign(c.text, &error).has_value()) << c.text;
        EXPECT_EQ(error, c.problem) << c.text;
    }
    std::string error;
    EXPECT_FALSE(LoadEffectsDesign("/nonexistent/effects.json", &error).has_value());
    EXPECT_NE(error.find("/nonexistent/effects.json"), std::string::npos);
}

} // namespace
} // namespace Tindra::Common
