/*
 * Keeps saved game text in two slots, the game and the test one, and turns it back into a state
 * only when it both parses and fits the table. Read and FindFault share Judge, which parses first
 * and then checks the result against the pile counts and a freshly fetched deal order. Only Read
 * acts on a fault, by handing the text to MoveAside. That writes a copy to a file before it
 * deletes the key, and leaves the key alone when no copy could be made.
 */
#include "spider/SavedGameStore.h"

#include "settings/GameSettings.h"
#include "settings/SettingsResolver.h"
#include "settings/SpiderGameSettings.h"
#include "common/Constants.h"
#include "host/Log.h"
#include "host/SaveFile.h"
#include "host/SaveFileSystem.h"
#include "spider/SavedGameJson.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cerrno>
#include <system_error>

namespace Tindra::Spider {

namespace fs = std::filesystem;
using Keys = Common::Constants::Settings;

namespace {

// "20240305T173000.123Z": sorts by time and holds no character a file system refuses.
std::string FileStamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder by 1000 is the part within the second: 1709659800123 ms since the epoch gives
    // 123.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    ::gmtime_r(&seconds, &utc);
    char text[40];
    // tm_year counts from 1900 and tm_mon from 0, so March 2024 is held as 124 and 2. Sorting by
    // name relies on the zero padding, which keeps the fields at a fixed width.
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, int(millis));
    return text;
}

// Written whole and flushed before the key is deleted, so the text exists somewhere at every instant.
// Created exclusively and never through a link: a name that exists already (a file, a planted link) is
// skipped, so nothing outside the data folder is ever written. False with EEXIST when the name is taken.
bool WriteCopy(const fs::path& path, const std::string& text, int& error)
{
    Host::SaveFileSystem& files = Host::SaveFiles::FileSystem();
    const int handle = files.CreateNew(path);
    // A negative handle carries the error code, so -EEXIST becomes EEXIST, which MoveAside answers
    // with another name.
    if (handle < 0) {
        error = -handle;
        return false;
    }
    size_t written = 0;
    long result = 0;
    // A write may take fewer bytes than it was offered, so the loop goes on from where the last
    // one stopped. A result of zero or less ends it with written too small, which the test below
    // catches.
    while (written < text.size() && (result = files.Write(handle, text.data() + written, text.size() - written)) > 0)
        written += size_t(result);
    const bool ok = written == text.size() && (!Host::SaveFiles::Sync() || files.Sync(handle) == 0);
    // Close stands first in the condition so that the handle is closed after a failed write too.
    // The incomplete file is removed, and EIO makes MoveAside give up instead of trying further
    // names.
    if (files.Close(handle) != 0 || !ok) {
        files.Unlink(path);
        error = EIO;
        return false;
    }
    return true;
}

} // namespace

SavedGameStore::SavedGameStore(SavedGameTable shape, DealOrderSource dealOrder)
    : _shape(std::move(shape)), _dealOrder(std::move(dealOrder))
{
}

const char* SavedGameStore::KeyOf(bool testSlot)
{
    return testSlot ? Keys::TestGameCardsState : Keys::GameCardsState;
}

std::optional<std::vector<int32_t>> SavedGameStore::StoredDealOrder()
{
    return SpiderGameSettings::PreviousCardsOrder();
}

void SavedGameStore::Write(const GameCardsState& state, bool forTest)
{
    const Host::StackedText& text = _writers[forTest ? 1 : 0].Write(state);
    if (forTest)
        Common::GameSettings::SetTestGameCardsState(text);
    else
        Common::GameSettings::SetGameCardsState(text);
}

SavedGameStore::Check SavedGameStore::Judge(const std::string& text) const
{
    GameCardsStateReading reading = ReadGameCardsStateJson(text);
    if (!reading.state)
        return {std::nullopt, reading.error};

    // A copy of the shape takes the order, so one fetched for this judgement is not kept for the
    // next. When the source has none, the order given with the shape stays, which is empty by
    // default.
    SavedGameTable table = _shape;
    if (_dealOrder)
        if (std::optional<std::vector<int32_t>> order = _dealOrder())
            table.dealOrder = std::move(*order);
    if (std::string fault = FindSavedGameFault(*reading.state, table); !fault.empty())
        return {std::nullopt, std::move(fault)};
    return {std::move(reading.state), {}};
}

std::string SavedGameStore::FindFault(const std::string& text) const
{
    return text.empty() ? std::string() : Judge(text).fault;
}

std::optional<GameCardsState> SavedGameStore::Read(bool fromTest)
{
    const std::string text =
        fromTest ? Common::GameSettings::TestGameCardsState() : Common::GameSettings::GameCardsState();
    // No text means no saved game, which is not a fault: nothing is moved aside or logged.
    if (text.empty())
        return std::nullopt;

    Check check = Judge(text);
    if (!check.state)
    {
        MoveAside(fromTest, text, check.fault);
        return std::nullopt;
    }
    // A member of a local is not moved implicitly, so without std::move the whole state would be
    // copied.
    return std::move(check.state);
}

void SavedGameStore::Delete()
{
    Common::GameSettings::DeleteGameCardsState();
}

void SavedGameStore::MoveAside(bool testSlot, const std::string& text, const std::string& fault)
{
    const std::string key = KeyOf(testSlot);
    const fs::path folder = Host::SaveFiles::DataFolder();
    Host::SaveFiles::FileSystem().MakeFolders(folder);
    const std::string stem = key + ".corrupt-" + FileStamp();
    fs::path target;
    bool copied = false;
    // Refusals within the same millisecond want the same name, so the first try has no number and
    // later ones end in -2 up to -99.
    for (int attempt = 1; attempt < 100 && !copied; ++attempt) {
        std::string name = stem;
        if (attempt > 1)
            name.append("-").append(std::to_string(attempt));
        target = folder / name.append(".json");
        int error = 0;
        copied = WriteCopy(target, text, error);
        if (!copied && error != EEXIST)
            break;
    }

    // Cleared before the outcome is tested, so a failed copy does not leave the path of an earlier
    // one behind.
    _lastMovedAside.clear();
    if (!copied)
    {
        // Kept under its key rather than lost: the next save replaces it, and until then a relaunch tries again.
        Host::Log::Error("The saved game is not restored (" + fault + ") and could not be copied aside; it stays in \"" +
                         key + "\" until the next save replaces it.");
        return;
    }
    _lastMovedAside = target;
    if (testSlot)
        Common::SettingsResolver::DeleteSetting(key);
    else
        Common::GameSettings::DeleteGameCardsState();
    Host::Log::Warning("The saved game is not restored (" + fault + "); its text was moved to " +
                       target.filename().string() + " and the table waits for a deal.");
}

} // namespace Tindra::Spider
