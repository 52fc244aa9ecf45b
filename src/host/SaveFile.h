#pragma once
// The keyed save-file facility: a default file plus named files in the data folder, each a JSON object of
// typed entries ({"type":"int","value":3}). A file is read once, kept in memory, and written through on
// every change with an atomic replace (a new temporary file, flush, fsync, rename, fsync of the folder),
// so a crash at any instant leaves the old or the new file; the replaced version stays beside it as
// "<name>.previous". A file that cannot be parsed is moved aside as "<name>.corrupt-<timestamp>", logged,
// and replaced by its previous copy (or read as empty without one); a file the disk fails to read stays
// where it is and nothing is written over it until it reads. An entry of the wrong type reads as the
// caller's default. A write that fails stays in memory and is retried by the next write that succeeds and
// by FlushAll. No file over MaxFileBytes is read or written.
// File names are plain names, never paths: anything else is refused and logged.
// Encoding: a float keeps its exact 32-bit pattern (its shortest decimal is written beside it for people);
// a date-time is ISO-8601 UTC with milliseconds ("2024-03-05T17:30:00.123Z"), so finer parts are dropped.
// Strings and keys are UTF-8; invalid sequences are replaced by U+FFFD when they are stored.
// Main thread only.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace Tindra::Host {

using DateTime = std::chrono::system_clock::time_point;

enum class SaveValueType
{
    Bool,
    Int,
    Enum,
    Float,
    DateTime,
    String,
    StringList,
    IntList,
    Json
};

class StackedText;

class SaveFile
{
public:
    const std::string& FileName() const { return _fileName; }

    bool HasKey(const std::string& key) const;
    std::optional<SaveValueType> TypeOf(const std::string& key) const;
    void DeleteKey(const std::string& key); // writes through when the key existed
    void DeleteAll();
    std::vector<std::string> Keys() const;

    // Reads answer `fallback` when the key is absent or holds another type.
    bool GetBool(const std::string& key, bool fallback) const;
    int32_t GetInt(const std::string& key, int32_t fallback) const;
    int32_t GetEnum(const std::string& key, int32_t fallback) const; // stored as its integer value
    float GetFloat(const std::string& key, float fallback) const;
    DateTime GetDateTime(const std::string& key, DateTime fallback) const;
    std::string GetString(const std::string& key, const std::string& fallback) const;
    std::optional<std::vector<std::string>> GetStringList(const std::string& key) const;
    std::optional<std::vector<int32_t>> GetIntList(const std::string& key) const;
    std::optional<nlohmann::json> GetJson(const std::string& key) const;
    // The same value read where it is stored, without the copy GetJson makes (the daily deals are some
    // hundred thousand nodes, read at every start): `read` is called with it, and must not keep a
    // reference to it or change this file. False, with `read` not called, where GetJson answers nothing.
    bool ReadJson(const std::string& key, const std::function<void(const nlohmann::json&)>& read) const;

    // Writes replace any value of any type and write the file through. They return false (and log) when
    // the file could not be written; the in-memory value is kept either way.
    bool SetBool(const std::string& key, bool value);
    bool SetInt(const std::string& key, int32_t value);
    bool SetEnum(const std::string& key, int32_t value);
    bool SetFloat(const std::string& key, float value);
    bool SetDateTime(const std::string& key, DateTime value);
    bool SetString(const std::string& key, const std::string& value);
    // The same string, given as a StackedText: only what changed at its top since the last version stored
    // under this key is escaped again, and the file is written from the pieces, so a long string that grows
    // and shrinks at one end costs each write what changed plus the write itself.
    bool SetString(const std::string& key, const StackedText& value);
    bool SetStringList(const std::string& key, const std::vector<std::string>& value);
    bool SetIntList(const std::string& key, const std::vector<int32_t>& value);
    bool SetJson(const std::string& key, const nlohmann::json& value);
    // The same, with every object's members written in the order given, and kept in that order when the
    // file is read and written again; readers see a plain value (members in any order).
    bool SetJson(const std::string& key, const nlohmann::ordered_json& value);

