// Save files: the load (with moving an unreadable file aside and falling back to its previous copy), the
// write-through with retries, the registry of named files and the legacy preferences file. The steps on
// disk are in SaveFileIO.cpp, the entry encoding in SaveFileFormat.cpp.
//
// Sections:
//   2. Registry state shared by SaveFiles and LegacyPrefs
//   3. SaveFile
//   4. SaveFiles
//   5. LegacyPrefs
//
// Everything here runs on the main thread; there is no locking.
#include "host/SaveFile.h"

#include "host/Log.h"
#include "host/SaveFileFormat.h"
#include "host/SaveFileIO.h"
#include "host/StackedText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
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
using namespace SaveIO;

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
    // A string stored as a StackedText: the value and its escaped text kept piece by piece, so that the
    // next version costs only what changed at its top. Its entry in `entries` holds the value only once
    // something reads it (`stale` until then).
    struct Stacked
    {
        StackedText value, escaped;
        bool stale = true;
    };
    std::map<std::string, Stacked> stacked;
    fs::path path; // fixed when the file is loaded
    // The file on disk could not be read and could not be moved aside either: writing would destroy it.
    bool blockedByUnreadableFile = false;
    // Reading failed with an error of the disk, not of the file's contents: the file stays where it is,
    // nothing is written over it, and the read is tried again before each write. What changed meanwhile
    // (a value, or nothing for a deleted key) is laid over the file once it reads.
    bool readFailed = false;
    bool clearedWhileUnread = false;
    std::map<std::string, std::optional<Json>> changesWhileUnread;

    int batchDepth = 0;
    bool dirty = false;         // memory holds changes the file does not
    bool failureLogged = false; // one log line per run of failed writes

    void Reset()
    {
        loaded = false;
        entries = Json::object();
        ForgetLines();
        path.clear();
        blockedByUnreadableFile = false;
        readFailed = false;
        clearedWhileUnread = false;
        changesWhileUnread.clear();
        dirty = false;
        failureLogged = false;
    }

    void EnsureLoaded();
    void Load();
    // The file's text in order, as pieces: small entries copied together, a stacked string's long part
    // pointed at where it lies.
    struct Text
    {
        std::deque<std::string> owned; // never moves a string once added
        std::vector<std::string_view> pieces;
        size_t size = 0;
    };
    void Serialize(Text& text);
    void ForgetLines()
    {
        lines.clear();
        stacked.clear();
    }
    void Erase(const std::string& key)
    {
        entries.erase(key);
        lines.erase(key);
        stacked.erase(key);
        if (readFailed)
            changesWhileUnread[key] = std::nullopt;
    }
    bool RetryFailedRead();
    bool TryMoveAside(const std::string& reason);
    void RecoverFrom(const std::string& reason);
    void WarnAboutUnreadableEntries();
    const std::string& LineOf(const std::string& key, const Json& entry);
    const Json* Find(const std::string& key);
    // `entryText`: the entry as the file is to hold it, when its members keep an order of their own.
    bool Store(const std::string& key, Json entry, std::optional<std::string> entryText = std::nullopt);
    // Whether the file's line for the key is this entry text: a line is always the text of its entry, so
    // the entry then holds the value that text carries.
    bool HoldsLine(const std::string& key, std::string_view entryText);
    // What a store of the value already held answers (a write only when earlier changes wait for one).
    bool Unchanged();
    bool WriteThrough();
    bool WriteNow();
};

