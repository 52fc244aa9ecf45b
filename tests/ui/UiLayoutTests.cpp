// The layout pass on the headless text metrics: rect transforms, best-fit text, layout groups, the
// content-size fitter, the shared best-fit size and the canvas scale factor.
#include "support/UiFixture.h"
#include "ui/Widgets.h"

#include <gtest/gtest.h>

namespace Tindra::UI {
namespace {

using Testing::ParseTree;

// The checks are non-fatal, so one failure still reports every component that is off. The reported
// location is inside this helper, which is why each message carries `what` to identify the rect.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
    EXPECT_NEAR(actual.width, expected.width, 0.01f) << what;
    EXPECT_NEAR(actual.height, expected.height, 0.01f) << what;
}

// One row of the table below. The name becomes the suffix of the generated test, so it must be
// unique and hold only characters that googletest accepts in a test name.
struct RectCase
{
    const char* name;
    RectTransform rt;
    Rect expected; // inside a parent of (100, 50, 400, 200)
};

// Takes five values of the same type in a fixed order: lower anchor, upper anchor, pivot,
// position, size. Swapping two arguments still compiles and only shows up as a wrong rect.
RectTransform Make(Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 size)
{
    RectTransform rt;
    rt.anchorMin = aMin, rt.anchorMax = aMax, rt.pivot = pivot, rt.anchoredPosition = pos, rt.sizeDelta = size;
    return rt;
}

class RectTransformCases : public ::testing::TestWithParam<RectCase>
{
};

TEST_P(RectTransformCases, ResolvesInsideItsParent)
{
    const Rect parent{100, 50, 400, 200};
    ExpectRect(GetParam().rt.Resolve(parent), GetParam().expected, GetParam().name);
}

// The y axis points up, so x and y are the lower left corner. TopRightCorner: the anchor is the
// parent's corner (500, 250), the offset moves the pivot to (495, 245), and subtracting the full
// 60 x 20 gives (435, 225). With stretched anchors the size is added to the anchored span: 400 -
// 20 = 380 wide and 200 - 10 = 190 tall, centred by the pivot.
INSTANTIATE_TEST_SUITE_P(
    UI, RectTransformCases,
    ::testing::Values(
        RectCase{
            "CentredFixedSize", Make({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}), {250, 130, 100, 40}},
        RectCase{"BottomLeftPivotMoved", Make({0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 30}), {110, 70, 50, 30}},
        RectCase{"TopRightCorner", Make({1, 1}, {1, 1}, {1, 1}, {-5, -5}, {60, 20}), {435, 225, 60, 20}},
        RectCase{"StretchedWithInset", Make({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}), {110, 55, 380, 190}},
        RectCase{"StretchedAcrossTopBand", Make({0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}), {100, 220, 400, 30}},
        RectCase{"HalfWidthColumn", Make({0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}), {300, 50, 200, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UIRectTransform, OffsetsMoveOneCornerAndKeepTheOther)
{
    RectTransform rt = Make({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // The offsets are measured from the anchored corners. In a 200 x 100 parent the lower corner
    // lands on (10, 20) and the upper one on (170, 60), so the size is 160 x 40.
    rt.SetOffsetMin({10, 20});
    rt.SetOffsetMax({-30, -40});
    ExpectRect(rt.Resolve({0, 0, 200, 100}), {10, 20, 160, 40}, "offsets");
    // Size and position both depend on the two corners, so moving the lower one has to rework both
    // for the upper corner to stay at (170, 60).
    rt.SetOffsetMin({0, 0});
    ExpectRect(rt.Resolve({0, 0, 200, 100}), {0, 0, 170, 60}, "upper corner kept");
}

// --- best fit --------------------------------------------------------------------------------------

struct FitCase
{
    const char* name;
    const char* text;
    // The box and size limits are in canvas units. The test fits them at scale 1, where units and
    // pixels are the same.
    float boxW, boxH, minSize, maxSize;
    float fitted;
    std::vector<std::string> lines;
};

class BestFitCases : public ::testing::TestWithParam<FitCase>
{
};

// At size s a code point is 0.55 s wide and a line 1.2 s tall.
TEST_P(BestFitCases, FitsTheLargestSizeThatHolds)
{
    const FitCase& c = GetParam();
    TextPart t;
    t.text = c.text, t.minSize = c.minSize, t.maxSize = c.maxSize;
    UILayout::FitText(t, c.boxW, c.boxH, 1.f);
    EXPECT_FLOAT_EQ(t.fittedSize, c.fitted);
    EXPECT_EQ(t.lines, c.lines);
    for (const std::string& line : t.lines)
        EXPECT_LE(UILayout::LineWidth(line, t.fittedSize, false, 1.f), c.boxW) << "overflows: " << line;
    // The small tolerance absorbs float rounding where the lines fill the box almost exactly.
    EXPECT_LE(t.lineHeight * float(t.lines.size()), c.boxH + 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    UI, BestFitCases,
    ::testing::Values(FitCase{"RoomyBoxKeepsTheMaximum", "Hello world", 300, 60, 10, 40, 40, {"Hello world"}},
                      FitCase{"WrapsBeforeShrinking", "Hello world", 200, 100, 10, 40, 40, {"Hello", "world"}},
                      FitCase{"ShrinksToOneLineWhenTwoAreTooTall", "Hello world", 200, 50, 10, 40, 33, {"Hello world"}},
                      FitCase{
                          "AtTheMinimumCutsWithAnEllipsis", "Hello world", 50, 20, 10, 40, 10, {"Hello\xE2\x80\xA6"}},
                      FitCase{"LongWordEllipsisedAtTheMinimum",
                              "Supercalifragilistic",
                              100,
                              100,
                              10,
                              40,
                              10,
                              {"Supercalifragilis\xE2\x80\xA6"}},
                      FitCase{"ExplicitLineBreakKept", "Top\nBottom", 500, 500, 10, 40, 40, {"Top", "Bottom"}},
                      FitCase{"CodePointsNotBytes",
                              "\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C",
                              44,
                              100,
                              10,
                              40,
                              20,
                              {"\xC3\x9C\xC3\x9C\xC3\x9C\xC3\x9C"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UIBestFit, FontSizeIsMeasuredInPixelsOfTheCanvasScale)
{
    // Half the pixels per unit: the same box in units, the same fitted size in units.
    TextPart a, b;
    a.text = b.text = "Hello world";
    a.minSize = b.minSize = 10, a.maxSize = b.maxSize = 40;
    UILayout::FitText(a, 200, 50, 1.f);
    // The common result is 33 units, which is 16.5 pixels at this scale. Rounding the fitted size
    // to whole pixels would therefore break the equality.
    UILayout::FitText(b, 200, 50, 0.5f);
    EXPECT_FLOAT_EQ(a.fittedSize, b.fittedSize);
}

// Counts what the layout asks the headless metrics, so a test can tell a measured label from a kept one.
class CountingMetrics final : public Host::ITextMetrics
{
  public:
    float LineWidth(std::string_view utf8, float fontPixels, bool bold) const override
    {
        ++calls;
        return _inner.LineWidth(utf8, fontPixels, bold);
    }
    float LineHeight(float fontPixels, bool bold) const override
    {
        ++calls;
        return _inner.LineHeight(fontPixels, bold);
    }
    // Mutable because the interface's measuring methods are const. Both methods add to the same
    // count, and the answers come unchanged from the headless metrics, so counting does not alter
    // the layout.
    mutable int calls = 0;

  private:
    Host::HeadlessTextMetrics _inner;
};

class UITextLayoutCache : public ::testing::Test
{
  protected:
    void SetUp() override { Host::TextMetrics::Install(&metrics); }
    // TearDown runs before the fixture's members are destroyed, so the installed pointer is
    // replaced while `metrics` is still alive.
    void TearDown() override { Host::TextMetrics::Install(nullptr); }
    // Resets the count first, so the result covers this pass alone. What the labels keep from
    // earlier passes lives in the tree, so a test must reuse the same root to see it.
    int CallsForOnePass(Widget& root, float width)
    {
        metrics.calls = 0;
        UILayout::Run(root, {0, 0, width, 1000}, 1.f);
        return metrics.calls;
    }
    CountingMetrics metrics;
};

TEST_F(UITextLayoutCache, AnUnchangedLabelIsMeasuredOnceAndAgainAfterATextOrWidthChange)
{
    // A long text in a panel that grows with its wrapped lines (the layout groups measure it too), and a
    // best-fit title beside it.
    auto root = ParseTree(R"({"name":"Root","stretch":true,"children":[
        {"name":"Title","kind":"label","size":[300,60],"pos":[0,400],"text":{"value":"Rules","size":[10,80]}},
        {"name":"Panel","anchorMin":[0,1],"anchorMax":[1,1],"pivot":[0.5,1],"size":[0,10],"fit":{"vertical":"preferred"},
         "layout":{"padding":10},"children":[
            {"name":"Body","kind":"label","text":{"value":"one two three four five six seven eight nine ten",
             "size":[20,20]}}]}]})");
    Widget& body = *root->Find("Panel/Body");
    EXPECT_GT(CallsForOnePass(*root, 300), 0);
    // A copy, because later passes rewrite the label's lines.
    const std::vector<std::string> wideLines = body.text->lines;
    EXPECT_EQ(CallsForOnePass(*root, 300), 0) << "nothing changed: no label is measured again";

    // The field is written directly, with no call to mark the label as changed. The layout has to
    // notice the new text by itself.
    body.text->text = "one two";
    EXPECT_GT(CallsForOnePass(*root, 300), 0);
    EXPECT_EQ(body.text->lines, std::vector<std::string>{"one two"}) << "a new text is wrapped again";
    EXPECT_EQ(CallsForOnePass(*root, 300), 0);

    body.text->text = "one two three four five six seven eight nine ten";
    // Settles the restored text at the old width, so the measuring counted in the next pass comes
    // from the width change alone.
    CallsForOnePass(*root, 300);
    EXPECT_GT(CallsForOnePass(*root, 150), 0);
    // After the padding the body is 280 wide, then 130. At size 20 a code point takes 11, so a
    // line holds 25 and then 11 of them, and the 48 code points go from two lines to five.
    EXPECT_GT(body.text->lines.size(), wideLines.size()) << "a narrower box wraps into more lines";
    EXPECT_EQ(CallsForOnePass(*root, 150), 0);

    // Without the cap the title reaches 50, where one line of 1.2 x 50 fills its height of 60. A
    // cap of 30 is therefore below what the box allows and must change the result.
    root->Find("Title")->text->capSize = 30;
    EXPECT_GT(CallsForOnePass(*root, 150), 0) << "a new largest size fits the title again";
    EXPECT_FLOAT_EQ(root->Find("Title")->text->fittedSize, 30);
}

TEST(UIMinTextSize, EveryTextTakesTheSmallestFittedSize)
{
    auto root = ParseTree(R"({"name":"Root","size":[1000,1000],"children":[
        {"name":"Short","kind":"label","size":[300,60],"text":{"value":"OK","size":[10,80]}},
        {"name":"Long","kind":"label","size":[300,60],"text":{"value":"Abbrechen bitte","size":[10,80]}}]})");
    UILayout::Run(*root, {0, 0, 1000, 1000}, 1.f);
    UIMinTextSize shared(*root, 100);
    // Fitted alone, "OK" would reach 50, limited by the height of 60. The checks read the sizes
    // after this call and a further layout pass, so equality with the long label shows the shared
    // size at work.
    shared.SetUp(1.f);
    UILayout::Run(*root, {0, 0, 1000, 1000}, 1.f);
    const float longSize = root->Find("Long")->text->fittedSize;
    // "Abbrechen bitte" is 15 code points: 8.25 s <= 300 gives 36; its two-line form is too tall at 36.
    EXPECT_FLOAT_EQ(longSize, 36);
    EXPECT_FLOAT_EQ(root->Find("Short")->text->fittedSize, longSize);
    EXPECT_FLOAT_EQ(shared.GetTextHeight(0), 36 * 1.2f);
    // The tree has only two labels; an argument beyond them gives a height of 0.
    EXPECT_FLOAT_EQ(shared.GetTextHeight(5), 0);
}

// --- layout groups, elements, fitter ----------------------------------------------------------------

TEST(UILayoutGroup, VerticalStacksFromTheTopWithPaddingAndSpacing)
{
    auto root = ParseTree(R"({"name":"Column","size":[200,300],"layout":{"direction":"vertical",
        "padding":[10,20,30,40],"spacing":5},"children":[
        {"name":"A","element":{"preferredHeight":50}},
        {"name":"Hidden","active":false,"element":{"preferredHeight":500}},
        {"name":"B","element":{"preferredHeight":70}},
        {"name":"Free","element":{"preferredHeight":80,"ignoreLayout":true},"size":[10,10]}]})");
    UILayout::Run(*root, {0, 0, 200, 300}, 1.f);
    // Padding is left, right, top, bottom: the width is 200 - 10 - 20 = 170 and the top edge is
    // 300 - 30 = 270, so A starts at 220. B follows at 220 - 5 - 70 = 145, with the spacing
    // applied once because the inactive child takes none.
    ExpectRect(root->Find("A")->worldRect, {10, 220, 170, 50}, "A");
    ExpectRect(root->Find("B")->worldRect, {10, 145, 170, 70}, "B below A, the inactive one skipped");
    ExpectRect(root->Find("Free")->worldRect, {95, 145, 10, 10}, "ignoreLayout keeps its own rect");
}

TEST(UILayoutGroup, HorizontalSharesFreeSpaceByFlexibleWidth)
{
    auto root = ParseTree(R"({"name":"Row","size":[400,100],"layout":{"direction":"horizontal","padding":10,
        "spacing":20,"expandWidth":false},"children":[
        {"name":"Fixed","element":{"preferredWidth":100}},
        {"name":"Grow1","element":{"preferredWidth":40,"flexibleWidth":1}},
        {"name":"Grow3","element":{"preferredWidth":40,"flexibleWidth":3}}]})");
    UILayout::Run(*root, {0, 0, 400, 100}, 1.f);
    // Inner width 380; used 100 + 40 + 40 + 2 × 20 = 220; 160 left, shared 1:3.
    ExpectRect(root->Find("Fixed")->worldRect, {10, 10, 100, 80}, "Fixed");
    // The free space is added to the preferred width: 40 + 40 = 80 here and 40 + 120 = 160 for
    // Grow3. Each child starts 20 after the previous one ends, and Grow3 ends at 390, exactly at
    // the right padding.
    ExpectRect(root->Find("Grow1")->worldRect, {130, 10, 80, 80}, "Grow1");
    ExpectRect(root->Find("Grow3")->worldRect, {230, 10, 160, 80}, "Grow3");
}

TEST(UIContentSizeFitter, HeightFollowsTheGroupsPreferredHeightAboutThePivot)
{
    auto root = ParseTree(R"({"name":"Root","size":[1000,1000],"children":[
        {"name":"Panel","size":[300,10],"pivot":[0.5,1],"pos":[0,200],"fit":{"vertical":"preferred"},
         "layout":{"padding":[0,0,10,10],"spacing":4},"children":[
            {"name":"Text","kind":"label","text":{"value":"one two three four","size":[20,20]}},
            {"name":"Row","element":{"minHeight":30,"preferredHeight":20}}]}]})");
    UILayout::Run(*root, {0, 0, 1000, 1000}, 1.f);
    // At size 20 the label's 18 code points are 198 wide: one line in 300, 24 tall.
    // Height = 10 + 24 + 4 + 30 (the minimum beats the preferred) + 10 = 78, hanging from the top pivot at y 700.
    const Rect panel = root->Find("Panel")->worldRect;
    EXPECT_FLOAT_EQ(panel.height, 78);
    // The rect's y is its lower edge, so growing from a top pivot has to move y down to 622 for
    // the top edge to stay in place.
    EXPECT_FLOAT_EQ(panel.y + panel.height, 700);
}

