#pragma once
// A fresh data folder per test (so the save file and the legacy preferences start empty), the app's hub
// wired to recording receivers and set as the instance that settings setters notify, and helpers to
// seed the legacy store the way an older version of the app left it.
#include "support/RecordingReceivers.h"

#include "host/SaveFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace Tindra::Testing {

class SettingsFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "settings-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        _folder = pattern;
        Host::SaveFiles::SetDataFolder(_folder);
        Common::Communicator::SetInstance(&wired.hub);
    }

    void TearDown() override
    {
        Common::Communicator::SetInstance(nullptr);
        Host::SaveFiles::DropAll();
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }

    // Writes the legacy preferences file with typed entries, e.g. {"SoundOn":{"type":"bool","value":false}}.
    void SeedLegacy(const nlohmann::json& entries)
    {
        std::ofstream(_folder / Host::LegacyPrefs::FileName) << entries.dump();
        Host::LegacyPrefs::Reload();
    }

    static nlohmann::json Entry(const char* type, nlohmann::json value)
    {
        return {{"type", type}, {"value", std::move(value)}};
    }

    // What the default save file holds on disk, read afresh (proves a value reached the file).
    nlohmann::json SavedOnDisk() const
    {
        std::ifstream in(_folder / Host::SaveFiles::DefaultFileName);
        if (!in)
            return nlohmann::json::object();
        return nlohmann::json::parse(in, nullptr, false);
    }

    Host::SaveFile& Store() { return Host::SaveFiles::Default(); }

    WiredHub wired;

  private:
    std::filesystem::path _folder;
};

} // namespace Tindra::Testing
