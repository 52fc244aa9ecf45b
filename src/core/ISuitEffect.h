#pragma once
// The particle effect of a foundation pile, played when a run arrives. The effects layer implements it;
// a pile holds it without owning it.
#include "common/model/CardEnums.h"

namespace Tindra::Common {

class ISuitEffect
{
  public:
    virtual ~ISuitEffect() = default;
    virtual void Play(CardSuit suit, float delaySeconds) = 0;
};

} // namespace Tindra::Common
