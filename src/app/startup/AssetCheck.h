#pragma once
// Whether the assets the game cannot run without are present: the designer files and the English
// localisation table. The launch runs it on a worker thread, where a cloud library would check its own
// dependencies, and quits when something is missing. A file counts as present when it is a readable,
// non-empty regular file; its contents are the loaders' concern, except for the window layouts and the UI
// theme, which are read whole here so that a broken one stops the launch before any window is built.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Tindra::Common {

struct AssetCheckResult
{
    std::vector<std::string> missing; // relative paths, in the order they were asked for
    std::vector<std::string> invalid; // "AlertWindow.json: portrait/Content/Panel/Ok: unknown kind \"buton\""
    bool Ok() const { return missing.empty() && invalid.empty(); }
    // "designer/layout.json, i18n/en.json"
    std::string MissingText() const;
    // Why the game cannot start: "missing assets: ..." and/or "unusable assets: ..."
    std::string ReasonText() const;
};

class AssetCheck
{
  public:
    // The files every build needs, relative to the assets folder.
    static std::vector<std::string> RequiredAssets();
    // windowLayouts: window names whose designer/windows/<name>.json must be present and load with the
    // theme designer/ui-theme.json; knownPicture, when set, must accept every picture id they use.
    static AssetCheckResult Run(const std::filesystem::path& assetsFolder, const std::vector<std::string>& required,
                                const std::vector<std::string>& windowLayouts = {},
                                const std::function<bool(std::string_view)>& knownPicture = {});
};

} // namespace Tindra::Common
