/*
 * Pins down the press and hover state machine of widgets, and how a widget bound to a verb runs
 * it. Scripted mouse steps are fed to a recording button, which checks the response code and the
 * state after each one and the callbacks at the end. State 0 is idle, 1 hovered, 2 pressed and 3
 * pressed with the cursor dragged off; code 0 means the event was declined, 1 that it was taken,
 * and 2 that it completed a click. The verb tests then check that the verb is looked up anew and
 * not held on to.
 */
#include "gui/widgets/Widget.h"

#include "gui/GuiTestSupport.h"
#include "gui/items/GuiRoot.h"
#include "gui/widgets/VerbWidget.h"
#include "world/model/Verb.h"
#include "world/model/VerbContainer.h"
#include "world/RecordingAdorn.h"

#include <gtest/gtest.h>

namespace widget_test {

using namespace VNT;
using namespace VNT::test;

namespace {

// A widget at (10, 10) of the default size (100, 24) that records its
// calls.
class Button : public Widget {
public:
    V3D::Vector2 getPosition() const override { return V3D::Vector2(10.0f, 10.0f); }
    void onClick(const UserInputEvent&) override { calls.push_back("click"); }
    void onButtonDown(const UserInputEvent&) override { calls.push_back("down"); }
    void onButtonUp(const UserInputEvent&) override { calls.push_back("up"); }
    bool isEnabled() const override { return enabled; }
    std::vector<std::string> calls;
    bool enabled = true;
};

// One mouse event at (x, y), followed by the code and the state expected once it is handled.
struct Step {
    int type, x, y;
    int code, state;
};

// The steps share one button, so each starts from the state the last one left. A mismatch is
// reported with its step index and the run goes on.
void run(Button& button, const std::vector<Step>& steps, const char* name) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        const GuiResponse r = button.handleInput(mouse(s.type, s.x, s.y));
        EXPECT_EQ(r.code, s.code) << name << " step " << i;
        EXPECT_EQ(button.getState(), s.state) << name << " step " << i;
    }
}

const int DOWN = UserInputEvent::LEFT_BUTTON_DOWN;
const int UP = UserInputEvent::LEFT_BUTTON_UP;
const int MOVE = UserInputEvent::MOUSE_MOVE;

class CountingVerb : public Verb {
public:
    CountingVerb(VerbContainer* c, const std::string& name) : Verb(c, name) {}
    bool isEnabled() const override { return enabled; }
    void doIt(IDataState*) override { ++runs; }
    bool enabled = true;
    int runs = 0;
};

}  // namespace

TEST(Widget, PressDragOutAndBackReleaseIsOneClickWithCode2) {
    Button b;
    // The button spans x 10 to 110, so the move to 200 leaves it (state 3) and the move to 20
    // returns to state 2. Only a release in state 2 answers code 2.
    run(b, {{DOWN, 20, 20, 1, 2}, {MOVE, 200, 20, 1, 3}, {MOVE, 20, 20, 1, 2}, {UP, 20, 20, 2, 0}}, "drag back");
    EXPECT_EQ(b.calls, (std::vector<std::string>{"down", "up", "click"}));
}

TEST(Widget, StateMachine) {
    // The point (110, 34) is the far corner, 10 + 100 and 10 + 24, and counts as inside. A release
    // over the button while still in state 3 clicks but answers 1, because no move brought it back
    // to state 2. A press that began elsewhere gives only hover, so its release calls nothing.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> calls;
    } cases[] = {
        {"released outside", {{DOWN, 20, 20, 1, 2}, {MOVE, 200, 20, 1, 3}, {UP, 200, 20, 0, 0}}, {"down", "up"}},
        {"press and release, no move", {{DOWN, 110, 34, 1, 2}, {UP, 110, 34, 2, 0}}, {"down", "up", "click"}},
        {"release in state 3 over it",
         {{DOWN, 20, 20, 1, 2}, {MOVE, 200, 20, 1, 3}, {UP, 20, 20, 1, 0}},
         {"down", "up", "click"}},
        {"press started elsewhere", {{DOWN, 300, 300, 0, 0}, {MOVE, 20, 20, 1, 1}, {UP, 20, 20, 1, 1}}, {}},
        {"hover and leave", {{MOVE, 20, 20, 1, 1}, {MOVE, 20, 200, 0, 0}}, {}},
        {"right button while pressed",
         {{DOWN, 20, 20, 1, 2}, {UserInputEvent::RIGHT_BUTTON_DOWN, 20, 20, 0, 2}},
         {"down"}},
    };
    for (const Case& c : cases) {
        Button b;
        run(b, c.steps, c.name);
        EXPECT_EQ(b.calls, c.calls) << c.name;
    }
}

