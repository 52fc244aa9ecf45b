#pragma once
// The host as a card-table test needs it, fresh for each test and put back afterwards: no routines, tweens
// or clock time left from an earlier test, the headless backend (or none), a phone-sized screen, an empty
// data folder for the save files, recorded sounds, and the engine-wide flags cleared. Every table fixture
// (piles and moves, the engine base, the Spider table) starts from one. Main thread only.
#include "core/Card.h"
#include "core/Deck.h"
#include "core/EngineFlags.h"
#include "host/Audio.h"
#include "host/FrameLoop.h"
#include "host/Input.h"
#include "host/SaveFile.h"
#include "host/Screen.h"
#include "host/headless/HeadlessBackend.h"

#include <unistd.h>

#include <atomic>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace Tindra::Testing {

class FreshTableHost
{
  public:
    struct Options
    {
        Host::HeadlessBackend* backend = nullptr; // null: frames are stepped without a backend
        int screenWidth = 1080, screenHeight = 1920;
    };

    explicit FreshTableHost(const std::string& folderPrefix) : FreshTableHost(folderPrefix, Options{}) {}
    FreshTableHost(const std::string& folderPrefix, Options options)
    {
        Host::FrameLoop::SetBackend(nullptr);
        Host::FrameLoop::ResetAll();
        Host::Input::Reset();
        Host::FrameLoop::SetBackend(options.backend);
        Host::Screen::SetSize(options.screenWidth, options.screenHeight);
        // Named by process and a counter, not by the running test: the benchmarks build tables too.
        static std::atomic<int> tables{0};
        _folder = std::filesystem::temp_directory_path() /
                  (folderPrefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(tables++));
        std::filesystem::remove_all(_folder);
        std::filesystem::create_directories(_folder);
        Host::SaveFiles::SetDataFolder(_folder);
        Host::SaveFiles::SetSync(false);
        audio = std::make_shared<Host::RecordingAudioOutput>();
        Host::Audio::SetOutput(audio);
        ResetFlags();
    }

    ~FreshTableHost()
    {
        Host::FrameLoop::ResetAll();
        Host::FrameLoop::SetBackend(nullptr);
        Host::SaveFiles::DropAll();
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
        ResetFlags();
    }

    FreshTableHost(const FreshTableHost&) = delete;
    FreshTableHost& operator=(const FreshTableHost&) = delete;

    static void ResetFlags()
    {
        Common::CardEngineFlags::IsCardAnimated = false;
        Common::CardEngineFlags::AnimationDisabled = false;
        Common::CardEngineFlags::IsAutocompleteRunning = false;
        Common::Card::IsDragNow = false;
        Common::Deck::UpdatesDisabled = false;
    }

    const std::filesystem::path& Folder() const { return _folder; }

    std::shared_ptr<Host::RecordingAudioOutput> audio;

  private:
    std::filesystem::path _folder;
};

} // namespace Tindra::Testing
