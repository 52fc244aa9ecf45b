/*
 * A fixed pool of sprite nodes is built once and reused by every burst. Play draws one velocity
 * per particle into _flights, whose index matches _particles, and starts a tween that feeds
 * elapsed seconds to Place. Place computes the whole state from that time alone, so nothing
 * accumulates between frames. When the tween completes, or Stop is called, the sprites are
 * disabled but their nodes stay.
 */
#include "host/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

namespace Tindra::Host {

namespace {
constexpr float DegreesToRadians = 3.14159265358979f / 180.f;
}

// A zero seed becomes 1 because xorshift maps zero to zero and would never leave it.
ParticleEmitter::ParticleEmitter(Node& parent, ParticleEmitterDesign design, ParticleMaterial material)
    : _design(design), _material(std::move(material)), _random(design.Seed ? design.Seed : 1)
{
    _design.Count = std::max(0, _design.Count);
    // The floor keeps the division by Lifetime in Place away from zero.
    _design.Lifetime = std::max(0.01f, _design.Lifetime);
    _root.SetParent(&parent, false);
    _root.SetLocalPosition({});
    _particles.reserve(size_t(_design.Count));
    _flights.resize(size_t(_design.Count));
    for (int i = 0; i < _design.Count; ++i) {
        auto node = std::make_unique<Node>("Particle");
        node->SetParent(&_root, false);
        Sprite& sprite = node->AddSprite();
        sprite.PictureId = _material.Picture;
        sprite.Tint = _material.Tint;
        sprite.SortingLayer = _design.SortingLayer;
        sprite.SortingOrder = _design.SortingOrder;
        sprite.Enabled = false;
        _particles.push_back(std::move(node));
    }
}

ParticleEmitter::~ParticleEmitter()
{
    // The tween's callbacks capture this, so it is killed while the particles they touch still
    // exist.
    if (_burst.IsActive())
        _burst.Kill();
    // Children first: a node detaches from its parent when it dies.
    _particles.clear();
}

void ParticleEmitter::SetMaterial(const ParticleMaterial& material)
{
    _material = material;
    for (auto& node : _particles) {
        Sprite& sprite = *node->GetSprite();
        sprite.PictureId = material.Picture;
        const float alpha = sprite.Tint.a;
        sprite.Tint = material.Tint;
        if (sprite.Enabled)
            sprite.Tint.a = alpha; // the fade of a flying particle goes on in the new colour
    }
}

float ParticleEmitter::NextUnit()
{
    // xorshift32: the same seed gives the same burst on every platform.
    _random ^= _random << 13;
    _random ^= _random >> 17;
    _random ^= _random << 5;
    // The upper 24 bits fit a float exactly, so the result can be 0 but never reaches 1.
    return float(_random >> 8) / float(1u << 24);
}

void ParticleEmitter::Play()
{
    if (_burst.IsActive())
        _burst.Kill();
    for (size_t i = 0; i < _particles.size(); ++i) {
        // Angle is drawn before speed; swapping the draws would change the burst a seed gives. The
        // generator is not reseeded here, so a second Play continues the sequence.
        const float angle =
            (_design.AngleDegrees.x + (_design.AngleDegrees.y - _design.AngleDegrees.x) * NextUnit()) * DegreesToRadians;
        const float speed = _design.Speed.x + (_design.Speed.y - _design.Speed.x) * NextUnit();
        _flights[i].velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        Sprite& sprite = *_particles[i]->GetSprite();
        sprite.PictureId = _material.Picture;
        sprite.Tint = _material.Tint;
        sprite.Enabled = true;
    }
    // Puts the particles at the origin with birth size and opacity, replacing what the previous
    // burst left.
    Place(0.f);
    if (_particles.empty())
        return;
    // Running from 0 to Lifetime over Lifetime with linear easing makes the value equal elapsed
    // seconds; another ease would distort the fall.
    _burst = Tweens::Value(0.f, _design.Lifetime, _design.Lifetime, [this](float seconds) { Place(seconds); }, &_root);
    _burst.SetEase(Ease::Linear).OnComplete([this] { HideAll(); });
}

void ParticleEmitter::Stop()
{
    if (_burst.IsActive())
        _burst.Kill();
    _burst = {};
    HideAll();
}

void ParticleEmitter::Place(float seconds)
{
    const float t = std::clamp(seconds / _design.Lifetime, 0.f, 1.f);
    const float size = _design.Size.x + (_design.Size.y - _design.Size.x) * t;
    // Halfway through, t = 0.5 leaves 1 - 0.25 = 75% of the material's opacity.
    const float fade = 1.f - t * t; // bright for most of the flight, gone at the end
    for (size_t i = 0; i < _particles.size(); ++i) {
        const Vec2 v = _flights[i].velocity;
        // With gravity -6, after 0.5 s the fall is 6 * 0.125 = 0.75 units below the straight path.
        const Vec2 p = v * seconds + _design.Gravity * (0.5f * seconds * seconds);
        _particles[i]->SetLocalPosition({p.x, p.y, 0.f});
        Sprite& sprite = *_particles[i]->GetSprite();
        sprite.Size = {size, size};
        sprite.Tint.a = _material.Tint.a * fade;
    }
}

void ParticleEmitter::HideAll()
{
    for (auto& node : _particles)
        node->GetSprite()->Enabled = false;
}

} // namespace Tindra::Host
