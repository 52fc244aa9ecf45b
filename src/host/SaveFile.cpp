// Save files: the typed-entry encoding, the load (with moving an unreadable file aside), the atomic
// write-through, the registry of named files and the legacy preferences file.
//
// Sections:
//   1. Text helpers (UTF-8 repair, nesting depth, timestamps)
//   2. Entry encoding: one function pair per value type
//   3. File I/O: read whole, atomic replace, move aside
//   4. Registry state shared by SaveFiles and LegacyPrefs
//   5. SaveFile
//   6. SaveFiles
//   7. LegacyPrefs
//
// Everything here runs on the main thread; there is no locking.
#include "host/SaveFile.h"

#include "host/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace Tindra::Host {

using Json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------------------------------------
// 1. Text helpers
// ---------------------------------------------------------------------------------------------------------

// JSON text carries UTF-8 only. Keys and strings are arbitrary bytes to the caller, so invalid sequences
// are replaced by U+FFFD when they enter the store: memory and disk then hold the same text, and the
// value reads back the same after a relaunch as before it.
size_t Utf8SequenceLength(std::string_view text, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte (rejects overlongs, surrogates)
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    if (byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    return length;
}

bool IsValidUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8SequenceLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string RepairUtf8(std::string_view text)
{
    std::string repaired;
    repaired.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            repaired += "\xEF\xBF\xBD";
            ++i;
        } else {
            repaired.append(text.substr(i, length));
            i += length;
        }
    }
    return repaired;
}

// Serialising and copying a parsed value recurse once per nesting level, so a hostile or damaged file
// with thousands of nested brackets would exhaust the stack. Our own writer never nests this deep.
constexpr int MaxNestingDepth = 200;

// Bracket depth of JSON text, ignoring brackets inside strings. Malformed text gives some number; the
// parser rejects it afterwards anyway.
bool NestsTooDeep(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxNestingDepth)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

bool NestsTooDeep(const Json& value, int depth = 0)
{
    if (depth > MaxNestingDepth)
        return true;
    if (value.is_structured())
        for (const auto& child : value)
            if (NestsTooDeep(child, depth + 1))
                return true;
    return false;
}

// Object keys and strings of a caller's JSON value, repaired as above.
void RepairUtf8(Json& value)
{
    if (value.is_string()) {
        auto& text = value.get_ref<std::string&>();
        if (!IsValidUtf8(text))
            text = RepairUtf8(text);
    } else if (value.is_array()) {
        for (auto& child : value)
            RepairUtf8(child);
    } else if (value.is_object()) {
        Json repaired = Json::object();
        for (auto& [key, child] : value.items()) {
            RepairUtf8(child);
            repaired[IsValidUtf8(key) ? key : RepairUtf8(key)] = std::move(child);
        }
        value = std::move(repaired);
    }
}

using Milliseconds = std::chrono::duration<int64_t, std::milli>;

struct CivilTime
{
    int year, month, day, hour, minute, second, millisecond;
};

CivilTime ToCivil(DateTime time)
{
    const auto ms = std::chrono::floor<Milliseconds>(time.time_since_epoch());
    const auto days = std::chrono::floor<std::chrono::days>(ms);
    const std::chrono::year_month_day date{std::chrono::sys_days{days}};
    int64_t rest = (ms - days).count();
    CivilTime civil{};
    civil.year = static_cast<int>(date.year());
    civil.month = static_cast<int>(static_cast<unsigned>(date.month()));
    civil.day = static_cast<int>(static_cast<unsigned>(date.day()));
    civil.millisecond = static_cast<int>(rest % 1000);
    rest /= 1000;
    civil.second = static_cast<int>(rest % 60);
    rest /= 60;
    civil.minute = static_cast<int>(rest % 60);
    civil.hour = static_cast<int>(rest / 60);
    return civil;
}

// "2024-03-05T17:30:00.123Z": ISO-8601 in UTC, millisecond precision (finer parts are dropped).
std::string FormatIsoUtc(DateTime time)
{
    const CivilTime c = ToCivil(time);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", c.year, c.month, c.day, c.hour, c.minute,
                  c.second, c.millisecond);
    return text;
}

// The compact form used in file names: "20240305T173000.123Z".
std::string FormatFileStamp(DateTime time)
{
    const CivilTime c = ToCivil(time);
    char text[40];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d.%03dZ", c.year, c.month, c.day, c.hour, c.minute,
                  c.second, c.millisecond);
    return text;
}

