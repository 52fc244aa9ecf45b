#pragma once
// What the fuzz targets share: a failed check traps, so the fuzzer reports a disagreement like a crash;
// and each target keeps its files in a private temporary data folder made on first use.
#include "host/Log.h"
#include "host/SaveFile.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace Tindra::Fuzz {

inline void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// A fresh folder named after `prefix`, made the data folder with the log kept off stderr; writes skip the
// fsync, since the targets check contents, not durability.
inline std::filesystem::path MakeDataFolder(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-fuzz-XXXXXX")).string();
    Check(::mkdtemp(pattern.data()) != nullptr);
    Host::Log::SetEchoToStderr(false);
    Host::SaveFiles::SetDataFolder(pattern);
    Host::SaveFiles::SetSync(false);
    return pattern;
}

// Empties the folder on disk and drops every file held in memory: the next read starts from nothing.
inline void ClearDataFolder(const std::filesystem::path& folder)
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    Host::SaveFiles::DropAll();
}

} // namespace Tindra::Fuzz
