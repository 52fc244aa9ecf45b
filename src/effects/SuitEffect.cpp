/*
 * Keeps a set of particle emitters in one suit's material and starts one idle emitter per request,
 * at once or after a delay.
 */
#include "effects/SuitEffect.h"

namespace Tindra::Common {

SuitEffect::SuitEffect(Host::Node& anchor, const SuitEffectDesign& design) : _materials(design.materials)
{
    for (const auto& emitter : design.emitters)
        _particleSystems.push_back(
            std::make_unique<Host::ParticleEmitter>(anchor, emitter, _materials[size_t(CardSuit::Hearts)]));
}

SuitEffect::~SuitEffect()
{
    StopAllRoutines();
}

void SuitEffect::Play(CardSuit suit, float delaySeconds)
{
    const auto index = size_t(suit);
    if (index >= _materials.size())
        return;
    // The new material goes to every emitter at once, even when the burst itself is delayed. The
    // emitters are built with the Hearts material to match the initial _suit.
    if (suit != _suit) {
        _suit = suit;
        for (auto& emitter : _particleSystems)
            emitter->SetMaterial(_materials[index]);
    }
    if (delaySeconds <= 0.f)
        StartIdleEmitter();
    else
        StartRoutine(PlayAfter(delaySeconds));
}

Host::Routine SuitEffect::PlayAfter(float delaySeconds)
{
    co_await Host::WaitSeconds(delaySeconds);
    StartIdleEmitter();
}

void SuitEffect::StartIdleEmitter()
{
    // When all emitters are busy, the request is dropped.
    for (auto& emitter : _particleSystems) {
        if (!emitter->IsPlaying()) {
            emitter->Play();
            return;
        }
    }
}

} // namespace Tindra::Common