namespace {

struct Registry
{
    fs::path folder;
    bool folderChosen = false;
    bool sync = true;
    SaveFileSystem* files = &PosixSaveFileSystem();
    std::vector<SaveFile::Impl*> live; // every SaveFile, so that a folder change or a drop reaches all
    bool retrying = false;             // a write is retrying the others: they do not retry in turn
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

// Whether a file's line is this quoted key with this entry text, compared without joining them.
bool IsLine(std::string_view line, std::string_view quotedKey, std::string_view entryText)
{
    return line.size() == quotedKey.size() + 2 + entryText.size() && line.starts_with(quotedKey) &&
           line.substr(quotedKey.size(), 2) == ": " && line.ends_with(entryText);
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

namespace {

// The file as a JSON object, or nothing with `fault` saying why it cannot be used (empty when the file
// is simply not there).
// Errors of the disk or the system rather than of what is stored: the same file may read on a later try.
bool IsPassingReadError(int error)
{
    return error == EIO || error == EINTR || error == EAGAIN || error == ENOMEM || error == ENFILE || error == EMFILE ||
           error == ETIMEDOUT || error == ESTALE;
}

bool HoldsStructuredJson(const Json& entry)
{
    if (!entry.is_object() || DeclaredType(entry) != SaveValueType::Json)
        return false;
    const auto value = entry.find("value");
    return value != entry.end() && value->is_structured();
}

// The lines of the entries whose JSON values are objects or arrays, with their members in the order the
// file holds them: a later write of the file keeps the order that the game wrote them in. Each is the
// entry's own text from the file, so that keeping the order costs no second parse.
std::map<std::string, std::string> OrderedLines(const std::vector<MemberSpan>& members, const Json& parsed)
{
    std::map<std::string, std::string> lines;
    if (std::none_of(parsed.begin(), parsed.end(), HoldsStructuredJson))
        return lines;
    for (const MemberSpan& member : members) {
        const std::optional<std::string> key = DecodeKey(member.key);
        if (!key)
            continue;
        const auto plain = parsed.find(*key);
        if (plain == parsed.end() || !HoldsStructuredJson(*plain))
            continue;
        // The parse keeps the last of a key given twice, and so does this.
        std::string line = member.key.find('\\') == std::string_view::npos
                               ? std::string(member.key)
                               : Json(*key).dump(-1, ' ', false, Json::error_handler_t::replace);
        line += ": ";
        line += member.value;
        lines.insert_or_assign(*key, std::move(line));
    }
    return lines;
}

std::optional<Json> ReadObject(SaveFileSystem& files, const fs::path& path, std::string& fault, bool* passing = nullptr,
                               std::map<std::string, std::string>* orderedLines = nullptr)
{
    std::string text;
    int error = 0;
    if (passing != nullptr)
        *passing = false;
    switch (ReadWhole(files, path, SaveFiles::MaxFileBytes, text, error)) {
    case ReadResult::Missing:
        fault.clear();
        return std::nullopt;
    case ReadResult::Failed:
        fault = "could not be read (" + ErrnoText(error) + ")";
        if (passing != nullptr)
            *passing = IsPassingReadError(error);
        return std::nullopt;
    case ReadResult::TooLarge:
        fault = "is larger than the " + std::to_string(SaveFiles::MaxFileBytes >> 20) + " MiB a save file may hold";
        return std::nullopt;
    case ReadResult::Read:
        break;
    }
    TextOutline outline = OutlineJsonText(text);
    if (outline.tooDeep) {
        fault = "nests deeper than " + std::to_string(MaxNestingDepth) + " levels";
        return std::nullopt;
    }
    Json parsed = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        fault = text.empty() ? "is empty" : "is not valid JSON";
        return std::nullopt;
    }
    if (!parsed.is_object()) {
        fault = "does not hold a JSON object";
        return std::nullopt;
    }
    if (orderedLines != nullptr)
        *orderedLines = OrderedLines(outline.members, parsed);
    return parsed;
}

} // namespace

void SaveFile::Impl::Load()
{
    loaded = true;
    entries = Json::object();
    ForgetLines();
    if (memoryOnly)
        return;
    path = SaveFiles::DataFolder() / fileName;
    SaveFileSystem& files = SaveFiles::FileSystem();
    RemoveStaleTemporaries(files, path);

    std::string fault;
    bool passing = false;
    std::optional<Json> parsed = ReadObject(files, path, fault, &passing, &lines);
    if (parsed) {
        entries = std::move(*parsed);
        WarnAboutUnreadableEntries();
    } else if (passing) {
        readFailed = true;
        Log::Error("Save file " + fileName + " " + fault +
                   "; it is left as it is, its values read as defaults, and changes stay in memory until it reads "
                   "again.");
    } else if (!fault.empty()) {
        RecoverFrom(fault);
    }
}

// True when the file is usable again: the changes made while it could not be read go over what it holds.
bool SaveFile::Impl::RetryFailedRead()
{
    if (!readFailed)
        return true;
    std::string fault;
    bool passing = false;
    std::map<std::string, std::string> readLines;
    std::optional<Json> parsed = ReadObject(SaveFiles::FileSystem(), path, fault, &passing, &readLines);
    if (!parsed && passing)
        return false;
    readFailed = false;
    entries = Json::object();
    stacked.clear();
    // The lines of the changes made meanwhile stay; the others are the file's.
    std::map<std::string, std::string> changedLines = std::move(lines);
    lines = std::move(readLines);
    if (parsed) {
        entries = std::move(*parsed);
        Log::Info("Save file " + fileName + " reads again; the changes kept in memory are laid over it.");
    } else if (!fault.empty()) {
        RecoverFrom(fault);
    }
    if (clearedWhileUnread) {
        entries = Json::object();
        lines.clear();
    }
    for (auto& [key, entry] : changesWhileUnread) {
        lines.erase(key);
        if (!entry) {
            entries.erase(key);
            continue;
        }
        entries[key] = std::move(*entry);
        if (const auto line = changedLines.find(key); line != changedLines.end())
            lines[key] = std::move(line->second);
    }
    clearedWhileUnread = false;
    changesWhileUnread.clear();
    return true;
}

void SaveFile::Impl::WarnAboutUnreadableEntries()
{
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

// The file is there but unusable: it goes aside (never deleted), and the previous copy kept by the last
// replace, when it reads, takes its place on disk and in memory.
void SaveFile::Impl::RecoverFrom(const std::string& reason)
{
    SaveFileSystem& files = SaveFiles::FileSystem();
    const fs::path previousPath = PreviousCopyOf(path);
    std::string previousFault;
    std::map<std::string, std::string> previousLines;
    std::optional<Json> previous = ReadObject(files, previousPath, previousFault, nullptr, &previousLines);
    const std::string instead =
        previous ? " and its previous copy (" + previousPath.filename().string() + ") is read instead"
                 : " and the game starts from empty values";
    int error = 0;
    const auto moved = MoveAside(files, path, SaveFiles::Sync(), error);
    if (moved) {
        Log::Error("Save file " + fileName + " " + reason + "; it was moved aside as " + moved->filename().string() +
                   instead + ".");
    } else {
        Log::Error("Save file " + fileName + " " + reason + " and could not be moved aside (" + ErrnoText(error) + ")" +
                   instead + "; changes stay in memory so that it is not overwritten.");
        blockedByUnreadableFile = true;
    }
    if (!previous)
        return;
    entries = std::move(*previous);
    stacked.clear();
    lines = std::move(previousLines);
    WarnAboutUnreadableEntries();
    // Put back on disk at once, so that a relaunch before the next write finds it too; when the link
    // cannot be made, the next write (or the next retry) writes it out.
    if (moved && files.Link(previousPath, path) != 0)
        dirty = true;
    else if (moved && SaveFiles::Sync())
        files.SyncFolder(path.parent_path());
}

bool SaveFile::Impl::TryMoveAside(const std::string& reason)
{
    int error = 0;
    const auto moved = MoveAside(SaveFiles::FileSystem(), path, SaveFiles::Sync(), error);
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

const Json* SaveFile::Impl::Find(const std::string& key)
{
    const auto it = entries.find(key);
    if (it == entries.end())
        return nullptr;
    if (const auto s = stacked.find(key); s != stacked.end() && s->second.stale) {
        (*it)["value"] = s->second.value.ToString();
        s->second.stale = false;
    }
    return &*it;
}

bool SaveFile::Impl::Store(const std::string& key, Json entry, std::optional<std::string> entryText)
{
    EnsureLoaded();
    enum class Outcome
    {
        Refused,
        Unchanged,
        Stored
    };
    const Outcome outcome = WithKey(key, [&](const std::string& k) {
        std::string quotedKey = Json(k).dump(-1, ' ', false, Json::error_handler_t::replace);
        // The same value again is no change: nothing to write, and the previous copy stays the version
        // before the last real change. A value whose members keep an order is a change while the file holds
        // them in another order. Decided before the line is made: most stores at a start are unchanged.
        if (const Json* old = Find(k); old != nullptr && *old == entry) {
            if (!entryText)
                return Outcome::Unchanged;
            const auto cached = lines.find(k);
            if (cached != lines.end() && IsLine(cached->second, quotedKey, *entryText))
                return Outcome::Unchanged;
        }
        std::string line = std::move(quotedKey) + ": " + (entryText ? std::move(*entryText) : DumpEntry(entry));
        // A value that would make the file too large to read back is refused before it replaces anything.
        if (line.size() + 8 > SaveFiles::MaxFileBytes / 2) {
            Log::Error("Save file " + fileName + ": the value for \"" + RepairUtf8(k) +
                       "\" is larger than half of the " + std::to_string(SaveFiles::MaxFileBytes >> 20) +
                       " MiB a save file may hold and was not stored.");
            return Outcome::Refused;
        }
        if (readFailed)
            changesWhileUnread[k] = entry;
        entries[k] = std::move(entry);
        lines[k] = std::move(line);
        stacked.erase(k);
        return Outcome::Stored;
    });
    if (outcome == Outcome::Refused)
        return false;
    if (outcome == Outcome::Unchanged)
        return Unchanged();
    dirty = true;
    return WriteThrough();
}

bool SaveFile::Impl::HoldsLine(const std::string& key, std::string_view entryText)
{
    EnsureLoaded();
    return WithKey(key, [&](const std::string& k) {
        const auto line = lines.find(k);
        if (line == lines.end() || !entries.contains(k) || stacked.contains(k))
            return false;
        return IsLine(line->second, Json(k).dump(-1, ' ', false, Json::error_handler_t::replace), entryText);
    });
}

bool SaveFile::Impl::Unchanged()
{
    if (!dirty)
        return !memoryOnly;
    return WriteThrough();
}

// One entry per line, sorted by key: {"key": {"type":"int","value":3}, ...}. The pieces point into `text`,
// which is filled in place so that no move of a short string can leave a view behind.
void SaveFile::Impl::Serialize(Text& text)
{
    std::vector<std::string_view> longPieces;
    text.owned.emplace_back();
    const auto add = [&](std::string_view piece) {
        text.owned.back() += piece;
        text.size += piece.size();
    };
    add("{");
    bool first = true;
    for (const auto& [key, entry] : entries.items()) {
        add(first ? "\n" : ",\n");
        first = false;
        if (const auto s = stacked.find(key); s != stacked.end()) {
            // Pointed at, not copied: what a stacked string keeps from one version to the next is long.
            const StackedText& escaped = s->second.escaped;
            add(escaped.Head());
            longPieces.push_back(escaped.Segments());
            text.size += escaped.Segments().size();
            text.owned.emplace_back();
            add(escaped.Tail());
        } else {
            add(LineOf(key, entry));
        }
    }
    add("\n}\n");
    for (size_t i = 0; i < text.owned.size(); ++i) {
        text.pieces.push_back(text.owned[i]);
        if (i < longPieces.size())
            text.pieces.push_back(longPieces[i]);
    }
}

const std::string& SaveFile::Impl::LineOf(const std::string& key, const Json& entry)
{
    auto line = lines.find(key);
    if (line == lines.end()) {
        // The replace handler only guards against invalid UTF-8 in hand-made values; stored text is
        // already valid (see RepairUtf8).
        std::string text = Json(key).dump(-1, ' ', false, Json::error_handler_t::replace) + ": " + DumpEntry(entry);
        line = lines.emplace(key, std::move(text)).first;
    }
    return line->second;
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
    if (!RetryFailedRead())
        return false;
    // The folder may have become writable since: try again to put the unreadable file out of the way.
    if (blockedByUnreadableFile && !TryMoveAside("could not be read"))
        return false;
    std::string failure;
    Text text;
    Serialize(text);
    SaveFileSystem& files = SaveFiles::FileSystem();
    if (text.size > SaveFiles::MaxFileBytes)
        failure = "it would be larger than the " + std::to_string(SaveFiles::MaxFileBytes >> 20) +
                  " MiB a save file may hold";
    else if (EnsureFolder(files, path.parent_path(), failure) &&
             ReplaceAtomically(files, path, text.pieces, SaveFiles::Sync(), failure)) {
        dirty = false;
        if (failureLogged)
            Log::Info("Save file " + fileName + " is written again.");
        failureLogged = false;
        // Space or permission may have come back: what other files could not write goes out now too.
        auto& state = State();
        if (!state.retrying) {
            state.retrying = true;
            SaveFiles::FlushAll();
            state.retrying = false;
        }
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
        // While the file cannot be read, the key may well be in it: the deletion is kept for later.
        if (!_impl->entries.contains(k) && !_impl->readFailed)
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
    _impl->ForgetLines();
    if (_impl->readFailed) {
        _impl->clearedWhileUnread = true;
        _impl->changesWhileUnread.clear();
    }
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

bool SaveFile::ReadJson(const std::string& key, const std::function<void(const Json&)>& read) const
{
    _impl->EnsureLoaded();
    const Json* value = WithKey(key, [&](const std::string& k) -> const Json* {
        const Json* entry = _impl->Find(k);
        return entry != nullptr && DeclaredType(*entry) == SaveValueType::Json ? ValueOf(*entry) : nullptr;
    });
    if (value == nullptr)
        return false;
    read(*value);
    return true;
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

bool SaveFile::SetString(const std::string& key, const StackedText& value)
{
    Impl& impl = *_impl;
    impl.EnsureLoaded();
    // The rare states keep their own handling: a file that does not read, a key JSON cannot hold as it is,
    // text that is not valid UTF-8 (checked piece by piece below).
    if (impl.readFailed || !IsValidUtf8(key))
        return SetString(key, value.ToString());
    const auto mirror = impl.stacked.find(key);
    const size_t shared = mirror == impl.stacked.end() ? 0 : mirror->second.value.SharedDepth(value);

    // The line is "<key>": {"type":"string","value":"<escaped>"}; only what is new gets escaped.
    std::string head = Json(key).dump(-1, ' ', false, Json::error_handler_t::replace) +
                       ": {\"type\":\"string\",\"value\":\"";
    std::string tail;
    std::vector<std::string> segments(value.Depth() - shared);
    bool valid = AppendEscaped(head, value.Head()) && AppendEscaped(tail, value.Tail());
    size_t size = head.size() + tail.size() + 2;
    if (mirror != impl.stacked.end())
        size += mirror->second.escaped.LengthUpTo(shared);
    for (size_t i = 0; i < segments.size() && valid; ++i) {
        valid = AppendEscaped(segments[i], value.SegmentAt(shared + 1 + i));
        size += segments[i].size();
    }
    if (!valid)
        return SetString(key, value.ToString());
    tail += "\"}";
    // As Store refuses a value that would make the file too large to read back, before it replaces anything.
    if (size + 6 > SaveFiles::MaxFileBytes / 2) {
        Log::Error("Save file " + _fileName + ": the value for \"" + key + "\" is larger than half of the " +
                   std::to_string(SaveFiles::MaxFileBytes >> 20) + " MiB a save file may hold and was not stored.");
        return false;
    }

    impl.entries[key] = MakeEntry(SaveValueType::String, std::string());
    impl.lines.erase(key);
    Impl::Stacked& stacked = impl.stacked[key];
    stacked.value.PopTo(shared);
    stacked.escaped.PopTo(shared);
    for (size_t i = 0; i < segments.size(); ++i) {
        const size_t depth = shared + 1 + i;
        stacked.value.Push(value.SegmentAt(depth), value.SerialAt(depth));
        stacked.escaped.Push(segments[i], value.SerialAt(depth));
    }
    stacked.value.SetHead(value.Head());
    stacked.value.SetTail(value.Tail());
    stacked.escaped.SetHead(head);
    stacked.escaped.SetTail(tail);
    stacked.stale = true;
    impl.dirty = true;
    return impl.WriteThrough();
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
    // A value equal to the stored one is already in the form the file holds (below): no need to rebuild it.
    _impl->EnsureLoaded();
    const bool same = WithKey(key, [&](const std::string& k) {
        const Json* old = _impl->Find(k);
        return old != nullptr && DeclaredType(*old) == SaveValueType::Json && IsReadable(*old) &&
               *ValueOf(*old) == value;
    });
    if (same)
        return _impl->Store(key, *_impl->Find(IsValidUtf8(key) ? key : RepairUtf8(key)));
    // What the file will hold, so that the value reads the same before and after a relaunch: invalid
    // UTF-8 is repaired and non-finite numbers become null, as JSON text has them.
    Json stored = value;
    RepairUtf8(stored);
    stored = Json::parse(stored.dump(), nullptr, false);
    return _impl->Store(key, MakeEntry(SaveValueType::Json, std::move(stored)));
}

namespace {

// The value as parsing its text would make it, copied without the text: false (and `out` unusable) where
// the text would differ from the value, a non-finite number or invalid UTF-8, which only the text's own
// parse gets right. A parse makes every non-negative integer unsigned, and so does this.
bool CopyAsParsed(const OrderedJson& value, Json& out)
{
    switch (value.type()) {
    case OrderedJson::value_t::object:
        out = Json::object();
        for (const auto& [key, member] : value.items()) {
            if (!IsValidUtf8(key) || !CopyAsParsed(member, out[key]))
                return false;
        }
        return true;
    case OrderedJson::value_t::array:
        out = Json::array();
        out.get_ref<Json::array_t&>().reserve(value.size());
        for (const auto& item : value) {
            out.push_back(nullptr);
            if (!CopyAsParsed(item, out.back()))
                return false;
        }
        return true;
    case OrderedJson::value_t::string:
        if (!IsValidUtf8(value.get_ref<const std::string&>()))
            return false;
        out = value.get_ref<const std::string&>();
        return true;
    case OrderedJson::value_t::number_integer:
        if (const int64_t n = value.get<int64_t>(); n >= 0)
            out = uint64_t(n);
        else
            out = n;
        return true;
    case OrderedJson::value_t::number_unsigned:
        out = value.get<uint64_t>();
        return true;
    case OrderedJson::value_t::number_float:
        if (!std::isfinite(value.get<double>()))
            return false;
        out = value.get<double>();
        return true;
    case OrderedJson::value_t::boolean:
        out = value.get<bool>();
        return true;
    case OrderedJson::value_t::null:
        out = nullptr;
        return true;
    default: // binary values and the parser's own states have no JSON text of this kind
        return false;
    }
}

} // namespace

bool SaveFile::SetJson(const std::string& key, const nlohmann::ordered_json& value)
{
    // The text the file will hold: invalid UTF-8 replaced, non-finite numbers as null; what reads back
    // is parsed from the same text, so it reads the same before and after a relaunch.
    const std::string text = value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    if (NestsTooDeep(std::string_view{text})) {
        Log::Error("Save file " + _fileName + ": the value for \"" + RepairUtf8(key) + "\" nests deeper than " +
                   std::to_string(MaxNestingDepth) + " levels and was not stored.");
        return false;
    }
    // The entry as DumpEntry writes one, with the value's text in place.
    std::string entryText = "{\"type\":\"json\",\"value\":" + text + "}";
    // The file holding this very text already holds this value: the game rewrites its records at every
    // start, most often unchanged, and a large one (the daily deals) would cost a parse and a comparison.
    if (_impl->HoldsLine(key, entryText))
        return _impl->Unchanged();
    Json stored;
    if (!CopyAsParsed(value, stored))
        stored = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    return _impl->Store(key, MakeEntry(SaveValueType::Json, std::move(stored)), std::move(entryText));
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
    // Room is left below the usual 255-byte limit for the temporary, ".previous" and ".corrupt-<time>" siblings.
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
    return !endsWith(".tmp") && !endsWith(".previous") && fileName.find(".corrupt-") == std::string::npos &&
           fileName != LegacyPrefs::FileName;
}

bool SaveFiles::FileExists(const std::string& fileName)
{
    if (!IsValidFileName(fileName))
        return false;
    return FileSystem().IsRegularFile(DataFolder() / fileName);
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
    SaveFileSystem& files = FileSystem();
    const fs::path path = DataFolder() / fileName;
    RemoveStaleTemporaries(files, path);
    // The previous copy goes too: a deleted file must not come back from it.
    files.Unlink(PreviousCopyOf(path));
    if (const int result = files.Unlink(path); result != 0 && result != -ENOENT) {
        Log::Error("Save file " + fileName + " could not be deleted (" + ErrnoText(-result) + ").");
        return false;
    }
    if (Sync())
        files.SyncFolder(DataFolder());
    return true;
}

void SaveFiles::SetFileSystem(SaveFileSystem* files)
{
    State().files = files != nullptr ? files : &PosixSaveFileSystem();
    ForgetEverything();
}

SaveFileSystem& SaveFiles::FileSystem()
{
    return *State().files;
}

bool SaveFiles::FlushAll()
{
    bool all = true;
    // A copy: a write may log, and nothing here adds or removes files, but the list is not ours to trust.
    const std::vector<SaveFile::Impl*> live = State().live;
    for (SaveFile::Impl* impl : live)
        if (impl->loaded && impl->dirty && impl->batchDepth == 0 && !impl->memoryOnly)
            all = impl->WriteNow() && all;
    return all;
}

std::optional<std::string> SaveFiles::ReadPlainFile(const std::string& fileName, std::string& failure)
{
    failure.clear();
    if (!IsValidFileName(fileName)) {
        failure = "it is not a plain file name";
        return std::nullopt;
    }
    std::string text;
    int error = 0;
    switch (ReadWhole(FileSystem(), DataFolder() / fileName, MaxFileBytes, text, error)) {
    case ReadResult::Missing:
        return std::nullopt;
    case ReadResult::Failed:
        failure = "it could not be read (" + ErrnoText(error) + ")";
        return std::nullopt;
    case ReadResult::TooLarge:
        failure = "it is larger than the " + std::to_string(MaxFileBytes >> 20) + " MiB a data file may hold";
        return std::nullopt;
    case ReadResult::Read:
        break;
    }
    return text;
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
