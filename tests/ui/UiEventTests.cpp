// Presses, drags and releases on one window's tree: pointer capture, buttons and their tint states,
// toggles and groups, scroll views (clipping, drag takeover, elastic ends, inertia).
#include "support/UiFixture.h"
#include "ui/UIEventSystem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Tindra::UI {
namespace {

using Testing::ParseTree;

// Each test builds a small tree, feeds pointer states to the event system one frame at a time and
// then reads the result from the widgets, the callbacks or the emitted draw commands. Finger keeps
// the pointer position between frames and lays the tree out after each update, so that a scroll
// made in one frame moves the rectangles the next one hits. Pointer positions count up from the
// bottom of the canvas, while draw commands count down from its top. Frames last a fixed sixtieth
// of a second, which makes springs and coasting repeatable.
constexpr float Dt = 1.f / 60.f;
// The layout runs at scale 1, so one unit is one pixel and sizes can be compared directly.
const Rect Canvas{0, 0, 400, 400};

// Drives the event system frame by frame, laying the tree out after each frame as the manager does.
struct Finger
{
    explicit Finger(Widget& r) : root(r) {}
    Widget& root;
    UIEventSystem events;
    Vec2 at{};

    // Events come before layout. Down is true just for the frame of the press, held for the press
    // and each move, and up for the release, where held is already false.
    void Frame(bool down, bool held, bool up)
    {
        events.Update(root, down, held, up, at, {}, Dt);
        UILayout::Run(root, Canvas, 1.f);
    }
    void Down(Vec2 p) { at = p, Frame(true, true, false); }
    void Move(Vec2 p) { at = p, Frame(false, true, false); }
    void Up(Vec2 p) { at = p, Frame(false, false, true); }
    // The pointer stays where it was last, with no button held, while springs and inertia run on.
    void Idle(int frames)
    {
        for (int i = 0; i < frames; ++i)
            Frame(false, false, false);
    }
    void Tap(Vec2 p) { Down(p), Up(p); }
};

std::unique_ptr<Widget> ButtonsTree()
{
    // Ok covers x 0 to 100 and Other x 200 to 300, both up to y 100; the rest of the canvas takes
    // no press. The first layout runs here because a press needs rectangles to hit.
    auto root = ParseTree(R"({"name":"Root","stretch":true,"children":[
        {"name":"Ok","kind":"button","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"pos":[0,0],"size":[100,100],
         "image":{"color":"#FFFFFF"},"button":{"pressed":"#808080FF","disabled":"#FFFFFF40"}},
        {"name":"Other","kind":"button","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"pos":[200,0],"size":[100,100],"image":{}}]})");
    UILayout::Run(*root, Canvas, 1.f);
    return root;
}

// Finds an element by its left edge in pixels and returns the tint of the first command there, so
// it suits trees whose elements start at different x. If nothing matches, a default colour comes
// back.
Color DrawnColourOf(const Widget& root, float pixelX)
{
    std::vector<Host::UiDrawCommand> commands;
    UILayout::Emit(root, 1.f, 400, commands);
    for (const auto& c : commands)
        if (c.rect.x == pixelX)
            return c.tint;
    return {};
}

TEST(UIButtonEvents, ClickNeedsThePressAndTheReleaseOnTheSameButton)
{
    auto root = ButtonsTree();
    int ok = 0, other = 0;
    root->Find("Ok")->button->onClick = [&] { ++ok; };
    root->Find("Other")->button->onClick = [&] { ++other; };
    Finger f{*root};

    f.Tap({50, 50});
    EXPECT_EQ(ok, 1);

    // Captured by Ok: sliding onto Other and lifting there clicks neither.
    f.Down({50, 50});
    f.Move({250, 50});
    EXPECT_FALSE(root->Find("Ok")->button->pressed) << "shown released while the finger is off it";
    f.Up({250, 50});
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(other, 0);

    // A press on nothing captures nothing: the release over a button does not click it.
    f.Down({150, 300});
    f.Move({50, 50});
    f.Up({50, 50});
    EXPECT_EQ(ok, 1);

    // Leaving and coming back before the release still clicks.
    f.Down({50, 50});
    f.Move({150, 300});
    f.Move({60, 60});
    f.Up({60, 60});
    EXPECT_EQ(ok, 2);
}

TEST(UIButtonEvents, PressedTintShowsInThePressFrameAndDisabledTakesNoPress)
{
    auto root = ButtonsTree();
    int ok = 0;
    Widget& button = *root->Find("Ok");
    button.button->onClick = [&] { ++ok; };
    Finger f{*root};

    EXPECT_EQ(DrawnColourOf(*root, 0), (Color{1, 1, 1, 1}));
    // One frame must be enough to show the tint: it is read right after the press, with no fade to
    // wait for. The layout's 80 in hex is 128 of 255.
    f.Down({50, 50});
    const Color pressed = DrawnColourOf(*root, 0);
    EXPECT_NEAR(pressed.r, 128.f / 255, 1e-3);
    f.Up({50, 50});
    EXPECT_NEAR(DrawnColourOf(*root, 0).r, 0.95f, 1e-3) << "a mouse left over it: highlighted";
    // Moves the pointer off the button so that the highlight goes. This press never began on Ok,
    // so it adds no click.
    f.Move({150, 300});
    f.Up({150, 300});
    EXPECT_EQ(DrawnColourOf(*root, 0), (Color{1, 1, 1, 1}));

    button.button->interactable = false;
    f.Tap({50, 50});
    // The single click is the one from the press and release above; the tap on the disabled button
    // adds none.
    EXPECT_EQ(ok, 1);
    EXPECT_NEAR(DrawnColourOf(*root, 0).a, 64.f / 255, 1e-3) << "disabled tint";
}

TEST(UIButtonEvents, AClickHandlerMayDestroyTheTreeItRunsIn)
{
    auto root = ButtonsTree();
    UIEventSystem events;
    std::unique_ptr<Widget>* owner = &root;
    // Destroying the tree also destroys the button that holds this handler, so the reset must be
    // its last statement. Cancel runs first, while the widgets still exist.
    root->Find("Ok")->button->onClick = [&] {
        events.Cancel();
        owner->reset();
    };
    events.Update(*root, true, true, false, {50, 50}, {}, Dt);
    Widget* raw = root.get();
    // Update is called directly, not through Finger, whose Frame would lay out the destroyed tree
    // afterwards. The reference is taken from raw because root becomes null during the call.
    events.Update(*raw, false, false, true, {50, 50}, {}, Dt);
    EXPECT_EQ(root, nullptr);
}

TEST(UIToggleEvents, GroupKeepsOneOnAndReportsBothChanges)
{
    auto root = ParseTree(R"({"name":"Root","stretch":true,"children":[
        {"name":"A","kind":"toggle","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"size":[100,100],"toggle":{"group":"g","on":true}},
        {"name":"B","kind":"toggle","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"pos":[200,0],"size":[100,100],"toggle":{"group":"g"}},
        {"name":"Solo","kind":"toggle","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"pos":[0,200],"size":[100,100]}]})");
    UILayout::Run(*root, Canvas, 1.f);
    std::vector<std::string> changes;
    // The name is captured by value, since the loop variable changes with each toggle.
    for (const char* name : {"A", "B", "Solo"})
        root->Find(name)->toggle->onChanged = [&changes, name](bool on) {
            changes.push_back(std::string(name) + (on ? "+" : "-"));
        };
    Finger f{*root};

    f.Tap({250, 50});
    // The member that goes off reports before the one that comes on.
    EXPECT_EQ(changes, (std::vector<std::string>{"A-", "B+"}));
    f.Tap({250, 50});
    EXPECT_TRUE(root->Find("B")->toggle->on) << "a group member that is on stays on";
    EXPECT_EQ(changes.size(), 2u);

    // Solo has no group, so a second tap may switch it off again.
    f.Tap({50, 250});
    f.Tap({50, 250});
    EXPECT_EQ(changes, (std::vector<std::string>{"A-", "B+", "Solo+", "Solo-"}));
}

// A 200 × 300 list at (0, 100) of nine 100-tall rows; a button "Below" under its lower part.
std::unique_ptr<Widget> ListTree(const std::string& scrollOptions = "{}")
{
    // The rows are joined into the layout text, with a comma before each but the first. Content
    // 900 tall in a viewport 300 tall can scroll from 0 to 600. Unscrolled, Row0 spans y 300 to
    // 400 and each later row lies 100 lower.
    std::string rows;
    for (int i = 0; i < 9; ++i)
        rows += std::string(i ? "," : "") + R"({"name":"Row)" + std::to_string(i) +
                R"(","kind":"button","image":{},"element":{"preferredHeight":100}})";
    auto root = ParseTree(R"({"name":"Root","stretch":true,"children":[
        {"name":"Below","kind":"button","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"size":[200,100],"image":{}},
        {"name":"List","kind":"scroll","anchorMin":[0,0],"anchorMax":[0,0],"pivot":[0,0],"pos":[0,100],"size":[200,300],
         "scroll":)" + scrollOptions +
                          R"(,"children":[
            {"name":"Rows","anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"size":[0,900],"layout":{},"children":[)" +
                          rows + "]}]}]}");
    UILayout::Run(*root, Canvas, 1.f);
    return root;
}

TEST(UIScrollView, ClippedRowsNeitherTakeTapsNorHideWhatLiesUnder)
{
    auto root = ListTree();
    // Row3 lies at y 0..100, under the viewport's lower edge: clipped away, so "Below" is what a finger hits.
    EXPECT_EQ(UILayout::HitTest(*root, {100, 50}), root->Find("Below"));
    EXPECT_EQ(UILayout::HitTest(*root, {100, 350}), root->Find("List/Rows/Row0"));
    std::vector<Host::UiDrawCommand> commands;
    UILayout::Emit(*root, 1.f, 400, commands);
    int clipped = 0;
    for (const auto& c : commands)
        if (c.clipped) {
            ++clipped;
            // The viewport spans y 100 to 400 from the bottom, which is 0 to 300 from the top of a
            // 400-tall canvas.
            EXPECT_EQ(c.clip, (Rect{0, 0, 200, 300})) << "the viewport, in pixels from the top";
        }
    EXPECT_EQ(clipped, 9) << "every row draws inside the viewport's clip; Below and the scroll bar do not";
}

TEST(UIScrollView, DragPastTheThresholdScrollsInsteadOfClicking)
{
    auto root = ListTree(R"({"inertia":false})");
    int clicks = 0;
    root->Find("List/Rows/Row0")->button->onClick = [&] { ++clicks; };
    Finger f{*root};
    f.Down({100, 350});
    f.Move({100, 380}); // past the 24-unit threshold: the list takes the pointer here
    f.Move({100, 480});
    f.Up({100, 480});
    EXPECT_EQ(clicks, 0);
    // Scrolling counts from the point where the list took the pointer: 480 less 380 is 100, and
    // the first 30 units are not made up. Row3 moves up by the same 100, from y 0 to 100, so y 150
    // now hits it.
    EXPECT_FLOAT_EQ(root->Find("List")->scroll->offset.y, 100);
    EXPECT_EQ(UILayout::HitTest(*root, {100, 150}), root->Find("List/Rows/Row3"));
}

TEST(UIScrollView, PastAnEndTheDragIsRubberBandedAndSpringsBack)
{
    auto root = ListTree(R"({"inertia":false})");
    ScrollPart& s = *root->Find("List")->scroll;
    Finger f{*root};
    f.Down({100, 350});
    // The first 30 units hand the pointer to the list; the next 200 are the overshoot that
    // RubberDelta gets below, along with the viewport's height of 300.
    f.Move({100, 320});
    f.Move({100, 120}); // 200 down from the top end
    EXPECT_LT(s.offset.y, 0);
    EXPECT_GT(s.offset.y, -200 * 0.5f) << "beyond the end the content follows the finger less and less";
    EXPECT_NEAR(s.offset.y, RubberDelta(-200, 300), 1e-3);
    f.Up({100, 120});
    // 120 frames give the spring two seconds to bring the content back.
    f.Idle(120);
    EXPECT_FLOAT_EQ(s.offset.y, 0);

    auto rigid = ListTree(R"({"inertia":false,"elastic":false})");
    Finger g{*rigid};
    g.Down({100, 350});
    g.Move({100, 320});
    g.Move({100, 120});
    EXPECT_FLOAT_EQ(rigid->Find("List")->scroll->offset.y, 0) << "without elasticity the end is a wall";
}

TEST(UIScrollView, FlingCoastsAndSlowsThenStopsInsideTheEnds)
{
    auto root = ListTree();
    ScrollPart& s = *root->Find("List")->scroll;
    Finger f{*root};
    // Six moves of 30 units follow. The first passes the threshold and the other five drag the
    // list about 150 units, far from the end at 600, so the coasting has room to show.
    f.Down({100, 150 + 100});
    for (int i = 1; i <= 6; ++i)
        f.Move({100, 250.f + 30 * float(i)});
    f.Up({100, 430});
    const float released = s.offset.y;
    f.Idle(1);
    const float step1 = s.offset.y - released;
    f.Idle(1);
    const float step2 = s.offset.y - released - step1;
    EXPECT_GT(step1, 0) << "the content goes on after the finger lifts";
    EXPECT_LT(step2, step1) << "and slows down";
    // Ten seconds is ample to come to rest. The velocity is compared with zero itself, so coasting
    // has to end and not merely fade.
    f.Idle(600);
    EXPECT_GE(s.offset.y, s.minOffset.y - 0.01f);
    EXPECT_LE(s.offset.y, s.maxOffset.y + 0.01f);
    EXPECT_FLOAT_EQ(s.velocity.y, 0);

    // The same gesture without inertia shows that the movement after the release comes from
    // inertia alone.
    auto still = ListTree(R"({"inertia":false})");
    Finger g{*still};
    g.Down({100, 250});
    for (int i = 1; i <= 6; ++i)
        g.Move({100, 250.f + 30 * float(i)});
    g.Up({100, 430});
    const float at = still->Find("List")->scroll->offset.y;
    g.Idle(30);
    EXPECT_FLOAT_EQ(still->Find("List")->scroll->offset.y, at) << "no inertia: it stops where the finger lifted";
}

TEST(UIScrollView, WheelScrollsTheListUnderThePointerWithinItsEnds)
{
    auto root = ListTree();
    UIEventSystem events;
    // No button is down: the wheel acts on the list under the pointer, and a negative step raises
    // the offset.
    events.Update(*root, false, false, false, {100, 300}, {0, -1}, Dt);
    EXPECT_FLOAT_EQ(root->Find("List")->scroll->offset.y, UIEventSystem::WheelLineUnits);
    // A hundred lines more would overshoot, so the offset stops at 900 less 300, which is 600,
    // with no elastic excess.
    events.Update(*root, false, false, false, {100, 300}, {0, -100}, Dt);
    EXPECT_FLOAT_EQ(root->Find("List")->scroll->offset.y, 600);
}

} // namespace
} // namespace Tindra::UI
