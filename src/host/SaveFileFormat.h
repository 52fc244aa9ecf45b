#pragma once
// How a save file's entries are written as JSON, shared by the save files and the legacy preferences:
// {"type":"int","value":3}. Internal to the host layer; callers use SaveFile.
//
// A float is written with its IEEE-754 pattern under "bits" (what a read uses) and its shortest decimal
// under "value" (for people reading the file). A date-time is ISO-8601 UTC with milliseconds. Keys and
// strings are UTF-8; invalid sequences are replaced by U+FFFD before they are stored.
#include "host/SaveFile.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tindra::Host::SaveFormat {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

bool IsValidUtf8(std::string_view text);
std::string RepairUtf8(std::string_view text);
void RepairUtf8(Json& value); // every string and object key inside

// Serialising and copying a parsed value recurse once per nesting level, so a hostile or damaged file
// with thousands of nested brackets would exhaust the stack. Our own writer never nests this deep.
constexpr int MaxNestingDepth = 200;
bool NestsTooDeep(std::string_view jsonText);
bool NestsTooDeep(const Json& value);

// One pass over a file's text: whether it nests too deep, and where each member of its outermost object
// lies, as written (the key with its quotes, the value without the space around it). A member given twice
// is listed twice. The spans are only meaningful when the text parses as an object.
struct MemberSpan
{
    std::string_view key, value;
};
struct TextOutline
{
    bool tooDeep = false;
    std::vector<MemberSpan> members;
};
TextOutline OutlineJsonText(std::string_view jsonText);
// A key as OutlineJsonText found it, decoded; nothing when it is no JSON string.
std::optional<std::string> DecodeKey(std::string_view quotedKey);

std::string FormatIsoUtc(DateTime time);    // "2024-03-05T17:30:00.123Z"
std::string FormatFileStamp(DateTime time); // "20240305T173000.123Z", for file names
std::optional<DateTime> ParseIsoUtc(std::string_view text);

std::optional<SaveValueType> DeclaredType(const Json& entry); // a known "type", else nothing
const Json* ValueOf(const Json& entry);                       // the "value" member, or null
// Whether this build can read the entry: a known type and a value of that type.
bool IsReadable(const Json& entry);

Json MakeEntry(SaveValueType type, Json value);
Json EncodeFloat(float value);

// The value of an entry read as T, or nothing when its value does not fit T. The entry's declared type is
// checked by the caller.
template <typename T> std::optional<T> Decode(const Json& entry);
template <> std::optional<bool> Decode<bool>(const Json& entry);
template <> std::optional<int32_t> Decode<int32_t>(const Json& entry);
template <> std::optional<float> Decode<float>(const Json& entry);
template <> std::optional<DateTime> Decode<DateTime>(const Json& entry);
template <> std::optional<std::string> Decode<std::string>(const Json& entry);
template <> std::optional<std::vector<std::string>> Decode<std::vector<std::string>>(const Json& entry);
template <> std::optional<std::vector<int32_t>> Decode<std::vector<int32_t>>(const Json& entry);
template <> std::optional<Json> Decode<Json>(const Json& entry);

} // namespace Tindra::Host::SaveFormat
