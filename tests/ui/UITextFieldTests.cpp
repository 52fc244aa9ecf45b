// The text field: what it takes of typed text (allowed characters, folding to upper case, the longest
// length, bytes outside ASCII), backspace, Enter, paste, the caret and the placeholder; and, through the
// window manager and the frame's input, focus on a tap, typing while focused only, a keypad beside it
// that keeps the focus, and the focus lost to a tap elsewhere or to the window closing.
#include "support/UiFixture.h"
#include "ui/UITextField.h"

#include <gtest/gtest.h>

namespace Tindra::UI {
namespace {

// A text field keeps one string, filters what is typed into it and mirrors the result in the label
// of each tree it was given. The first tests call the field directly on small hand-built trees;
// the fixture further down sends taps, text and edit keys through the window manager instead,
// where a frame must run before the field sees them. Focus is shared by all fields, so a test has
// to leave none focused behind it. The character set holds capitals only, which is what makes
// folding matter.
constexpr const char* CodeCharacters = "0123456789ABCDEF-";

// A field element as a layout gives it: a button with its label "Text".
struct FieldTree
{
    // The label is owned by root, and the text pointer is just a shortcut to it. The button and
    // text parts are optional and must be emplaced before use.
    FieldTree()
    {
        root.button.emplace();
        Widget& label = root.Add("Text", WidgetKind::Label);
        label.text.emplace();
        // A term is set beforehand so that the typing test can tell that the field clears it.
        label.text->term = "SOME_TERM";
        text = &label;
    }
    Widget root{"Field", WidgetKind::Button};
    Widget* text = nullptr;
};

// One row of the typing table. The taken flag is what Type must return: true as soon as one
// character is accepted, even when others in the same string are refused. A maxLength of 0 sets no
// limit, as the 13 characters of the NoLimit case show.
struct TypingCase
{
    const char* name;
    const char* allowed;
    bool foldToUpper;
    size_t maxLength;
    const char* typed;
    const char* expected;
    bool taken;
};

class TextFieldTyping : public ::testing::TestWithParam<TypingCase>
{
};

TEST_P(TextFieldTyping, TakesOnlyWhatTheFieldAllows)
{
    const TypingCase& c = GetParam();
    FieldTree tree;
    UITextField field({&tree.root});
    field.SetAllowedCharacters(c.allowed, c.foldToUpper);
    field.SetMaxLength(c.maxLength);
    int changes = 0;
    field.onChanged = [&](const std::string&) { ++changes; };
    EXPECT_EQ(field.Type(c.typed), c.taken);
    EXPECT_EQ(field.Text(), c.expected);
    // The count is per call to Type, not per character: ten accepted characters still report one
    // change.
    EXPECT_EQ(changes, c.taken ? 1 : 0) << "one change per accepted typing, none for a refused one";
    EXPECT_EQ(tree.text->text->text, *c.expected ? c.expected : "") << "the label shows the text (no focus, no caret)";
    EXPECT_EQ(tree.text->text->term, "") << "the player's text is never taken for a term";
}

// Each character is folded, then checked, and a refused one is skipped without ending the typing.
// "4 x-G9z" loses the space, X, G and Z and leaves "4-9". Without folding, "2-beef" keeps just
// "2-". Twelve good characters against a limit of 10 lose the last two. The literal with bytes
// outside ASCII is split in pieces because a hex escape would otherwise swallow the digit that
// follows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFieldTyping,
    ::testing::Values(TypingCase{"Code", CodeCharacters, true, 10, "4-09F3A1C0", "4-09F3A1C0", true},
                      TypingCase{"LowerFolded", CodeCharacters, true, 10, "2-beef00aa", "2-BEEF00AA", true},
                      TypingCase{"LowerRefusedWithoutFolding", CodeCharacters, false, 10, "2-beef", "2-", true},
                      TypingCase{"RefusedOneByOne", CodeCharacters, true, 10, "4 x-G9z", "4-9", true},
                      TypingCase{"NothingAllowed", CodeCharacters, true, 10, "xyz ", "", false},
                      TypingCase{"StopsAtTheLongestLength", CodeCharacters, true, 10, "4-09F3A1C0FF", "4-09F3A1C0", true},
                      TypingCase{"NoLimit", "", false, 0, "Any text, 12!", "Any text, 12!", true},
                      TypingCase{"ControlCharactersRefused", "", false, 0, "a\tb\nc", "abc", true},
                      TypingCase{"BytesOutsideAsciiRefused", CodeCharacters, true, 10, "\xC3\xA9" "1\xE2\x80\x94" "2",
                                 "12", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextField, BackspaceSubmitPasteAndAFullField)
{
    FieldTree tree;
    UITextField field({&tree.root});
    field.SetAllowedCharacters(CodeCharacters, true);
    // A limit of 4 lets "1-AB" fill the field exactly.
    field.SetMaxLength(4);
    std::vector<std::string> changes, submits;
    field.onChanged = [&](const std::string& t) { changes.push_back(t); };
    field.onSubmit = [&](const std::string& t) { submits.push_back(t); };

    field.Type("1-AB");
    EXPECT_FALSE(field.Type("C")) << "a full field takes nothing";
    field.Backspace();
    EXPECT_EQ(field.Text(), "1-A");
    field.Backspace();
    field.Backspace();
    field.Backspace();
    field.Backspace(); // on an empty field: no change
    // Five entries: one for the typing and four for the characters removed. Neither the refused
    // "C" nor the fifth Backspace adds one.
    EXPECT_EQ(changes, (std::vector<std::string>{"1-AB", "1-A", "1-", "1", ""}));

    EXPECT_FALSE(field.Paste()) << "no clipboard, nothing pasted";
    std::string clipboard = "  \n2-ef \n";
    // The field reads the clipboard through this callback, and until it is set Paste returns
    // false.
    field.clipboard = [&] { return clipboard; };
    // Four of the nine clipboard characters remain and just fit the limit, so dropped ones do not
    // count towards the length.
    EXPECT_TRUE(field.Paste());
    EXPECT_EQ(field.Text(), "2-EF") << "spaces and line breaks around a copied code are dropped";
    field.Submit();
    EXPECT_EQ(submits, std::vector<std::string>{"2-EF"});

    // SetText replaces the old "2-EF" rather than adding to it; the two z are refused and three
    // characters stay.
    field.SetText("zz4-1");
    EXPECT_EQ(field.Text(), "4-1") << "a text set from outside goes through the same filter";
}

TEST(TextField, CaretAndPlaceholderFollowTheFocusAndOnlyOneFieldHasIt)
{
    FieldTree a, b;
    UITextField first({&a.root}), second({&b.root});
    // The two colours differ in alpha alone, 1 for typed text and 0.4 for the placeholder, so
    // alpha tells which is drawn.
    first.SetColors({0, 0, 0, 1}, {0, 0, 0, 0.4f});
    first.SetPlaceholder("like 4-09F3A1C0");
    std::vector<bool> focusChanges;
    first.onFocusChanged = [&](bool f) { focusChanges.push_back(f); };
    EXPECT_EQ(a.text->text->text, "like 4-09F3A1C0");
    EXPECT_FLOAT_EQ(a.text->text->color.a, 0.4f) << "the placeholder is drawn dimmed";

    first.Focus();
    EXPECT_EQ(UITextField::Focused(), &first);
    EXPECT_EQ(a.text->text->text, "|") << "focused and empty: the caret alone";
    first.Type("4-0");
    EXPECT_EQ(a.text->text->text, "4-0|");
    EXPECT_FLOAT_EQ(a.text->text->color.a, 1.f);

    // The first field is never blurred by hand: the second one's Focus must do that and report it
    // through the first field's onFocusChanged.
    second.Focus();
    EXPECT_FALSE(first.IsFocused()) << "focusing another field takes the focus away";
    EXPECT_EQ(UITextField::Focused(), &second);
    EXPECT_EQ(a.text->text->text, "4-0");
    EXPECT_EQ(focusChanges, (std::vector<bool>{true, false}));
    // Leaves no field focused, since the focused field outlives a single test's view of it.
    second.Blur();
    EXPECT_EQ(UITextField::Focused(), nullptr);
}

TEST(TextField, EveryTreeShowsTheOneText)
{
    FieldTree portrait, landscape;
    // One field serves both orientations: the text lives in the field, and each tree's label is a
    // copy to show.
    UITextField field({&portrait.root, &landscape.root});
    field.Type("12");
    EXPECT_EQ(portrait.text->text->text, "12");
    EXPECT_EQ(landscape.text->text->text, "12");
}

// --- through the window manager and the frame's input ---

class TextFieldInput : public Testing::UiTest
{
  protected:
    // The field is built after the Dialog exists because it needs a pointer to a widget in that
    // window's tree.
    void SetUp() override
    {
        UiTest::SetUp();
        AddSimpleWindow("Hud", "Overlay", false);
        _dialog = &AddWindow<UIWindow>(R"({"window":"Dialog","portrait":{"name":"Content","stretch":true,"children":[
            {"name":"Panel","size":[900,900],"image":{"raycast":true},"children":[
              {"name":"Field","kind":"button","pos":[0,300],"size":[600,120],"image":{},"children":[
                {"name":"Text","kind":"label","stretch":true,"text":{"size":[40,40]}}]},
              {"name":"Keypad","pos":[0,0],"size":[600,200],"children":[
                {"name":"Key1","kind":"button","size":[120,120],"image":{}}]},
              {"name":"Other","kind":"button","pos":[0,-300],"size":[300,120],"image":{}}]}]}})",
                                             "Dialog");
        Start();
        field = std::make_unique<UITextField>(std::vector<Widget*>{_dialog->Find("Panel/Field")});
        field->SetAllowedCharacters(CodeCharacters, true);
        // Without this a press on Key1 would count as a tap elsewhere and end the focus before the
        // key could type.
        field->KeepFocusOn(*_dialog->Find("Panel/Keypad"));
        _dialog->Find("Panel/Keypad/Key1")->button->onClick = [this] { field->Type("1"); };
        field->onSubmit = [this](const std::string& t) { submitted.push_back(t); };
        Manager().OpenWindow(*_dialog);
        Settle();
    }
    void TearDown() override
    {
        // The field goes before the base class tears down, in reverse of SetUp, because it was
        // built on raw pointers to the Dialog's widgets.
        field.reset();
        UiTest::TearDown();
    }
    void Type(const std::string& text)
    {
        // The text is handed to the backend first; the frame after it delivers it.
        backend.TypeText(text);
        Frames(1);
    }
    void Key(Host::EditKey key)
    {
        backend.PressEditKey(key);
        Frames(1);
    }

    UIWindow* _dialog = nullptr;
    std::unique_ptr<UITextField> field;
    std::vector<std::string> submitted;
};

