#pragma once
// The save files' steps on disk, over a SaveFileSystem: a bounded whole-file read, the atomic replace
// that keeps the previous version, moving an unreadable file aside, and tidying what a crash left.
// Internal to the save files.
#include "host/SaveFileSystem.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tindra::Host::SaveIO {

enum class ReadResult
{
    Missing,
    Read,
    Failed,
    TooLarge
};

std::string ErrnoText(int error);

// Reads the whole file, refusing at once (from its size, before reading) anything over `limitBytes`;
// memory never exceeds the limit. A link in the last component is not followed (Failed, ELOOP).
ReadResult ReadWhole(SaveFileSystem& files, const std::filesystem::path& path, size_t limitBytes, std::string& out,
                     int& error);

// The copy of the previous version kept beside a file: "<name>.previous".
std::filesystem::path PreviousCopyOf(const std::filesystem::path& path);
// Temporary files are "<name>.<8 letters>.tmp", created exclusively.
bool IsTemporaryOf(const std::string& fileName, const std::string& candidate);

// Writes `text` to a new temporary file (never anything that exists: no link is followed, no file is
// truncated), flushes it, keeps the current file as its previous copy (a hard link), renames the new one
// over it and flushes the folder. Before the rename the current file is untouched; a crash at any instant
// leaves the old file or the new one. On failure the temporary file is removed and `failure` says why.
bool ReplaceAtomically(SaveFileSystem& files, const std::filesystem::path& path, std::string_view text, bool sync,
                       std::string& failure);
// The same, the file's text being the pieces one after the other.
bool ReplaceAtomically(SaveFileSystem& files, const std::filesystem::path& path,
                       const std::vector<std::string_view>& pieces, bool sync, std::string& failure);

// Renames an unreadable file to "<name>.corrupt-<UTC time>" beside it, so that nothing is ever lost.
std::optional<std::filesystem::path> MoveAside(SaveFileSystem& files, const std::filesystem::path& path, bool sync,
                                               int& error);

bool EnsureFolder(SaveFileSystem& files, const std::filesystem::path& folder, std::string& failure);

// Removes the temporary files a crash left beside `path` (and the fixed "<name>.tmp" of older builds);
// unlinking never follows a link, so a planted one only disappears.
void RemoveStaleTemporaries(SaveFileSystem& files, const std::filesystem::path& path);

} // namespace Tindra::Host::SaveIO
