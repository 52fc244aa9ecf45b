#pragma once
// A burst of small sprites flung from a point: each particle leaves at a speed and angle drawn from the
// emitter's ranges, falls under gravity, changes size and fades out over its lifetime. The material (the
// picture and its colour) can be replaced at any time and applies to particles already in the air, as a
// renderer's material does. One tween drives a whole burst, so the frame loop counts a burst as motion and
// an emitter at rest costs nothing. Main thread only.
#include "host/Math.h"
#include "host/Node.h"
#include "host/Tween.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tindra::Host {

struct ParticleMaterial
{
    std::string Picture = "ui/circle";
    Color Tint{1, 1, 1, 1};
    bool operator==(const ParticleMaterial&) const = default;
};

struct ParticleEmitterDesign
{
    int Count = 16;
    float Lifetime = 0.8f;            // seconds, scaled time
    Vec2 Speed{2.f, 4.f};             // world units per second, min and max
    Vec2 AngleDegrees{0.f, 360.f};    // direction range, 0 = +x, counter-clockwise
    Vec2 Gravity{0.f, -6.f};          // world units per second squared
    Vec2 Size{0.18f, 0.04f};          // world units at birth and at death
    int SortingLayer = 0;
    int SortingOrder = 0;
    uint32_t Seed = 1;                // the same seed gives the same burst
};

class ParticleEmitter
{
  public:
    // The emitter's particles live under a node of their own, a child of `parent` at its origin.
    ParticleEmitter(Node& parent, ParticleEmitterDesign design, ParticleMaterial material = {});
    ~ParticleEmitter();
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    void SetMaterial(const ParticleMaterial& material);
    const ParticleMaterial& Material() const { return _material; }
    const ParticleEmitterDesign& Design() const { return _design; }

    // Starts a burst; a burst already playing starts over.
    void Play();
    void Stop(); // the particles vanish at once
    bool IsPlaying() const { return _burst.IsActive(); }

    Node& Root() { return _root; }
    // The particles of the current burst (shown or not), for tests and the renderer.
    const std::vector<std::unique_ptr<Node>>& Particles() const { return _particles; }

  private:
    struct Flight
    {
        Vec2 velocity;
    };

    float NextUnit(); // deterministic 0..1
    void Place(float seconds);
    void HideAll();

    ParticleEmitterDesign _design;
    ParticleMaterial _material;
    Node _root{"Particles"};
    std::vector<std::unique_ptr<Node>> _particles;
    std::vector<Flight> _flights;
    Tween _burst;
    uint32_t _random;
};

} // namespace Tindra::Host
