/*
 * Keeps one deal per calendar day and the best results of the days won, in two maps keyed by the
 * date as text. Construction loads both maps, then deals the days from the newest stored one up to
 * today. Afterwards a query can add a day on demand, a refresh reshuffles a stored deal, and a win
 * merges its figures into the results. Deals and results are saved separately, each map written
 * whole. The shared instance is built on first use from the design set by then.
 */
#include "daily/store/DailyDealManager.h"

#include "settings/SpiderGameSettings.h"
#include "common/Constants.h"
#include "common/model/CardIndex.h"
#include "common/model/Shuffler.h"
#include "daily/store/DailyClock.h"
#include "host/Log.h"
#include "host/SaveFile.h"
#include "host/SaveFileSystem.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Tindra::Klondike {

namespace {

using Json = nlohmann::json;

// Every code of a pack twice, in the order the game first shipped with; new deals shuffle from here.
const std::vector<int32_t> InitialDefaultDeck = {
    36, 50, 15, 26, 34, 25, 46, 21, 20, 19, 24, 43, 44, 30, 1,  42, 3,  41, 16, 48, 35, 18, 42, 48, 0,  27,
    35, 23, 44, 4,  2,  29, 17, 31, 12, 47, 45, 22, 18, 31, 33, 50, 27, 14, 30, 9,  51, 13, 6,  8,  17, 40,
    40, 37, 3,  49, 16, 36, 7,  47, 0,  49, 37, 43, 20, 2,  7,  46, 15, 28, 22, 38, 14, 11, 4,  10, 34, 25,
    8,  33, 26, 21, 11, 1,  5,  38, 13, 10, 32, 39, 51, 12, 19, 32, 24, 23, 9,  29, 5,  39, 6,  45, 41, 28};

struct MonthKeys
{
    const char* shortKey;
    const char* longKey;
};

// Looked up by month number minus one, so the order must stay January to December.
constexpr MonthKeys MonthNames[12] = {
    {"DAILY_DEALS_JAN", "DAILY_DEALS_JANUARY"},   {"DAILY_DEALS_FEB", "DAILY_DEALS_FEBRUARY"},
    {"DAILY_DEALS_MAR", "DAILY_DEALS_MARCH"},     {"DAILY_DEALS_APR", "DAILY_DEALS_APRIL"},
    {"DAILY_DEALS_MAY", "DAILY_DEALS_MAY"},       {"DAILY_DEALS_JUN", "DAILY_DEALS_JUNE"},
    {"DAILY_DEALS_JUL", "DAILY_DEALS_JULY"},      {"DAILY_DEALS_AUG", "DAILY_DEALS_AUGUST"},
    {"DAILY_DEALS_SEP", "DAILY_DEALS_SEPTEMBER"}, {"DAILY_DEALS_OCT", "DAILY_DEALS_OCTOBER"},
    {"DAILY_DEALS_NOV", "DAILY_DEALS_NOVEMBER"},  {"DAILY_DEALS_DEC", "DAILY_DEALS_DECEMBER"}};

// Whole days from `from` to `to`; negative when `to` is earlier.
int64_t DaysBetween(CalendarDate from, CalendarDate to)
{
    // sys_days counts real calendar days, so 2024-02-28 to 2024-03-01 gives 2 across the leap day.
    return (std::chrono::sys_days{to} - std::chrono::sys_days{from}).count();
}

// Our file nests three levels deep; deeper input is damage and is not built.
constexpr int MaxLegacyDepth = 8;

// Read through the save files' bounded reader: an oversized file is refused from its size, unread.
std::optional<Json> ReadLegacyFile(const std::string& fileName, std::string& failure)
{
    const std::optional<std::string> text = Host::SaveFiles::ReadPlainFile(fileName, failure);
    if (!text)
        return std::nullopt;
    // A callback answer of false leaves that value out of the result. The last argument turns
    // exceptions off, so broken text comes back as a discarded value, which the check below
    // catches.
    Json parsed = Json::parse(
        *text, [](int depth, Json::parse_event_t, Json&) { return depth <= MaxLegacyDepth; }, false);
    if (parsed.is_discarded()) {
        failure = "it is not valid JSON";
        return std::nullopt;
    }
    return parsed;
}

// Held by pointer so that the store can be destroyed and a later Instance() call builds a new one,
// which loads from the files again.
std::unique_ptr<DailyDealManager>& InstanceSlot()
{
    static std::unique_ptr<DailyDealManager> instance;
    return instance;
}

// Read only when Instance() builds a store, so a design set later reaches the next instance and
// not the living one.
DailyDealDesign& DesignSlot()
{
    static DailyDealDesign design;
    return design;
}

} // namespace

std::string DailyDealManager::ResultsKey()
{
    return std::string(LegacyResultsFileName) + Common::Constants::Settings::FilePrefix;
}

DailyDealManager& DailyDealManager::Instance()
{
    auto& instance = InstanceSlot();
    if (!instance)
        instance = std::make_unique<DailyDealManager>(DesignSlot());
    return *instance;
}

