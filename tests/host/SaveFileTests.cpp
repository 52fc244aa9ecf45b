/*
 * Tests a typed key-value store kept in JSON files, by writing through its setters, forgetting the
 * in-memory contents and reading the values again from disk, or by planting file bytes by hand and
 * checking how they are read. The store and the log are process-wide, so the fixture points the
 * store at a fresh temp folder before a test body runs, and tests compare log counts before and
 * after an action instead of expecting absolute numbers. Round-trip tests pass one variant type
 * through a matching writer, reader and type table whose orders must agree. The later groups cover
 * atomic replacement, batches, damaged files, file names, failed writes and the separate legacy
 * preferences store.
 */
#include "host/Log.h"
#include "support/TempDataFolder.h"
#include "host/SaveFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

using namespace Tindra::Host;
namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::string_literals;

namespace {

using Tindra::Testing::ReadBytes;

// Plants a file behind the store's back. Binary mode keeps newlines and NULs as given. A store
// that has already read the file goes on answering from memory until its contents are dropped or
// reloaded.
void WriteBytes(const fs::path& path, const std::string& bytes)
{
    // The stream is closed by its destructor on return, so the bytes are in the file before the
    // caller's next step.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A directory iterator gives names in no fixed order, so they are sorted to let callers compare
// the result with a literal list.
std::vector<std::string> FolderListing(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Finds the files that were moved aside as unreadable. The result is in directory order, so a
// caller that expects several copies has to sort what it gets from them, as
// EveryCorruptVersionIsKept does.
std::vector<fs::path> CorruptCopies(const fs::path& folder, const std::string& fileName)
{
    std::vector<fs::path> copies;
    // With a start position of 0, rfind can match at index 0 and nowhere else, which makes it a
    // starts-with test: "save.json.corrupt-1" matches "save.json", "my-save.json.corrupt-1" does
    // not.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(fileName + ".corrupt-", 0) == 0)
            copies.push_back(entry.path());
    return copies;
}

// Tells a replaced file from a rewritten one: renaming a new file over a path changes the inode
// behind it, while writing in place keeps it. The result of stat is not checked, so the path has
// to exist.
ino_t InodeOf(const fs::path& path)
{
    struct stat info
    {
    };
    ::stat(path.c_str(), &info);
    return info.st_ino;
}

// Counts from 1970 in UTC: 1709659800123 is 2024-03-05T17:30:00.123Z, the text the date test
// expects in the file. Negative values are earlier dates.
DateTime FromMilliseconds(int64_t ms)
{
    return DateTime{std::chrono::milliseconds{ms}};
}

class SaveFileTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and
        // afterwards the pattern itself holds the name of the created folder.
        std::string pattern = (fs::temp_directory_path() / "savefile-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _folder = pattern;
        // Many tests provoke errors on purpose. The echo is turned off to keep them out of the
        // test output; the counts that the tests compare still go up.
        Log::SetEchoToStderr(false);
        SaveFiles::SetSync(true);
        // Changing the folder also makes the store read its files anew, so values loaded by an
        // earlier test do not show up in this one.
        SaveFiles::SetDataFolder(_folder);
    }

    void TearDown() override
    {
        // The error_code overloads keep a failed clean-up from throwing. Permissions come back
        // first because a test may stop while the folder is read-only, and entries cannot be
        // removed from a folder without write permission.
        std::error_code ec;
        fs::permissions(_folder, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(_folder, ec);
        Log::SetEchoToStderr(true);
    }

    // A relaunch: the in-memory contents are forgotten and read again from disk.
    static void Relaunch() { SaveFiles::DropAll(); }

    // Tests take this number before an action and compare the difference afterwards, so messages
    // logged earlier do not matter.
    static int Errors() { return Log::Count(LogLevel::Error); }
    static int Warnings() { return Log::Count(LogLevel::Warning); }

    // Set by SetUp and removed with its contents by TearDown. Its parent is the system temp
    // folder, where a name such as "../escape.json" would end up.
    fs::path _folder;
};

// ---------------------------------------------------------------------------------------------------------
// Round trips
// ---------------------------------------------------------------------------------------------------------

struct EnumValue
{
    // Wrapping the number gives the variant an alternative distinct from a plain int32_t, so that
    // 16 stored as an enum and 16 stored as an int go through different setters.
    int32_t value;
};

using AnyValue = std::variant<bool, int32_t, EnumValue, float, DateTime, std::string, std::vector<std::string>,
                              std::vector<int32_t>, Json>;

// Stores the value with the setter that belongs to the alternative it holds, and passes on the
// setter's result, which is false when the value did not reach the disk.
bool Write(SaveFile& file, const std::string& key, const AnyValue& value)
{
    // Keep one overload for each alternative. Json converts implicitly from strings and lists, so
    // without their own overloads those values would still compile and would be sent to SetJson.
    struct Writer
    {
        SaveFile& file;
        const std::string& key;
        bool operator()(bool v) { return file.SetBool(key, v); }
        bool operator()(int32_t v) { return file.SetInt(key, v); }
        bool operator()(EnumValue v) { return file.SetEnum(key, v.value); }
        bool operator()(float v) { return file.SetFloat(key, v); }
        bool operator()(DateTime v) { return file.SetDateTime(key, v); }
        bool operator()(const std::string& v) { return file.SetString(key, v); }
        bool operator()(const std::vector<std::string>& v) { return file.SetStringList(key, v); }
        bool operator()(const std::vector<int32_t>& v) { return file.SetIntList(key, v); }
        bool operator()(const Json& v) { return file.SetJson(key, v); }
    };
    return std::visit(Writer{file, key}, value);
}

// Floats are compared by representation because == gives the wrong answer twice here: a NaN never
// equals itself, and -0.0 equals 0.0, which would hide a lost sign.
uint32_t BitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Reads the key back with the getter of the value's own type and compares (floats bit for bit).
void ExpectReadsBack(const SaveFile& file, const std::string& key, const AnyValue& expected)
{
    // For bools, ints, enums and strings the fallback is built from the expected value so that it
    // has to differ, and a getter that merely returned its fallback fails. Flipping the lowest bit
    // turns 16 into 17 and works at the limits too, where adding 1 to 2147483647 would overflow.
    struct Checker
    {
        const SaveFile& file;
        const std::string& key;
        void operator()(bool v) { EXPECT_EQ(file.GetBool(key, !v), v); }
        void operator()(int32_t v) { EXPECT_EQ(file.GetInt(key, v ^ 1), v); }
        void operator()(EnumValue v) { EXPECT_EQ(file.GetEnum(key, v.value ^ 1), v.value); }
        void operator()(float v) { EXPECT_EQ(BitsOf(file.GetFloat(key, 12345.f)), BitsOf(v)) << v; }
        void operator()(DateTime v) { EXPECT_EQ(file.GetDateTime(key, DateTime{}), v); }
        void operator()(const std::string& v) { EXPECT_EQ(file.GetString(key, v + "?"), v); }
        void operator()(const std::vector<std::string>& v) { EXPECT_EQ(file.GetStringList(key), v); }
        void operator()(const std::vector<int32_t>& v) { EXPECT_EQ(file.GetIntList(key), v); }
        void operator()(const Json& v)
        {
            // A stored JSON null counts as a value that is present, so it must come back as a
            // filled result holding null, not as an empty one.
            EXPECT_EQ(file.GetJson(key), v);
            // The in-place read sees the same value, once.
            int reads = 0;
            EXPECT_TRUE(file.ReadJson(key, [&](const Json& seen) {
                ++reads;
                EXPECT_EQ(seen, v);
            }));
            EXPECT_EQ(reads, 1);
        }
    };
    std::visit(Checker{file, key}, expected);
}

// Every getter except the value's own answers its fallback: a value is read back with the type it was
// written with, never reinterpreted.
void ExpectOtherGettersFallBack(const SaveFile& file, const std::string& key, const AnyValue& stored)
{
    // The numbers below are positions in AnyValue: 0 bool, 1 int, 2 enum, 3 float, 4 date, 5
    // string, 6 string list, 7 int list, 8 JSON. Reordering the alternatives means changing these
    // checks and the table in TypeOfValue as well.
    const size_t type = stored.index();
    if (type != 0) {
        // A bool has two values, so one call could match its fallback by luck. Asking with both
        // fallbacks shows that the answer follows the fallback and not the stored entry.
        EXPECT_TRUE(file.GetBool(key, true));
        EXPECT_FALSE(file.GetBool(key, false));
    }
    if (type != 1) {
        EXPECT_EQ(file.GetInt(key, -77), -77);
    }
    if (type != 2) {
        EXPECT_EQ(file.GetEnum(key, -77), -77);
    }
    if (type != 3) {
        EXPECT_EQ(file.GetFloat(key, -7.5f), -7.5f);
    }
    if (type != 4) {
        EXPECT_EQ(file.GetDateTime(key, FromMilliseconds(42)), FromMilliseconds(42));
    }
    if (type != 5) {
        EXPECT_EQ(file.GetString(key, "fallback"), "fallback");
    }
    if (type != 6) {
        EXPECT_FALSE(file.GetStringList(key).has_value());
    }
    if (type != 7) {
        EXPECT_FALSE(file.GetIntList(key).has_value());
    }
    if (type != 8) {
        // Without a JSON value the in-place read has to return false and leave the callback
        // uncalled, so the callback itself reports a failure.
        EXPECT_FALSE(file.GetJson(key).has_value());
        EXPECT_FALSE(file.ReadJson(key, [](const Json&) { ADD_FAILURE() << "read called without a value"; }));
    }
}

SaveValueType TypeOfValue(const AnyValue& value)
{
    // Indexed by the variant's position, so the entries must stand in the order of AnyValue. A new
    // alternative needs a new entry here, or the lookup reads past the end of the array.
    constexpr SaveValueType types[] = {SaveValueType::Bool,       SaveValueType::Int,      SaveValueType::Enum,
                                       SaveValueType::Float,      SaveValueType::DateTime, SaveValueType::String,
                                       SaveValueType::StringList, SaveValueType::IntList,  SaveValueType::Json};
    return types[value.index()];
}

struct RoundTripCase
{
    std::string key; // keys are data too: quotes, escapes, non-ASCII, empty
    AnyValue value;
};

// Keys must be distinct: the test writes the whole table into one file before reading, so a
// repeated key would overwrite the earlier case and also make the key count come out too low.
std::vector<RoundTripCase> RoundTripCases()
{
    // Setting low bits in the quiet NaN, 0x7FC00000 becoming 0x7FC01234, gives it a payload.
    // Reading back just any NaN then fails the bitwise comparison.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values sit at the edges of their types. 16777217 is not representable as a float and is
    // stored as 16777216. The date before 1970 is -1576800000001 ms, or 1920-01-13T23:59:59.999Z:
    // its last millisecond catches a conversion that rounds negative times towards zero instead of
    // down.
    return {
        {"FirstLoad", true},
        {"SoundOn", false},
        {"WinCount", int32_t{0}},
        {"IntMin", std::numeric_limits<int32_t>::min()},
        {"IntMax", std::numeric_limits<int32_t>::max()},
        {"CardFaceType", EnumValue{16}},
        {"NegativeEnum", EnumValue{-3}},
        {"float 0.1", 0.1f},
        {"float 1e-6", 1e-6f},
        {"float 2^24+1", 16777217.f},
        {"float 1/3", 1.f / 3.f},
        {"float smallest denormal", std::numeric_limits<float>::denorm_min()},
        {"float largest denormal", std::nextafter(std::numeric_limits<float>::min(), 0.f)},
        {"float max", std::numeric_limits<float>::max()},
        {"float lowest", std::numeric_limits<float>::lowest()},
        {"float negative zero", -0.f},
        {"float infinity", std::numeric_limits<float>::infinity()},
        {"float NaN with payload", std::bit_cast<float>(BitsOf(nan) | 0x1234u)},
        {"datetime epoch", FromMilliseconds(0)},
        {"datetime with ms", FromMilliseconds(1709659800123)},
        {"datetime before 1970", FromMilliseconds(-86'400'000LL * 365 * 50 - 1)},
        {"datetime 2200", FromMilliseconds(7'258'118'400'000)},
        {"GameCardsState", std::string(R"({"cards":[1,2,3],"text":"quote \" and \\ backslash"})")},
        {"empty string", std::string()},
        {"control and unicode", "tab\tnewline\nnul\0end \xE2\x99\xA0\xF0\x9F\x82\xA1"s},
        {"every control character",
         [] {
             // Starts with the printable characters that matter to JSON text, plus DEL, and is
             // followed by the 32 codes below 0x20.
             std::string text = "\"quoted\" \\ / \x7F";
             // Appending character by character keeps the NUL at the first step, which a C string
             // would treat as its end.
             for (char c = 0; c < 0x20; ++c)
                 text += c;
             return text;
         }()},
        {"string list", std::vector<std::string>{"", "a", "\xC3\xA9t\xC3\xA9", "line\nbreak"}},
        {"empty string list", std::vector<std::string>{}},
        {"int list", std::vector<int32_t>{0, -1, std::numeric_limits<int32_t>::min(), 2147483647}},
        {"empty int list", std::vector<int32_t>{}},
        {"json", Json::parse(R"({"deals":[{"day":"2024_03_05","won":true,"score":1234.5}],"n":null})")},
        {"json null", Json(nullptr)},
        {"", std::string("the empty key")},
        {"key with \"quotes\" and \\ and \n", int32_t{7}},
        {"cl\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", int32_t{8}},
    };
}

// Writes the whole table first and reads afterwards, so the check also covers entries disturbing
// one another in a shared file.
TEST_F(SaveFileTest, EveryTypeReadsBackAfterARelaunch)
{
    const auto cases = RoundTripCases();
    // The reference stays usable across a relaunch: dropping forgets the contents, and the next
    // read through the same object loads the file again.
    SaveFile& file = SaveFiles::Default();
    for (const auto& c : cases)
        ASSERT_TRUE(Write(file, c.key, c.value)) << c.key;

    // The first pass reads what the setters left in memory. The relaunch at the end of that pass
    // makes the second one load the file, so both passes run the same checks on different sources.
    for (int launch = 0; launch < 2; ++launch) {
        SCOPED_TRACE(launch == 0 ? "from memory" : "from disk");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.key);
            EXPECT_EQ(file.TypeOf(c.key), TypeOfValue(c.value));
            ExpectReadsBack(file, c.key, c.value);
            ExpectOtherGettersFallBack(file, c.key, c.value);
        }
        // Catches keys that were lost or merged, and keys that appeared from nowhere, none of
        // which the per-key checks would show clearly.
        EXPECT_EQ(file.Keys().size(), cases.size());
        Relaunch();
    }
}

// Long strings are escaped a block at a time: a character that needs an escape must come out as the JSON
// library writes it wherever it falls in a block, at its edges, in the tail, and next to another one.
TEST_F(SaveFileTest, StringsAreEscapedAsTheJsonLibraryWritesThemAtEveryPosition)
{
    SaveFile& file = SaveFiles::Default();
    const std::string specials[] = {"\"", "\\", "\n", "\x01", "\x1F", "\x7F", "\xC3\xA9", "\"\\", "/"};
    // The lengths lie just below, at and just above multiples of 16, so the special character is
    // tried in full blocks, across their borders and in short tails.
    for (const std::string& special : specials)
        for (size_t length : {15u, 16u, 17u, 31u, 33u, 48u})
            for (size_t at = 0; at + special.size() <= length; ++at) {
                // The filler is shortened by the size of the special text to keep the total at the
                // wanted length: for length 17 and a two-byte character it is 15 letters, and the
                // last position tried is 15, which appends.
                std::string text(length - special.size(), 'a');
                text.insert(at, special);
                ASSERT_TRUE(file.SetString("k", text));
                const std::string bytes = ReadBytes(_folder / SaveFiles::DefaultFileName);
                // Relies on the file's layout: no spaces, and "value" as the last member of an
                // entry, directly followed by the closing brace. A change of layout would fail
                // this search even with correct escaping.
                const std::string expected = "\"value\":" + Json(text).dump() + "}";
                EXPECT_NE(bytes.find(expected), std::string::npos)
                    << "special " << Json(special).dump() << " at " << at << " of " << length << ": " << bytes;
            }
}

TEST_F(SaveFileTest, AWriteReplacesAValueOfAnyType)
{
    SaveFile& file = SaveFiles::Default();
    file.SetString("key", "text");
    // The second write changes the type along with the value, so after the relaunch the entry must
    // be an int and the old text must be out of reach of GetString.
    file.SetInt("key", 1);
    Relaunch();
    EXPECT_EQ(file.TypeOf("key"), SaveValueType::Int);
    EXPECT_EQ(file.GetString("key", "fallback"), "fallback");
    file.SetInt("key", 2);
    Relaunch();
    EXPECT_EQ(file.GetInt("key", 0), 2);
}

TEST_F(SaveFileTest, FloatsAreWrittenAsTheirShortestDecimalForPeopleReadingTheFile)
{
    SaveFiles::Default().SetFloat("f", 0.1f);
    SaveFiles::Default().SetFloat("g", 1e-6f);
    const Json file = Json::parse(ReadBytes(_folder / SaveFiles::DefaultFileName));
    // Widening 0.1f to a double gives 0.10000000149011612, which is not equal to 0.1. The
    // comparison therefore passes only if the file holds the short decimal and not the widened
    // number.
    EXPECT_EQ(file["f"]["value"].get<double>(), 0.1);
    EXPECT_EQ(file["g"]["value"].get<double>(), 1e-6);
}

TEST_F(SaveFileTest, DateTimesKeepMillisecondsAndDropFinerParts)
{
    // The time lies 0.123456 s past the second. The last three digits are finer than a millisecond
    // and must be cut off, leaving .123.
    const DateTime precise = FromMilliseconds(1709659800123) + std::chrono::microseconds{456};
    SaveFiles::Default().SetDateTime("t", precise);
    Relaunch();
    EXPECT_EQ(SaveFiles::Default().GetDateTime("t", DateTime{}), FromMilliseconds(1709659800123));
    const Json file = Json::parse(ReadBytes(_folder / SaveFiles::DefaultFileName));
    EXPECT_EQ(file["t"]["value"], "2024-03-05T17:30:00.123Z");
}

TEST_F(SaveFileTest, InvalidUtf8IsRepairedTheSameWayInMemoryAndOnDisk)
{
    SaveFile& file = SaveFiles::Default();
    // The key is broken as well as the value. The lookups below pass the same broken bytes and
    // must still find the entry, so a key has to be repaired alike when it is stored and when it
    // is asked for.
    ASSERT_TRUE(file.SetString("bad\xFFkey", "bad\xC3value"));
    // The initializer makes an object with one member, which puts a bad byte into a member name
    // and another into a nested string.
    ASSERT_TRUE(file.SetJson("json", Json{{"k\xFE", "v\xFF"}}));
    // 0xC3 announces a two-byte sequence, but "v" cannot continue it. The lead byte alone is
    // replaced and the "v" stays.
    const std::string repairedValue = "bad\xEF\xBF\xBDvalue";
    const Json repairedJson = Json{{"k\xEF\xBF\xBD", "v\xEF\xBF\xBD"}};
    EXPECT_EQ(file.GetString("bad\xFFkey", ""), repairedValue);
    EXPECT_EQ(file.GetJson("json"), repairedJson);
    Relaunch();
    EXPECT_EQ(file.GetString("bad\xFFkey", ""), repairedValue);
    EXPECT_EQ(file.GetJson("json"), repairedJson);

    // Each bad byte becomes one U+FFFD wherever it lies: in long runs of ASCII, at either end, next to
    // valid sequences, and a sequence cut short at the end.
    const std::string ascii(21, 'a'), bad = "\xEF\xBF\xBD";
    // The cut-short E6 97 gives two replacement characters, one for each byte and not one for the
    // sequence. C0 AF, an overlong form of "/", gives two as well. The complete two-byte and
    // four-byte sequences pass unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"\xFF" + ascii, bad + ascii},
        {ascii + "\xFF", ascii + bad},
        {ascii + "\xC3\xA9" + ascii + "\x80\x80" + ascii, ascii + "\xC3\xA9" + ascii + bad + bad + ascii},
        {ascii.substr(0, 7) + "\xE6\x97", ascii.substr(0, 7) + bad + bad},
        {"\xF0\x9F\x98\x80" + ascii + "\xC0\xAF", "\xF0\x9F\x98\x80" + ascii + bad + bad},
    };
    for (const auto& [stored, repaired] : cases) {
        ASSERT_TRUE(file.SetString("s", stored));
        EXPECT_EQ(file.GetString("s", ""), repaired);
        Relaunch();
        EXPECT_EQ(file.GetString("s", ""), repaired);
    }
}

