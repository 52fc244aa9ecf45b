// The three file systems under the save files: the real disk, memory, and memory (or disk) that fails on
// demand.
#include "host/SaveFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tindra::Host {

namespace fs = std::filesystem;

namespace {

// Turns the errno of the call that just failed into the negative result the interface promises,
// such as -2 for ENOENT. Call it straight after the failing call, since a later library call may
// overwrite errno.
int Failed()
{
    return -errno;
}

class PosixFileSystem final : public SaveFileSystem
{
  public:
    // The path is opened without a check first; what kind of thing was opened is settled by Size
    // on the handle itself, so a swap of the name in between cannot matter.
    int OpenRead(const fs::path& path) override
    {
        // O_NONBLOCK: a FIFO planted under a file's name must not hang the start; it is refused by Size.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        return fd < 0 ? Failed() : fd;
    }

    int CreateNew(const fs::path& path) override
    {
        // O_EXCL makes the existence test and the creation one step, so two creators of the same
        // name cannot both succeed. The mode 0644 is still narrowed by the process umask.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        return fd < 0 ? Failed() : fd;
    }

    long Read(int handle, char* buffer, size_t size) override
    {
        // A signal can interrupt the call before any byte moves; that is retried here and callers
        // never see EINTR. A result of 0 is the end of the file.
        for (;;) {
            const ssize_t n = ::read(handle, buffer, size);
            if (n >= 0)
                return long(n);
            if (errno != EINTR)
                return Failed();
        }
    }

    long Write(int handle, const char* data, size_t size) override
    {
        for (;;) {
            // May store fewer bytes than asked and still succeed, so a caller has to go on from
            // the returned count.
            const ssize_t n = ::write(handle, data, size);
            if (n >= 0)
                return long(n);
            if (errno != EINTR)
                return Failed();
        }
    }

    long Size(int handle) override
    {
        struct stat info
        {
        };
        if (::fstat(handle, &info) != 0)
            return Failed();
        // Folders, FIFOs and devices open without an error in OpenRead, and this is where they are
        // turned away.
        return S_ISREG(info.st_mode) ? long(info.st_size) : -EINVAL;
    }

    int Sync(int handle) override { return ::fsync(handle) == 0 ? 0 : Failed(); }
    // Not retried on EINTR, unlike Read and Write: on Linux the descriptor is already released by
    // then, and its number may belong to another file.
    int Close(int handle) override { return ::close(handle) == 0 ? 0 : Failed(); }

    int Rename(const fs::path& from, const fs::path& to) override
    {
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : Failed();
    }

    int Link(const fs::path& existing, const fs::path& created) override
    {
        // linkat without AT_SYMLINK_FOLLOW links a symbolic link itself, never what it points to.
        return ::linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, created.c_str(), 0) == 0 ? 0 : Failed();
    }

    int Unlink(const fs::path& path) override { return ::unlink(path.c_str()) == 0 ? 0 : Failed(); }

    int SyncFolder(const fs::path& folder) override
    {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return Failed();
        // Some file systems cannot flush a folder; that is not a failure of ours.
        const int result = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP ? 0 : Failed();
        ::close(fd);
        // The result is worked out before the close, which could change errno.
        return result;
    }

    int MakeFolders(const fs::path& folder) override
    {
        std::error_code ec;
        // Follows links, so a symbolic link to a folder counts as the folder.
        if (fs::is_directory(folder, ec))
            return 0;
        fs::create_directories(folder, ec);
        if (ec)
            return -ec.value();
        // Asks again after creating, so that 0 is returned only when a folder is really there.
        return fs::is_directory(folder, ec) ? 0 : -ENOTDIR;
    }

    bool Exists(const fs::path& path) override
    {
        struct stat info
        {
        };
        // lstat looks at the name itself, which is why a dangling link counts. A failed lookup for
        // whatever reason, a forbidden folder included, reads as absent.
        return ::lstat(path.c_str(), &info) == 0;
    }

    bool IsRegularFile(const fs::path& path) override
    {
        std::error_code ec;
        return fs::is_regular_file(path, ec);
    }

    std::vector<std::string> List(const fs::path& folder) override
    {
        std::vector<std::string> names;
        DIR* dir = ::opendir(folder.c_str());
        // A folder that cannot be opened gives the same empty list as an empty one.
        if (dir == nullptr)
            return names;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
        return names;
    }
};

} // namespace

SaveFileSystem& PosixSaveFileSystem()
{
    // Never destroyed, so that static objects torn down after main can still use it.
    static PosixFileSystem* posix = new PosixFileSystem;
    return *posix;
}

// ---------------------------------------------------------------------------------------------------------
// Memory
// ---------------------------------------------------------------------------------------------------------