    // Groups several writes into one file write: writes inside the scope only touch memory, and the
    // file is written once when the outermost scope ends.
    class Batch
    {
    public:
        explicit Batch(SaveFile& file);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        SaveFile& _file;
    };

    // Writes what is only in memory: changes inside an open Batch, or kept after a failed write. True when
    // the file now holds every value (or had nothing to write).
    bool Flush();

    struct Impl;
    explicit SaveFile(std::string fileName);
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

private:
    friend class SaveFiles;
    friend class LegacyPrefs;
    struct ReservedName
    {
    };
    SaveFile(std::string fileName, ReservedName); // the legacy file, whose name SaveFiles refuses

    std::string _fileName;
    Impl* _impl;
};

class SaveFileSystem;

class SaveFiles
{
public:
    static constexpr const char* DefaultFileName = "save.json";
    // Far above any file the game writes (the daily deals file keeps three years of days in some 330 KB, a
    // long game's saved text is some hundred KB), and low enough that parsing one stays within a few
    // hundred MB.
    static constexpr size_t MaxFileBytes = size_t(8) << 20;

    // Where the files live. Changing it drops the in-memory files (the next use reads them again).
    static void SetDataFolder(const std::filesystem::path& folder);
    static const std::filesystem::path& DataFolder();

    static SaveFile& Default();
    // A named file; an invalid name (empty, a path separator, "..", a leading dot) answers an in-memory
    // file that is never written, and is logged once.
    // Answers the same object for the same name for the whole run; it is never destroyed.
    static SaveFile& Named(const std::string& fileName);
    // Also refused: control characters, ':', names over 200 bytes, invalid UTF-8, names ending in ".tmp" or
    // ".previous", or holding ".corrupt-" (those are a file's siblings), and the legacy file's name.
    static bool IsValidFileName(const std::string& fileName);
    static bool FileExists(const std::string& fileName); // on disk, in the data folder
    static bool DeleteFile(const std::string& fileName); // drops it from memory and disk; false if it remains

    // Writes every file that holds changes a failed write left in memory (the app calls it when it goes
    // to the background and on exit). True when every file is written.
    static bool FlushAll();

    // A file of the data folder read whole (the older facility's files); nothing when it is not there or
    // cannot be read, with `failure` saying why in the second case. Refused over MaxFileBytes.
    static std::optional<std::string> ReadPlainFile(const std::string& fileName, std::string& failure);

    // The file operations underneath (the disk by default; tests and fuzz targets pass memory).
    // Changing it drops the in-memory files. The object must outlive its use; nullptr = the disk.
    static void SetFileSystem(SaveFileSystem* files);
    static SaveFileSystem& FileSystem();

    // Whether writes fsync (on by default; a benchmark turns it off to show the cost).
    static void SetSync(bool sync);
    static bool Sync();

    // Forget every in-memory file without writing (a relaunch after a simulated crash).
    static void DropAll();
};

// The app's older storage: a read-only preferences file ("legacy_prefs.json" in the data folder, same
// typed-entry format). It is only ever read, and emptied key by key; nothing is written into it.
class LegacyPrefs
{
public:
    static constexpr const char* FileName = "legacy_prefs.json";
    static bool HasKey(const std::string& key);
    static std::optional<SaveValueType> TypeOf(const std::string& key);
    static std::optional<nlohmann::json> RawValue(const std::string& key); // the "value" member
    // The same entries through the typed getters (a float or a date reads as SaveFile::GetFloat does).
    static const SaveFile& Store();
    static void DeleteKey(const std::string& key);
    static void Reload(); // after the data folder changes (SetDataFolder and DropAll also forget it)

private:
    static SaveFile& File();
};

} // namespace Tindra::Host