TEST_F(SaveFileTest, ReadsComeFromMemoryAfterTheFirstRead)
{
    SaveFile& file = SaveFiles::Default();
    file.SetInt("WinCount", 3);
    // Planting 99 where the store wrote 3 shows which source answers: 3 comes from memory, 99 from
    // the file once the contents have been dropped.
    WriteBytes(_folder / SaveFiles::DefaultFileName, R"({"WinCount":{"type":"int","value":99}})");
    EXPECT_EQ(file.GetInt("WinCount", 0), 3);
    Relaunch();
    EXPECT_EQ(file.GetInt("WinCount", 0), 99);
}

TEST_F(SaveFileTest, DeletingKeysWritesThroughAndAbsentKeysWriteNothing)
{
    SaveFile& file = SaveFiles::Default();
    // Runs before the first write, while there is no file, to show that a delete which changes
    // nothing does not reach the disk.
    file.DeleteKey("never stored");
    file.DeleteAll();
    EXPECT_FALSE(SaveFiles::FileExists(SaveFiles::DefaultFileName)) << "nothing to delete must not create the file";

    file.SetInt("a", 1);
    file.SetInt("b", 2);
    file.DeleteKey("a");
    Relaunch();
    EXPECT_FALSE(file.HasKey("a"));
    EXPECT_EQ(file.GetInt("b", 0), 2);
    // DeleteAll leaves a file without keys in place. Removing the file itself is the job of
    // DeleteFile.
    file.DeleteAll();
    Relaunch();
    EXPECT_TRUE(file.Keys().empty());
    EXPECT_TRUE(SaveFiles::FileExists(SaveFiles::DefaultFileName));
}