std::string MemorySaveFileSystem::Key(const fs::path& path)
{
    // One spelling per file, as the maps compare plain strings: "/a//b/../c/" becomes "/a/c/" and
    // then "/a/c". The size test keeps the root "/" from becoming empty.
    std::string key = path.lexically_normal().string();
    while (key.size() > 1 && key.back() == '/')
        key.pop_back();
    return key;
}

bool MemorySaveFileSystem::FolderOf(const std::string& key) const
{
    return _folders.contains(Key(fs::path(key).parent_path()));
}

int MemorySaveFileSystem::OpenRead(const fs::path& path)
{
    const std::string key = Key(path);
    const auto it = _files.find(key);
    if (it == _files.end() && !_folders.contains(key))
        return -ENOENT;
    if (it == _files.end()) {
        _open.emplace(_nextHandle, OpenFile{}); // a folder: opens, but has no size and no bytes
        return _nextHandle++;
    }
    // The handle shares the bytes, not the name: after a rename over this file or an unlink it
    // goes on reading the old contents, as on disk.
    _open.emplace(_nextHandle, OpenFile{it->second, 0, false});
    return _nextHandle++;
}

int MemorySaveFileSystem::CreateNew(const fs::path& path)
{
    const std::string key = Key(path);
    if (_files.contains(key) || _folders.contains(key))
        return -EEXIST;
    // A missing parent is an error, as on disk; only MakeFolders and Put create folders.
    if (!FolderOf(key))
        return -ENOENT;
    auto bytes = std::make_shared<std::string>();
    _files.emplace(key, bytes);
    _open.emplace(_nextHandle, OpenFile{bytes, 0, true});
    return _nextHandle++;
}

long MemorySaveFileSystem::Read(int handle, char* buffer, size_t size)
{
    const auto it = _open.find(handle);
    if (it == _open.end() || it->second.writable)
        return -EBADF;
    if (!it->second.bytes)
        return -EISDIR;
    OpenFile& file = it->second;
    // Clamped to what is left: with 10 bytes, position 8 and size 4, n is min(4, 10 - 8) = 2, and
    // the next read returns 0 for the end.
    const size_t n = std::min(size, file.bytes->size() - std::min(file.position, file.bytes->size()));
    std::copy_n(file.bytes->data() + file.position, n, buffer);
    file.position += n;
    return long(n);
}

long MemorySaveFileSystem::Write(int handle, const char* data, size_t size)
{
    const auto it = _open.find(handle);
    if (it == _open.end() || !it->second.writable)
        return -EBADF;
    // Appending is enough, because a writable handle comes only from CreateNew and starts on an
    // empty file.
    it->second.bytes->append(data, size);
    return long(size);
}

long MemorySaveFileSystem::Size(int handle)
{
    const auto it = _open.find(handle);
    if (it == _open.end())
        return -EBADF;
    return it->second.bytes ? long(it->second.bytes->size()) : -EINVAL;
}

int MemorySaveFileSystem::Sync(int handle)
{
    return _open.contains(handle) ? 0 : -EBADF;
}

int MemorySaveFileSystem::Close(int handle)
{
    return _open.erase(handle) == 1 ? 0 : -EBADF;
}

int MemorySaveFileSystem::Rename(const fs::path& from, const fs::path& to)
{
    const std::string source = Key(from), target = Key(to);
    const auto it = _files.find(source);
    if (it == _files.end())
        return _folders.contains(source) ? -EXDEV : -ENOENT; // folders are never renamed by the save files
    if (_folders.contains(target))
        return -EISDIR;
    if (!FolderOf(target))
        return -ENOENT;
    // Takes its own reference first, because the erase destroys the map entry that holds the
    // bytes.
    auto bytes = it->second;
    _files.erase(it);
    // Replaces the target's pointer rather than its bytes, so a hard link made to the old target
    // keeps the old version.
    _files[target] = std::move(bytes);
    return 0;
}

int MemorySaveFileSystem::Link(const fs::path& existing, const fs::path& created)
{
    const std::string source = Key(existing), target = Key(created);
    const auto it = _files.find(source);
    if (it == _files.end())
        return _folders.contains(source) ? -EPERM : -ENOENT;
    if (_files.contains(target) || _folders.contains(target))
        return -EEXIST;
    if (!FolderOf(target))
        return -ENOENT;
    _files.emplace(target, it->second);
    return 0;
}

int MemorySaveFileSystem::Unlink(const fs::path& path)
{
    const std::string key = Key(path);
    if (_folders.contains(key))
        return -EISDIR;
    // Drops one name only; the bytes live on while another link or an open handle shares them.
    return _files.erase(key) == 1 ? 0 : -ENOENT;
}

