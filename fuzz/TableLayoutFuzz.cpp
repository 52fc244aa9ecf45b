// Fuzz target for the table's designer file: any bytes either parse into a layout or are refused with a
// message, and never throw or read out of bounds.
#include "input/TableLayoutDesign.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto design = Tindra::Common::ParseTableLayoutDesign(text, &error);
    // Exactly one of the two answers: a usable layout, or a reason.
    if (design.has_value() == !error.empty())
        std::abort();
    return 0;
}
