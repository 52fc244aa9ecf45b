#pragma once
// Deal codes: a short text (suit count, a dash, eight hex digits of a seed) that names a random deal, so
// the same deal can be replayed anywhere. The seed drives the game's own shuffle (Shuffler::ShuffleWithSeed)
// over two packs in order, so a code always gives the same deal order.
#include "common/model/CardEnums.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tindra::Spider {

struct DealCode
{
    Common::SuitCountMode suits = Common::SuitCountMode::OneSuit;
    uint32_t seed = 0;

    bool operator==(const DealCode&) const = default;
};

// "4-09F3A1C0": the suit count 1, 2 or 4, a dash, the seed as eight upper-case hex digits.
std::string FormatDealCode(const DealCode& code);

struct DealCodeParse
{
    std::optional<DealCode> code;
    std::string error; // why the text is no deal code, when code is empty
};
// Takes the written form, in either case, with spaces around it allowed.
DealCodeParse ParseDealCode(std::string_view text);

// The deal order (104 card indexes) of a seed: two packs in order, shuffled as the game shuffles.
std::vector<int32_t> DealOrderFromSeed(uint32_t seed);

} // namespace Tindra::Spider
