/*
 * Drives the arrow tool and the box selection with projected mouse events and compares the
 * resulting selection and the name of the current tool. A press decides what comes next: on an
 * unlocked part it selects and hands over to a drag tool, elsewhere it starts a box, and the
 * release brings the arrow back. Events are sent through the workspace, so these handovers are
 * tested along with the tools. Selections are compared as comma-joined names, which makes their
 * order part of the expectation.
 */
#include "editing/tools/ArrowTool.h"

#include "editing/tools/BoxSelectCommand.h"
#include "editing/tools/DragTools.h"
#include "editing/tools/ToolScene.h"

#include <gtest/gtest.h>

#include <string>

namespace VNT {
namespace {

using V3D::Vector3;

// Joins the names in selection order, as in "A,B"; an empty selection gives an empty text. The
// local pointer keeps the list alive during the loop.
std::string names(Selection* selection) {
    std::string text;
    const auto items = selection->getItems();
    for (const auto& item : *items)
        text += (text.empty() ? "" : ",") + item->getName();
    return text;
}

// The studio's arrow is the current tool.
struct ArrowScene : test::ToolScene {
    ArrowScene() { workspace()->resetMouseCommand(); }
    // Press and release fall on the same point with no move between them, so a drag tool that
    // takes over on the press has nothing to drag.
    void click(const Vector3& point) {
        send(at(UserInputEvent::LEFT_BUTTON_DOWN, point));
        send(at(UserInputEvent::LEFT_BUTTON_UP, point));
    }
    std::string tool() const { return workspace()->getMouseCommand()->getName(); }
};

TEST(ArrowTool, AClickOnAPartInAModelSelectsTheOutermostModel) {
    ArrowScene scene;
    auto outer = scene.model("Outer");
    auto inner = scene.model("Inner", outer.get());
    scene.part("P", Vector3(2, 2, 2), Vector3(0, 1, 0), inner.get());
    // The aim is the middle of P's top face: centre height 1 plus half of the size 2.
    scene.click(Vector3(0, 2, 0));
    EXPECT_EQ(names(scene.selection()), "Outer");
    EXPECT_EQ(scene.tool(), "Arrow");
}

// The camera sits on the edge of a spatial cell: a click anywhere on a face
// it sees selects the part, not the ground under it.
TEST(ArrowTool, AClickOnAnySeenFaceSelectsThePart) {
    // The aims lie on the surface of the part. The brick spans x 8 to 12 and its top is at 2, so
    // the corner case at 11.5, -1.5 is half a stud from two edges; the post's side is at -6.5 +
    // 0.5 = -6.
    const struct {
        const char* name;
        Vector3 size, at, aim;
    } cases[] = {
        {"top of a brick", Vector3(4, 2, 4), Vector3(10, 1, 0), Vector3(10, 2, 0)},
        {"top of a brick by its corner", Vector3(4, 2, 4), Vector3(10, 1, 0), Vector3(11.5f, 2, -1.5f)},
        {"front of a brick", Vector3(4, 2, 4), Vector3(10, 1, 0), Vector3(10, 1, 2)},
        {"side of a brick", Vector3(4, 2, 4), Vector3(10, 1, 0), Vector3(8, 1.5f, 0)},
        {"top of a plate", Vector3(16, 1, 8), Vector3(-4, 0.5f, -8), Vector3(-4, 1, -8)},
        {"top of a post", Vector3(1, 12, 1), Vector3(-6.5f, 6, 4.5f), Vector3(-6.5f, 12, 4.5f)},
        {"side of a post", Vector3(1, 12, 1), Vector3(-6.5f, 6, 4.5f), Vector3(-6, 6, 4.5f)},
    };
    for (const auto& c : cases) {
        ArrowScene scene;
        // Its top is at -0.6 + 0.6 = 0, where the parts stand. A pick that slips past P and takes
        // the ground gives another name and fails.
        scene.part("Ground", Vector3(512, 1.2f, 512), Vector3(0, -0.6f, 0));
        scene.part("P", c.size, c.at);
        scene.click(c.aim);
        EXPECT_EQ(names(scene.selection()), "P") << c.name;
    }
}

TEST(ArrowTool, ShiftAndControlClicksToggle) {
    const std::int32_t keys[] = {UserInputEvent::KEY_LEFT_SHIFT, UserInputEvent::KEY_RIGHT_SHIFT,
                                 UserInputEvent::KEY_LEFT_CTRL, UserInputEvent::KEY_RIGHT_CTRL};
    for (std::int32_t key : keys) {
        ArrowScene scene;
        auto a = scene.part("A", Vector3(2, 2, 2), Vector3(-4, 1, 0));
        auto b = scene.part("B", Vector3(2, 2, 2), Vector3(4, 1, 0));
        scene.click(Vector3(-4, 2, 0));
        // The key goes down only after the first click, which therefore selects A in the plain
        // way. With it held, a click adds B and another on A takes A out again.
        scene.keys.held.insert(key);
        scene.click(Vector3(4, 2, 0));
        EXPECT_EQ(names(scene.selection()), "A,B") << key;
        scene.click(Vector3(-4, 2, 0));
        EXPECT_EQ(names(scene.selection()), "B") << key;
        EXPECT_EQ(scene.tool(), "Arrow");
    }
}

TEST(ArrowTool, APressOnAnUnselectedPartSelectsItAndHandsOverToADrag) {
    ArrowScene scene;
    scene.part("A", Vector3(2, 2, 2), Vector3(0, 1, 0), nullptr, false);
    // Only the press is sent: selecting, changing the tool and capturing the mouse must all have
    // happened before any move or release.
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, Vector3(0, 2, 0)));
    EXPECT_EQ(names(scene.selection()), "A");
    EXPECT_EQ(scene.tool(), "PartDragTool");
    EXPECT_TRUE(scene.workspace()->getMouseCommand()->isCaptured());
}

