// Fuzz target for the win animations' designer file: any bytes either parse into figures or are refused with
// a message, and never throw or read out of bounds.
#include "effects/WinAnimation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto design = Tindra::Common::ParseWinAnimationsDesign(text, &error);
    // Exactly one of the two answers: usable figures, or a reason.
    if (design.has_value() == !error.empty())
        std::abort();
    if (design)
        for (const auto& figure : design->WinAnimations)
            if (figure.Waypoints.size() < 3 || !(figure.Duration > 0))
                std::abort();
    return 0;
}
