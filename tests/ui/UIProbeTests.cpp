// What a finger can reach: the controls a window lists and the reasons a tap or a drag is refused.
#include "support/UiFixture.h"
#include "ui/UIProbe.h"

#include <gtest/gtest.h>

namespace Tindra::UI {
namespace {

// Three windows are registered from layouts and one, Main, is opened; the tests then ask the probe
// about controls by path and compare its whole answer, wording included. A path starts with the
// window's name and goes down through the element names. Listing covers what the open window
// shows, while reaching a control also takes account of what lies over it. Cover stays closed
// until a test opens it, so the same control can be asked about before and after it is covered.
class UIProbeTest : public Testing::UiTest
{
  protected:
    void SetUp() override
    {
        UiTest::SetUp();
        AddSimpleWindow("Hud", "Overlay", false);
        // Buttons at the bottom-left; a hidden row; a 200-tall list whose third row lies outside it; a
        // disabled button; a caption inside a button.
        AddWindow<UIWindow>(R"({"window":"Main","portrait":{"name":"C","stretch":true,"children":[
            {"name":"Go","kind":"button","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"size":[200,100],"image":{},
             "children":[{"name":"Caption","kind":"label","stretch":true,"text":{"value":"Go on","size":[20,40]}}]},
            {"name":"Off","kind":"button","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"pos":[300,0],"size":[200,100],
             "image":{},"button":{"interactable":false}},
            {"name":"Row","active":false,"children":[{"name":"Inner","kind":"button","image":{}}]},
            {"name":"Note","kind":"label","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"pos":[600,0],"size":[200,100],
             "text":{"value":"Read me"}},
            {"name":"Switch","kind":"toggle","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"pos":[0,150],"size":[200,100],
             "toggle":{"on":true}},
            {"name":"List","kind":"scroll","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"pos":[0,400],"size":[300,200],
             "children":[{"name":"Rows","anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"size":[0,300],"layout":{},
               "children":[{"name":"A","kind":"button","image":{}},{"name":"B","kind":"button","image":{}},
                           {"name":"C","kind":"button","image":{}}]}]}]}})",
                            "Main");
        // An overlay whose panel lies over Main's "Go" button.
        AddWindow<UIWindow>(R"({"window":"Cover","portrait":{"name":"C","stretch":true,"children":[
            {"name":"Sheet","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"size":[250,120],"image":{"raycast":true}}]}})",
                            "Cover");
        // The windows are added before Start. Their order, Hud, Main, Cover, is also the order in
        // which the "there is no window" message names them. Settle comes last, so that the tests
        // measure a laid-out window.
        UIManagerNew& m = Start();
        m.OpenWindow(*m.FindWindow("Main"));
        Settle();
    }
    // Reduces an answer to its reason; an empty string means the gesture gets through.
    std::string Why(const std::string& path, UIProbe::Gesture g = UIProbe::Gesture::Tap)
    {
        return UIProbe::Reach(Manager(), path, g).error;
    }
};

TEST_F(UIProbeTest, ListsShownControlsWithTopLeftRectangles)
{
    // The list runs parent before child in layout order, and the indexes used below depend on
    // that. A plain container such as Rows is not listed itself, but its shown children are.
    const auto controls = UIProbe::Controls(Manager(), *Manager().FindWindow("Main"));
    std::vector<std::string> paths;
    for (const auto& c : controls)
        paths.push_back(c.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"Main/Go", "Main/Go/Caption", "Main/Off", "Main/Note", "Main/Switch",
                                               "Main/List", "Main/List/Rows/A", "Main/List/Rows/B"}))
        << "the hidden row and the clipped-away third list row are left out";
    const UIControlInfo& go = controls[0];
    EXPECT_STREQ(go.kind, "button");
    // The button has no text of its own: this is the value of its Caption child.
    EXPECT_EQ(go.text, "Go on");
    EXPECT_TRUE(go.interactable);
    // Layouts place Go from the bottom-left, but the rectangle counts from the top: with a canvas
    // 1920 tall and a button 100 tall, its top edge is at 1820.
    EXPECT_EQ(go.rect, (Rect{0, 1920 - 100, 200, 100}));
    EXPECT_FALSE(controls[2].interactable) << "Off";
    EXPECT_FALSE(controls[3].interactable) << "a label takes nothing";
    EXPECT_EQ(controls[4].on, true);
}

TEST_F(UIProbeTest, RefusalsSayWhy)
{
    EXPECT_EQ(Why("Main/Go"), "");
    EXPECT_EQ(Why("Main/Go/Caption"), "") << "a caption's tap is its button's";
    EXPECT_EQ(Why("Main/Off"), "Main/Off is not interactable");
    EXPECT_EQ(Why("Main/Note"), "Main/Note takes no taps (it is a label)");
    // The reason names the ancestor that is switched off, not just the control asked about.
    EXPECT_EQ(Why("Main/Row/Inner"), "Main/Row/Inner is hidden: Main/Row is not shown");
    EXPECT_EQ(Why("Main/List/Rows/C"), "Main/List/Rows/C is hidden: it lies outside its scroll view");
    EXPECT_EQ(Why("Main/Nothing"), "the window Main has no control \"Nothing\"");
    EXPECT_EQ(Why("Cover/Sheet"), "Cover/Sheet is hidden: the window Cover is not open");
    EXPECT_EQ(Why("Nowhere/X"), "there is no window \"Nowhere\" (windows: Hud, Main, Cover)");
    EXPECT_EQ(Why("Go"), "a control is named \"Window/Path/In/Its/Layout\", not \"Go\"");

    // The sheet spans x 0 to 250 and y 0 to 120, so it hides the whole of Go. Off starts at x 300
    // and Switch at y 150, both clear of it.
    Manager().OpenWindow(*Manager().FindWindow("Cover"));
    Settle();
    EXPECT_EQ(Why("Main/Go"), "Main/Go is covered by Cover/Sheet");
    EXPECT_EQ(Why("Main/Off"), "Main/Off is not interactable");
    EXPECT_EQ(Why("Main/Switch"), "") << "outside the sheet";
}

TEST_F(UIProbeTest, ADragMayStartOnARowOfTheListItMoves)
{
    // The list's centre lies on one of its rows, so a press there lands on a button inside the
    // list and must still count as reaching the list.
    EXPECT_EQ(Why("Main/List", UIProbe::Gesture::Drag), "");
    EXPECT_EQ(Why("Main/Note", UIProbe::Gesture::Drag), "Main/Note: nothing at its centre takes a press");
    Manager().OpenWindow(*Manager().FindWindow("Cover"));
    Settle();
    EXPECT_EQ(Why("Main/Go", UIProbe::Gesture::Drag), "Main/Go is covered by Cover/Sheet");
}

TEST_F(UIProbeTest, ReachedPointIsWhereATapClicks)
{
    int clicks = 0;
    Manager().FindWindow("Main")->OnClick("Go", [&] { ++clicks; });
    // The point is in pixels and goes to TapAt unchanged, which ties the probe's answer to a real
    // click. The ASSERT stops the test before it taps at the point of a refused answer.
    const UIReach reach = UIProbe::Reach(Manager(), "Main/Go", UIProbe::Gesture::Tap);
    ASSERT_EQ(reach.error, "");
    TapAt(reach.pixels);
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace Tindra::UI
