/*
 * Reads a save file whole under a size limit and replaces it so that its name always leads to
 * either the old or the new text. A replacement is written in full to a temporary file in the same
 * folder, then renamed over the target, after the old version has been linked as the previous
 * copy. Unreadable files can be renamed out of the way, and temporaries left by an interrupted
 * write are recognised by their name pattern. Disk access goes through the SaveFileSystem passed
 * in, whose calls report failure as a negative errno value; it is negated before it reaches a
 * caller or a message.
 */
#include "host/SaveFileIO.h"

#include "host/Log.h"
#include "host/SaveFileFormat.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace Tindra::Host::SaveIO {

namespace fs = std::filesystem;

namespace {

constexpr const char* TemporarySuffix = ".tmp";
// IsTemporaryOf relies on this length and on the alphabet in TemporaryName; change them together,
// or leftovers are no longer recognised.
constexpr size_t TemporaryLetters = 8;

// Unpredictable enough that a name cannot be planted ahead of time, and distinct between processes
// that share the folder; exclusive creation makes a collision a retry, never a write through it.
std::string TemporaryName(const std::string& fileName)
{
    static uint64_t counter = 0;
    // The counter keeps two calls within one clock tick apart, the process id two processes.
    uint64_t x = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ (uint64_t(::getpid()) << 32) ^
                 (++counter * 0x9E3779B97F4A7C15ull);
    // splitmix64 finaliser
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = fileName + '.';
    // Base-36 digits, lowest first: x = 37 gives "bbaaaaaa". For "save.json" the result looks like
    // "save.json.k3x09qab.tmp".
    for (size_t i = 0; i < TemporaryLetters; ++i, x /= 36)
        name += Letters[x % 36];
    return name + TemporarySuffix;
}

} // namespace

// Takes the positive errno value, so callers negate a result first.
std::string ErrnoText(int error)
{
    return std::strerror(error);
}

// On any result but Read, out is left empty. The error is set for Missing and Failed only, not for
// TooLarge.
ReadResult ReadWhole(SaveFileSystem& files, const fs::path& path, size_t limitBytes, std::string& out, int& error)
{
    out.clear();
    const int handle = files.OpenRead(path);
    if (handle < 0) {
        error = -handle;
        // ENOTDIR: the data folder itself is missing behind a file of that name; nothing to read either.
        return error == ENOENT || error == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    }
    const long size = files.Size(handle);
    if (size < 0) {
        error = -size;
        files.Close(handle);
        return ReadResult::Failed;
    }
    // Checked before the reserve, so an oversized file costs no memory. A file of exactly
    // limitBytes is accepted.
    if (size_t(size) > limitBytes) {
        files.Close(handle);
        return ReadResult::TooLarge;
    }
    out.reserve(size_t(size));
    char buffer[64 * 1024];
    for (;;) {
        const long n = files.Read(handle, buffer, sizeof buffer);
        if (n < 0) {
            error = int(-n);
            files.Close(handle);
            out.clear();
            return ReadResult::Failed;
        }
        if (n == 0)
            break;
        // The file may grow while it is read: the limit holds whatever fstat said.
        if (out.size() + size_t(n) > limitBytes) {
            files.Close(handle);
            out.clear();
            out.shrink_to_fit();
            return ReadResult::TooLarge;
        }
        out.append(buffer, size_t(n));
    }
    files.Close(handle);
    return ReadResult::Read;
}

fs::path PreviousCopyOf(const fs::path& path)
{
    fs::path copy = path;
    copy += ".previous";
    return copy;
}

// Also accepts the plain form without letters, "save.json.tmp". Previous copies and files set
// aside do not match, as they lack the suffix.
bool IsTemporaryOf(const std::string& fileName, const std::string& candidate)
{
    if (candidate == fileName + TemporarySuffix)
        return true;
    // For "save.json" this is 9 + 1 + 8 + 4 = 22. Comparing lengths first keeps the indexing below
    // in bounds.
    const size_t length = fileName.size() + 1 + TemporaryLetters + std::strlen(TemporarySuffix);
    if (candidate.size() != length || candidate.compare(0, fileName.size(), fileName) != 0 ||
        candidate[fileName.size()] != '.' || !candidate.ends_with(TemporarySuffix))
        return false;
    for (size_t i = fileName.size() + 1; i < fileName.size() + 1 + TemporaryLetters; ++i)
        if (!((candidate[i] >= 'a' && candidate[i] <= 'z') || (candidate[i] >= '0' && candidate[i] <= '9')))
            return false;
    return true;
}

