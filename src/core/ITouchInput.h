#pragma once
// Cards and piles receive touches through the host's collider receiver; the table uses the same interface.
#include "host/ITouchInput.h"

namespace Tindra::Common {

using ITouchInput = Host::ITouchInput;

} // namespace Tindra::Common
