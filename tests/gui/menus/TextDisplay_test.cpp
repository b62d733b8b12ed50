/*
 * Checks that a text display paints its text in its default size, colour and alignment, that it
 * does so even when it reports itself hidden, and that an empty text paints nothing.
 */
#include "gui/menus/TextDisplay.h"

#include "gui/GuiTestSupport.h"
#include "world/RecordingAdorn.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

// A display whose parent would call it hidden.
class HiddenDisplay : public TextDisplay {
public:
    HiddenDisplay() : TextDisplay("Score", "12 points") {}
    bool isVisible() const override { return false; }
};

}  // namespace

TEST(TextDisplay, DrawsItsTextWhateverItsVisibilityAndNothingWhenEmpty) {
    auto display = make<HiddenDisplay>();
    EXPECT_EQ(display->getSize(), V3D::Vector2(180.0f, 30.0f));
    RecordingAdorn adorn;
    display->render2d(&adorn);
    ASSERT_EQ(adorn.texts, (std::vector<std::string>{"12 points"}));
    EXPECT_EQ(adorn.textSize, 18.0f);
    EXPECT_EQ(adorn.textColors[0], V3D::Color4(0.7f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(adorn.textAligns[0], 12);  // left, centred vertically
    // The text starts a tenth of the 180 pixel width in from the left.
    EXPECT_FLOAT_EQ(adorn.textPositions[0].x, 18.0f);
    display->text.clear();
    // A fresh recorder is needed, since the first one still holds the text drawn above.
    RecordingAdorn empty;
    display->render2d(&empty);
    EXPECT_TRUE(empty.texts.empty());
}
