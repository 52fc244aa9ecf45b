/*
 * Checks at launch that the game's asset files exist and that its window layouts can be loaded,
 * collecting every finding it can reach instead of stopping at the first. Run goes from the plain
 * file list to the theme, then to each window's layout, because a layout can only be loaded with a
 * theme. Absent files land in missing and files that fail to load or name wrong things land in
 * invalid; ReasonText joins both into one message.
 */
#include "app/startup/AssetCheck.h"

#include "spider/ui/PickerItems.h"
#include "ui/LayoutFile.h"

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

std::string AssetCheckResult::ReasonText() const
{
    std::string text;
    if (!missing.empty())
        text = "missing assets: " + MissingText();
    if (!invalid.empty()) {
        // With a.json missing and two faults b and c the text reads "missing assets: a.json;
        // unusable assets: b; c".
        text += text.empty() ? "unusable assets: " : "; unusable assets: ";
        for (size_t i = 0; i < invalid.size(); ++i)
            text += (i ? "; " : "") + invalid[i];
    }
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

namespace {

bool Readable(const std::filesystem::path& path)
{
    // The error code overloads report trouble without throwing. When file_size fails it returns
    // the largest value, which would pass the size test, so the code is tested too. Opening the
    // file comes last and catches one that exists but may not be read.
    std::error_code ec;
    const bool regular = std::filesystem::is_regular_file(path, ec);
    const auto size = regular ? std::filesystem::file_size(path, ec) : 0;
    return regular && !ec && size > 0 && std::ifstream(path, std::ios::binary).good();
}

} // namespace

AssetCheckResult AssetCheck::Run(const std::filesystem::path& assetsFolder, const std::vector<std::string>& required,
                                 const std::vector<std::string>& windowLayouts,
                                 const std::function<bool(std::string_view)>& knownPicture)
{
    AssetCheckResult result;
    for (const std::string& relative : required)
        if (!Readable(assetsFolder / relative))
            result.missing.push_back(relative);
    // The theme is needed only by layouts, so a call that names no windows does not ask for it.
    if (windowLayouts.empty())
        return result;

    const std::filesystem::path designer = assetsFolder / "designer";
    const std::filesystem::path themeFile = UI::Theme::PathIn(designer);
    if (!Readable(themeFile)) {
        result.missing.push_back("designer/" + themeFile.filename().string());
        // No layout can be loaded without the theme, so the check ends here and the layouts' own
        // faults stay unreported until the theme is there.
        return result;
    }
    // One buffer serves all the loads below; it is read only right after a load has failed.
    std::string error;
    const std::optional<UI::Theme> theme = UI::Theme::Load(themeFile, &error);
    if (!theme) {
        result.invalid.push_back(error);
        return result;
    }
    for (const std::string& window : windowLayouts) {
        const std::filesystem::path file = UI::LayoutFile::PathOf(designer, window);
        if (!Readable(file)) {
            result.missing.push_back("designer/windows/" + file.filename().string());
            // Going on to the next window lets one launch report every broken layout together.
            continue;
        }
        const auto layout = UI::LayoutFile::Load(file, *theme, &error);
        if (!layout) {
            result.invalid.push_back(error);
            continue;
        }
        // The name written inside the file must match the name it was looked up by, which catches
        // a layout copied to a new file without renaming its window.
        if (layout->name != window)
            result.invalid.push_back(file.filename().string() + ": window: \"" + layout->name + "\" is not \"" +
                                     window + "\"");
        if (knownPicture)
            for (const std::string& fault : UI::LayoutFile::UnknownPictures(*layout, knownPicture))
                result.invalid.push_back(file.filename().string() + ": " + fault);
        // The picker's choices are data beside its layout: without them it would open empty.
        if (window == "PickerWindow") {
            // Reached only when the picker's own layout has loaded. Both pictures of each card
            // back and background are tested, so one item can add two faults.
            const std::filesystem::path lists = Spider::UI::PickerLists::PathIn(designer);
            if (!Readable(lists))
                result.missing.push_back("designer/" + lists.filename().string());
            else if (const auto parsed = Spider::UI::PickerLists::Load(lists, &error); !parsed)
                result.invalid.push_back(error);
            else if (knownPicture)
                for (const auto* list : {&parsed->cardBacks, &parsed->backgrounds})
                    for (const UI::PickerItem& item : list->items)
                        for (const std::string& picture : {item.icon, item.settingsIcon})
                            if (!knownPicture(picture))
                                result.invalid.push_back(lists.filename().string() + ": " + item.name +
                                                         ": unknown picture \"" + picture + "\"");
        }
    }
    return result;
}

} // namespace Tindra::Common
