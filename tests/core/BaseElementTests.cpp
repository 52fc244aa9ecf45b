// A group of sprites and labels below one node fades in and out together.
#include "core/CardTableFixture.h"

#include "core/BaseElement.h"

namespace Tindra::Common::Testing {
namespace {

TEST_F(CardTableTest, ElementFadesEverySpriteAndLabelBelowItsNode)
{
    Host::Node root("Label");
    Host::Node child("Glyph");
    child.SetParent(&root, false);
    Host::Sprite& sprite = child.AddSprite();
    Host::TextLabel& text = root.AddText();
    BaseElement element(root);

    element.FadeOut();
    Seconds(0.25f - 3 * Frame);
    EXPECT_GT(sprite.Alpha(), 0.f);
    Seconds(4 * Frame);
    EXPECT_FLOAT_EQ(sprite.Alpha(), 0.f);
    EXPECT_FLOAT_EQ(text.Tint.a, 0.f);

    element.FadeIn();
    Seconds(0.1f);
    element.FadeOut(); // a new fade takes over from the running one
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(sprite.Alpha(), 0.f);

    element.SetPosition({1, 2, 0});
    EXPECT_EQ(element.Position(), (Host::Vec3{1, 2, 0}));
    EXPECT_EQ(child.Position(), (Host::Vec3{1, 2, 0}));
}

} // namespace
} // namespace Tindra::Common::Testing