TEST_F(TextFieldInput, TypedTextReachesTheFieldOnlyWhileItHasTheFocus)
{
    Type("4-");
    EXPECT_EQ(field->Text(), "") << "not focused: the keyboard goes elsewhere";
    EXPECT_FALSE(Host::Input::TextInputWanted());

    Tap("Dialog", "Panel/Field");
    ASSERT_TRUE(field->IsFocused());
    EXPECT_TRUE(Host::Input::TextInputWanted()) << "the host is asked for text entry";
    // "4-0a" folds to "4-0A", Backspace takes the A away, and of "x9" just the 9 is allowed,
    // giving "4-09".
    Type("4-0a");
    Key(Host::EditKey::Backspace);
    Type("x9");
    EXPECT_EQ(field->Text(), "4-09");
    Tap("Dialog", "Panel/Keypad/Key1");
    EXPECT_TRUE(field->IsFocused()) << "the keypad keeps the focus";
    EXPECT_EQ(field->Text(), "4-091");
    Key(Host::EditKey::Enter);
    EXPECT_EQ(submitted, std::vector<std::string>{"4-091"});

    Tap("Dialog", "Panel/Other");
    EXPECT_FALSE(field->IsFocused()) << "a tap elsewhere takes the focus away";
    // The field has already lost the focus here; a further frame runs before the host's text entry
    // flag is read.
    Frames(1);
    EXPECT_FALSE(Host::Input::TextInputWanted());
    Type("2");
    EXPECT_EQ(field->Text(), "4-091");
}

TEST_F(TextFieldInput, ClosingTheWindowEndsTheFocus)
{
    Tap("Dialog", "Panel/Field");
    ASSERT_TRUE(field->IsFocused());
    Manager().CloseActiveWindow();
    // The key arrives in the first frame after the close, so the focus must be gone before that
    // frame's text is handed out.
    Type("1");
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(field->Text(), "") << "nothing typed after the close reaches it";
    Frames(1);
    EXPECT_FALSE(Host::Input::TextInputWanted());
}

} // namespace
} // namespace Tindra::UI
