#pragma once
// A fresh data folder per test, set as the save files' folder, with helpers to read and write the files
// in it the way another program (an older build, a damaged disk) would: raw bytes, no save-file facility.
#include "host/SaveFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Tindra::Testing {

// An empty folder for the running test, named after `prefix`, the process and the test, so that tests run
// in parallel processes never share one.
inline std::filesystem::path MakeTestFolder(const std::string& prefix)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        (prefix + "-" + std::to_string(::getpid()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A file's bytes exactly as they are on disk (empty when it cannot be read).
inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TempDataFolderTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "stats-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _folder = pattern;
        Host::SaveFiles::SetDataFolder(_folder);
    }

    void TearDown() override
    {
        Host::SaveFiles::DropAll();
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

    // The app closed without any exit path: every in-memory file is forgotten, the disk stays.
    static void Relaunch() { Host::SaveFiles::DropAll(); }

    const std::filesystem::path& Folder() const { return _folder; }

    void WriteRaw(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(_folder / name, std::ios::binary) << bytes;
    }

    std::string ReadRaw(const std::string& name) const
    {
        std::ifstream in(_folder / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    bool Exists(const std::string& name) const { return std::filesystem::exists(_folder / name); }

    // A file of the save-file facility as it is on disk (null when absent or unparsable).
    nlohmann::json ReadJsonFile(const std::string& name) const
    {
        std::ifstream in(_folder / name);
        if (!in)
            return nullptr;
        return nlohmann::json::parse(in, nullptr, false);
    }

    // The value of one JSON entry of a save file on disk (null when absent).
    nlohmann::json StoredJson(const std::string& fileName, const std::string& key) const
    {
        const nlohmann::json file = ReadJsonFile(fileName);
        if (!file.is_object() || !file.contains(key) || !file[key].is_object() || !file[key].contains("value"))
            return nullptr;
        return file[key]["value"];
    }

    // The member names of a JSON entry's value (or of one of its members, `inner`), in the order the file
    // on disk holds them.
    std::vector<std::string> StoredMemberOrder(const std::string& fileName, const std::string& key,
                                               const std::string& inner = {}) const
    {
        nlohmann::ordered_json value = nlohmann::ordered_json::parse(ReadRaw(fileName)).at(key).at("value");
        if (!inner.empty())
            value = value.at(inner);
        std::vector<std::string> names;
        for (const auto& [name, member] : value.items())
            names.push_back(name);
        return names;
    }

    // A save file written by hand: every member becomes a "json" entry.
    void WriteSaveFile(const std::string& name, const nlohmann::json& entries) const
    {
        nlohmann::json file = nlohmann::json::object();
        for (const auto& [key, value] : entries.items())
            file[key] = {{"type", "json"}, {"value", value}};
        WriteRaw(name, file.dump());
    }

    // Files moved aside by the save-file facility for `name`.
    std::vector<std::string> MovedAside(const std::string& name) const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(_folder)) {
            const std::string file = entry.path().filename().string();
            if (file.rfind(name + ".corrupt-", 0) == 0)
                found.push_back(file);
        }
        return found;
    }

  private:
    std::filesystem::path _folder;
};

} // namespace Tindra::Testing