TEST(UIScaleFactor, ReferenceCanvasFitsEitherOrientation)
{
    EXPECT_FLOAT_EQ(Host::UiLayer::ScaleFactorFor(1080, 1920), 1.f);
    EXPECT_FLOAT_EQ(Host::UiLayer::ScaleFactorFor(1920, 1080), 1.f);
    // Both sides give the same ratio here, 450 / 1080 = 800 / 1920. In the tablet case below the
    // ratios are 1.42 and 1.07, and the smaller one wins, so the reference canvas still fits.
    EXPECT_NEAR(Host::UiLayer::ScaleFactorFor(450, 800), 450.f / 1080, 1e-5);
    // A tablet's wide short side: the long side decides.
    EXPECT_NEAR(Host::UiLayer::ScaleFactorFor(1536, 2048), 2048.f / 1920, 1e-5);
    // An empty window gives 1 instead of a zero scale.
    EXPECT_FLOAT_EQ(Host::UiLayer::ScaleFactorFor(0, 0), 1.f);
}

TEST(UIAlphaGroup, AlphaMultipliesDownAndHitTestingCanBeSwitchedOff)
{
    auto root = ParseTree(R"({"name":"Root","size":[100,100],"group":{"alpha":0.5},"children":[
        {"name":"Inner","stretch":true,"group":{"alpha":0.5,"blocksRaycasts":false},"children":[
            {"name":"Button","kind":"button","stretch":true,"image":{}}]}]})");
    UILayout::Run(*root, {0, 0, 100, 100}, 1.f);
    Widget* button = root->Find("Inner/Button");
    EXPECT_FLOAT_EQ(button->EffectiveAlpha(), 0.25f);
    // The button lies under the point, but the group on its parent takes the whole subtree out of
    // hit testing.
    EXPECT_EQ(UILayout::HitTest(*root, {50, 50}), nullptr);
    // Group flags are read at the time of the query, so changing them needs no new layout pass;
    // the rects from the earlier run still hold.
    root->Find("Inner")->group->blocksRaycasts = true;
    EXPECT_EQ(UILayout::HitTest(*root, {50, 50}), button);
    // The button's own state is untouched; the effective value also takes in the groups above it.
    root->Find("Inner")->group->interactable = false;
    EXPECT_FALSE(button->EffectiveInteractable());
}

} // namespace
} // namespace Tindra::UI
