// Save files against a hostile folder and a failing disk: planted links, damaged and oversized files,
// and each step of a write failing on demand.
#include "host/Log.h"
#include "support/TempDataFolder.h"
#include "host/SaveFile.h"
#include "host/SaveFileSystem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <unistd.h>

using namespace Tindra::Host;
namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace std::string_literals;

namespace {

using Tindra::Testing::ReadBytes;

// The temporary stream is closed at the end of the statement, so the bytes are in the file when
// the function returns. Opening follows a symbolic link and truncates what is there.
void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Searching backwards from position 0 can only match at the very start, so this is a prefix test.
// The result is sorted because directory order is unspecified.
std::vector<std::string> NamesStartingWith(const std::vector<std::string>& names, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const auto& name : names)
        if (name.rfind(prefix, 0) == 0)
            found.push_back(name);
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<std::string> Listing(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Gives each test a real folder of its own, with a file beside it that save files have no business
// touching. SaveFiles is static, so what SetUp changes there is undone or dropped again in
// TearDown.
class SaveFileOnDiskTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "savefile-safety-XXXXXX").string();
        // mkdtemp replaces the Xs in the buffer itself, so pattern holds the name of the new
        // folder afterwards and must not be read as the path before this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _root = pattern;
        _folder = _root / "data";
        fs::create_directory(_folder);
        // Outside the data folder but still under _root, so removing _root clears it away too.
        _outside = _root / "outside.txt";
        WriteBytes(_outside, OutsideBytes);
        Log::SetEchoToStderr(false);
        SaveFiles::SetSync(false);
        SaveFiles::SetDataFolder(_folder);
    }

    void TearDown() override
    {
        // Forgets the values held in memory, so the next test reads its own folder and not what
        // this one left behind.
        SaveFiles::DropAll();
        SaveFiles::SetSync(true);
        // With an error code, a folder that cannot be removed does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(_root, ec);
        Log::SetEchoToStderr(true);
    }

    static constexpr const char* OutsideBytes = "a file of the player's, outside the data folder\n";
    fs::path _root, _folder, _outside;
};

// ---------------------------------------------------------------------------------------------------------
// Planted links: nothing outside the data folder is ever written through one
// ---------------------------------------------------------------------------------------------------------

struct PlantedLinkCase
{
    const char* name;
    const char* fileName; // the save file written
    const char* linkName; // what is planted beside it, pointing outside
};

