// Deal codes: the written form both ways, codes that are refused, and the order a seed deals.
#include "common/model/CardIndex.h"
#include "spider/DealCode.h"

#include <gtest/gtest.h>

namespace Tindra::Spider {
namespace {

using Common::SuitCountMode;

TEST(DealCode, RoundTripsInAnyCaseAndWithSpacesAround)
{
    // The lowest seed, one with a leading zero digit and the highest one: a seed written without
    // padding or read as signed would show here.
    for (const DealCode code : {DealCode{SuitCountMode::OneSuit, 0}, DealCode{SuitCountMode::TwoSuit, 0x09F3A1C0},
                                DealCode{SuitCountMode::FourSuit, 0xFFFFFFFF}}) {
        const std::string text = FormatDealCode(code);
        // One suit digit, a dash and eight hex digits; seed 0 keeps all its zeros.
        EXPECT_EQ(text.size(), 10u);
        EXPECT_EQ(ParseDealCode(text).code, code) << text;
    }
    EXPECT_EQ(FormatDealCode({SuitCountMode::TwoSuit, 0x09F3A1C0}), "2-09F3A1C0");
    EXPECT_EQ(ParseDealCode("  4-09f3a1c0\n").code, (DealCode{SuitCountMode::FourSuit, 0x09F3A1C0}));
}

TEST(DealCode, RefusesWhatIsNoCodeAndSaysWhy)
{
    struct Case
    {
        const char* text;
        const char* why;
    };
    // The texts from the dash case on are ten characters long, so the length check cannot refuse
    // them first. Spaces are accepted around a code, but the one inside the last text counts as a
    // bad digit.
    for (const Case& c : {Case{"", "empty"}, Case{"4-09F3A1C", "length"}, Case{"4-09F3A1C00", "length"},
                          Case{"409F3A1C0X", "dash"}, Case{"3-09F3A1C0", "suit count"}, Case{"0-09F3A1C0", "suit count"},
                          Case{"x-09F3A1C0", "suit count"}, Case{"4-09F3A1CZ", "hex"}, Case{"4- 9F3A1C0", "hex"}}) {
        const DealCodeParse parse = ParseDealCode(c.text);
        EXPECT_FALSE(parse.code) << c.text;
        EXPECT_NE(parse.error.find(c.why), std::string::npos) << c.text << ": " << parse.error;
    }
}

TEST(DealCode, ASeedDealsOneFullOrderAlwaysTheSame)
{
    const std::vector<int32_t> order = DealOrderFromSeed(42);
    EXPECT_TRUE(Common::IsValidDealOrder(order));
    EXPECT_EQ(DealOrderFromSeed(42), order);
    // Neighbouring seeds must give different orders; a generator that ignored its seed would pass
    // the two checks above.
    EXPECT_NE(DealOrderFromSeed(43), order);
}

} // namespace
} // namespace Tindra::Spider
