// Save files: the load (with moving an unreadable file aside), the atomic write-through, the registry of
// named files and the legacy preferences file. The entry encoding is in SaveFileFormat.cpp.
//
// Sections:
//   1. File I/O: read whole, atomic replace, move aside
//   2. Registry state shared by SaveFiles and LegacyPrefs
//   3. SaveFile
//   4. SaveFiles
//   5. LegacyPrefs
//
// Everything here runs on the main thread; there is no locking.
#include "host/SaveFile.h"

#include "host/Log.h"
#include "host/SaveFileFormat.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Tindra::Host {

namespace fs = std::filesystem;
using namespace SaveFormat;

namespace {

// ---------------------------------------------------------------------------------------------------------
// 1. File I/O
// ---------------------------------------------------------------------------------------------------------

std::string ErrnoText(int error)
{
    return std::strerror(error);
}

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
    const std::string base = path.filename().string() + ".corrupt-" + FormatFileStamp(std::chrono::system_clock::now());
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
// 2. Registry state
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
    fs::path path; // fixed when the file is loaded
    // The file on disk could not be read and could not be moved aside either: writing would destroy it.
    bool blockedByUnreadableFile = false;

    int batchDepth = 0;
    bool dirty = false;         // memory holds changes the file does not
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

// What escaping adds to each byte of a JSON string, as the library's dump() escapes (ensure_ascii off):
// one byte for quote, backslash and the controls with a short escape, five for \u00xx, none otherwise;
// and the letter after the backslash of a short escape.
struct EscapeTable
{
    std::array<uint8_t, 256> growth{};
    std::array<char, 256> shortLetter{};
};
constexpr EscapeTable Escapes = [] {
    EscapeTable table;
    for (int c = 0; c < 0x20; ++c)
        table.growth[size_t(c)] = 5;
    const std::pair<char, char> shortEscapes[] = {{'"', '"'},  {'\\', '\\'}, {'\b', 'b'}, {'\f', 'f'},
                                                  {'\n', 'n'}, {'\r', 'r'},  {'\t', 't'}};
    for (const auto& [c, letter] : shortEscapes) {
        table.growth[size_t(static_cast<unsigned char>(c))] = 1;
        table.shortLetter[size_t(static_cast<unsigned char>(c))] = letter;
    }
    return table;
}();

// Appends `text` escaped for a JSON string, byte for byte as dump() writes it; false (nothing appended)
// when the text is not valid UTF-8. Sized in a first pass and written through a pointer without a branch
// per quote: a saved game holds one every few bytes.
bool AppendEscaped(std::string& out, std::string_view text)
{
    size_t specials = 0, controls = 0;
    unsigned char high = 0;
    size_t counted = 0;
#if defined(__SSE2__)
    {
        const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), lastControl = _mm_set1_epi8(0x1F);
        // Per-byte counters (a match is -1, so subtracting counts it), summed before a byte could overflow.
        const __m128i zero = _mm_setzero_si128();
        __m128i escapedCount = zero, controlCount = zero, highBits = zero;
        const auto sum = [&zero](__m128i counts) {
            const __m128i halves = _mm_sad_epu8(counts, zero);
            return size_t(_mm_cvtsi128_si32(halves)) + size_t(_mm_cvtsi128_si32(_mm_srli_si128(halves, 8)));
        };
        for (int inBatch = 0; counted + 16 <= text.size(); counted += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + counted));
            const __m128i escaped = _mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash));
            const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(block, lastControl), lastControl);
            escapedCount = _mm_sub_epi8(escapedCount, escaped);
            controlCount = _mm_sub_epi8(controlCount, control);
            highBits = _mm_or_si128(highBits, block);
            if (++inBatch == 255) {
                specials += sum(escapedCount);
                controls += sum(controlCount);
                escapedCount = controlCount = zero;
                inBatch = 0;
            }
        }
        specials += sum(escapedCount);
        controls += sum(controlCount);
        high = _mm_movemask_epi8(highBits) ? 0x80 : 0;
    }
#endif
    for (const char c : text.substr(counted)) {
        const auto byte = static_cast<unsigned char>(c);
        specials += (byte == '"') | (byte == '\\');
        controls += byte < 0x20;
        high |= byte;
    }
    if ((high & 0x80) != 0 && !IsValidUtf8(text))
        return false;
    size_t growth = specials;
    if (controls != 0)
        for (const char c : text)
            if (static_cast<unsigned char>(c) < 0x20)
                growth += Escapes.growth[static_cast<unsigned char>(c)];
    static constexpr char hex[] = "0123456789abcdef";
    const size_t at = out.size();
    const size_t size = at + text.size() + growth;
    out.resize(size + 1); // an escape may write one byte past the end
    char* p = out.data() + at;
    const auto escapeOne = [&p](unsigned char byte, char c) {
        const uint8_t grows = Escapes.growth[byte];
        if (grows == 5) [[unlikely]] {
            const char escape[6] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xF]};
            std::memcpy(p, escape, sizeof escape);
            p += sizeof escape;
            return;
        }
        p[0] = grows ? '\\' : c;
        p[1] = Escapes.shortLetter[byte];
        p += 1 + grows;
    };
    const char* from = text.data();
    const char* const end = from + text.size();
