// The cost of one setting write through the save file: the whole default file is written again and
// replaced atomically, so the figure is dominated by the file size and, with sync on, by two fsyncs.
// A realistic default file: 49 small settings and a saved game of 100 KB.
#include "host/Log.h"
#include "host/SaveFile.h"
#include "support/BenchFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Tindra::Host;
namespace fs = std::filesystem;

namespace {

void SettingWrite(benchmark::State& state)
{
    const bool sync = state.range(0) != 0;
    const fs::path folder = Tindra::Bench::MakeFolder("savefile");
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    Log::SetEchoToStderr(false);
    const fs::path previousFolder = SaveFiles::DataFolder();
    SaveFiles::SetDataFolder(folder);
    SaveFiles::SetSync(sync);

    SaveFile& file = SaveFiles::Default();
    {
        SaveFile::Batch batch(file);
        for (int i = 0; i < 49; ++i)
            file.SetInt("Setting" + std::to_string(i), i);
        file.SetString("GameCardsState", std::string(100 * 1024, 'c'));
    }

    int32_t value = 0;
    for (auto _ : state) {
        if (!file.SetInt("WinCount", ++value)) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() *
                            static_cast<int64_t>(fs::file_size(folder / SaveFiles::DefaultFileName)));

    SaveFiles::SetSync(true);
    SaveFiles::SetDataFolder(previousFolder);
    std::error_code ec;
    fs::remove_all(folder, ec);
    Log::SetEchoToStderr(true);
}

BENCHMARK(SettingWrite)->ArgName("fsync")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
