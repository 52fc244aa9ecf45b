#pragma once
// Where the benchmarks that write files put them: a real disk when SPIDER_BENCH_DIR points at one; the
// temp folder may be a RAM disk, where fsync costs nothing.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace Tindra::Bench {

// A fresh folder named after `prefix`; empty when none could be made.
inline std::filesystem::path MakeFolder(const std::string& prefix)
{
    const char* base = std::getenv("SPIDER_BENCH_DIR");
    std::string pattern = ((base != nullptr ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) /
                           (prefix + "-bench-XXXXXX"))
                              .string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    return pattern;
}

} // namespace Tindra::Bench