TEST(Widget, DisabledDeclinesKeepsStateAndDrawsGreyText) {
    ScreenSize screen(800.0f, 600.0f);
    Button b;
    // Hovering first puts the button in state 1, which shows that the disabled button keeps its
    // state and is not merely idle.
    b.handleInput(mouse(MOVE, 20, 20));
    b.enabled = false;
    run(b, {{DOWN, 20, 20, 0, 1}, {UP, 20, 20, 0, 1}}, "disabled");
    EXPECT_TRUE(b.calls.empty());
    RecordingAdorn adorn;
    b.render2d(&adorn);
    ASSERT_EQ(adorn.textColors.size(), 1u);
    EXPECT_EQ(adorn.textColors[0], V3D::Color4(0.7f, 0.7f, 0.7f, 0.5f));
}

TEST(Widget, LosingHoverResets) {
    Button b;
    b.handleInput(mouse(DOWN, 20, 20));
    b.onLoseHover();
    EXPECT_EQ(b.getState(), 0);
}

TEST(Widget, DrawsHighlightByState) {
    ScreenSize screen(800.0f, 600.0f);
    struct Case {
        std::vector<Step> steps;
        std::vector<V3D::Color4> fills;
    } cases[] = {
        {{}, {}},
        {{{MOVE, 20, 20, 1, 1}}, {V3D::Color4(0.7f, 0.7f, 0.7f, 1.0f)}},
        {{{DOWN, 20, 20, 1, 2}}, {V3D::Color4(1.0f, 1.0f, 0.0f, 1.0f)}},
    };
    // An idle button fills no rectangle, a hovered one fills grey and a pressed one yellow; the
    // name is drawn in all three.
    for (const Case& c : cases) {
        Button b;
        b.setName("Go");
        run(b, c.steps, "draw");
        RecordingAdorn adorn;
        b.render2d(&adorn);
        EXPECT_EQ(adorn.rectColors, c.fills);
        EXPECT_EQ(adorn.texts, (std::vector<std::string>{"Go"}));
    }
}

TEST(VerbWidget, RunsAnEnabledVerbAndIgnoresInputWithout) {
    VerbContainer container;
    auto* verb = new CountingVerb(&container, "Jump");
    auto root = make<GuiRoot>();
    auto w = make<VerbWidget>(verb);
    w->setParent(root.get());
    w->handleInput(mouse(DOWN, 5, 5));
    EXPECT_EQ(w->handleInput(mouse(UP, 5, 5)).code, 2);
    EXPECT_EQ(verb->runs, 1);
    // The widget asks the verb at the time of the event, so the change counts without telling the
    // widget.
    verb->enabled = false;
    EXPECT_EQ(w->handleInput(mouse(DOWN, 5, 5)).code, 0);
    EXPECT_FALSE(w->isEnabled());
    // A widget without a verb is allowed and behaves as a disabled one.
    auto none = make<VerbWidget>(nullptr);
    EXPECT_FALSE(none->isEnabled());
    EXPECT_EQ(none->handleInput(mouse(DOWN, 5, 5)).code, 0);
}

// The verbs of a window or a view go before the game's GUI and may be made
// anew: the widget runs the verb its container holds under the name now.
TEST(VerbWidget, FollowsTheVerbOfItsNameInItsContainer) {
    VerbContainer container;
    auto root = make<GuiRoot>();
    auto* first = new CountingVerb(&container, "Jump");
    auto w = make<VerbWidget>(first);
    w->setParent(root.get());
    // Deleting the verb takes it out of its container. The widget must find nothing there and not
    // reach for the freed object.
    delete first;
    EXPECT_EQ(w->getVerb(), nullptr);
    EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(w->handleInput(mouse(DOWN, 5, 5)).code, 0);
    // The same name in the same container is enough to bring the widget back to life.
    auto* second = new CountingVerb(&container, "Jump");
    EXPECT_EQ(w->getVerb(), second);
    EXPECT_TRUE(w->isEnabled());
    w->handleInput(mouse(DOWN, 5, 5));
    EXPECT_EQ(w->handleInput(mouse(UP, 5, 5)).code, 2);
    EXPECT_EQ(second->runs, 1);
}

}  // namespace widget_test