bool ReplaceAtomically(SaveFileSystem& files, const fs::path& path, std::string_view text, bool sync,
                       std::string& failure)
{
    return ReplaceAtomically(files, path, std::vector<std::string_view>{text}, sync, failure);
}

bool ReplaceAtomically(SaveFileSystem& files, const fs::path& path, const std::vector<std::string_view>& pieces,
                       bool sync, std::string& failure)
{
    const fs::path folder = path.parent_path();
    const std::string fileName = path.filename().string();
    fs::path temp;
    int handle = -EEXIST;
    // Only a name already taken is worth another try; any other error ends the loop at once.
    for (int attempt = 0; attempt < 8 && handle == -EEXIST; ++attempt) {
        // In the target's own folder, because a rename is atomic only within one file system.
        temp = folder / TemporaryName(fileName);
        handle = files.CreateNew(temp);
    }
    if (handle < 0) {
        failure = "cannot create a temporary file: " + ErrnoText(-handle);
        return false;
    }
    // Expects the negative result and a handle already closed; the target itself is still
    // untouched at this point.
    auto fail = [&](const std::string& what, long error) {
        failure = what + ": " + ErrnoText(int(-error));
        files.Unlink(temp);
        return false;
    };
    for (const std::string_view text : pieces) {
        size_t written = 0;
        // A write may take only part of the text, so it resumes after the bytes accepted. Zero
        // bytes counts as EIO, since retrying could loop forever.
        while (written < text.size()) {
            const long n = files.Write(handle, text.data() + written, text.size() - written);
            if (n <= 0) {
                files.Close(handle);
                return fail("cannot write", n == 0 ? -EIO : n);
            }
            written += size_t(n);
        }
    }
    // Must come before the rename: otherwise a power cut could leave the new name on contents that
    // never reached the disk.
    if (sync) {
        if (const int result = files.Sync(handle); result != 0) {
            files.Close(handle);
            return fail("cannot flush to disk", result);
        }
    }
    // close reports deferred write errors on some file systems (NFS, quota).
    if (const int result = files.Close(handle); result != 0)
        return fail("cannot close", result);

    // The version being replaced becomes the previous copy: a hard link costs no copy, and a crash here
    // leaves the current file as it was. Not being able to keep it is no reason to refuse the write.
    const fs::path previous = PreviousCopyOf(path);
    // A link cannot replace an existing name, so the older copy goes first. On a first save there
    // is nothing to link, and the failure is ignored.
    files.Unlink(previous);
    files.Link(path, previous);

    if (const int result = files.Rename(temp, path); result != 0)
        return fail("cannot replace the file", result);
    // The rename is an entry in the folder, which needs its own flush. The new file is already in
    // place, so a failure here only warns.
    if (sync) {
        if (const int result = files.SyncFolder(folder); result != 0)
            Log::Warning("Save file " + fileName + " was replaced but its folder could not be flushed (" +
                         ErrnoText(-result) + "); a power cut now may bring back the previous version.");
    }
    return true;
}

// Returns the new path, or nothing with error set. Names already taken get "-2" up to "-99"
// appended.
std::optional<fs::path> MoveAside(SaveFileSystem& files, const fs::path& path, bool sync, int& error)
{
    const std::string base =
        path.filename().string() + ".corrupt-" + SaveFormat::FormatFileStamp(std::chrono::system_clock::now());
    for (int attempt = 1; attempt < 100; ++attempt) {
        fs::path target = path.parent_path() / (attempt == 1 ? base : base + "-" + std::to_string(attempt));
        if (files.Exists(target))
            continue;
        if (const int result = files.Rename(path, target); result != 0) {
            error = -result;
            return std::nullopt;
        }
        if (sync)
            files.SyncFolder(path.parent_path());
        return target;
    }
    error = EEXIST;
    return std::nullopt;
}

bool EnsureFolder(SaveFileSystem& files, const fs::path& folder, std::string& failure)
{
    if (const int result = files.MakeFolders(folder); result != 0) {
        failure = "cannot create the data folder " + folder.string() + ": " + ErrnoText(-result);
        return false;
    }
    return true;
}

// Matches by name alone, so call it only while no replacement of the same file is under way.
void RemoveStaleTemporaries(SaveFileSystem& files, const fs::path& path)
{
    const std::string fileName = path.filename().string();
    for (const std::string& name : files.List(path.parent_path()))
        if (IsTemporaryOf(fileName, name))
            files.Unlink(path.parent_path() / name);
}

} // namespace Tindra::Host::SaveIO