// Reads what FormatIsoUtc writes; the fraction may have 0 to 9 digits. Rejects dates that do not exist
// and instants the clock cannot represent.
std::optional<DateTime> ParseIsoUtc(std::string_view text)
{
    size_t at = 0;
    auto number = [&](size_t digits, int& out) {
        if (at + digits > text.size())
            return false;
        out = 0;
        for (size_t i = 0; i < digits; ++i) {
            const char c = text[at + i];
            if (c < '0' || c > '9')
                return false;
            out = out * 10 + (c - '0');
        }
        at += digits;
        return true;
    };
    auto literal = [&](char c) {
        if (at >= text.size() || text[at] != c)
            return false;
        ++at;
        return true;
    };
    int year, month, day, hour, minute, second;
    if (!number(4, year) || !literal('-') || !number(2, month) || !literal('-') || !number(2, day) ||
        !literal('T') || !number(2, hour) || !literal(':') || !number(2, minute) || !literal(':') ||
        !number(2, second))
        return std::nullopt;
    int millisecond = 0;
    if (literal('.')) {
        size_t digits = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            if (digits < 3)
                millisecond = millisecond * 10 + (text[at] - '0');
            ++digits;
            ++at;
        }
        if (digits == 0 || digits > 9)
            return std::nullopt;
        for (size_t i = digits; i < 3; ++i)
            millisecond *= 10;
    }
    if (!literal('Z') || at != text.size())
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    if (!date.ok() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const Milliseconds ms = std::chrono::sys_days{date}.time_since_epoch() + std::chrono::hours{hour} +
                            std::chrono::minutes{minute} + std::chrono::seconds{second} + Milliseconds{millisecond};
    // The system clock counts nanoseconds on most platforms: about the years 1678 to 2262.
    const auto limit = std::chrono::duration_cast<Milliseconds>(DateTime::duration::max());
    if (ms > limit || ms < -limit)
        return std::nullopt;
    return DateTime{std::chrono::duration_cast<DateTime::duration>(ms)};
}

// ---------------------------------------------------------------------------------------------------------
// 2. Entry encoding
// ---------------------------------------------------------------------------------------------------------

struct TypeName
{
    SaveValueType type;
    const char* name;
};

constexpr TypeName TypeNames[] = {
    {SaveValueType::Bool, "bool"},         {SaveValueType::Int, "int"},
    {SaveValueType::Enum, "enum"},         {SaveValueType::Float, "float"},
    {SaveValueType::DateTime, "datetime"}, {SaveValueType::String, "string"},
    {SaveValueType::StringList, "stringlist"}, {SaveValueType::IntList, "intlist"},
    {SaveValueType::Json, "json"},
};

const char* NameOf(SaveValueType type)
{
    for (const auto& entry : TypeNames)
        if (entry.type == type)
            return entry.name;
    return "json";
}

std::optional<SaveValueType> DeclaredType(const Json& entry)
{
    if (!entry.is_object())
        return std::nullopt;
    const auto type = entry.find("type");
    if (type == entry.end() || !type->is_string())
        return std::nullopt;
    const auto& name = type->get_ref<const std::string&>();
    for (const auto& known : TypeNames)
        if (name == known.name)
            return known.type;
    return std::nullopt;
}

const Json* ValueOf(const Json& entry)
{
    if (!entry.is_object())
        return nullptr;
    const auto value = entry.find("value");
    return value == entry.end() ? nullptr : &*value;
}

Json MakeEntry(SaveValueType type, Json value)
{
    return Json{{"type", NameOf(type)}, {"value", std::move(value)}};
}

std::optional<int32_t> DecodeInt32(const Json& value)
{
    if (value.is_number_unsigned()) {
        const auto n = value.get<uint64_t>();
        if (n <= static_cast<uint64_t>(INT32_MAX))
            return static_cast<int32_t>(n);
    } else if (value.is_number_integer()) {
        const auto n = value.get<int64_t>();
        if (n >= INT32_MIN && n <= INT32_MAX)
            return static_cast<int32_t>(n);
    }
    return std::nullopt;
}

