// A record that could not be written while the disk was full reaches the disk at the next chance, so that
// no win or loss is dropped: going to the background, the exit path, or the next save of anything.
#include "AppFixture.h"

#include "host/SaveFileSystem.h"
#include "scoring/SpiderStatisticsManager.h"

namespace Tindra::Spider::Testing {
namespace {

using Fault = Host::FaultySaveFileSystem::Fault;

struct ChanceCase
{
    const char* name;
    void (*takeChance)(SpiderApp& app);
};

void PrintTo(const ChanceCase& c, std::ostream* out)
{
    *out << c.name;
}

class PendingWriteTest : public AppTest, public ::testing::WithParamInterface<ChanceCase>
{
  protected:
    void SetUp() override
    {
        AppTest::SetUp();
        Host::SaveFiles::SetFileSystem(&faulty);
    }
    void TearDown() override
    {
        AppTest::TearDown();
        Host::SaveFiles::SetFileSystem(nullptr);
    }

    // What a fresh launch would read from the statistics file on disk.
    int32_t LossesOnDisk()
    {
        Host::SaveFiles::DropAll();
        SpiderStatisticsManager reader;
        reader.Start();
        return reader.GetSuitStatistics(Common::SuitCountMode::OneSuit).TotalLosses();
    }

    Host::FaultySaveFileSystem faulty{Host::PosixSaveFileSystem()};
};

TEST_P(PendingWriteTest, ALossRecordedOnAFullDiskIsWrittenAtTheNextChance)
{
    Launch();
    ASSERT_TRUE(RunUntilReady());
    SpiderStatisticsManager* statistics = Common::ServiceManager::StatisticsManager();
    ASSERT_NE(statistics, nullptr);
    statistics->SetSuitMode(Common::SuitCountMode::OneSuit);
    const int32_t losses = statistics->GetSuitStatistics(Common::SuitCountMode::OneSuit).TotalLosses();

    faulty.Inject(Fault::NoSpace);
    statistics->UpdateLose();
    Step(30);
    faulty.Inject(Fault::None); // space comes back; nothing about the statistics changes again
    Step(30);

    GetParam().takeChance(*app);
    EXPECT_EQ(LossesOnDisk(), losses + 1);
}

INSTANTIATE_TEST_SUITE_P(
    App, PendingWriteTest,
    ::testing::Values(ChanceCase{"GoingToTheBackground", [](SpiderApp& app) { app.OnApplicationPause(true); }},
                      ChanceCase{"TheExitPath", [](SpiderApp& app) { app.Quit(); }},
                      ChanceCase{"ASettingWritten",
                                 [](SpiderApp&) { Host::SaveFiles::Default().SetBool("SoundOn", false); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Tindra::Spider::Testing