void PrintTo(const PlantedLinkCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlantedLinkTest : public SaveFileOnDiskTest, public ::testing::WithParamInterface<PlantedLinkCase>
{
};

TEST_P(PlantedLinkTest, LeavesTheLinkedFileUntouchedAndStillSaves)
{
    const PlantedLinkCase& c = GetParam();
    SaveFile& file = SaveFiles::Named(c.fileName);
    ASSERT_TRUE(file.SetInt("WinCount", 1));
    // Planted while the game runs, after the start has tidied the folder.
    SaveFiles::DropAll();
    // Reads the file again from disk, so the link below is planted between a load and the next
    // write.
    EXPECT_EQ(file.GetInt("WinCount", 0), 1);
    fs::create_symlink(_outside, _folder / c.linkName);

    // Two writes, since the first one meets the planted link and the second meets whatever the
    // first left under that name.
    ASSERT_TRUE(file.SetInt("WinCount", 2));
    ASSERT_TRUE(file.SetInt("WinCount", 3));
    EXPECT_EQ(ReadBytes(_outside), OutsideBytes);
    // Without the values in memory, the 3 below can only come from the file on disk.
    SaveFiles::DropAll();
    EXPECT_EQ(file.GetInt("WinCount", 0), 3);
    EXPECT_FALSE(fs::is_symlink(_folder / c.fileName));
    EXPECT_EQ(ReadBytes(_outside), OutsideBytes);
}

// Covers both kinds of name that lie beside a save file, the temporary and the previous copy, and
// a save file whose name has no extension.
INSTANTIATE_TEST_SUITE_P(SaveFile, PlantedLinkTest,
                         ::testing::Values(PlantedLinkCase{"SettingsTemp", "save.json", "save.json.tmp"},
                                           PlantedLinkCase{"StatisticsTemp", "ksfSpiderStatistics",
                                                           "ksfSpiderStatistics.tmp"},
                                           PlantedLinkCase{"PreviousCopy", "save.json", "save.json.previous"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFileOnDiskTest, ASaveFileThatIsALinkIsNotReadThroughAndIsMovedAside)
{
    // The outside file holds a valid save, so following the link would give 9 and could not be
    // confused with the default 0.
    WriteBytes(_outside, R"({"WinCount":{"type":"int","value":9}})");
    fs::create_symlink(_outside, _folder / "save.json");
    SaveFile& file = SaveFiles::Default();
    EXPECT_EQ(file.GetInt("WinCount", 0), 0) << "a link's target is not the game's file";
    ASSERT_TRUE(file.SetInt("WinCount", 1));
    EXPECT_EQ(ReadBytes(_outside), R"({"WinCount":{"type":"int","value":9}})");
    EXPECT_FALSE(fs::is_symlink(_folder / "save.json"));
    EXPECT_EQ(NamesStartingWith(Listing(_folder), "save.json.corrupt-").size(), 1u) << "the link is kept aside";
}

// ---------------------------------------------------------------------------------------------------------
// Damage: the last good copy comes back
// ---------------------------------------------------------------------------------------------------------

struct DamageCase
{
    const char* name;
    std::function<std::string(const std::string&)> damage; // the good file's bytes -> what the disk holds
};

void PrintTo(const DamageCase& c, std::ostream* out)
{
    *out << c.name;
}

class DamagedFileTest : public SaveFileOnDiskTest, public ::testing::WithParamInterface<DamageCase>
{
};

// Each write keeps the state before it as the previous copy. After three writes that copy holds
// the card state and the sound setting but not yet WinCount, which is why the fallback gives back
// the first two and the default for the third.
TEST_P(DamagedFileTest, FallsBackToTheLastGoodCopyWithOneLogLine)
{
    SaveFile& file = SaveFiles::Default();
    ASSERT_TRUE(file.SetString("GameCardsState", "a game in progress"));
    ASSERT_TRUE(file.SetBool("SoundOn", false));
    ASSERT_TRUE(file.SetInt("WinCount", 7)); // the last write: the copy before it lacks nothing else
    const fs::path path = _folder / "save.json";
    const std::string good = ReadBytes(path);
    // Damaged in place, as a failing disk or another program would; the previous copy is a separate name.
    const std::string damaged = GetParam().damage(good);
    // Removed first so that the write creates a new file: truncating the old one would also change
    // any other name linked to the same bytes, the previous copy perhaps among them.
    fs::remove(path);
    WriteBytes(path, damaged);
    SaveFiles::DropAll();

    const int errors = Log::Count(LogLevel::Error);
    // This first read after the drop finds the damage and recovers; the reads after it must add no
    // further log line.
    EXPECT_EQ(file.GetString("GameCardsState", ""), "a game in progress");
    EXPECT_FALSE(file.GetBool("SoundOn", true));
    EXPECT_EQ(file.GetInt("WinCount", 0), 0) << "the change of the last write is what is lost";
    EXPECT_EQ(Log::Count(LogLevel::Error), errors + 1);
    EXPECT_NE(Log::LastMessage().find("save.json.previous"), std::string::npos) << Log::LastMessage();

    const auto aside = NamesStartingWith(Listing(_folder), "save.json.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(_folder / aside[0]), damaged) << "the damaged file is kept as it was";
    // Dropping once more makes the next read start from disk. The error count stays where it was,
    // so what it finds there is a good file again and not a second recovery.
    SaveFiles::DropAll();
    EXPECT_EQ(file.GetString("GameCardsState", ""), "a game in progress") << "restored on disk at once";
    EXPECT_EQ(Log::Count(LogLevel::Error), errors + 1);
}

// Puts the byte inside the stored string value, where the JSON around it stays well formed. The
// text has to contain "a game": otherwise find gives npos and insert throws.
std::string WithByteAt(std::string text, char byte)
{
    text.insert(text.find("a game"), 1, byte);
    return text;
}

// 0xC3 opens a two-byte UTF-8 sequence, and the letter a that follows is no continuation byte.
// Oversized is a single byte over the limit, so it tests the boundary itself.
INSTANTIATE_TEST_SUITE_P(
    SaveFile, DamagedFileTest,
    ::testing::Values(DamageCase{"NulByte", [](const std::string& s) { return WithByteAt(s, '\0'); }},
                      DamageCase{"InvalidUtf8", [](const std::string& s) { return WithByteAt(s, '\xC3'); }},
                      DamageCase{"Truncated", [](const std::string& s) { return s.substr(0, s.size() / 2); }},
                      DamageCase{"Oversized",
                                 [](const std::string&) { return std::string(SaveFiles::MaxFileBytes + 1, '['); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFileOnDiskTest, ADamagedFileWithoutAGoodCopyReadsAsEmpty)
{
    // The s suffix keeps the length of the literal; as a plain character pointer the text would
    // end at the NUL and lose its last brace.
    WriteBytes(_folder / "save.json", "{\"SoundOn\":{\"type\":\"bool\",\"value\":false}\0}"s);
    WriteBytes(_folder / "save.json.previous", "also damaged");
    // The file says false, so true can only be the default: nothing is salvaged from a damaged
    // file.
    EXPECT_TRUE(SaveFiles::Default().GetBool("SoundOn", true));
    EXPECT_EQ(NamesStartingWith(Listing(_folder), "save.json.corrupt-").size(), 1u);
    EXPECT_EQ(ReadBytes(_folder / "save.json.previous"), "also damaged") << "nothing is deleted";
}

TEST_F(SaveFileOnDiskTest, AnOversizedPlainFileIsRefusedBeforeItIsRead)
{
    {
        std::ofstream big(_folder / "DailyDealsPassedLevels", std::ios::binary);
        // Seeking to the limit and writing one byte gives a file of MaxFileBytes + 1 bytes without
        // writing out the rest. The block closes the stream before the file is read.
        big.seekp(std::streamoff(SaveFiles::MaxFileBytes));
        big.put('x');
    }
    std::string failure;
    EXPECT_FALSE(SaveFiles::ReadPlainFile("DailyDealsPassedLevels", failure));
    EXPECT_NE(failure.find("larger than"), std::string::npos) << failure;
    WriteBytes(_folder / "DailyDealsPassedLevels", "[]");
    EXPECT_EQ(SaveFiles::ReadPlainFile("DailyDealsPassedLevels", failure), "[]");
    // The message of the refused read was still in the string, so a successful read has to clear
    // it.
    EXPECT_TRUE(failure.empty());
}

TEST_F(SaveFileOnDiskTest, AValueThatWouldMakeTheFileTooLargeIsRefusedAndTheFileKept)
{
    SaveFile& file = SaveFiles::Default();
    ASSERT_TRUE(file.SetString("GameCardsState", "small"));
    const int errors = Log::Count(LogLevel::Error);
    // The value alone is as long as the whole file may be, so the JSON around it takes the file
    // over the limit.
    EXPECT_FALSE(file.SetString("GameCardsState", std::string(SaveFiles::MaxFileBytes, 'x')));
    EXPECT_EQ(Log::Count(LogLevel::Error), errors + 1);
    // A refused value does not stay in memory either, unlike a change whose write failed on the
    // disk, which is kept and tried again.
    EXPECT_EQ(file.GetString("GameCardsState", ""), "small");
    SaveFiles::DropAll();
    EXPECT_EQ(file.GetString("GameCardsState", ""), "small");
}

// ---------------------------------------------------------------------------------------------------------
// A failing disk, one fault at a time
// ---------------------------------------------------------------------------------------------------------

using Fault = FaultySaveFileSystem::Fault;

struct FaultCase
{
    const char* name;
    Fault fault;
    bool writeSucceeds; // a short write is not a failure: the rest is written by the next call
};

void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

// Runs the save files on a memory backend behind a wrapper that injects faults. Tests look into
// _memory directly, so they see what was really stored even while the wrapper is failing.
class SaveFileFaultTest : public ::testing::TestWithParam<FaultCase>
{
  protected:
    void SetUp() override
    {
        Log::SetEchoToStderr(false);
        // Installed before the data folder is set, so that whatever follows goes to the memory
        // backend and not to the disk.
        SaveFiles::SetFileSystem(&_faulty);
        SaveFiles::SetDataFolder(Folder);
        _memory.Put(Folder / "save.json", GoodBytes);
    }

    void TearDown() override
    {
        // The static SaveFiles holds a pointer to a member of this fixture and has to let go of it
        // before the fixture is destroyed.
        SaveFiles::SetFileSystem(nullptr);
        Log::SetEchoToStderr(true);
    }

    std::vector<std::string> Temporaries()
    {
        std::vector<std::string> found;
        for (const auto& name : _memory.List(Folder))
            if (name.ends_with(".tmp"))
                found.push_back(name);
        return found;
    }

    static inline const fs::path Folder = "/data";
    static constexpr const char* GoodBytes =
        R"({"WinCount":{"type":"int","value":4},"SoundOn":{"type":"bool","value":false}})";
    MemorySaveFileSystem _memory;
    // Must stay declared after _memory, as members are built in that order and this one is built
    // from it.
    FaultySaveFileSystem _faulty{_memory};
};

TEST_P(SaveFileFaultTest, WritesKeepTheLastGoodFileLogOnceAndAreRetried)
{
    const FaultCase& c = GetParam();
    SaveFile& file = SaveFiles::Default();
    SaveFile& other = SaveFiles::Named("SpiderDailyDeals.json");
    // Loads the file before the fault is set, so the writes below fail on their own account and
    // not because the file was never read.
    ASSERT_EQ(file.GetInt("WinCount", 0), 4);

    _faulty.Inject(c.fault);
    const int errors = Log::Count(LogLevel::Error);
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_EQ(file.SetInt("LoseCount", frame + 1), c.writeSucceeds) << "frame " << frame;
    EXPECT_EQ(file.GetInt("LoseCount", 0), 10) << "the game goes on with the values in memory";
    EXPECT_TRUE(Temporaries().empty()) << "a failed write leaves nothing behind";
    if (c.writeSucceeds) {
        EXPECT_EQ(Log::Count(LogLevel::Error), errors);
        SaveFiles::DropAll();
        EXPECT_EQ(file.GetInt("LoseCount", 0), 10);
        return;
    }
    // Shows that the fault was really met; a fault that never struck would leave the checks below
    // with nothing to prove.
    EXPECT_GT(_faulty.Failures(), 0);
    EXPECT_EQ(Log::Count(LogLevel::Error), errors + 1) << "logged once, not once per write";
    EXPECT_EQ(_memory.Get(Folder / "save.json"), GoodBytes) << "the last good file is unchanged";

    // The disk recovers: the next write of any file takes the pending change with it.
    _faulty.Inject(Fault::None);
    // Only the other file is changed here, yet the LoseCount that failed to be written has to
    // reach the disk with it.
    ASSERT_TRUE(other.SetInt("Unrelated", 1));
    SaveFiles::DropAll();
    EXPECT_EQ(file.GetInt("LoseCount", 0), 10);
    EXPECT_EQ(file.GetInt("WinCount", 0), 4);
    EXPECT_TRUE(Temporaries().empty());
}

// The cases that leave a write pending.
class PendingWriteFaultTest : public SaveFileFaultTest
{
};

// The same recovery without a further change: FlushAll alone must retry the pending write, and
// must report false for as long as it fails.
TEST_P(PendingWriteFaultTest, IsWrittenByFlushAllOnceTheDiskRecovers)
{
    const FaultCase& c = GetParam();
    SaveFile& file = SaveFiles::Default();
    file.GetInt("WinCount", 0);
    _faulty.Inject(c.fault);
    EXPECT_FALSE(file.SetInt("LoseCount", 1));
    EXPECT_FALSE(SaveFiles::FlushAll()) << "still failing";
    _faulty.Inject(Fault::None);
    EXPECT_TRUE(SaveFiles::FlushAll());
    SaveFiles::DropAll();
    EXPECT_EQ(file.GetInt("LoseCount", 0), 1);
    EXPECT_EQ(file.GetInt("WinCount", 0), 4);
}

// Shared by two suites. ShortWrite is left out because it ends in success and so leaves no write
// pending for FlushAll.
const FaultCase FailingWrites[] = {{"NoSpace", Fault::NoSpace, false},
                                   {"FailedSync", Fault::FailedSync, false},
                                   {"FailedClose", Fault::FailedClose, false},
                                   {"FailedRename", Fault::FailedRename, false}};

// Takes the failing cases by index, so an entry added to the table has to be added here by hand;
// the suite below picks it up by itself.
INSTANTIATE_TEST_SUITE_P(SaveFile, SaveFileFaultTest,
                         ::testing::Values(FaultCase{"ShortWrite", Fault::ShortWrite, true}, FailingWrites[0],
                                           FailingWrites[1], FailingWrites[2], FailingWrites[3]),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(SaveFile, PendingWriteFaultTest, ::testing::ValuesIn(FailingWrites),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs on the parameterised fixture through TEST_F, so there is no parameter and GetParam must not
// be called. An unreadable file is not treated as damaged: its content may be good, so changes and
// deletions wait in memory and are laid over it once it can be read.
TEST_F(SaveFileFaultTest, AReadErrorLeavesTheFileInPlaceAndChangesWaitUntilItReads)
{
    _faulty.Inject(Fault::ReadError);
    SaveFile& file = SaveFiles::Default();
    const int errors = Log::Count(LogLevel::Error);
    EXPECT_EQ(file.GetInt("WinCount", -1), -1);
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_FALSE(file.SetInt("LoseCount", frame + 1));
    file.DeleteKey("SoundOn");
    EXPECT_EQ(Log::Count(LogLevel::Error), errors + 1) << "logged once, not once per write";
    EXPECT_EQ(_memory.Get(Folder / "save.json"), GoodBytes) << "never written over, never moved aside";
    // One name in the folder means no copy was moved aside and no temporary was left.
    EXPECT_EQ(_memory.List(Folder).size(), 1u);

    _faulty.Inject(Fault::None);
    ASSERT_TRUE(SaveFiles::FlushAll());
    SaveFiles::DropAll();
    EXPECT_EQ(file.GetInt("WinCount", 0), 4) << "what the file held is kept";
    EXPECT_EQ(file.GetInt("LoseCount", 0), 10) << "with the changes made meanwhile over it";
    EXPECT_FALSE(file.HasKey("SoundOn"));
}

// The memory backend behaves as the disk does where the save files rely on it.
TEST(MemorySaveFileSystem, CreationIsExclusiveAndLinksShareBytes)
{
    MemorySaveFileSystem files;
    files.Put("/d/a", "one");
    // Failures come back as negative errno values, so a caller can tell them from a handle, which
    // is positive, and from the 0 of a call that succeeded.
    EXPECT_EQ(files.CreateNew("/d/a"), -EEXIST);
    EXPECT_EQ(files.CreateNew("/missing/b"), -ENOENT);
    ASSERT_EQ(files.Link("/d/a", "/d/b"), 0);
    ASSERT_EQ(files.Rename("/d/b", "/d/c"), 0);
    EXPECT_EQ(files.Get("/d/c"), "one");
    EXPECT_FALSE(files.Exists("/d/b"));
    const int handle = files.CreateNew("/d/t");
    ASSERT_GT(handle, 0);
    EXPECT_EQ(files.Write(handle, "two", 3), 3);
    EXPECT_EQ(files.Close(handle), 0);
    // Renaming over an existing name replaces what that name refers to and leaves the old bytes
    // alone, so /d/c, linked to them earlier, still reads "one".
    ASSERT_EQ(files.Rename("/d/t", "/d/a"), 0);
    EXPECT_EQ(files.Get("/d/a"), "two");
    EXPECT_EQ(files.Get("/d/c"), "one") << "the link kept the replaced bytes";
    EXPECT_EQ(files.OpenHandles(), 0u);
}

} // namespace
