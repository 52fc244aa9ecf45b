#pragma once
// What the fuzz targets share: a failed check traps, so the fuzzer reports a disagreement like a crash;
// and the save files run on an in-memory folder, so an input costs no disk and no fsync (the targets check
// contents, not durability) and thousands run each second.
#include "host/Log.h"
#include "host/SaveFile.h"
#include "host/SaveFileSystem.h"

#include <filesystem>
#include <string>

namespace Tindra::Fuzz {

inline void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

inline Host::MemorySaveFileSystem& Files()
{
    static Host::MemorySaveFileSystem* files = new Host::MemorySaveFileSystem;
    return *files;
}

// The data folder in memory, made the save files' folder on first use with the log kept off stderr.
inline const std::filesystem::path& DataFolder()
{
    static const std::filesystem::path folder = [] {
        const std::filesystem::path made = "/fuzz-data";
        Host::Log::SetEchoToStderr(false);
        Host::SaveFiles::SetFileSystem(&Files());
        Host::SaveFiles::SetDataFolder(made);
        Host::SaveFiles::SetSync(false);
        Files().MakeFolders(made);
        return made;
    }();
    return folder;
}

// Empties the folder and drops every file held in memory: the next read starts from nothing.
inline void ClearDataFolder()
{
    const std::filesystem::path& folder = DataFolder();
    Files().Clear();
    Files().MakeFolders(folder);
    Host::SaveFiles::DropAll();
}

// A file of the data folder with these bytes, as another program (or a damaged disk) left it.
inline void PutFile(const std::string& fileName, const std::string& bytes)
{
    Files().Put(DataFolder() / fileName, bytes);
}

} // namespace Tindra::Fuzz
