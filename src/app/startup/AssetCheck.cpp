#include "app/startup/AssetCheck.h"

#include <fstream>
#include <system_error>

namespace Tindra::Common {

std::string AssetCheckResult::MissingText() const
{
    std::string text;
    for (const std::string& path : missing)
        text += (text.empty() ? "" : ", ") + path;
    return text;
}

std::vector<std::string> AssetCheck::RequiredAssets()
{
    // The win animation's figures too: without them every win would end in a plain landing, a broken
    // build that should say so at launch rather than at the first win.
    return {"designer/profile.json",           "designer/layout.json",
            "designer/win_animations.json",    "designer/ostrel_config.json",
            "designer/app_review_config.json", "designer/effects.json",
            "i18n/en.json"};
}

AssetCheckResult AssetCheck::Run(const std::filesystem::path& assetsFolder, const std::vector<std::string>& required)
{
    AssetCheckResult result;
    for (const std::string& relative : required) {
        const std::filesystem::path path = assetsFolder / relative;
        std::error_code ec;
        const bool regular = std::filesystem::is_regular_file(path, ec);
        const auto size = regular ? std::filesystem::file_size(path, ec) : 0;
        const bool readable = regular && !ec && size > 0 && std::ifstream(path, std::ios::binary).good();
        if (!readable)
            result.missing.push_back(relative);
    }
    return result;
}

} // namespace Tindra::Common
