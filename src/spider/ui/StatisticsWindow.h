#pragma once
// The statistics of one suit mode as a list of rows (wins, losses, rate, scores, times, moves, streaks),
// a switch between one, two and four suits that changes only what is shown (never the game's suit
// setting), and a reset behind the alert. The game is paused while it is open. Each row of the layout is
// named after the statistic it shows. Layout: assets/designer/windows/StatisticsWindow.json
// (Panel/Header/Title, Panel/Header/Tabs/One|Two|Four, Panel/Mode, Panel/List/Rows/<statistic> with
// Title, One, Two and Four, Panel/Buttons/Reset, Panel/Buttons/Done). Main thread only.
#include "common/model/CardEnums.h"
#include "host/Routine.h"
#include "scoring/SuitStatistics.h"
#include "ui/UIWindow.h"

#include <functional>
#include <vector>

namespace Tindra::Spider {
class IGameAnalytics;
class SpiderStatisticsManager;
} // namespace Tindra::Spider

namespace Tindra::Spider::UI {

// One row: its statistic's title and the value of each suit mode, of which only the shown mode's is visible.
class StatisticsCellView
{
  public:
    // row: the layout element with the labels Title, One, Two and Four.
    StatisticsCellView(Tindra::UI::Widget& row, GameStatisticsType type);

    GameStatisticsType Type() const { return _type; }
    void SetType(GameStatisticsType type) { _type = type; }
    void SetTitle(const std::string& text);
    // The title's fitted size (UI units) from the last layout pass.
    float TextSize() const;
    // The largest size of the title and the three values.
    void SetTextSize(float size);
    void SetSuitOneValue(const std::string& text);
    void SetSuitTwoValue(const std::string& text);
    void SetSuitFourValue(const std::string& text);
    // Hides the three values, then shows the one of the mode; any other mode leaves all three hidden.
    void ShowValue(Common::SuitCountMode mode);
    Tindra::UI::Widget& Row() const { return _row; }

  private:
    Tindra::UI::Widget& _row;
    GameStatisticsType _type;
    Tindra::UI::Widget* _title;
    Tindra::UI::Widget* _suitOneValue;
    Tindra::UI::Widget* _suitTwoValue;
    Tindra::UI::Widget* _suitFourValue;
};

class StatisticsWindow final : public Tindra::UI::UIWindow, public Host::RoutineOwner
{
  public:
    // statistics: the running statistics, looked up at each use (null while there are none);
    // analytics: where the reset is reported. Both must outlive the window.
    StatisticsWindow(std::function<SpiderStatisticsManager*()> statistics, IGameAnalytics& analytics);
    ~StatisticsWindow() override;

    void Init(Tindra::UI::UIManagerNew& manager, Tindra::UI::Orientation orientation, Host::Vec2 screenSize) override;
    void Open(const std::function<void()>& done) override;
    void Close(const std::function<void()>& done) override;
    void HandleOrientationChanged(Tindra::UI::Orientation orientation, Host::Vec2 screenSize) override;
    void OnLocalizeCall() override;

    void OnSuitCountModeChangeClick(Common::SuitCountMode suitCountMode);
    void OnResetButtonClicked();
    void OnDoneButtonClicked();

    Common::SuitCountMode ShownMode() const { return _suitCountMode; }
    // The rows of the current orientation's tree, in layout order.
    const std::vector<StatisticsCellView>& Cells() const;

  protected:
    void OnCreated() override;

  private:
    void Refill();
    Host::Routine FillRows();
    void ApplyAnchors();

    std::function<SpiderStatisticsManager*()> _statistics;
    IGameAnalytics& _analytics;
    std::vector<StatisticsCellView> _portraitCells, _landscapeCells;
    float _landscapeAnchorMin = 0.15f;
    float _landscapeAnchorMax = 0.85f;
    Common::SuitCountMode _suitCountMode = Common::SuitCountMode::OneSuit;
};

} // namespace Tindra::Spider::UI