TEST(ArrowTool, AClickOnALockedPartStartsABoxAndNeverSelectsIt) {
    ArrowScene scene;
    auto locked = scene.part("Locked", Vector3(2, 2, 2), Vector3(0, 1, 0));
    locked->setLocked(true);
    // The arrow finds no unlocked part under the pointer, so the press counts as one on empty
    // space.
    scene.send(scene.at(UserInputEvent::LEFT_BUTTON_DOWN, Vector3(0, 2, 0)));
    EXPECT_EQ(scene.tool(), "BoxSelect");
    // The box starts on the locked part itself, and the part must still stay out of the selection.
    scene.send(scene.event(UserInputEvent::MOUSE_MOVE, 0, 0));
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_UP, 0, 0));
    EXPECT_EQ(names(scene.selection()), "");
    EXPECT_EQ(scene.tool(), "Arrow");
}

TEST(ArrowTool, HoverTellsWhetherThePartUnderThePointerMayBeDragged) {
    ArrowScene scene;
    auto locked = scene.part("Locked", Vector3(2, 2, 2), Vector3(0, 1, 0));
    // A separate tool, called directly and not set on the workspace, so that its cursor can be
    // read after each hover.
    ArrowTool arrow(scene.workspace());
    arrow.onMouseHover(scene.at(UserInputEvent::MOUSE_MOVE, Vector3(0, 2, 0)));
    EXPECT_EQ(arrow.getCursorName(), "DragCursor");
    locked->setLocked(true);
    // The lock alone is not enough for the test: the cursor is worked out on a hover, so another
    // one is sent.
    arrow.onMouseHover(scene.at(UserInputEvent::MOUSE_MOVE, Vector3(0, 2, 0)));
    EXPECT_EQ(arrow.getCursorName(), "ArrowCursor");
}