#if defined(__SSE2__)
    // Sixteen bytes at a time: the block is stored as it is, then the output resumes at its first byte
    // that needs an escape. The store never runs past the output, which has room for at least the rest of
    // the input.
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), lastControl = _mm_set1_epi8(0x1F);
    while (end - from >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(block, lastControl), lastControl);
        const __m128i special =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)), control);
        const unsigned mask = unsigned(_mm_movemask_epi8(special));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), block);
        if (mask == 0) {
            from += 16;
            p += 16;
            continue;
        }
        const unsigned plain = unsigned(__builtin_ctz(mask));
        from += plain;
        p += plain;
        escapeOne(static_cast<unsigned char>(*from), *from);
        ++from;
    }
#endif
    for (; from != end; ++from)
        escapeOne(static_cast<unsigned char>(*from), *from);
    out.resize(size);
    return true;
}

// One entry as compact JSON, byte for byte what dump() writes. A string entry takes a fast path: the
// saved game is a string of several hundred kilobytes written after every move, and the library's escaper,
// which decodes UTF-8 byte by byte, took most of that save. Stored strings are valid UTF-8 (see
// RepairUtf8); should one not be, dump() and its replacement handler write it.
std::string DumpEntry(const Json& entry)
{
    if (entry.is_object() && entry.size() == 2) {
        const auto type = entry.find("type");
        const auto value = entry.find("value");
        if (type != entry.end() && value != entry.end() && type->is_string() && value->is_string()) {
            const std::string& valueText = value->get_ref<const std::string&>();
            std::string out;
            out.reserve(valueText.size() + valueText.size() / 4 + 32);
            out += "{\"type\":\"";
            if (AppendEscaped(out, type->get_ref<const std::string&>())) {
                out += "\",\"value\":\"";
                if (AppendEscaped(out, valueText)) {
                    out += "\"}";
                    return out;
                }
            }
        }
    }
    return entry.dump(-1, ' ', false, Json::error_handler_t::replace);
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
// 3. SaveFile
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
            std::string text = Json(key).dump(-1, ' ', false, Json::error_handler_t::replace) + ": " + DumpEntry(entry);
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

bool SaveFile::HasKey(const std::string& key) const
{
    return TypeOf(key).has_value();
}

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

bool SaveFile::SetFloat(const std::string& key, float value)
{
    return _impl->Store(key, EncodeFloat(value));
}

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

SaveFile::Batch::Batch(SaveFile& file) : _file(file)
{
    ++_file._impl->batchDepth;
}

SaveFile::Batch::~Batch()
{
    if (--_file._impl->batchDepth == 0 && _file._impl->dirty)
        _file._impl->WriteNow();
}

// ---------------------------------------------------------------------------------------------------------
// 4. SaveFiles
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

SaveFile& SaveFiles::Default()
{
    return Named(DefaultFileName);
}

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
    for (SaveFile::Impl* impl : State().live)
        if (impl->fileName == fileName && !impl->memoryOnly)
            impl->Reset();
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

void SaveFiles::SetSync(bool sync)
{
    State().sync = sync;
}

bool SaveFiles::Sync()
{
    return State().sync;
}

void SaveFiles::DropAll()
{
    ForgetEverything();
}

// ---------------------------------------------------------------------------------------------------------
// 5. LegacyPrefs
// ---------------------------------------------------------------------------------------------------------

SaveFile& LegacyPrefs::File()
{
    auto& legacy = State().legacy;
    if (!legacy)
        legacy.reset(new SaveFile(FileName, SaveFile::ReservedName{}));
    return *legacy;
}

bool LegacyPrefs::HasKey(const std::string& key)
{
    return File().HasKey(key);
}

std::optional<SaveValueType> LegacyPrefs::TypeOf(const std::string& key)
{
    return File().TypeOf(key);
}

std::optional<Json> LegacyPrefs::RawValue(const std::string& key)
{
    SaveFile& file = File();
    if (!file.HasKey(key))
        return std::nullopt;
    return WithKey(key, [&](const std::string& k) -> std::optional<Json> { return *ValueOf(*file._impl->Find(k)); });
}

const SaveFile& LegacyPrefs::Store()
{
    return File();
}

void LegacyPrefs::DeleteKey(const std::string& key)
{
    File().DeleteKey(key);
}

void LegacyPrefs::Reload()
{
    File()._impl->Reset();
}

} // namespace Tindra::Host