bool DailyDealManager::Instantiated()
{
    // Only looks at the slot; unlike Instance(), asking here does not build a store or touch the
    // files.
    return InstanceSlot() != nullptr;
}

void DailyDealManager::SetDesign(const DailyDealDesign& design)
{
    DesignSlot() = design;
}

void DailyDealManager::DestroyInstance()
{
    InstanceSlot().reset();
}

// The clamp guarantees a real month for the start date formed in FillMissingDays: 0 becomes 1 and
// 13 becomes 12.
DailyDealManager::DailyDealManager(DailyDealDesign design)
    : _startYear(design.StartYear), _startMonth(std::clamp(design.StartMonth, 1, 12)), _defaultDeck(InitialDefaultDeck)
{
    // The deals must be loaded before the fill, which looks for the newest stored day and then
    // saves the whole map; filling first would overwrite the stored deals with new ones.
    LoadDeals();
    LoadResults();
    FillMissingDays();
}

std::string DailyDealManager::GetLocalizeMonth(int32_t month, bool isShort)
{
    // Keeps month - 1 within the twelve entries; a number outside 1 to 12 gives an empty key.
    if (month < 1 || month > 12)
        return {};
    const MonthKeys& keys = MonthNames[month - 1];
    return isShort ? keys.shortKey : keys.longKey;
}

// --- loading and the start-up fill -----------------------------------------------------------------------

void DailyDealManager::LoadDeals()
{
    // With no file the map stays empty, and the fill then starts from the design's first month or
    // the retention limit, whichever is later.
    if (!Host::SaveFiles::FileExists(DealsFileName))
        return;
    // An unparsable file is moved aside here, by the save-file facility, and reads as empty.
    // Read in place: the deals are some hundred thousand nodes, and a copy of them is the start's main cost.
    int dropped = 0;
    Host::SaveFiles::Named(DealsFileName).ReadJson(DealsKey, [&](const Json& stored) {
        _dailyDealLevels = DealsFromJson(stored, dropped);
    });
    if (dropped > 0)
        Host::Log::Warning(std::string("Daily deals: ") + std::to_string(dropped) +
                           " unusable entries were dropped; their days get new deals.");
}

void DailyDealManager::LoadResults()
{
    const Host::SaveFile& settings = Host::SaveFiles::Default();
    int dropped = 0;
    // The current key wins whenever it exists. The older file is consulted only while the key is
    // absent, and what it yields is first written under the key by the next SaveResults.
    if (settings.HasKey(ResultsKey())) {
        // A value that cannot be read as a whole counts as one dropped entry, so the warning at
        // the end still appears.
        if (!settings.ReadJson(ResultsKey(),
                               [&](const Json& stored) { _dailyDealPassedlevels = ResultsFromJson(stored, dropped); }))
            ++dropped;
    } else if (Host::SaveFiles::IsValidFileName(LegacyResultsFileName)) {
        // Having no older file is the normal case for a new player, so it ends here without a
        // warning.
        if (!Host::SaveFiles::FileSystem().IsRegularFile(Host::SaveFiles::DataFolder() / LegacyResultsFileName))
            return;
        std::string failure;
        if (const std::optional<Json> legacy = ReadLegacyFile(LegacyResultsFileName, failure)) {
            _dailyDealPassedlevels = LegacyResultsFromJson(*legacy, dropped);
        } else {
            Host::Log::Warning("The older daily results file cannot be read (" + failure +
                               "); the daily results start empty. The file is left in place.");
            return;
        }
    }
    if (dropped > 0)
        Host::Log::Warning("Daily results: " + std::to_string(dropped) + " unusable entries were dropped.");
}

void DailyDealManager::FillMissingDays()
{
    const CalendarDate today = DailyClock::Today();
    // The search begins at the first day of the design's start month, and only stored days later
    // than that move it forward. Keys that do not parse as dates are passed over.
    CalendarDate latest{std::chrono::year(_startYear), std::chrono::month(unsigned(_startMonth)), std::chrono::day(1)};
    for (const auto& entry : _dailyDealLevels) {
        const std::optional<CalendarDate> day = ParseDateKey(entry.first);
        if (day && std::chrono::sys_days{*day} > std::chrono::sys_days{latest})
            latest = *day;
    }
    // With the newest deal on 3 March and today the 5th, the span is 2 and the loop visits the
    // 3rd, 4th and 5th. A newest day after today makes the span negative and nothing is dealt.
    // Gaps before the newest stored day are not looked at.
    int64_t span = DaysBetween(latest, today);
    if (span >= 0) {
        // Limits the work after a long absence: at most RetentionDays + 1 days are visited, today
        // included.
        span = std::min<int64_t>(span, RetentionDays);
        for (int64_t back = span; back >= 0; --back) {
            const CalendarDate day{std::chrono::sys_days{today} - std::chrono::days{back}};
            ++_startFill.DaysExamined;
            const std::string key = ConvertDateToString(day);
            // The walk starts on the newest stored day itself, whose existing deal must be kept.
            if (_dailyDealLevels.contains(key))
                continue;
            _dailyDealLevels.emplace(key, MakeDailyData(_defaultDeck, true));
            ++_startFill.DealsMade;
        }
    }
    SaveDeals();
}