TEST_F(SaveFileTest, NamedFilesAreSeparateAndDeleteFileForgetsBoth)
{
    SaveFile& daily = SaveFiles::Named("SpiderDailyDeals.json");
    // Asking twice for a name gives the same object, so two users of one file share its contents
    // and cannot overwrite each other with old copies.
    EXPECT_EQ(&daily, &SaveFiles::Named("SpiderDailyDeals.json"));
    daily.SetInt("k", 1);
    SaveFiles::Default().SetInt("k", 2);
    Relaunch();
    EXPECT_EQ(daily.GetInt("k", 0), 1);
    EXPECT_EQ(SaveFiles::Default().GetInt("k", 0), 2);

    // There is no relaunch between this call and the HasKey below, so DeleteFile has to clear the
    // loaded contents too. Otherwise the old value would still be answered through the reference
    // held here.
    EXPECT_TRUE(SaveFiles::DeleteFile("SpiderDailyDeals.json"));
    EXPECT_FALSE(SaveFiles::FileExists("SpiderDailyDeals.json"));
    EXPECT_FALSE(daily.HasKey("k"));
    EXPECT_EQ(SaveFiles::Default().GetInt("k", 0), 2);
}

TEST_F(SaveFileTest, ChangingTheDataFolderReadsTheFilesThere)
{
    SaveFiles::Default().SetInt("k", 1);
    const fs::path other = _folder / "nested" / "deeper";
    // The new folder does not exist yet. Reading there finds no keys, and the folder is made by
    // the first write.
    SaveFiles::SetDataFolder(other);
    EXPECT_FALSE(SaveFiles::Default().HasKey("k"));
    ASSERT_TRUE(SaveFiles::Default().SetInt("k", 2)) << "a missing data folder is created";
    EXPECT_TRUE(fs::is_regular_file(other / SaveFiles::DefaultFileName));
    // Getting 1 back shows that the 2 went to the other folder alone and that returning reads this
    // folder's file again.
    SaveFiles::SetDataFolder(_folder);
    EXPECT_EQ(SaveFiles::Default().GetInt("k", 0), 1);
}

