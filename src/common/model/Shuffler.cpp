/*
 * Keeps one 64-bit Mersenne Twister for the process and turns its output into unit doubles, 32-bit
 * seeds and bounded integers. Each draw advances the same state, so repeating a result takes the
 * same seed and the same order of calls.
 */
#include "common/model/Shuffler.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>

namespace Tindra::Common {

namespace {

std::optional<uint64_t> SeedFromEnvironment()
{
    const char* text = std::getenv("SPIDER_SEED");
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    uint64_t seed = 0;
    const char* end = text + std::strlen(text);
    // Parsing must reach the end of the text: "12abc" stops after 12 and is rejected.
    auto [ptr, ec] = std::from_chars(text, end, seed);
    if (ec != std::errc() || ptr != end)
        return std::nullopt; // a malformed seed falls back to the clock rather than a surprising value
    return seed;
}

std::mt19937_64& Generator()
{
    static std::mt19937_64 generator([] {
        if (auto seed = SeedFromEnvironment())
            return *seed;
        return uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    }());
    return generator;
}

} // namespace

void Shuffler::SetSeed(uint64_t seed)
{
    Generator().seed(seed);
}

double Shuffler::NextUnit()
{
    return UnitOf(Generator()());
}

uint32_t Shuffler::NextSeed()
{
    return uint32_t(Generator()() >> 32);
}

int32_t Shuffler::GetRandomInt(int32_t min, int32_t max)
{
    if (max <= min)
        return min;
    // The distribution includes both ends, hence max - 1: for 0 and 3 it yields 0, 1 or 2.
    std::uniform_int_distribution<int64_t> distribution(min, int64_t(max) - 1);
    return int32_t(distribution(Generator()));
}

} // namespace Tindra::Common
