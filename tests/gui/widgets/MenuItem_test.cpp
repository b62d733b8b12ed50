/*
 * Checks that a menu item takes its label, its text colour and whether it runs from the state of
 * its verb. Each case sets up a verb, draws the item into a recording adorn, then clicks it
 * through the root and counts the runs.
 */
#include "gui/widgets/MenuItem.h"

#include "gui/GuiTestSupport.h"
#include "gui/items/GuiRoot.h"
#include "world/model/Verb.h"
#include "world/model/VerbContainer.h"
#include "world/RecordingAdorn.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::test;

namespace {

class ToggleVerb : public Verb {
public:
    ToggleVerb(VerbContainer* c, const std::string& name) : Verb(c, name) {}
    bool isEnabled() const override { return enabled; }
    bool isChecked() const override { return checked; }
    void doIt(IDataState*) override { ++runs; }
    bool enabled = true;
    bool checked = false;
    int runs = 0;
};

}  // namespace

TEST(MenuItem, LabelColourAndRunByVerbState) {
    ScreenSize screen(800.0f, 600.0f);
    // A checked verb puts "x " before the label and leaves the colour alone; a disabled one gets
    // the lighter grey 0.6 and must not run.
    struct Case {
        bool enabled, checked;
        std::string label;
        V3D::Color4 color;
        int runs;
    } cases[] = {
        {true, false, "Stats", V3D::Color4(0.3f, 0.3f, 0.3f, 1.0f), 1},
        {true, true, "x Stats", V3D::Color4(0.3f, 0.3f, 0.3f, 1.0f), 1},
        {false, false, "Stats", V3D::Color4(0.6f, 0.6f, 0.6f, 1.0f), 0},
    };
    for (const Case& c : cases) {
        VerbContainer container;
        auto* verb = new ToggleVerb(&container, "Stats");
        verb->enabled = c.enabled;
        verb->checked = c.checked;
        auto root = make<GuiRoot>();
        auto item = make<MenuItem>(verb, "Stats");
        item->setParent(root.get());
        EXPECT_EQ(item->getSize(), V3D::Vector2(200.0f, 24.0f));
        item->secondText = "F1";
        RecordingAdorn adorn;
        item->render2d(&adorn);
        ASSERT_EQ(adorn.texts.size(), 2u);
        EXPECT_EQ(adorn.texts[0], c.label);
        EXPECT_EQ(adorn.texts[1], "F1");
        EXPECT_EQ(adorn.textColors[0], c.color);
        // Both texts keep 20 from their edge: the label is placed at 20, the second text at 200 -
        // 20 = 180.
        EXPECT_FLOAT_EQ(adorn.textPositions[0].x, 20.0f);
        EXPECT_FLOAT_EQ(adorn.textPositions[1].x, 180.0f);
        // A run takes a press and a release, both here at a point inside the 200 by 24 area.
        root->handleInput(mouse(UserInputEvent::LEFT_BUTTON_DOWN, 10, 10));
        root->handleInput(mouse(UserInputEvent::LEFT_BUTTON_UP, 10, 10));
        EXPECT_EQ(verb->runs, c.runs) << c.label;
    }
}