int MemorySaveFileSystem::SyncFolder(const fs::path& folder)
{
    return _folders.contains(Key(folder)) ? 0 : -ENOENT;
}

int MemorySaveFileSystem::MakeFolders(const fs::path& folder)
{
    fs::path partial;
    // Walks down from the root: "/a/b" adds "/", "/a" and "/a/b". If a part turns out to be a
    // file, the folders above it stay made.
    for (const fs::path& part : fs::path(Key(folder))) {
        partial /= part;
        const std::string key = Key(partial);
        if (_files.contains(key))
            return -ENOTDIR;
        _folders.insert(key);
    }
    return 0;
}

bool MemorySaveFileSystem::Exists(const fs::path& path)
{
    const std::string key = Key(path);
    return _files.contains(key) || _folders.contains(key);
}

bool MemorySaveFileSystem::IsRegularFile(const fs::path& path)
{
    return _files.contains(Key(path));
}

std::vector<std::string> MemorySaveFileSystem::List(const fs::path& folder)
{
    std::vector<std::string> names;
    const std::string key = Key(folder);
    auto collect = [&](const std::string& entry) {
        // The first test matters for the root, whose parent path is itself and which would
        // otherwise be listed as its own child.
        if (entry != key && Key(fs::path(entry).parent_path()) == key)
            names.push_back(fs::path(entry).filename().string());
    };
    for (const auto& [entry, bytes] : _files)
        collect(entry);
    for (const auto& entry : _folders)
        collect(entry);
    return names;
}

void MemorySaveFileSystem::Put(const fs::path& path, std::string bytes)
{
    MakeFolders(path.parent_path());
    // Installs a new string instead of changing the old one, so earlier hard links and open
    // handles keep what they had.
    _files[Key(path)] = std::make_shared<std::string>(std::move(bytes));
}

std::optional<std::string> MemorySaveFileSystem::Get(const fs::path& path) const
{
    const auto it = _files.find(Key(path));
    if (it == _files.end())
        return std::nullopt;
    return *it->second;
}

void MemorySaveFileSystem::Clear()
{
    _files.clear();
    // The root has to come back, or nothing could be created directly under it. _nextHandle runs
    // on, so a handle from before the clear gives -EBADF instead of reaching a newer file.
    _folders = {"/"};
    _open.clear();
}

// ---------------------------------------------------------------------------------------------------------
// Faults
// ---------------------------------------------------------------------------------------------------------

long FaultySaveFileSystem::Read(int handle, char* buffer, size_t size)
{
    // Fails before the inner system is asked, so the buffer and the position stay as they were.
    if (_fault == Fault::ReadError) {
        ++_failures;
        return -EIO;
    }
    return _inner.Read(handle, buffer, size);
}

long FaultySaveFileSystem::Write(int handle, const char* data, size_t size)
{
    switch (_fault) {
    case Fault::ShortWrite:
        // Half, rounded down, but never 0 for a non-empty write, so a caller that loops still
        // finishes: 5 bytes go as 2, 1, 1, 1. Not counted in _failures, since the write succeeds.
        return _inner.Write(handle, data, size > 1 ? size / 2 : size);
    case Fault::NoSpace:
        // What fits goes in, as on a filling disk: a short count first, then ENOSPC.
        if (_full.contains(handle)) {
            ++_failures;
            return -ENOSPC;
        }
        _full.insert(handle);
        // At most 7 bytes on the handle's first write; every later write on it fails until it is
        // closed.
        return _inner.Write(handle, data, std::min<size_t>(size, 7));
    default:
        return _inner.Write(handle, data, size);
    }
}

int FaultySaveFileSystem::Sync(int handle)
{
    if (_fault == Fault::FailedSync) {
        ++_failures;
        return -EIO;
    }
    return _inner.Sync(handle);
}

int FaultySaveFileSystem::Close(int handle)
{
    // Forgotten at close because the inner system may give the same number to another file, which
    // must get its own first write.
    _full.erase(handle);
    const int result = _inner.Close(handle);
    // The inner handle is closed first, so the injected error leaks nothing. An error of the inner
    // system's own is passed on uncounted.
    if (_fault == Fault::FailedClose && result == 0) {
        ++_failures;
        return -EIO;
    }
    return result;
}

int FaultySaveFileSystem::Rename(const fs::path& from, const fs::path& to)
{
    // The inner rename is not tried, so both names stay as they were, as the caller's cleanup
    // expects after a failed rename.
    if (_fault == Fault::FailedRename) {
        ++_failures;
        return -EIO;
    }
    return _inner.Rename(from, to);
}

} // namespace Tindra::Host
