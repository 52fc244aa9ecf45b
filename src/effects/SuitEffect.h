#pragma once
// The burst of particles in a suit's colours that a foundation pile plays when a completed run lands on
// it. Its emitters take turns: a landing starts the first emitter that is not already playing, so runs
// landing one after another never cut a burst short. Main thread only.
#include "common/model/CardEnums.h"
#include "core/ISuitEffect.h"
#include "host/ParticleEmitter.h"
#include "host/Routine.h"

#include <array>
#include <memory>
#include <vector>

namespace Tindra::Common {

struct SuitEffectDesign
{
    std::vector<Host::ParticleEmitterDesign> emitters;
    std::array<Host::ParticleMaterial, 4> materials; // by CardSuit value
};

class SuitEffect final : public ISuitEffect, public Host::RoutineOwner
{
  public:
    // The emitters hang under `anchor` (the foundation cell's node), which must outlive the effect.
    SuitEffect(Host::Node& anchor, const SuitEffectDesign& design);
    ~SuitEffect() override;

    void Play(CardSuit suit, float delaySeconds) override;

    CardSuit Suit() const { return _suit; }
    const std::vector<std::unique_ptr<Host::ParticleEmitter>>& ParticleSystems() const { return _particleSystems; }

  private:
    Host::Routine PlayAfter(float delaySeconds);
    void StartIdleEmitter();

    std::vector<std::unique_ptr<Host::ParticleEmitter>> _particleSystems;
    std::array<Host::ParticleMaterial, 4> _materials;
    CardSuit _suit = CardSuit::Hearts;
};

} // namespace Tindra::Common
