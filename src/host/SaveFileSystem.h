#pragma once
// The file operations under the save files, behind one interface so that tests and fuzz targets can run
// the same code in memory (thousands of files a second, no disk) or make any step fail on demand.
// Every call answers a count, a handle or 0 on success and -errno on failure, as the system calls do.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Tindra::Host {

class SaveFileSystem
{
public:
    virtual ~SaveFileSystem() = default;

    // Opens for reading without following a symbolic link in the last component.
    virtual int OpenRead(const std::filesystem::path& path) = 0;
    // Creates a new file for writing; fails with -EEXIST when anything (a file, a link, a folder) is there
    // already, so nothing existing is ever written through.
    virtual int CreateNew(const std::filesystem::path& path) = 0;
    virtual long Read(int handle, char* buffer, size_t size) = 0;
    virtual long Write(int handle, const char* data, size_t size) = 0;
    virtual long Size(int handle) = 0; // bytes; -EINVAL for anything but a regular file
    virtual int Sync(int handle) = 0;
    virtual int Close(int handle) = 0;

    virtual int Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual int Link(const std::filesystem::path& existing, const std::filesystem::path& created) = 0;
    virtual int Unlink(const std::filesystem::path& path) = 0; // never follows a link
    virtual int SyncFolder(const std::filesystem::path& folder) = 0;
    virtual int MakeFolders(const std::filesystem::path& folder) = 0; // 0 when it already is a folder

    virtual bool Exists(const std::filesystem::path& path) = 0;        // anything, a dangling link included
    virtual bool IsRegularFile(const std::filesystem::path& path) = 0; // following links
    virtual std::vector<std::string> List(const std::filesystem::path& folder) = 0; // names, unordered
};

// The real disk.
SaveFileSystem& PosixSaveFileSystem();

// Files kept in memory: what the fuzz targets and the fault tests run on. Folders exist once made (the
// root "/" always does); a hard link shares its file's bytes, as on disk.
class MemorySaveFileSystem : public SaveFileSystem
{
public:
    int OpenRead(const std::filesystem::path& path) override;
    int CreateNew(const std::filesystem::path& path) override;
    long Read(int handle, char* buffer, size_t size) override;
    long Write(int handle, const char* data, size_t size) override;
    long Size(int handle) override;
    int Sync(int handle) override;
    int Close(int handle) override;
    int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    int Link(const std::filesystem::path& existing, const std::filesystem::path& created) override;
    int Unlink(const std::filesystem::path& path) override;
    int SyncFolder(const std::filesystem::path& folder) override;
    int MakeFolders(const std::filesystem::path& folder) override;
    bool Exists(const std::filesystem::path& path) override;
    bool IsRegularFile(const std::filesystem::path& path) override;
    std::vector<std::string> List(const std::filesystem::path& folder) override;

    // Direct access for tests: put a file in place (making its folder), read one back, drop everything.
    void Put(const std::filesystem::path& path, std::string bytes);
    std::optional<std::string> Get(const std::filesystem::path& path) const;
    void Clear();
    size_t OpenHandles() const { return _open.size(); }

private:
    struct OpenFile
    {
        std::shared_ptr<std::string> bytes;
        size_t position = 0;
        bool writable = false;
    };
    static std::string Key(const std::filesystem::path& path);
    bool FolderOf(const std::string& key) const;

    std::map<std::string, std::shared_ptr<std::string>> _files;
    std::set<std::string> _folders{"/"};
    std::map<int, OpenFile> _open;
    int _nextHandle = 3;
};

// Wraps another file system and fails chosen operations, for the fault tests.
class FaultySaveFileSystem : public SaveFileSystem
{
public:
    enum class Fault
    {
        None,
        ShortWrite,   // every write takes only part of what it is given (and succeeds)
        NoSpace,      // a write stores a few bytes, then fails with ENOSPC
        FailedSync,   // fsync of a file fails with EIO
        FailedRename, // rename fails with EIO
        ReadError,    // reading an existing file fails with EIO
        FailedClose   // close reports a deferred write error (EIO)
    };

    explicit FaultySaveFileSystem(SaveFileSystem& inner) : _inner(inner) {}
    void Inject(Fault fault) { _fault = fault; }
    Fault Injected() const { return _fault; }
    int Failures() const { return _failures; } // operations failed on purpose so far

    int OpenRead(const std::filesystem::path& path) override { return _inner.OpenRead(path); }
    int CreateNew(const std::filesystem::path& path) override { return _inner.CreateNew(path); }
    long Read(int handle, char* buffer, size_t size) override;
    long Write(int handle, const char* data, size_t size) override;
    long Size(int handle) override { return _inner.Size(handle); }
    int Sync(int handle) override;
    int Close(int handle) override;
    int Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    int Link(const std::filesystem::path& existing, const std::filesystem::path& created) override
    {
        return _inner.Link(existing, created);
    }
    int Unlink(const std::filesystem::path& path) override { return _inner.Unlink(path); }
    int SyncFolder(const std::filesystem::path& folder) override { return _inner.SyncFolder(folder); }
    int MakeFolders(const std::filesystem::path& folder) override { return _inner.MakeFolders(folder); }
    bool Exists(const std::filesystem::path& path) override { return _inner.Exists(path); }
    bool IsRegularFile(const std::filesystem::path& path) override { return _inner.IsRegularFile(path); }
    std::vector<std::string> List(const std::filesystem::path& folder) override { return _inner.List(folder); }

private:
    SaveFileSystem& _inner;
    Fault _fault = Fault::None;
    int _failures = 0;
    std::set<int> _full; // handles that have had their last bytes under NoSpace
};

} // namespace Tindra::Host
