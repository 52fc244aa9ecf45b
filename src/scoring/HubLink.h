#pragma once
// How the counters reach the event hub: the one they were given, else the app's hub at the moment they
// announce. Without either (a counter made before start-up) the announcement is skipped.
#include "events/Communicator.h"

namespace Tindra::Common {

inline Communicator* ResolveHub(Communicator* given)
{
    return given ? given : Communicator::Instance();
}

} // namespace Tindra::Common