// ---------------------------------------------------------------------------------------------------------
// Atomic replace and batches
// ---------------------------------------------------------------------------------------------------------

// Names of an object's members in the order the file holds them, one level per key of `path`.
std::vector<std::string> MemberOrder(const std::string& fileText, const std::vector<std::string>& path)
{
    // The ordered type keeps members as they stand in the text. Plain Json sorts them by name and
    // would hide a lost order.
    nlohmann::ordered_json value = nlohmann::ordered_json::parse(fileText);
    for (const auto& key : path)
        value = value.at(key);
    std::vector<std::string> names;
    for (const auto& [name, member] : value.items())
        names.push_back(name);
    return names;
}

// A record written with its own member order keeps it through relaunches, writes of other keys, writes of
// the same value and the fall-back to the previous copy; readers see the same value whatever the order.
TEST_F(SaveFileTest, AnOrderedValueKeepsItsMemberOrderInTheFile)
{
    const fs::path path = _folder / SaveFiles::DefaultFileName;
    nlohmann::ordered_json record = {{"Time", 300}, {"Score", 5000}, {"Moves", {{"z", 1}, {"a", 2}}}};
    // Neither order is alphabetical: sorting would give Moves, Score, Time and a, z. A store that
    // sorts members is therefore caught at both levels.
    const std::vector<std::string> order{"Time", "Score", "Moves"};
    const std::vector<std::string> inner{"z", "a"};
    SaveFile& file = SaveFiles::Default();
    ASSERT_TRUE(file.SetJson("Record", record));
    EXPECT_EQ(MemberOrder(ReadBytes(path), {"Record", "value"}), order);
    EXPECT_EQ(file.GetJson("Record"), Json::parse(record.dump()));

    // After the relaunch the order is known from the file's text alone, so the next write has to
    // carry it over from what was read.
    Relaunch();
    ASSERT_TRUE(file.SetInt("Other", 1)) << "a write of another key rewrites the whole file";
    EXPECT_EQ(MemberOrder(ReadBytes(path), {"Record", "value"}), order);
    EXPECT_EQ(MemberOrder(ReadBytes(path), {"Record", "value", "Moves"}), inner);

    Relaunch();
    ASSERT_TRUE(file.SetJson("Record", record));
    // This write makes the file with Other = 1 the previous copy, which the damage step below
    // depends on.
    ASSERT_TRUE(file.SetInt("Other", 2));
    EXPECT_EQ(MemberOrder(ReadBytes(path), {"Record", "value"}), order);

    // The current file damaged: the previous copy comes back, and so does its order.
    WriteBytes(path, "{damaged");
    Relaunch();
    // The answer is 1 and not 2 because the previous copy is one write behind the damaged file.
    EXPECT_EQ(file.GetInt("Other", 0), 1);
    ASSERT_TRUE(file.SetInt("Other", 3));
    EXPECT_EQ(MemberOrder(ReadBytes(path), {"Record", "value"}), order);

    // A file that holds the members in another order (an older version's) is rewritten in the given one.
    WriteBytes(path, R"({"Record":{"type":"json","value":{"Moves":{"a":2,"z":1},"Score":5000,"Time":300}}})");
    Relaunch();
    // The planted record equals this one as JSON, since equality ignores member order. Skipping
    // the write because the value is unchanged would leave the old order in the file.
    ASSERT_TRUE(file.SetJson("Record", record));
    EXPECT_EQ(MemberOrder(ReadBytes(path), {"Record", "value"}), order);
}

