// Every designer and resource file goes through one reader: what it answers decides between "cannot be
// read" and the parser's own complaint, so a folder or a missing file must not pass for an empty text.
#include "host/ReadFile.h"

#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Tindra::Host {
namespace {

TEST(ReadWholeFile, AnswersTheBytesOrNothing)
{
    const std::filesystem::path folder = Testing::MakeTestFolder("read-file");
    const std::string bytes = std::string("{\"a\":\r\n1}\0\xff tail", 16); // no last newline, a NUL, a high byte
    std::ofstream(folder / "design.json", std::ios::binary) << bytes;
    std::ofstream(folder / "empty.json", std::ios::binary).flush();
    std::filesystem::create_directories(folder / "folder.json");

    EXPECT_EQ(ReadWholeFile(folder / "design.json"), bytes);
    EXPECT_EQ(ReadWholeFile(folder / "empty.json"), std::string()) << "empty is for the parser to judge";
    EXPECT_EQ(ReadWholeFile(folder / "missing.json"), std::nullopt);
    EXPECT_EQ(ReadWholeFile(folder / "folder.json"), std::nullopt) << "a folder reads as nothing, not as empty";
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace Tindra::Host