SpiderDailyData DailyDealManager::MakeDailyData(std::vector<int32_t>& codes, bool randomSuitCount)
{
    SpiderDailyData deal;
    // The shift turns a draw of 0, 1 or 2 into a suit count of 1, 2 or 4.
    deal.SuitCountMode = randomSuitCount ? (1 << Common::Shuffler::GetRandomInt(0, 3))
                                         : int32_t(Spider::SpiderGameSettings::SuitCountMode());
    deal.Hand = Common::Shuffler::ShuffleList(codes);
    return deal;
}

void DailyDealManager::SaveDeals()
{
    Host::SaveFiles::Named(DealsFileName).SetJson(DealsKey, DealsToJson(_dailyDealLevels));
}

void DailyDealManager::SaveResults()
{
    Host::SaveFiles::Default().SetJson(ResultsKey(), ResultsToJson(_dailyDealPassedlevels));
}

// --- queries and changes ---------------------------------------------------------------------------------

bool DailyDealManager::IsContainDailyDealPuzzle(CalendarDate date)
{
    if (!date.ok())
        return false;
    // The age is positive for a past day, 0 for today and negative for a later one.
    const int64_t age = DaysBetween(date, DailyClock::Today());
    const std::string key = ConvertDateToString(date);
    // A stored deal past the retention limit stays in the map but is reported as not available.
    if (_dailyDealLevels.contains(key))
        return age < RetentionDays;
    if (age >= RetentionDays)
        return false;
    // The new deal lives in memory until the next SaveDeals writes the map.
    _dailyDealLevels.emplace(key, MakeDailyData(_defaultDeck, true));
    return true;
}

SpiderDailyData DailyDealManager::GetDailyDealPuzzle(CalendarDate date) const
{
    // An invalid date is sent to end() without being turned into a key, so it shares the path of a
    // day that has no deal.
    const auto it = date.ok() ? _dailyDealLevels.find(ConvertDateToString(date)) : _dailyDealLevels.end();
    if (it == _dailyDealLevels.end()) {
        Host::Log::Warning("A daily deal was asked for a day without one; the empty deal is answered.");
        return {};
    }
    return it->second;
}

bool DailyDealManager::HasDailyDealPuzzle(CalendarDate date) const
{
    return date.ok() && _dailyDealLevels.contains(ConvertDateToString(date));
}

void DailyDealManager::RefreshDailyDeal(CalendarDate date, const SpiderDailyData& dailyData)
{
    const auto it = date.ok() ? _dailyDealLevels.find(ConvertDateToString(date)) : _dailyDealLevels.end();
    if (it != _dailyDealLevels.end()) {
        // A hand that is not a deal order (a caller's empty record) would make an unplayable day; the
        // stored hand is reshuffled instead.
        std::vector<int32_t> hand = Common::IsValidDealOrder(dailyData.Hand) ? dailyData.Hand : it->second.Hand;
        // Works on the local copy because MakeDailyData takes a mutable reference and the caller's
        // record is const. The suit count is drawn again too, so it can differ from the day's
        // earlier one.
        it->second = MakeDailyData(hand, true);
    }
    SaveDeals();
}

bool DailyDealManager::IsDailyDealPuzzlePassed(CalendarDate date) const
{
    return date.ok() && _dailyDealPassedlevels.contains(ConvertDateToString(date));
}

void DailyDealManager::SetDailyDealPuzzlePassed(CalendarDate date, const WinLevelResults& winLevelResults)
{
    if (!date.ok())
        return;
    // emplace leaves an existing entry untouched and returns an iterator to it, so a first win is
    // stored as it is and a repeat win goes on to the merge.
    const auto [it, added] = _dailyDealPassedlevels.emplace(ConvertDateToString(date), winLevelResults);
    if (!added) {
        // Each figure keeps its own best, so the three may come from different games. A stored figure of
        // 0 or less never counts as a best.
        WinLevelResults& stored = it->second;
        // Lower is better for time and moves, higher for score. Stored 300, 500 and 120 for time,
        // score and moves, met by 250, 450 and 130, become 250, 500 and 120.
        if (winLevelResults.Time < stored.Time || stored.Time <= 0)
            stored.Time = winLevelResults.Time;
        if (winLevelResults.Score > stored.Score || stored.Score <= 0)
            stored.Score = winLevelResults.Score;
        if (winLevelResults.Moves < stored.Moves || stored.Moves <= 0)
            stored.Moves = winLevelResults.Moves;
    }
    SaveResults();
}

std::optional<WinLevelResults> DailyDealManager::GetWinLevelResults(CalendarDate date) const
{
    // No value means the day has no recorded win, which callers can tell apart from a win whose
    // figures are 0.
    const auto it = date.ok() ? _dailyDealPassedlevels.find(ConvertDateToString(date)) : _dailyDealPassedlevels.end();
    if (it == _dailyDealPassedlevels.end())
        return std::nullopt;
    return it->second;
}

} // namespace Tindra::Klondike