// What an ordered value reads as is what its text reads as, before a relaunch and after it: the same
// values, and the same kinds of number (a parse makes every non-negative integer unsigned).
TEST_F(SaveFileTest, AnOrderedValueReadsAsItsTextBeforeAndAfterARelaunch)
{
    using Ordered = nlohmann::ordered_json;
    const struct
    {
        const char* name;
        Ordered value;
    } cases[] = {
        {"signed and unsigned integers", Ordered{{"b", int64_t(5)}, {"a", int64_t(-5)}, {"c", uint64_t(7)}}},
        {"floats, whole and not", Ordered{{"x", 3.0}, {"y", -0.0}, {"z", 0.1}, {"w", 1e308}}},
        {"non-finite numbers become null", Ordered{{"nan", std::nan("")}, {"inf", HUGE_VAL}}},
        {"invalid UTF-8 in a string", Ordered{{"s", std::string("a\xC3(b")}}},
        {"invalid UTF-8 in a key", Ordered{{std::string("k\xFF"), 1}}},
        {"nested arrays and objects",
         Ordered{{"list", {1, {{"q", nullptr}, {"p", true}}, "t"}}, {"empty", Ordered::object()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFile& file = SaveFiles::Default();
        ASSERT_TRUE(file.SetJson("Value", c.value));
        // The expected value is made the way the text goes through the file: dumped with bad UTF-8
        // replaced, then parsed. In this way a signed 5 becomes unsigned, -5 stays signed, 3.0
        // stays a float and NaN becomes null.
        const Json expected = Json::parse(c.value.dump(-1, ' ', false, Ordered::error_handler_t::replace));
        const std::optional<Json> before = file.GetJson("Value");
        ASSERT_TRUE(before.has_value());
        Relaunch();
        const std::optional<Json> after = file.GetJson("Value");
        ASSERT_TRUE(after.has_value());
        EXPECT_EQ(*before, expected);
        EXPECT_EQ(*after, expected);
        // The kinds of number too, which equality does not tell apart.
        EXPECT_EQ(before->dump(), expected.dump());
        EXPECT_EQ(after->dump(), expected.dump());
        // The dumps tell 3 from 3.0 but print a signed and an unsigned 5 alike, so the type tags
        // are compared too. Both trees are walked in step, and a std::function is used because the
        // lambda has to call itself.
        const std::function<void(const Json&, const Json&)> sameKinds = [&](const Json& a, const Json& b) {
            ASSERT_EQ(a.type(), b.type()) << a.dump() << " vs " << b.dump();
            if (a.is_structured())
                for (auto i = a.begin(), j = b.begin(); i != a.end() && j != b.end(); ++i, ++j)
                    sameKinds(*i, *j);
        };
        sameKinds(*before, expected);
        sameKinds(*after, expected);
    }
}

// A file written by hand keeps the member order of its values when another write rewrites it, whatever its
// spacing, escapes and repeated keys; the value read is the last of a repeated key, before and after.
TEST_F(SaveFileTest, AHandWrittenFileKeepsItsMemberOrderThroughARewrite)
{
    const fs::path path = _folder / SaveFiles::DefaultFileName;
    WriteBytes(path,
               "{\n  \"Rec\\u006Frd\" :\t{ \"type\" : \"json\",\n  \"value\" : { \"z\" : [ 1, 2 ], \"a\" : { \"y\": 1, "
               "\"b\": 2 } } } ,\n \"Twice\": {\"type\":\"json\",\"value\":{\"first\":1}},\n \"Twice\": "
               "{\"type\":\"json\",\"value\":{\"n\":2,\"m\":3}}\n}\n");
    SaveFile& file = SaveFiles::Default();
    const Json record = Json::parse(R"({"z":[1,2],"a":{"y":1,"b":2}})");
    EXPECT_EQ(file.GetJson("Record"), record);
    EXPECT_EQ(file.GetJson("Twice"), Json::parse(R"({"n":2,"m":3})"));

    // Writing an unrelated key forces the whole file to be written again, which is where the order
    // of values nobody has set could be lost.
    ASSERT_TRUE(file.SetInt("Other", 1));
    const std::string rewritten = ReadBytes(path);
    EXPECT_EQ(MemberOrder(rewritten, {"Record", "value"}), (std::vector<std::string>{"z", "a"}));
    EXPECT_EQ(MemberOrder(rewritten, {"Record", "value", "a"}), (std::vector<std::string>{"y", "b"}));
    EXPECT_EQ(MemberOrder(rewritten, {"Twice", "value"}), (std::vector<std::string>{"n", "m"}));
    Relaunch();
    EXPECT_EQ(file.GetJson("Record"), record);
    EXPECT_EQ(file.GetJson("Twice"), Json::parse(R"({"n":2,"m":3})"));
    EXPECT_EQ(file.GetInt("Other", 0), 1);
}

TEST_F(SaveFileTest, AWriteReplacesTheWholeFileAndLeavesNoTempFile)
{
    const fs::path path = _folder / SaveFiles::DefaultFileName;
    // The old file is far longer than the new one, so writing over it in place without cutting it
    // off would leave some of the 5000 letters behind.
    const std::string oldBytes = Json{{"old", {{"type", "string"}, {"value", std::string(5000, 'x')}}}}.dump();
    WriteBytes(path, oldBytes);
    // Held open, the old file keeps its inode and shows whether anyone wrote into it.
    std::ifstream oldFile(path, std::ios::binary);
    // Taken before the first write, because afterwards the path leads to a different inode.
    struct stat oldInfo
    {
    };
    ::stat(path.c_str(), &oldInfo);

    SaveFile& file = SaveFiles::Default();
    file.DeleteKey("old");
    ASSERT_TRUE(file.SetInt("new", 1));

    // The previous copy is meant to stay beside the file. A name ending in .tmp in this list would
    // mean that a write left its temp file behind.
    EXPECT_EQ(FolderListing(_folder), (std::vector<std::string>{"save.json", "save.json.previous"}));
    EXPECT_EQ(Json::parse(ReadBytes(path)), Json::parse(R"({"new":{"type":"int","value":1}})"))
        << "no bytes of the longer old file may remain";
    EXPECT_NE(InodeOf(path), oldInfo.st_ino) << "the file is replaced by a rename";
    // Reads through the stream opened before the writes. It still refers to the old inode, so it
    // shows the old bytes even though the path now names the new file.
    std::ostringstream oldContents;
    oldContents << oldFile.rdbuf();
    EXPECT_EQ(oldContents.str(), oldBytes) << "the old file is never rewritten in place";
}

TEST_F(SaveFileTest, AStaleTempFileFromACrashIsIgnoredAndReplaced)
{
    const fs::path path = _folder / SaveFiles::DefaultFileName;
    WriteBytes(path, R"({"WinCount":{"type":"int","value":5}})");
    // A crash between creating the temp file and the rename leaves this behind.
    WriteBytes(_folder / "save.json.tmp", R"({"WinCount":{"type":"int","value":6}, "half-writ)");

    SaveFile& file = SaveFiles::Default();
    // The main file holds 5 and the leftover holds 6, so the number tells which of them was read.
    EXPECT_EQ(file.GetInt("WinCount", 0), 5);
    ASSERT_TRUE(file.SetInt("SessionCount", 1));
    // The write ended with its rename, so the leftover name is gone from the folder as well.
    EXPECT_EQ(FolderListing(_folder), (std::vector<std::string>{"save.json", "save.json.previous"}));
    Relaunch();
    EXPECT_EQ(file.GetInt("WinCount", 0), 5);
    EXPECT_EQ(file.GetInt("SessionCount", 0), 1);
}

TEST_F(SaveFileTest, ABatchWritesOnceWhenTheOutermostScopeEnds)
{
    const fs::path path = _folder / SaveFiles::DefaultFileName;
    SaveFile& file = SaveFiles::Default();
    file.SetInt("a", 0);
    // The exact bytes are kept so that a write inside the batch shows up, whatever it would have
    // changed.
    const std::string before = ReadBytes(path);
    {
        SaveFile::Batch outer(file);
        // Inside a batch a setter returns true although nothing has reached the disk yet: the
        // bytes compared below are still the old ones.
        EXPECT_TRUE(file.SetInt("a", 1));
        {
            SaveFile::Batch inner(file);
            file.SetInt("b", 2);
        }
        EXPECT_EQ(ReadBytes(path), before) << "an inner scope must not write";
        file.SetInt("c", 3);
        // Reads inside the batch see values that are not written yet, so code in a batch can rely
        // on what it has just set.
        EXPECT_EQ(file.GetInt("c", 0), 3);
        EXPECT_EQ(ReadBytes(path), before);
    }
    // The outer scope has ended here. Dropping memory now would lose the three values if the end
    // of the scope had not written them.
    Relaunch();
    EXPECT_EQ(file.GetInt("a", 0), 1);
    EXPECT_EQ(file.GetInt("b", 0), 2);
    EXPECT_EQ(file.GetInt("c", 0), 3);
}

TEST_F(SaveFileTest, DroppingWithoutWritingLosesOnlyTheUnwrittenBatch)
{
    SaveFile& file = SaveFiles::Default();
    file.SetInt("kept", 1);
    {
        SaveFile::Batch batch(file);
        file.SetInt("lost", 2);
        // The contents are dropped while the batch is still open. When the scope then ends, the
        // batch must not bring "lost" back or write an emptied file over "kept", which was written
        // before the batch began.
        Relaunch(); // the process died inside the batch
    }
    EXPECT_EQ(file.GetInt("kept", 0), 1);
    EXPECT_FALSE(file.HasKey("lost"));
}

// ---------------------------------------------------------------------------------------------------------
// Unreadable files and entries
// ---------------------------------------------------------------------------------------------------------

struct CorruptCase
{
    // Also becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    // A std::string and not a C string, because one case begins with a NUL byte.
    std::string bytes;
};

// GoogleTest finds this by argument lookup and uses it when it prints the parameter, so a failure
// shows the short name in place of the raw bytes, which can run to ten thousand brackets.
void PrintTo(const CorruptCase& c, std::ostream* out)
{
    *out << c.name;
}

class CorruptFileTest : public SaveFileTest, public ::testing::WithParamInterface<CorruptCase>
{
};

// The first read finds the damage, moves the file aside and logs it. The reads and the write that
// follow must work on an empty store without logging again.
TEST_P(CorruptFileTest, IsMovedAsideLoggedOnceAndReadAsEmpty)
{
    const std::string& bytes = GetParam().bytes;
    const fs::path path = _folder / "SpiderDailyDeals.json";
    const fs::path otherPath = _folder / SaveFiles::DefaultFileName;
    const std::string otherBytes = R"({"WinCount":{"type":"int","value":4}})";
    WriteBytes(path, bytes);
    WriteBytes(otherPath, otherBytes);

    const int errors = Errors();
    SaveFile& file = SaveFiles::Named("SpiderDailyDeals.json");
    EXPECT_FALSE(file.HasKey("DailyDealsDatas"));
    // One case holds a complete entry a = 1 followed by stray text. Getting -1 shows that such a
    // file is refused as a whole and that its readable part is not used.
    EXPECT_EQ(file.GetInt("a", -1), -1);
    EXPECT_TRUE(file.Keys().empty());
    EXPECT_EQ(Errors(), errors + 1);

    const auto copies = CorruptCopies(_folder, "SpiderDailyDeals.json");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadBytes(copies[0]), bytes) << "the unreadable file is kept byte for byte";
    // The file was moved, not copied. Leaving it in place would make the next launch find the same
    // damage again.
    EXPECT_FALSE(fs::exists(path));

    EXPECT_EQ(SaveFiles::Default().GetInt("WinCount", 0), 4) << "other files are not touched";
    EXPECT_EQ(ReadBytes(otherPath), otherBytes);

    // A write after the damage starts a fresh file holding the new key alone, and it must not
    // produce a second copy or a second error.
    ASSERT_TRUE(file.SetInt("a", 1));
    EXPECT_EQ(Json::parse(ReadBytes(path)), Json::parse(R"({"a":{"type":"int","value":1}})"));
    EXPECT_EQ(CorruptCopies(_folder, "SpiderDailyDeals.json"), copies);
    EXPECT_EQ(Errors(), errors + 1);
}

// Well-formed JSON with 5000 arrays inside one another, so it can be refused for its depth and not
// for its syntax.
std::string DeepNesting()
{
    return "{\"deep\":{\"type\":\"json\",\"value\":" + std::string(5000, '[') + std::string(5000, ']') + "}}";
}

// The s suffix on the garbage bytes keeps the leading NUL; as a C string the case would be empty.
// The array and string cases are valid JSON, but the top level of a save file has to be an object.
// The function at the end supplies the test names.
INSTANTIATE_TEST_SUITE_P(SaveFile, CorruptFileTest,
                         ::testing::Values(CorruptCase{"Truncated",
                                                       R"({"DailyDealsDatas":{"type":"string","value":"abc)"},
                                           CorruptCase{"Garbage", "\x00\xFF\x13garbage\n"s}, CorruptCase{"Empty", ""},
                                           CorruptCase{"JsonArray", R"([{"type":"int","value":1}])"},
                                           CorruptCase{"JsonString", R"("just text")"},
                                           CorruptCase{"TrailingGarbage", R"({"a":{"type":"int","value":1}} trailing)"},
                                           CorruptCase{"NestedTooDeep", DeepNesting()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFileTest, EveryCorruptVersionIsKept)
{
    const fs::path path = _folder / SaveFiles::DefaultFileName;
    WriteBytes(path, "first");
    // The result does not matter: asking for a key makes the store read the file and move it
    // aside.
    SaveFiles::Default().HasKey("x");
    Relaunch();
    WriteBytes(path, "second");
    SaveFiles::Default().HasKey("x");
    std::vector<std::string> contents;
    for (const auto& copy : CorruptCopies(_folder, SaveFiles::DefaultFileName))
        contents.push_back(ReadBytes(copy));
    // The copies are listed in directory order, so their contents are sorted before the
    // comparison. Finding both shows that the second move did not overwrite the first.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first", "second"}));
}

TEST_F(SaveFileTest, MalformedEntriesReadAsDefaultsAndAreKeptInTheFile)
{
    const fs::path path = _folder / SaveFiles::DefaultFileName;
    // Two entries are readable and fifteen are not. Among the latter, 1099511627776 is 2 to the
    // 40th and does not fit an int32, 1e300 is beyond the largest float, 30 February is no day,
    // and one wrong element spoils a whole list.
    const Json original = Json::parse(R"({
        "good":            {"type":"int","value":3},
        "goodFloat":       {"type":"float","value":0.5},
        "unknownType":     {"type":"quaternion","value":[1,0,0,0]},
        "noType":          {"value":1},
        "noValue":         {"type":"int"},
        "notAnObject":     12,
        "intAsString":     {"type":"int","value":"3"},
        "intTooLarge":     {"type":"int","value":1099511627776},
        "intAsFloat":      {"type":"int","value":3.5},
        "boolAsInt":       {"type":"bool","value":1},
        "floatBadBits":    {"type":"float","value":1,"bits":-1},
        "floatTooLarge":   {"type":"float","value":1e300},
        "dateNotADay":     {"type":"datetime","value":"2023-02-30T00:00:00.000Z"},
        "dateNoZone":      {"type":"datetime","value":"2023-02-03T00:00:00.000"},
        "dateOutOfRange":  {"type":"datetime","value":"9999-01-01T00:00:00.000Z"},
        "listWithNumber":  {"type":"stringlist","value":["a",1]},
        "intListOfFloats": {"type":"intlist","value":[1,2.5]}
    })");
    WriteBytes(path, original.dump());

    const int warnings = Warnings();
    SaveFile& file = SaveFiles::Default();
    EXPECT_EQ(file.GetInt("good", 0), 3);
    EXPECT_EQ(file.GetFloat("goodFloat", 0.f), 0.5f) << "a float written without its bit pattern";
    EXPECT_EQ(file.Keys(), (std::vector<std::string>{"good", "goodFloat"}));
    for (const auto& [key, entry] : original.items()) {
        if (key.rfind("good", 0) == 0)
            continue;
        SCOPED_TRACE(key);
        EXPECT_FALSE(file.HasKey(key));
        EXPECT_FALSE(file.TypeOf(key).has_value());
        // Passing a JSON value marks the type as index 8, so the helper checks the other eight
        // getters and skips the JSON ones. The two lines after it cover those.
        ExpectOtherGettersFallBack(file, key, Json());
        EXPECT_FALSE(file.GetJson(key).has_value());
        EXPECT_FALSE(file.ReadJson(key, [](const Json&) { ADD_FAILURE() << "read called without a value"; }));
    }
    EXPECT_EQ(Warnings(), warnings + 1) << "one line for the whole file";
    // Bad entries inside a readable object do not make the file corrupt, so it stays where it is
    // and is not moved aside.
    EXPECT_TRUE(CorruptCopies(_folder, SaveFiles::DefaultFileName).empty());

    ASSERT_TRUE(file.SetInt("added", 1));
    // Starts from the whole planted object, unreadable entries included, because a write must put
    // them back with their values unchanged and add the new key.
    Json expected = original;
    expected["added"] = {{"type", "int"}, {"value", 1}};
    EXPECT_EQ(Json::parse(ReadBytes(path)), expected) << "entries this build cannot read survive a write";
}

// ---------------------------------------------------------------------------------------------------------
// File names
// ---------------------------------------------------------------------------------------------------------

TEST(SaveFileNames, PlainNamesAreAcceptedAndPathsRefused)
{
    // Sits exactly on the limit: 200 characters are accepted, and the same name with one more is
    // refused further down.
    const std::string longest(200, 'n');
    // Names with the endings the store gives its own files are refused, since a save called
    // "save.json.tmp" would collide with the temp file of "save.json". The legacy file's name is
    // refused as well, which keeps it from being opened as an ordinary save file. The s suffix is
    // needed to get a NUL into a name.
    const std::pair<std::string, bool> cases[] = {
        {"save.json", true},
        {"SpiderDailyDeals.json", true},
        {"TSF_SpiderStatistics", true},
        {"a..b", true},
        {"\xC3\xA9t\xC3\xA9.json", true},
        {longest, true},
        {"", false},
        {".", false},
        {"..", false},
        {".hidden", false},
        {"a/b", false},
        {"/etc/passwd", false},
        {"../escape.json", false},
        {"a\\b", false},
        {"c:save", false},
        {"line\nbreak", false},
        {"nul\0x"s, false},
        {"del\x7F", false},
        {longest + "n", false},
        {"bad\xFFutf8", false},
        {"save.json.tmp", false},
        {"save.json.corrupt-20240305T173000.123Z", false},
        {LegacyPrefs::FileName, false},
    };
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(SaveFiles::IsValidFileName(name), valid) << '"' << name << '"';
}

TEST_F(SaveFileTest, AnInvalidNameGivesAFileThatLivesOnlyInMemory)
{
    const int errors = Errors();
    // A bad name is logged, but the caller still gets a usable object, so code that reads and
    // writes through it needs no special case.
    SaveFile& file = SaveFiles::Named("../escape.json");
    EXPECT_EQ(Errors(), errors + 1);
    EXPECT_FALSE(file.SetInt("k", 5)) << "the value was not stored on disk";
    EXPECT_EQ(file.GetInt("k", 0), 5) << "but it is kept in memory";
    // The object is remembered under the bad name too. The value kept in memory is therefore found
    // again, and the error is not repeated.
    EXPECT_EQ(&SaveFiles::Named("../escape.json"), &file);
    EXPECT_EQ(Errors(), errors + 1) << "logged once per name";

    EXPECT_TRUE(FolderListing(_folder).empty());
    // This is where the name would lead if it were simply joined to the data folder.
    EXPECT_FALSE(fs::exists(_folder.parent_path() / "escape.json"));
    EXPECT_FALSE(SaveFiles::FileExists("../escape.json"));
    EXPECT_FALSE(SaveFiles::DeleteFile("../escape.json"));
}

// ---------------------------------------------------------------------------------------------------------
// Write failures
// ---------------------------------------------------------------------------------------------------------

// Shared by the failure cases: a write fails, logs once, keeps memory and the old file, and the next
// write after the cause is gone stores everything.
void ExpectFailedWritesKeepOldFile(const fs::path& path, const std::function<void()>& removeCause)
{
    SaveFile& file = SaveFiles::Default();
    // The caller must have written the file before breaking anything, because these bytes are what
    // the failed writes have to leave untouched.
    const std::string old = ReadBytes(path);
    const int errors = Log::Count(LogLevel::Error);
    EXPECT_FALSE(file.SetInt("WinCount", 2));
    // Fails for the same cause as the write before it, which makes it a run of two failures with
    // one message.
    EXPECT_FALSE(file.SetString("GameCardsState", "state"));
    EXPECT_EQ(Log::Count(LogLevel::Error), errors + 1) << "a run of failures is logged once";
    EXPECT_EQ(file.GetInt("WinCount", 0), 2);
    EXPECT_EQ(ReadBytes(path), old);

    removeCause();
    // No setter is called again: Flush alone has to write the values that the failed attempts left
    // in memory.
    EXPECT_TRUE(file.Flush());
    // Without dropping the contents, the reads below would be answered from memory and prove
    // nothing about the disk.
    SaveFiles::DropAll();
    EXPECT_EQ(file.GetInt("WinCount", 0), 2);
    EXPECT_EQ(file.GetString("GameCardsState", ""), "state");
}

TEST_F(SaveFileTest, AWriteIntoAReadOnlyFolderFailsAndKeepsTheOldFile)
{
    SaveFiles::Default().SetInt("WinCount", 1);
    // Read and execute without write lets existing files be opened, but stops new ones from being
    // created or renamed in the folder.
    fs::permissions(_folder, fs::perms::owner_read | fs::perms::owner_exec);
    // Root may write in spite of the mode bits, so the failure could not be provoked. The
    // permissions are put back before skipping.
    if (::access(_folder.c_str(), W_OK) == 0) {
        fs::permissions(_folder, fs::perms::owner_all);
        GTEST_SKIP() << "running as root: permissions do not stop writes (the fault-injection cases cover it)";
    }
    ExpectFailedWritesKeepOldFile(_folder / SaveFiles::DefaultFileName,
                                  [&] { fs::permissions(_folder, fs::perms::owner_all); });
    // The callback has restored the folder by now, so this checks that neither the failed writes
    // nor the later good one left a temp file.
    EXPECT_EQ(FolderListing(_folder), (std::vector<std::string>{"save.json", "save.json.previous"}));
}

TEST_F(SaveFileTest, AWriteFailsWhenTheDataFolderCannotBeCreated)
{
    // An ordinary file takes the name that is needed as a folder, so creating the path below it
    // fails whatever the user's permissions are.
    WriteBytes(_folder / "not-a-folder", "x");
    SaveFiles::SetDataFolder(_folder / "not-a-folder" / "data");
    const int errors = Errors();
    EXPECT_FALSE(SaveFiles::Default().SetBool("SoundOn", false));
    // The fallback is true, so the answer false can come only from the value kept in memory after
    // the failed write.
    EXPECT_FALSE(SaveFiles::Default().GetBool("SoundOn", true));
    EXPECT_EQ(Errors(), errors + 1);
}

// ---------------------------------------------------------------------------------------------------------
// Legacy preferences
// ---------------------------------------------------------------------------------------------------------

class LegacyPrefsTest : public SaveFileTest
{
  protected:
    // Writes straight to the file and does not tell the store. A test that has already used the
    // legacy store must call Reload before the new text counts.
    void WriteLegacy(const std::string& text) { WriteBytes(_folder / LegacyPrefs::FileName, text); }
    // Parses the file itself, so a test can see what was stored apart from what the store
    // remembers, including entries the store cannot read.
    Json LegacyOnDisk() { return Json::parse(ReadBytes(_folder / LegacyPrefs::FileName)); }
};

TEST_F(LegacyPrefsTest, ReadsTypedEntriesAndDeletesOnlyTheAskedKey)
{
    WriteLegacy(R"({
        "SoundOn":      {"type":"bool","value":false},
        "CardBackType": {"type":"enum","value":3},
        "Volume":       {"type":"float","value":0.1},
        "Broken":       {"type":"int","value":"x"}
    })");
    EXPECT_TRUE(LegacyPrefs::HasKey("SoundOn"));
    EXPECT_EQ(LegacyPrefs::TypeOf("CardBackType"), SaveValueType::Enum);
    // The bare value comes back without the object that holds it and its type: 3, not
    // {"type":"enum","value":3}.
    EXPECT_EQ(LegacyPrefs::RawValue("CardBackType"), Json(3));
    EXPECT_EQ(LegacyPrefs::Store().GetEnum("CardBackType", 0), 3);
    EXPECT_EQ(LegacyPrefs::Store().GetFloat("Volume", 0.f), 0.1f);
    // A string under the type "int" is treated as absent by both calls, yet the entry has to
    // survive the deletion of another key below.
    EXPECT_FALSE(LegacyPrefs::HasKey("Broken"));
    EXPECT_FALSE(LegacyPrefs::RawValue("Broken").has_value());
    EXPECT_FALSE(LegacyPrefs::HasKey("Missing"));

    LegacyPrefs::DeleteKey("SoundOn");
    EXPECT_FALSE(LegacyPrefs::HasKey("SoundOn"));
    const Json onDisk = LegacyOnDisk();
    EXPECT_FALSE(onDisk.contains("SoundOn"));
    EXPECT_TRUE(onDisk.contains("CardBackType"));
    EXPECT_TRUE(onDisk.contains("Broken")) << "emptying one key leaves the others as they were";
    // Reads the file once more, to show that the deletion was written and not just remembered.
    SaveFiles::DropAll();
    EXPECT_FALSE(LegacyPrefs::HasKey("SoundOn"));
    EXPECT_TRUE(LegacyPrefs::HasKey("CardBackType"));
}

TEST_F(LegacyPrefsTest, DeletingAnAbsentKeyNeverTouchesTheFile)
{
    LegacyPrefs::DeleteKey("SoundOn");
    EXPECT_FALSE(fs::exists(_folder / LegacyPrefs::FileName)) << "the legacy file is never created";

    WriteLegacy(R"({"SoundOn":{"type":"bool","value":true}})");
    // The delete above already used the store while there was no file, so it is told to read again
    // before the planted text is relied on.
    LegacyPrefs::Reload();
    const ino_t before = InodeOf(_folder / LegacyPrefs::FileName);
    LegacyPrefs::DeleteKey("Other");
    // Rewriting replaces the file by a rename and would change the inode, so an equal number shows
    // that no write took place, not even one with the same contents.
    EXPECT_EQ(InodeOf(_folder / LegacyPrefs::FileName), before);
    EXPECT_TRUE(LegacyPrefs::HasKey("SoundOn"));
}

TEST_F(LegacyPrefsTest, ReloadSeesAChangedFileAndTheLegacyStoreIsSeparateFromSaveFiles)
{
    WriteLegacy(R"({"WinCount":{"type":"int","value":1}})");
    EXPECT_EQ(LegacyPrefs::Store().GetInt("WinCount", 0), 1);
    WriteLegacy(R"({"WinCount":{"type":"int","value":2}})");
    EXPECT_EQ(LegacyPrefs::Store().GetInt("WinCount", 0), 1) << "read once, then from memory";
    LegacyPrefs::Reload();
    EXPECT_EQ(LegacyPrefs::Store().GetInt("WinCount", 0), 2);

    // A key found in the legacy store does not show through in the ordinary save files; code that
    // wants the old value has to ask for it there.
    EXPECT_FALSE(SaveFiles::Default().HasKey("WinCount"));
    // The legacy name is not a valid save file name, so this object lives in memory only. The
    // setter returns false and the file on disk keeps its 2.
    EXPECT_FALSE(SaveFiles::Named(LegacyPrefs::FileName).SetInt("WinCount", 3));
    EXPECT_EQ(LegacyOnDisk(), Json::parse(R"({"WinCount":{"type":"int","value":2}})"));
}

TEST_F(LegacyPrefsTest, ACorruptLegacyFileReadsAsEmptyAndIsMovedAside)
{
    WriteLegacy("<?xml version='1.0'?><map></map>");
    const int errors = Errors();
    EXPECT_FALSE(LegacyPrefs::HasKey("SoundOn"));
    // Deleting from a store that was read as empty has nothing to remove. It must neither log a
    // second time nor create the legacy file again after it was moved aside.
    LegacyPrefs::DeleteKey("SoundOn");
    EXPECT_EQ(Errors(), errors + 1);
    EXPECT_EQ(CorruptCopies(_folder, LegacyPrefs::FileName).size(), 1u);
    EXPECT_FALSE(fs::exists(_folder / LegacyPrefs::FileName));
}

} // namespace
