/*
 * Drives on-screen key buttons with made-up mouse and keyboard events and checks both directions
 * of the link between a button and its key. A mouse press must set the key in the input source
 * that the event carries, and a real key event must change the button's held state and picture.
 * Keys serves as that source: from() ties it to an event, the button writes to it while handling
 * the event, and the test reads it back.
 */
#include "gui/widgets/KeyButton.h"

#include "gui/GuiAssets.h"
#include "gui/GuiTestSupport.h"
#include "gui/TextureAdorn.h"
#include "gui/items/GuiRoot.h"
#include "gui/widgets/ImageKeyButton.h"

#include <gtest/gtest.h>

#include <set>

using namespace VNT;
using namespace VNT::test;

namespace {

// The keys an input source holds, as the game's controllers read them.
class Keys : public IInputSource {
public:
    void captureMouse(bool) override {}
    bool isKeyDown(std::int32_t key) const override { return held.count(key) != 0; }
    void setKeyDown(std::int32_t key, bool down) override {
        if (down)
            held.insert(key);
        else
            held.erase(key);
    }
    std::set<std::int32_t> held;
};

// The event holds a bare pointer, so the source must outlive it.
UserInputEvent from(Keys& keys, UserInputEvent e) {
    e.source = &keys;
    return e;
}

}  // namespace

TEST(KeyButton, HoldingTheButtonHoldsTheKey) {
    Keys keys;
    auto root = make<GuiRoot>();
    auto w = make<KeyButton>("W", 'w');
    w->setParent(root.get());
    root->handleInput(from(keys, mouse(UserInputEvent::LEFT_BUTTON_DOWN, 5, 5)));
    EXPECT_TRUE(keys.isKeyDown('w'));
    // This event is never sent; it shows that an event answers isKeyDown from the source it
    // carries.
    UserInputEvent probe = from(keys, mouse(UserInputEvent::MOUSE_MOVE, 5, 5));
    EXPECT_TRUE(probe.isKeyDown('w'));
    // Dragged off, the button stays pressed and the key held.
    root->handleInput(from(keys, mouse(UserInputEvent::MOUSE_MOVE, 300, 5)));
    EXPECT_TRUE(keys.isKeyDown('w'));
    // The release comes at x 300, off the button, and must still free the key.
    root->handleInput(from(keys, mouse(UserInputEvent::LEFT_BUTTON_UP, 300, 5)));
    EXPECT_FALSE(keys.isKeyDown('w'));
}

TEST(KeyButton, FollowsTheRealKey) {
    auto w = make<KeyButton>("W", 'w');
    EXPECT_EQ(w->getName(), "W");
    w->handleInput(key(UserInputEvent::KEY_DOWN, 'a'));
    EXPECT_FALSE(w->isHeld());
    // Code 0 leaves the key event unclaimed although the button has noted it.
    EXPECT_EQ(w->handleInput(key(UserInputEvent::KEY_DOWN, 'w')).code, 0);
    EXPECT_TRUE(w->isHeld());
    w->handleInput(key(UserInputEvent::KEY_UP, 'w'));
    EXPECT_FALSE(w->isHeld());
}

TEST(ImageKeyButton, LooksPressedWhileTheRealKeyIsHeld) {
    GuiAssets assets;
    for (const char* suffix : {"", "_ovr", "_dn", "_ds"})
        assets.image(std::string("Jump") + suffix, 20, 20);
    TextureAdorn adorn;
    auto jump = make<ImageKeyButton>(&adorn, "Jump", ' ');
    const std::string folder = assets.folder.path + "/Textures/";
    struct Case {
        UserInputEvent event;
        std::string image;
    } cases[] = {
        {mouse(UserInputEvent::MOUSE_MOVE, 100, 100), "Jump.png"},
        {key(UserInputEvent::KEY_DOWN, ' '), "Jump_dn.png"},
        {key(UserInputEvent::KEY_UP, ' '), "Jump.png"},
        {mouse(UserInputEvent::MOUSE_MOVE, 5, 5), "Jump_ovr.png"},
    };
    // One button passes through the rows in order, so the KEY_UP row undoes the KEY_DOWN row. A
    // new TextureAdorn per row keeps earlier drawings out of the result.
    for (const Case& c : cases) {
        jump->handleInput(c.event);
        TextureAdorn drawn;
        jump->render2d(&drawn);
        ASSERT_FALSE(drawn.selected().empty());
        EXPECT_EQ(drawn.selected().front(), folder + c.image);
    }
}