// A float is written twice: "value" as the shortest decimal that reads back to the same float, for people
// reading the file, and "bits" as its IEEE-754 pattern, which is what a read uses. The pattern also keeps
// infinities and NaNs, which JSON numbers cannot carry ("value" is then null).
Json EncodeFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Json decimal = nullptr;
    if (std::isfinite(value)) {
        char text[32];
        const auto written = std::to_chars(text, text + sizeof text, value);
        double widened = value;
        std::from_chars(text, written.ptr, widened);
        decimal = widened;
    }
    Json entry = MakeEntry(SaveValueType::Float, std::move(decimal));
    entry["bits"] = bits;
    return entry;
}

std::optional<float> DecodeFloat(const Json& entry)
{
    const auto bits = entry.find("bits");
    if (bits != entry.end()) {
        if (!bits->is_number_unsigned() || bits->get<uint64_t>() > UINT32_MAX)
            return std::nullopt;
        const auto pattern = static_cast<uint32_t>(bits->get<uint64_t>());
        float value;
        std::memcpy(&value, &pattern, sizeof value);
        return value;
    }
    // A hand-written entry without the pattern: the nearest float to the decimal.
    const Json* value = ValueOf(entry);
    if (value == nullptr || !value->is_number())
        return std::nullopt;
    // JSON text has no infinities, and writing one back would give null: refused like any bad value.
    const double wide = value->get<double>();
    if (!std::isfinite(wide) || std::fabs(wide) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(wide);
}

template <typename T> std::optional<T> Decode(const Json& entry);

template <> std::optional<bool> Decode<bool>(const Json& entry)
{
    const Json* value = ValueOf(entry);
    if (value == nullptr || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

template <> std::optional<int32_t> Decode<int32_t>(const Json& entry)
{
    const Json* value = ValueOf(entry);
    return value == nullptr ? std::nullopt : DecodeInt32(*value);
}

template <> std::optional<float> Decode<float>(const Json& entry) { return DecodeFloat(entry); }

template <> std::optional<DateTime> Decode<DateTime>(const Json& entry)
{
    const Json* value = ValueOf(entry);
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return ParseIsoUtc(value->get_ref<const std::string&>());
}

template <> std::optional<std::string> Decode<std::string>(const Json& entry)
{
    const Json* value = ValueOf(entry);
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

template <> std::optional<std::vector<std::string>> Decode<std::vector<std::string>>(const Json& entry)
{
    const Json* value = ValueOf(entry);
    if (value == nullptr || !value->is_array())
        return std::nullopt;
    std::vector<std::string> list;
    list.reserve(value->size());
    for (const auto& item : *value) {
        if (!item.is_string())
            return std::nullopt;
        list.push_back(item.get<std::string>());
    }
    return list;
}

template <> std::optional<std::vector<int32_t>> Decode<std::vector<int32_t>>(const Json& entry)
{
    const Json* value = ValueOf(entry);
    if (value == nullptr || !value->is_array())
        return std::nullopt;
    std::vector<int32_t> list;
    list.reserve(value->size());
    for (const auto& item : *value) {
        const auto n = DecodeInt32(item);
        if (!n)
            return std::nullopt;
        list.push_back(*n);
    }
    return list;
}

template <> std::optional<Json> Decode<Json>(const Json& entry)
{
    const Json* value = ValueOf(entry);
    if (value == nullptr)
        return std::nullopt;
    return *value;
}

// Whether an entry is one this build can read: a known type and a value of that type.
bool IsReadable(const Json& entry)
{
    const auto type = DeclaredType(entry);
    if (!type)
        return false;
    switch (*type) {
    case SaveValueType::Bool:
        return Decode<bool>(entry).has_value();
    case SaveValueType::Int:
    case SaveValueType::Enum:
        return Decode<int32_t>(entry).has_value();
    case SaveValueType::Float:
        return Decode<float>(entry).has_value();
    case SaveValueType::DateTime:
        return Decode<DateTime>(entry).has_value();
    case SaveValueType::String:
        return Decode<std::string>(entry).has_value();
    case SaveValueType::StringList:
        return Decode<std::vector<std::string>>(entry).has_value();
    case SaveValueType::IntList:
        return Decode<std::vector<int32_t>>(entry).has_value();
    case SaveValueType::Json:
        return ValueOf(entry) != nullptr;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// 3. File I/O
// ---------------------------------------------------------------------------------------------------------

std::string ErrnoText(int error) { return std::strerror(error); }

enum class ReadResult
{
    Missing,
    Read,
    Failed
};

ReadResult ReadWholeFile(const fs::path& path, std::string& out, int& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        // ENOTDIR: the data folder itself is missing behind a file of that name; nothing to read either.
        return error == ENOENT || error == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    }
    out.clear();
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            ::close(fd);
            return ReadResult::Failed;
        }
        if (n == 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadResult::Read;
}

// Flushes a folder's entry list, which is what makes a rename or unlink durable. Some file systems do not
// support it on folders; that is not a failure of ours.
bool SyncFolder(const fs::path& folder, int& error)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    error = errno;
    ::close(fd);
    return ok;
}

// Writes `text` to "<path>.tmp", flushes it to the disk, renames it over `path` and flushes the folder.
// Before the rename the old file is untouched; rename is atomic, so a reader (or a relaunch after a crash)
// sees the old file or the new one, never a mix. On failure the temp file is removed.
bool ReplaceAtomically(const fs::path& path, const std::string& text, bool sync, std::string& failure)
{
    fs::path temp = path;
    temp += ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        failure = "cannot create " + temp.filename().string() + ": " + ErrnoText(errno);
        return false;
    }
    auto fail = [&](const std::string& what, int error) {
        failure = what + ": " + ErrnoText(error);
        ::unlink(temp.c_str());
        return false;
    };
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            return fail("cannot write", error);
        }
        written += static_cast<size_t>(n);
    }
    if (sync && ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return fail("cannot flush to disk", error);
    }
    // close reports deferred write errors on some file systems (NFS, quota).
    if (::close(fd) != 0)
        return fail("cannot close", errno);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return fail("cannot replace the file", errno);
    int error = 0;
    if (sync && !SyncFolder(path.parent_path(), error))
        Log::Warning("Save file " + path.filename().string() + " was replaced but its folder could not be flushed (" +
                     ErrnoText(error) + "); a power cut now may bring back the previous version.");
    return true;
}

// Renames an unreadable file to "<name>.corrupt-<UTC time>" beside it, so that nothing is ever lost and
// someone can look at it later. Answers the new name, or nothing when the rename failed.
std::optional<fs::path> MoveAside(const fs::path& path, bool sync, int& error)
{
    const std::string base =
        path.filename().string() + ".corrupt-" + FormatFileStamp(std::chrono::system_clock::now());
    for (int attempt = 1; attempt < 100; ++attempt) {
        fs::path target = path.parent_path() / (attempt == 1 ? base : base + "-" + std::to_string(attempt));
        std::error_code ec;
        if (fs::symlink_status(target, ec).type() != fs::file_type::not_found)
            continue;
        if (::rename(path.c_str(), target.c_str()) != 0) {
            error = errno;
            return std::nullopt;
        }
        int syncError = 0;
        if (sync)
            SyncFolder(path.parent_path(), syncError);
        return target;
    }
    error = EEXIST;
    return std::nullopt;
}

bool EnsureFolder(const fs::path& folder, std::string& failure)
{
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder)) {
        failure = "cannot create the data folder " + folder.string() + (ec ? ": " + ec.message() : "");
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// 4. Registry state
// ---------------------------------------------------------------------------------------------------------

struct SaveFile::Impl
{
    std::string fileName;
    bool memoryOnly = false;

    bool loaded = false;
    Json entries = Json::object(); // key -> entry, as read; unreadable entries are kept as they were
    // Each entry's line of the file, kept between writes: a setting written next to a large saved game
    // would otherwise pay for escaping the whole saved game again.
    std::map<std::string, std::string> lines;
    fs::path path;                 // fixed when the file is loaded
    // The file on disk could not be read and could not be moved aside either: writing would destroy it.
    bool blockedByUnreadableFile = false;

    int batchDepth = 0;
    bool dirty = false;        // memory holds changes the file does not
    bool failureLogged = false; // one log line per run of failed writes

    void Reset()
    {
        loaded = false;
        entries = Json::object();
        lines.clear();
        path.clear();
        blockedByUnreadableFile = false;
        dirty = false;
        failureLogged = false;
    }

    void EnsureLoaded();
    void Load();
    std::string Serialize();
    void Erase(const std::string& key)
    {
        entries.erase(key);
        lines.erase(key);
    }
    bool TryMoveAside(const std::string& reason);
    const Json* Find(const std::string& key) const;
    bool Store(const std::string& key, Json entry);
    bool WriteThrough();
    bool WriteNow();
};

namespace {

struct Registry
{
    fs::path folder;
    bool folderChosen = false;
    bool sync = true;
    std::vector<SaveFile::Impl*> live; // every SaveFile, so that a folder change or a drop reaches all
    std::map<std::string, std::unique_ptr<SaveFile>> named;
    std::unique_ptr<SaveFile> legacy;
};

// Never destroyed: a SaveFile that outlives the static destructors at exit must still find it.
Registry& State()
{
    static Registry* registry = new Registry;
    return *registry;
}

void ForgetEverything()
{
    for (SaveFile::Impl* impl : State().live)
        impl->Reset();
}

// Keys are used as given, except for invalid UTF-8, which JSON cannot hold (see RepairUtf8).
template <typename F> decltype(auto) WithKey(const std::string& key, F&& use)
{
    if (IsValidUtf8(key))
        return use(key);
    const std::string repaired = RepairUtf8(key);
    return use(repaired);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// 5. SaveFile
// ---------------------------------------------------------------------------------------------------------

void SaveFile::Impl::EnsureLoaded()
{
    if (!loaded)
        Load();
}

void SaveFile::Impl::Load()
{
    loaded = true;
    entries = Json::object();
    lines.clear();
    if (memoryOnly)
        return;
    path = SaveFiles::DataFolder() / fileName;

    std::string text;
    int error = 0;
    switch (ReadWholeFile(path, text, error)) {
    case ReadResult::Missing:
        return;
    case ReadResult::Failed:
        TryMoveAside("could not be read (" + ErrnoText(error) + ")");
        return;
    case ReadResult::Read:
        break;
    }
    if (NestsTooDeep(std::string_view{text})) {
        TryMoveAside("nests deeper than " + std::to_string(MaxNestingDepth) + " levels");
        return;
    }
    Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        TryMoveAside(text.empty() ? "is empty" : "is not valid JSON");
        return;
    }
    if (!parsed.is_object()) {
        TryMoveAside("does not hold a JSON object");
        return;
    }
    entries = std::move(parsed);

    std::string unreadable;
    int count = 0;
    for (const auto& [key, entry] : entries.items()) {
        if (IsReadable(entry))
            continue;
        if (++count <= 5)
            unreadable += (count > 1 ? ", \"" : "\"") + key + "\"";
    }
    if (count > 0)
        Log::Warning("Save file " + fileName + ": " + std::to_string(count) +
                     " entries have an unknown type or a malformed value and read as their defaults (" + unreadable +
                     (count > 5 ? ", ..." : "") + "); they are kept as they are.");
}

bool SaveFile::Impl::TryMoveAside(const std::string& reason)
{
    int error = 0;
    const auto moved = MoveAside(path, SaveFiles::Sync(), error);
    if (moved) {
        blockedByUnreadableFile = false;
        Log::Error("Save file " + fileName + " " + reason + "; it was moved aside as " + moved->filename().string() +
                   " and the game starts from empty values.");
        return true;
    }
    if (!blockedByUnreadableFile)
        Log::Error("Save file " + fileName + " " + reason + " and could not be moved aside (" + ErrnoText(error) +
                   "); its values read as defaults and changes stay in memory so that it is not overwritten.");
    blockedByUnreadableFile = true;
    return false;
}

const Json* SaveFile::Impl::Find(const std::string& key) const
{
    const auto it = entries.find(key);
    return it == entries.end() ? nullptr : &*it;
}

bool SaveFile::Impl::Store(const std::string& key, Json entry)
{
    EnsureLoaded();
    WithKey(key, [&](const std::string& k) {
        entries[k] = std::move(entry);
        lines.erase(k);
    });
    dirty = true;
    return WriteThrough();
}

// One entry per line, sorted by key: {"key": {"type":"int","value":3}, ...}.
std::string SaveFile::Impl::Serialize()
{
    size_t size = 4;
    for (const auto& [key, entry] : entries.items()) {
        auto line = lines.find(key);
        if (line == lines.end()) {
            // The replace handler only guards against invalid UTF-8 in hand-made values; stored text is
            // already valid (see RepairUtf8).
            std::string text = Json(key).dump(-1, ' ', false, Json::error_handler_t::replace) + ": " +
                               entry.dump(-1, ' ', false, Json::error_handler_t::replace);
            line = lines.emplace(key, std::move(text)).first;
        }
        size += line->second.size() + 3;
    }
    std::string text;
    text.reserve(size);
    text += '{';
    bool first = true;
    for (const auto& [key, entry] : entries.items()) {
        text += first ? "\n" : ",\n";
        text += lines.at(key);
        first = false;
    }
    text += "\n}\n";
    return text;
}

bool SaveFile::Impl::WriteThrough()
{
    if (batchDepth > 0)
        return !memoryOnly;
    return WriteNow();
}

bool SaveFile::Impl::WriteNow()
{
    if (memoryOnly)
        return false;
    EnsureLoaded();
    // The folder may have become writable since: try again to put the unreadable file out of the way.
    if (blockedByUnreadableFile && !TryMoveAside("could not be read"))
        return false;
    std::string failure;
    const std::string text = Serialize();
    if (EnsureFolder(path.parent_path(), failure) && ReplaceAtomically(path, text, SaveFiles::Sync(), failure)) {
        dirty = false;
        if (failureLogged)
            Log::Info("Save file " + fileName + " is written again.");
        failureLogged = false;
        return true;
    }
    if (!failureLogged)
        Log::Error("Save file " + fileName + " could not be written (" + failure +
                   "); the previous file is intact and the change is kept in memory until a later write succeeds.");
    failureLogged = true;
    return false;
}

SaveFile::SaveFile(std::string fileName) : SaveFile(std::move(fileName), ReservedName{})
{
    if (!SaveFiles::IsValidFileName(_fileName)) {
        _impl->memoryOnly = true;
        Log::Error("Save file name \"" + RepairUtf8(_fileName) +
                   "\" is not a plain file name; its values are kept in memory only and never written.");
    }
}

SaveFile::SaveFile(std::string fileName, ReservedName) : _fileName(std::move(fileName)), _impl(new Impl)
{
    _impl->fileName = _fileName;
    State().live.push_back(_impl);
}

SaveFile::~SaveFile()
{
    auto& live = State().live;
    live.erase(std::remove(live.begin(), live.end(), _impl), live.end());
    delete _impl;
}

bool SaveFile::HasKey(const std::string& key) const { return TypeOf(key).has_value(); }

std::optional<SaveValueType> SaveFile::TypeOf(const std::string& key) const
{
    _impl->EnsureLoaded();
    return WithKey(key, [&](const std::string& k) -> std::optional<SaveValueType> {
        const Json* entry = _impl->Find(k);
        if (entry == nullptr || !IsReadable(*entry))
            return std::nullopt;
        return DeclaredType(*entry);
    });
}

void SaveFile::DeleteKey(const std::string& key)
{
    _impl->EnsureLoaded();
    const bool erased = WithKey(key, [&](const std::string& k) {
        if (!_impl->entries.contains(k))
            return false;
        _impl->Erase(k);
        return true;
    });
    if (!erased)
        return;
    _impl->dirty = true;
    _impl->WriteThrough();
}

void SaveFile::DeleteAll()
{
    _impl->EnsureLoaded();
    if (_impl->entries.empty())
        return;
    _impl->entries = Json::object();
    _impl->lines.clear();
    _impl->dirty = true;
    _impl->WriteThrough();
}

std::vector<std::string> SaveFile::Keys() const
{
    _impl->EnsureLoaded();
    std::vector<std::string> keys;
    for (const auto& [key, entry] : _impl->entries.items())
        if (IsReadable(entry))
            keys.push_back(key);
    return keys;
}

namespace {

template <typename T>
std::optional<T> ReadTyped(SaveFile::Impl& impl, const std::string& key, std::initializer_list<SaveValueType> types)
{
    impl.EnsureLoaded();
    return WithKey(key, [&](const std::string& k) -> std::optional<T> {
        const Json* entry = impl.Find(k);
        if (entry == nullptr)
            return std::nullopt;
        const auto type = DeclaredType(*entry);
        if (!type || std::find(types.begin(), types.end(), *type) == types.end())
            return std::nullopt;
        return Decode<T>(*entry);
    });
}

} // namespace

bool SaveFile::GetBool(const std::string& key, bool fallback) const
{
    return ReadTyped<bool>(*_impl, key, {SaveValueType::Bool}).value_or(fallback);
}

int32_t SaveFile::GetInt(const std::string& key, int32_t fallback) const
{
    return ReadTyped<int32_t>(*_impl, key, {SaveValueType::Int}).value_or(fallback);
}

int32_t SaveFile::GetEnum(const std::string& key, int32_t fallback) const
{
    return ReadTyped<int32_t>(*_impl, key, {SaveValueType::Enum}).value_or(fallback);
}

float SaveFile::GetFloat(const std::string& key, float fallback) const
{
    return ReadTyped<float>(*_impl, key, {SaveValueType::Float}).value_or(fallback);
}

DateTime SaveFile::GetDateTime(const std::string& key, DateTime fallback) const
{
    return ReadTyped<DateTime>(*_impl, key, {SaveValueType::DateTime}).value_or(fallback);
}

std::string SaveFile::GetString(const std::string& key, const std::string& fallback) const
{
    auto value = ReadTyped<std::string>(*_impl, key, {SaveValueType::String});
    return value ? std::move(*value) : fallback;
}

std::optional<std::vector<std::string>> SaveFile::GetStringList(const std::string& key) const
{
    return ReadTyped<std::vector<std::string>>(*_impl, key, {SaveValueType::StringList});
}

std::optional<std::vector<int32_t>> SaveFile::GetIntList(const std::string& key) const
{
    return ReadTyped<std::vector<int32_t>>(*_impl, key, {SaveValueType::IntList});
}

std::optional<Json> SaveFile::GetJson(const std::string& key) const
{
    return ReadTyped<Json>(*_impl, key, {SaveValueType::Json});
}

bool SaveFile::SetBool(const std::string& key, bool value)
{
    return _impl->Store(key, MakeEntry(SaveValueType::Bool, value));
}

bool SaveFile::SetInt(const std::string& key, int32_t value)
{
    return _impl->Store(key, MakeEntry(SaveValueType::Int, value));
}

bool SaveFile::SetEnum(const std::string& key, int32_t value)
{
    return _impl->Store(key, MakeEntry(SaveValueType::Enum, value));
}

bool SaveFile::SetFloat(const std::string& key, float value) { return _impl->Store(key, EncodeFloat(value)); }

bool SaveFile::SetDateTime(const std::string& key, DateTime value)
{
    return _impl->Store(key, MakeEntry(SaveValueType::DateTime, FormatIsoUtc(value)));
}

bool SaveFile::SetString(const std::string& key, const std::string& value)
{
    return _impl->Store(key, MakeEntry(SaveValueType::String, IsValidUtf8(value) ? value : RepairUtf8(value)));
}

bool SaveFile::SetStringList(const std::string& key, const std::vector<std::string>& value)
{
    Json list = Json::array();
    for (const auto& item : value)
        list.push_back(IsValidUtf8(item) ? item : RepairUtf8(item));
    return _impl->Store(key, MakeEntry(SaveValueType::StringList, std::move(list)));
}

bool SaveFile::SetIntList(const std::string& key, const std::vector<int32_t>& value)
{
    return _impl->Store(key, MakeEntry(SaveValueType::IntList, Json(value)));
}

bool SaveFile::SetJson(const std::string& key, const Json& value)
{
    if (NestsTooDeep(value)) {
        Log::Error("Save file " + _fileName + ": the value for \"" + RepairUtf8(key) + "\" nests deeper than " +
                   std::to_string(MaxNestingDepth) + " levels and was not stored.");
        return false;
    }
    // What the file will hold, so that the value reads the same before and after a relaunch: invalid
    // UTF-8 is repaired and non-finite numbers become null, as JSON text has them.
    Json stored = value;
    RepairUtf8(stored);
    stored = Json::parse(stored.dump(), nullptr, false);
    return _impl->Store(key, MakeEntry(SaveValueType::Json, std::move(stored)));
}

bool SaveFile::Flush()
{
    if (!_impl->dirty)
        return true;
    return _impl->WriteNow();
}

SaveFile::Batch::Batch(SaveFile& file) : _file(file) { ++_file._impl->batchDepth; }

SaveFile::Batch::~Batch()
{
    if (--_file._impl->batchDepth == 0 && _file._impl->dirty)
        _file._impl->WriteNow();
}

// ---------------------------------------------------------------------------------------------------------
// 6. SaveFiles
// ---------------------------------------------------------------------------------------------------------

void SaveFiles::SetDataFolder(const fs::path& folder)
{
    auto& state = State();
    state.folder = folder;
    state.folderChosen = true;
    ForgetEverything();
}

const fs::path& SaveFiles::DataFolder()
{
    auto& state = State();
    if (!state.folderChosen) {
        // Nobody chose a folder (a test or a tool): never touch the player's data, use a fresh one.
        std::string pattern = (fs::temp_directory_path() / "spider-data-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            state.folder = pattern;
            Log::Info("No data folder was chosen; save files go to " + pattern);
        } else {
            state.folder = fs::temp_directory_path() / "spider-data";
            Log::Warning("No data folder was chosen and no temporary one could be made; using " +
                         state.folder.string());
        }
        state.folderChosen = true;
    }
    return state.folder;
}

SaveFile& SaveFiles::Default() { return Named(DefaultFileName); }

SaveFile& SaveFiles::Named(const std::string& fileName)
{
    auto& named = State().named;
    auto it = named.find(fileName);
    if (it == named.end())
        it = named.emplace(fileName, std::make_unique<SaveFile>(fileName)).first;
    return *it->second;
}

bool SaveFiles::IsValidFileName(const std::string& fileName)
{
    // Room is left below the usual 255-byte limit for the ".tmp" and ".corrupt-<time>" siblings.
    constexpr size_t MaxLength = 200;
    if (fileName.empty() || fileName.size() > MaxLength || fileName.front() == '.' || !IsValidUtf8(fileName))
        return false;
    for (const unsigned char c : fileName)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
            return false;
    // Siblings of another file, and the legacy file, which only LegacyPrefs may touch.
    const auto endsWith = [&](std::string_view suffix) {
        return fileName.size() >= suffix.size() &&
               fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    return !endsWith(".tmp") && fileName.find(".corrupt-") == std::string::npos && fileName != LegacyPrefs::FileName;
}

bool SaveFiles::FileExists(const std::string& fileName)
{
    if (!IsValidFileName(fileName))
        return false;
    std::error_code ec;
    return fs::is_regular_file(DataFolder() / fileName, ec);
}

bool SaveFiles::DeleteFile(const std::string& fileName)
{
    if (!IsValidFileName(fileName)) {
        Log::Error("Save file name \"" + RepairUtf8(fileName) + "\" is not a plain file name; nothing was deleted.");
        return false;
    }
    auto& named = State().named;
    if (const auto it = named.find(fileName); it != named.end())
        it->second->_impl->Reset();
    const fs::path path = DataFolder() / fileName;
    fs::path temp = path;
    temp += ".tmp";
    ::unlink(temp.c_str());
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        Log::Error("Save file " + fileName + " could not be deleted (" + ErrnoText(errno) + ").");
        return false;
    }
    int error = 0;
    if (Sync())
        SyncFolder(DataFolder(), error);
    return true;
}

void SaveFiles::SetSync(bool sync) { State().sync = sync; }

bool SaveFiles::Sync() { return State().sync; }

void SaveFiles::DropAll() { ForgetEverything(); }

// ---------------------------------------------------------------------------------------------------------
// 7. LegacyPrefs
// ---------------------------------------------------------------------------------------------------------

SaveFile& LegacyPrefs::File()
{
    auto& legacy = State().legacy;
    if (!legacy)
        legacy.reset(new SaveFile(FileName, SaveFile::ReservedName{}));
    return *legacy;
}

bool LegacyPrefs::HasKey(const std::string& key) { return File().HasKey(key); }

std::optional<SaveValueType> LegacyPrefs::TypeOf(const std::string& key) { return File().TypeOf(key); }

std::optional<Json> LegacyPrefs::RawValue(const std::string& key)
{
    SaveFile& file = File();
    if (!file.HasKey(key))
        return std::nullopt;
    return WithKey(key, [&](const std::string& k) -> std::optional<Json> { return *ValueOf(*file._impl->Find(k)); });
}

const SaveFile& LegacyPrefs::Store() { return File(); }

void LegacyPrefs::DeleteKey(const std::string& key) { File().DeleteKey(key); }

void LegacyPrefs::Reload() { File()._impl->Reset(); }

} // namespace Tindra::Host
