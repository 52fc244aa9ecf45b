#pragma once
// The only source of randomness for deals: one process-wide generator shared by Shuffle and GetRandomInt.
// Seeded on first use from the clock, so deals differ between runs; SPIDER_SEED (or SetSeed, which --seed
// calls) fixes the seed instead, for tests and replays. Main thread only.
#include <cstddef>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace Tindra::Common {

class Shuffler
{
  public:
    // Forward Fisher–Yates: for each position i, j = i + floor(r × (n − i)) with r uniform in [0, 1),
    // then swap i and j. The draw order is fixed, so a seed reproduces a deal exactly.
    template <class T> static void Shuffle(std::vector<T>& list)
    {
        ShufflePass(list, [] { return NextUnit(); });
    }

    // The same pass on a generator of its own, started from `seed`: the result depends on the seed alone
    // (a deal code names a deal by its seed), and the shared generator is not touched.
    template <class T> static void ShuffleWithSeed(std::vector<T>& list, uint64_t seed)
    {
        std::mt19937_64 generator(seed);
        ShufflePass(list, [&generator] { return UnitOf(generator()); });
    }

    // A seed for ShuffleWithSeed, drawn from the shared generator (so --seed fixes it too).
    static uint32_t NextSeed();

    // Shuffles `list` in place exactly as Shuffle does and returns a copy in the new order.
    template <class T> static std::vector<T> ShuffleList(std::vector<T>& list)
    {
        Shuffle(list);
        return list;
    }

    // Uniform in [min, max); answers min when the range is empty (max ≤ min).
    static int32_t GetRandomInt(int32_t min, int32_t max);

    // Restarts the generator from `seed`; later draws are a pure function of it.
    static void SetSeed(uint64_t seed);

  private:
    template <class T, class Draw> static void ShufflePass(std::vector<T>& list, Draw nextUnit)
    {
        const std::size_t n = list.size();
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t j = i + std::size_t(nextUnit() * double(n - i));
            if (j >= n) // unreachable with r < 1; guards against a rounding surprise
                j = n - 1;
            std::swap(list[i], list[j]);
        }
    }
    // 53 random bits scaled by 2^-53: exactly uniform on the doubles of [0, 1) and never 1, which
    // std::generate_canonical does not promise on every library.
    static double UnitOf(uint64_t bits) { return double(bits >> 11) * 0x1.0p-53; }
    static double NextUnit(); // uniform in [0, 1)
};

} // namespace Tindra::Common
