#pragma once
// The designer's project profile: the build's identifiers, links and the names of the resources the start-up
// hands to the maker's SDK, read from assets/designer/profile.json. Reading never throws: a missing or
// malformed file answers none with what is wrong; a member left out keeps its default.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tindra::Common {

struct ProjectProfile
{
    std::string _bundleId;
    std::string _version;
    std::string _build;
    std::string _localizedNameKey;
    std::string _ostrelConfigFileGooglePlay; // resource (file of the designer folder) with the SDK's configuration
    std::string _appReviewConfig = "app_review_config.json"; // the built-in rating prompt configuration
    std::vector<std::string> _achievements;
    std::vector<std::string> _leaderboards;
    std::string _shareLink;
    std::string _shareLinkIOS;
    std::string _shareLinkAndroid;
    std::string _publisherPageLinkAndroid;
    std::string _publisherPageLinkIOS;
    std::string _privacyPolicyLink;
    std::string _termsOfServiceLink;
    std::string _twitterLink;
    std::string _fbPageLink;
    std::string _supportEmail;
    std::string _videoTutorialLink;
    // Values of the service manager the designer sets beside the profile.
    int _targetFPS = 30;
};

std::optional<ProjectProfile> ParseProjectProfile(std::string_view jsonText, std::string* error = nullptr);
// Reads and parses a file; a failure is logged with the file's path.
std::optional<ProjectProfile> LoadProjectProfile(const std::filesystem::path& file, std::string* error = nullptr);

} // namespace Tindra::Common
