// Window layout files: what a broken file answers (the file and the element), and the shipped files load.
#include "support/UiFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Tindra::UI {
namespace {

// Checks what the layout loader answers, first for broken input and then for the files the game
// ships. Each table row pairs a faulty layout with a piece of the expected error, and one
// parameterised test runs them all through LayoutFile::Parse in memory. The plain tests after it
// go through the disk instead: a missing file, a torn one, a window whose load fails, and the
// whole shipped folder.
struct BadLayout
{
    // Becomes the end of the test's name, so it must be unique and hold just letters, digits or
    // underscores.
    const char* name;
    const char* json;
    const char* message; // the whole error must contain it
};

class MalformedLayout : public ::testing::TestWithParam<BadLayout>
{
};

TEST_P(MalformedLayout, NamesTheFileAndTheElement)
{
    std::string error;
    // This parse throws on bad syntax, so every row must be valid JSON that is wrong only as a
    // layout.
    const auto json = nlohmann::json::parse(GetParam().json);
    const auto layout = LayoutFile::Parse(json, "Broken.json", Testing::TestTheme(), &error);
    EXPECT_FALSE(layout);
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // check.
    EXPECT_EQ(error.rfind("Broken.json: ", 0), 0u) << error;
}

// Paths join element names with slashes and add the property after a dot, as in
// portrait/C.image.color. The last row has a sound portrait, so it passes only if the landscape
// tree is checked as well.
INSTANTIATE_TEST_SUITE_P(
    UI, MalformedLayout,
    ::testing::Values(
        BadLayout{"NoWindowName", R"({"portrait":{"name":"C"}})", "window:"},
        BadLayout{"NoPortrait", R"({"window":"W"})", "portrait: every window file"},
        BadLayout{"UnknownKind", R"({"window":"W","portrait":{"name":"C","children":[{"name":"Panel","children":[
            {"name":"Ok","kind":"buton"}]}]}})",
                  "portrait/C/Panel/Ok: unknown kind \"buton\" (valid: panel, image, label, button, toggle, scroll)"},
        BadLayout{"UnknownProperty", R"({"window":"W","portrait":{"name":"C","colour":"#fff"}})",
                  "portrait/C: unknown property \"colour\""},
        BadLayout{"ElementWithoutName", R"({"window":"W","portrait":{"name":"C","children":[{"kind":"label"}]}})",
                  "portrait/C: every element needs a \"name\""},
        BadLayout{"TwinNames", R"({"window":"W","portrait":{"name":"C","children":[{"name":"A"},{"name":"A"}]}})",
                  "portrait/C/A: two children share this name"},
        BadLayout{"BadColour", R"({"window":"W","portrait":{"name":"C","image":{"color":"accnt"}}})",
                  "portrait/C.image.color: \"accnt\" is neither a theme colour"},
        BadLayout{"BadVector", R"({"window":"W","portrait":{"name":"C","size":[1]}})", "portrait/C.size: [x, y]"},
        BadLayout{"BadFontRange", R"({"window":"W","portrait":{"name":"C","text":{"size":[30,20]}}})",
                  "portrait/C.text.size: [min, max]"},
        BadLayout{"BadEdge", R"({"window":"W","edge":"Up","portrait":{"name":"C"}})",
                  "edge: \"Up\" is not one of Bottom, Top, Left, Right"},
        BadLayout{"MissingPanel", R"({"window":"W","variant":"scaled","panel":"Box","portrait":{"name":"C"}})",
                  "portrait/Box: the panel named by \"panel\" is missing"},
        BadLayout{"LandscapeFault", R"({"window":"W","portrait":{"name":"C"},"landscape":{"name":"C","children":7}})",
                  "landscape/C.children: an array"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutFile, UnreadableOrNonJsonFileIsNamed)
{
    // The process id keeps test runs going on side by side out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("layout-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "windows");
    std::string error;
    EXPECT_FALSE(LayoutFile::Load(LayoutFile::PathOf(folder, "Missing"), Testing::TestTheme(), &error));
    EXPECT_EQ(error, "Missing.json: cannot be read");
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // reads it.
    std::ofstream(folder / "windows" / "Torn.json") << R"({"window":"Torn","portrait":{)";
    EXPECT_FALSE(LayoutFile::Load(LayoutFile::PathOf(folder, "Torn"), Testing::TestTheme(), &error));
    // The same string is used for both loads, so equality also shows that an error replaces the
    // earlier one.
    EXPECT_EQ(error, "Torn.json: not a JSON object");
    std::filesystem::remove_all(folder);
}

TEST(LayoutFile, AWindowWithABrokenLayoutKeepsNoTree)
{
    UIWindow window("W");
    std::string error;
    EXPECT_FALSE(window.LoadLayout("/nonexistent", Testing::TestTheme(), &error));
    EXPECT_FALSE(window.HasLayout());
}

TEST(LayoutFile, ShippedLayoutsAndThemeLoad)
{
    const std::filesystem::path designer = std::filesystem::path(SPIDER_ASSETS_DIR) / "designer";
    std::string error;
    const auto theme = Theme::Load(Theme::PathIn(designer), &error);
    ASSERT_TRUE(theme) << error;
    int files = 0;
    // Walks the folder rather than a list, so a newly added layout is covered without touching
    // this test.
    for (const auto& entry : std::filesystem::directory_iterator(designer / "windows")) {
        ++files;
        const auto layout = LayoutFile::Load(entry.path(), *theme, &error);
        EXPECT_TRUE(layout) << error;
        if (layout) {
            // PathOf builds the path from the window's name, so a file named otherwise would not
            // be found.
            EXPECT_EQ(layout->name + ".json", entry.path().filename().string()) << "a file is named after its window";
        }
    }
    // An empty folder would pass the loop without checking anything.
    EXPECT_GT(files, 0);
}

} // namespace
} // namespace Tindra::UI
