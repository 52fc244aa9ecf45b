// The start-up asset check on the picker's choices: a picker without its lists, with a broken list or
// naming a picture the art does not paint stops the launch with the file and the entry at fault.
#include "app/startup/AssetCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace Tindra::Common {
namespace {

namespace fs = std::filesystem;

class AssetCheckPicker : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "asset-check-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _folder = pattern;
        const fs::path shipped = fs::path(SPIDER_ASSETS_DIR) / "designer";
        fs::create_directories(_folder / "designer" / "windows");
        fs::copy_file(shipped / "ui-theme.json", _folder / "designer" / "ui-theme.json");
        fs::copy_file(shipped / "windows" / "PickerWindow.json", _folder / "designer" / "windows" / "PickerWindow.json");
        fs::copy_file(shipped / "pickers.json", Lists());
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(_folder, ignored);
    }
    fs::path Lists() const { return _folder / "designer" / "pickers.json"; }
    AssetCheckResult Check() const
    {
        return AssetCheck::Run(_folder, {}, {"PickerWindow"}, [](std::string_view picture) {
            return picture != "back/99";
        });
    }
    void Write(const std::string& text) const { std::ofstream(Lists(), std::ios::trunc) << text; }

    fs::path _folder;
};

TEST_F(AssetCheckPicker, ShippedListsPassAndEachFaultIsNamed)
{
    EXPECT_TRUE(Check().Ok()) << Check().ReasonText();

    Write(R"({"cardFaces": [{"name": "Face_1", "term": "T"}],
              "cardBacks": [{"name": "CardBack_1", "term": "T", "icon": "back/99"}],
              "backgrounds": [{"name": "Back_1", "term": "T", "icon": "table/0"}]})");
    AssetCheckResult result = Check();
    ASSERT_EQ(result.invalid.size(), 2u) << result.ReasonText(); // as the row picture and the settings icon
    EXPECT_EQ(result.invalid[0], "pickers.json: CardBack_1: unknown picture \"back/99\"");

    Write("{");
    result = Check();
    ASSERT_EQ(result.invalid.size(), 1u);
    EXPECT_EQ(result.invalid[0], "pickers.json: not a JSON object");

    fs::remove(Lists());
    result = Check();
    EXPECT_EQ(result.missing, std::vector<std::string>{"designer/pickers.json"});
}

} // namespace
} // namespace Tindra::Common