// Parts to the left and right of the view, a model in the middle whose
// part is locked, and a part inside a model at the right.
struct BoxScene : ArrowScene {
    // The creation order matters, as the expected text "Left,Right,Holder" follows it. Held stands
    // in for a part that may only be reached through its model.
    BoxScene() {
        part("Left", Vector3(2, 2, 2), Vector3(-8, 1, 0));
        part("Right", Vector3(2, 2, 2), Vector3(8, 1, 0));
        auto lockedModel = model("LockedModel");
        part("Inside", Vector3(2, 2, 2), Vector3(0, 1, -8), lockedModel.get())->setLocked(true);
        auto holder = model("Holder");
        part("Held", Vector3(2, 2, 2), Vector3(8, 1, -8), holder.get());
    }
    // Presses on the empty sky above everything and sweeps to the point.
    void sweep(int x0, int y0, int x1, int y1) {
        send(event(UserInputEvent::LEFT_BUTTON_DOWN, x0, y0));
        send(event(UserInputEvent::MOUSE_MOVE, x1, y1));
        send(event(UserInputEvent::LEFT_BUTTON_UP, x1, y1));
    }
};

TEST(BoxSelectCommand, SelectsTheSameInEveryDragDirection) {
    int lx, ly, rx, ry;
    {
        // This scene only measures pixels. The ones below are built the same way with the same
        // camera, so the numbers hold for them.
        BoxScene scene;
        scene.pixelOf(Vector3(-8, 1, 0), lx, ly);
        scene.pixelOf(Vector3(8, 1, 0), rx, ry);
    }
    // The box reaches 20 pixels beyond the centres of Left and Right and from the top rows down to
    // 20 pixels below Left's centre.
    const int x0 = lx - 20, y0 = 1, x1 = rx + 20, y1 = ly + 20;
    std::string first;
    for (int direction = 0; direction < 2; ++direction) {
        BoxScene scene;
        if (direction == 0)
            scene.sweep(x0, y0, x1, y1);
        else
            scene.sweep(x1, y1, x0, y0);
        const std::string selected = names(scene.selection());
        // The first direction sets the text that the second must match, order included.
        if (direction == 0)
            first = selected;
        else
            EXPECT_EQ(selected, first);
    }
    // Only workspace children; the model whose part is locked never.
    EXPECT_EQ(first, "Left,Right,Holder");
}

TEST(BoxSelectCommand, ShiftToggles_WithoutItTheBoxReplacesTheSelection) {
    BoxScene scene;
    int rx, ry;
    scene.pixelOf(Vector3(8, 1, 0), rx, ry);
    Instance* left = scene.workspace()->findFirstChildByName("Left");
    Instance* right = scene.workspace()->findFirstChildByName("Right");
    scene.selection()->setSelection(right);
    // With shift, sweeping over Right and back out leaves it selected.
    scene.keys.held.insert(UserInputEvent::KEY_LEFT_SHIFT);
    // The press is 10 pixels right of the centre of Right and the move ends 10 pixels left of it
    // and 30 below, so the box covers the part and toggles it off.
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_DOWN, rx + 10, 1));
    scene.send(scene.event(UserInputEvent::MOUSE_MOVE, rx - 10, ry + 30));
    EXPECT_EQ(names(scene.selection()), "");
    // The box shrinks to the rows 1 to 5 and no longer touches Right, so its toggle is taken back
    // before the release.
    scene.send(scene.event(UserInputEvent::MOUSE_MOVE, rx + 8, 5));
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_UP, rx + 8, 5));
    EXPECT_EQ(names(scene.selection()), "Right");
    // Without, the press clears it and the final box decides.
    scene.keys.held.clear();
    // Left is selected first so that the end result proves the replacement: it must be gone
    // although the box never covered it.
    scene.selection()->setSelection(left);
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_DOWN, rx + 10, 1));
    scene.send(scene.event(UserInputEvent::MOUSE_MOVE, rx - 10, ry + 30));
    scene.send(scene.event(UserInputEvent::LEFT_BUTTON_UP, rx - 10, ry + 30));
    EXPECT_EQ(names(scene.selection()), "Right");
}

}  // namespace
}  // namespace VNT
