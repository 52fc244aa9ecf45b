/*
 * Turns a deal into its short text, reads such text back and expands a seed into a full card
 * order. Formatting and parsing mirror each other, so a change to the ten-character layout must be
 * made in both. A failed parse fills only the error, a good one only the code.
 */
#include "spider/DealCode.h"
#include "host/Hex.h"

#include "common/model/CardIndex.h"
#include "common/model/Shuffler.h"

#include <cctype>
#include <cstdio>

namespace Tindra::Spider {

namespace {

constexpr int SeedDigits = 8;

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string FormatDealCode(const DealCode& code)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d-%08X", int(code.suits), unsigned(code.seed));
    return text;
}

DealCodeParse ParseDealCode(std::string_view text)
{
    DealCodeParse parse;
    const std::string_view code = Trim(text);
    const auto refuse = [&parse](std::string why) {
        parse.error = "not a deal code: " + why + " (a code is the suit count 1, 2 or 4, a dash and eight hex "
                                                  "digits, like 4-09F3A1C0)";
        return parse;
    };
    if (code.empty())
        return refuse("it is empty");
    // The length is tested first, which keeps the fixed indexes below inside the text.
    if (code.size() != size_t(2 + SeedDigits) || code[1] != '-')
        return refuse("it has the wrong length or no dash after the suit count");
    const auto suits = Common::SuitCountModeFromInt(code[0] - '0');
    if (!std::isdigit(static_cast<unsigned char>(code[0])) || !suits)
        return refuse("the suit count must be 1, 2 or 4");
    uint32_t seed = 0;
    for (char c : code.substr(2)) {
        const int digit = Host::HexDigitValue(c);
        if (digit < 0)
            return refuse("the seed must be hex digits 0-9 and A-F");
        // Eight hex digits fill exactly 32 bits, so nothing overflows; 0000001F ends as 1 * 16 +
        // 15 = 31.
        seed = seed * 16 + uint32_t(digit);
    }
    parse.code = DealCode{*suits, seed};
    return parse;
}

std::vector<int32_t> DealOrderFromSeed(uint32_t seed)
{
    std::vector<int32_t> order;
    order.reserve(size_t(Common::SpiderCardsCount));
    for (int pack = 0; pack < 2; ++pack)
        for (int32_t index = 0; index < Common::CardIndexCount; ++index)
            order.push_back(index);
    // The shuffle rearranges this starting list, so filling it in another order would change the
    // deal behind every existing code.
    Common::Shuffler::ShuffleWithSeed(order, seed);
    return order;
}

} // namespace Tindra::Spider
