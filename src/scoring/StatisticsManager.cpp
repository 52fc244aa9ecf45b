/*
 * Builds the save file's name and lets Start() run the derived Load() until _loaded is set, which
 * Start() itself leaves to Load().
 */
#include "scoring/StatisticsManager.h"

#include "common/Constants.h"

namespace Tindra::Common {

StatisticsManager::StatisticsManager(std::string fileName, std::string projectName)
    : _fileName(std::move(fileName)), _projectName(std::move(projectName))
{
}

void StatisticsManager::Start()
{
    if (_loaded)
        return;
    Load();
}

std::string StatisticsManager::SaveFileName() const
{
    return Constants::Settings::FilePrefix + _fileName;
}

} // namespace Tindra::Common
