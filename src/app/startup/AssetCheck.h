#pragma once
// Whether the assets the game cannot run without are present: the designer files and the English
// localisation table. The launch runs it on a worker thread, where a cloud library would check its own
// dependencies, and quits when something is missing. A file counts as present when it is a readable,
// non-empty regular file; its contents are the loaders' concern.
#include <filesystem>
#include <string>
#include <vector>

namespace Tindra::Common {

struct AssetCheckResult
{
    std::vector<std::string> missing; // relative paths, in the order they were asked for
    bool Ok() const { return missing.empty(); }
    // "designer/layout.json, i18n/en.json"
    std::string MissingText() const;
};

class AssetCheck
{
  public:
    // The files every build needs, relative to the assets folder.
    static std::vector<std::string> RequiredAssets();
    static AssetCheckResult Run(const std::filesystem::path& assetsFolder, const std::vector<std::string>& required);
};

} // namespace Tindra::Common
