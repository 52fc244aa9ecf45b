// The typed-entry encoding of save files: UTF-8 repair, nesting limits, ISO-8601 times, and one
// encode/decode pair per value type.
#include "host/SaveFileFormat.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Tindra::Host::SaveFormat {

// ---------------------------------------------------------------------------------------------------------
// 1. Text helpers
// ---------------------------------------------------------------------------------------------------------

namespace {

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

} // namespace

bool IsValidUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        // ASCII needs no decoding, eight bytes at a time; a saved game, the longest stored string, is
        // nothing else.
        if (uint64_t word; text.size() - i >= sizeof word) {
            std::memcpy(&word, text.data() + i, sizeof word);
            if ((word & 0x8080808080808080ull) == 0) {
                i += sizeof word;
                continue;
            }
        }
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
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
        // Runs of ASCII are copied whole, as IsValidUtf8 skips them: a saved game is nothing else.
        size_t ascii = i;
        for (uint64_t word; text.size() - ascii >= sizeof word; ascii += sizeof word) {
            std::memcpy(&word, text.data() + ascii, sizeof word);
            if ((word & 0x8080808080808080ull) != 0)
                break;
        }
        while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80)
            ++ascii;
        repaired.append(text.substr(i, ascii - i));
        if ((i = ascii) == text.size())
            break;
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

namespace {

// Bracket depth of JSON text, ignoring brackets inside strings, and the members of the outermost object.
// Malformed text gives some answer; the parser rejects it afterwards anyway. The text is searched for the
// characters that matter rather than walked byte by byte: a saved game is one long string.
TextOutline Outline(std::string_view text, bool withMembers)
{
    TextOutline outline;
    constexpr std::string_view Structural = "\"{}[],:";
    constexpr std::string_view StringEnd = "\"\\";
    constexpr std::string_view Space = " \t\n\r";
    int depth = 0;
    bool wantKey = false;
    std::string_view key;
    size_t colon = std::string_view::npos;
    const auto endMember = [&](size_t at) {
        if (colon == std::string_view::npos)
            return;
        std::string_view value = text.substr(colon + 1, at - colon - 1);
        const size_t first = value.find_first_not_of(Space);
        value = first == std::string_view::npos ? std::string_view{} : value.substr(first);
        value = value.substr(0, value.find_last_not_of(Space) + 1);
        outline.members.push_back({key, value});
        colon = std::string_view::npos;
    };
    for (size_t i = text.find_first_of(Structural); i < text.size(); i = text.find_first_of(Structural, i + 1)) {
        switch (text[i]) {
        case '"': {
            size_t end = text.find_first_of(StringEnd, i + 1);
            while (end < text.size() && text[end] == '\\')
                end = text.find_first_of(StringEnd, end + 2);
            end = std::min(end, text.size() - 1);
            if (withMembers && depth == 1 && wantKey) {
                key = text.substr(i, end - i + 1);
                wantKey = false;
            }
            i = end;
            break;
        }
        case '{':
        case '[':
            if (++depth > MaxNestingDepth) {
                outline.tooDeep = true;
                outline.members.clear();
                return outline;
            }
            wantKey = depth == 1 && text[i] == '{';
            break;
        case '}':
        case ']':
            if (withMembers && depth == 1)
                endMember(i);
            --depth;
            break;
        case ',':
            if (withMembers && depth == 1) {
                endMember(i);
                wantKey = true;
            }
            break;
        case ':':
            if (withMembers && depth == 1)
                colon = i;
            break;
        }
    }
    return outline;
}

} // namespace

bool NestsTooDeep(std::string_view text)
{
    return Outline(text, false).tooDeep;
}

TextOutline OutlineJsonText(std::string_view text)
{
    return Outline(text, true);
}

std::optional<std::string> DecodeKey(std::string_view quotedKey)
{
    if (quotedKey.size() < 2 || quotedKey.front() != '"' || quotedKey.back() != '"')
        return std::nullopt;
    // Without an escape, what lies between the quotes is the key (valid JSON holds no raw control bytes).
    if (quotedKey.find('\\') == std::string_view::npos)
        return std::string(quotedKey.substr(1, quotedKey.size() - 2));
    const Json decoded = Json::parse(quotedKey, nullptr, /*allow_exceptions=*/false);
    if (!decoded.is_string())
        return std::nullopt;
    return decoded.get<std::string>();
}

namespace {

bool NestsTooDeepFrom(const Json& value, int depth)
{
    if (depth > MaxNestingDepth)
        return true;
    if (value.is_structured())
        for (const auto& child : value)
            if (NestsTooDeepFrom(child, depth + 1))
                return true;
    return false;
}

} // namespace

bool NestsTooDeep(const Json& value)
{
    return NestsTooDeepFrom(value, 0);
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

namespace {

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

} // namespace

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
    if (!number(4, year) || !literal('-') || !number(2, month) || !literal('-') || !number(2, day) || !literal('T') ||
        !number(2, hour) || !literal(':') || !number(2, minute) || !literal(':') || !number(2, second))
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

namespace {

struct TypeName
{
    SaveValueType type;
    const char* name;
};

constexpr TypeName TypeNames[] = {
    {SaveValueType::Bool, "bool"},
    {SaveValueType::Int, "int"},
    {SaveValueType::Enum, "enum"},
    {SaveValueType::Float, "float"},
    {SaveValueType::DateTime, "datetime"},
    {SaveValueType::String, "string"},
    {SaveValueType::StringList, "stringlist"},
    {SaveValueType::IntList, "intlist"},
    {SaveValueType::Json, "json"},
};

const char* NameOf(SaveValueType type)
{
    for (const auto& entry : TypeNames)
        if (entry.type == type)
            return entry.name;
    return "json";
}

} // namespace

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

namespace {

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

} // namespace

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

namespace {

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

} // namespace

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

template <> std::optional<float> Decode<float>(const Json& entry)
{
    return DecodeFloat(entry);
}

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
    // Checked in place: decoding would copy the value, and a saved game is a long string read at every
    // start, by every key lookup.
    case SaveValueType::String: {
        const Json* value = ValueOf(entry);
        return value != nullptr && value->is_string();
    }
    case SaveValueType::StringList: {
        const Json* value = ValueOf(entry);
        return value != nullptr && value->is_array() &&
               std::all_of(value->begin(), value->end(), [](const Json& item) { return item.is_string(); });
    }
    case SaveValueType::IntList: {
        const Json* value = ValueOf(entry);
        return value != nullptr && value->is_array() && std::all_of(value->begin(), value->end(), [](const Json& item) {
                   return DecodeInt32(item).has_value();
               });
    }
    case SaveValueType::Json:
        return ValueOf(entry) != nullptr;
    }
    return false;
}

} // namespace Tindra::Host::SaveFormat
