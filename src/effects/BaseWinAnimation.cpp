/*
 * Creates and destroys the node here, where its type is complete.
 */
#include "effects/BaseWinAnimation.h"

#include "host/Node.h"

namespace Tindra::Common {

BaseWinAnimation::BaseWinAnimation() : _node(std::make_unique<Host::Node>("WinAnimation")) {}

BaseWinAnimation::~BaseWinAnimation() = default;

} // namespace Tindra::Common
