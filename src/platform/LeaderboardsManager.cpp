/*
 * Keeps the highest reported value per leaderboard in a save file. A report passes the id check,
 * is compared with the stored best and is written only when it is higher; reads go to the file
 * each time.
 */
#include "platform/LeaderboardsManager.h"

#include "common/SpiderConstants.h"
#include "host/Log.h"
#include "host/SaveFile.h"

#include <algorithm>

namespace Tindra::Common {

namespace {

std::string KeyOf(const std::string& id)
{
    return "Leaderboard." + id;
}

} // namespace

std::vector<std::string> LeaderboardsManager::DefaultLeaderboards()
{
    using L = Spider::SpiderConstants::Leaderboards;
    return {L::OneSuitWins, L::OneSuitScore, L::TwoSuitsWins, L::TwoSuitsScore, L::FourSuitsWins, L::FourSuitsScore};
}

LeaderboardsManager::LeaderboardsManager(std::vector<std::string> leaderboards, std::string fileName)
    : _leaderboards(std::move(leaderboards)), _fileName(std::move(fileName))
{
}

bool LeaderboardsManager::IsKnown(const std::string& id) const
{
    if (std::find(_leaderboards.begin(), _leaderboards.end(), id) != _leaderboards.end())
        return true;
    // Const lookups also come through here, which is why the list of ids already warned about is
    // mutable.
    if (std::find(_unknownLogged.begin(), _unknownLogged.end(), id) == _unknownLogged.end()) {
        _unknownLogged.push_back(id);
        Host::Log::Warning("Leaderboard \"" + id + "\" is not in the project profile; its scores are ignored.");
    }
    return false;
}

void LeaderboardsManager::ReportScore(const std::string& id, int32_t value)
{
    if (!IsKnown(id))
        return;
    const std::optional<int32_t> best = Best(id);
    // An equal score is not written again. Without a stored best, the first value is kept whatever
    // it is, even 0 or a negative one.
    if (best && *best >= value)
        return;
    Host::SaveFiles::Named(_fileName).SetInt(KeyOf(id), value);
}

std::optional<int32_t> LeaderboardsManager::Best(const std::string& id) const
{
    if (!IsKnown(id))
        return std::nullopt;
    const Host::SaveFile& file = Host::SaveFiles::Named(_fileName);
    // The type check tells a board without a score from one whose best is 0, which the default of
    // GetInt alone could not.
    if (file.TypeOf(KeyOf(id)) != Host::SaveValueType::Int)
        return std::nullopt;
    return file.GetInt(KeyOf(id), 0);
}

} // namespace Tindra::Common
