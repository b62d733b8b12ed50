/*
 * Drives the image editor's picture through its dialog without a window and reads the result back
 * cell by cell. Commands to the dialog choose the tool and colour, pointer calls on the picture
 * then draw, and the cell colours, undo and redo counts and current tool show what happened. The
 * tests depend on this order, since a tool or colour has to be chosen before the press that uses
 * it. Alpha conversion and the cursor table are checked directly, with no editor. A cell that was
 * never drawn or was erased reads as the editor's key colour.
 */
#include "toolkit/customize/editor/ImageEditorPicture.h"

#include "platform/uitest/Screen.h"
#include "toolkit/customize/editor/ImageEditorDlg.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

constexpr COLORREF kBlack = 0x000000;
// A COLORREF keeps red in its low byte, so this is red and not blue.
constexpr COLORREF kRed = 0x0000FF;

// An editor at 16 by 16 (no window) with the drawing colour black.
struct Editor {
    // Members are built in this order and destroyed in reverse: the screen outlives the dialog,
    // and the reference is bound once the dialog that owns the picture exists.
    uitest::Screen screen;
    CSTKImageEditorDlg dialog;
    CSTKImageEditorPicture& picture = dialog.GetPicture();
    // A press and release with no move between them, which counts as one undoable edit.
    void click(int x, int y) {
        picture.ToolDown(POINT{x, y});
        picture.ToolUp();
    }
};

}  // namespace

TEST(ImageEditor, UnpremultiplyAlpha) {
    struct Case {
        std::array<std::uint8_t, 4> in, out;  // blue, green, red, alpha
    };
    // A colour becomes c * 255 / alpha, rounded down: 64 at alpha 128 gives 127. An all-zero pixel
    // turns into 255, 254, 255, while another colour at alpha 0 is left as it is. 200 at alpha 100
    // would give 510 and is held at 255.
    const Case cases[] = {
        {{0, 0, 0, 0}, {255, 254, 255, 0}},
        {{64, 64, 64, 128}, {127, 127, 127, 128}},
        {{10, 20, 30, 255}, {10, 20, 30, 255}},
        {{10, 20, 30, 0}, {10, 20, 30, 0}},
        // Not premultiplied: kept at 255 rather than wrapping.
        {{200, 0, 0, 100}, {255, 0, 0, 100}},
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, 4> px = c.in;
        STKUnpremultiplyAlpha(px.data(), 1);
        EXPECT_EQ(px, c.out) << int(c.in[0]) << "," << int(c.in[3]);
    }
    STKUnpremultiplyAlpha(nullptr, 4);  // nothing to do, no crash
}

TEST(ImageEditor, PencilOnTheDrawingColourErasesAndEveryEditIsOneUndo) {
    Editor e;
    e.click(3, 4);
    EXPECT_EQ(e.picture.CellColor(3, 4), kBlack);
    e.click(3, 4);
    EXPECT_EQ(e.picture.CellColor(3, 4), kEditorKeyColor);
    EXPECT_EQ(e.picture.GetUndoCount(), 2);
    ASSERT_TRUE(e.picture.Undo());
    EXPECT_EQ(e.picture.CellColor(3, 4), kBlack);
}

TEST(ImageEditor, UndoKeepsSixteenStatesAndANewEditEmptiesRedo) {
    Editor e;
    // Seventeen different cells, row 0 and then (0, 1). Clicking a cell twice would erase it and
    // spoil the check on the oldest edit.
    for (int i = 0; i < 17; ++i)
        e.click(i % 16, i / 16);
    int undos = 0;
    while (e.picture.Undo())
        ++undos;
    EXPECT_EQ(undos, kEditorUndoDepth);
    // The oldest edit (cell 0,0) could not be undone.
    EXPECT_EQ(e.picture.CellColor(0, 0), kBlack);
    EXPECT_EQ(e.picture.CellColor(1, 0), kEditorKeyColor);
    ASSERT_TRUE(e.picture.Redo());
    EXPECT_GT(e.picture.GetRedoCount(), 0);
    e.click(5, 5);
    EXPECT_EQ(e.picture.GetRedoCount(), 0);
    EXPECT_FALSE(e.picture.Redo());
}

TEST(ImageEditor, PickerReturnsToThePreviousToolEvenAfterSeveralPicks) {
    Editor e;
    e.dialog.SelectPicker(10);  // red
    e.click(2, 2);
    e.dialog.RunCommand(kEditorToolFirst + stkToolLine);
    // Repeated so that a picker which recorded itself as the previous tool would be caught. The
    // press alone must switch back, so no release is sent.
    for (int i = 0; i < 3; ++i) {
        e.dialog.RunCommand(kEditorToolFirst + stkToolPick);
        EXPECT_EQ(e.dialog.GetCurrentTool(), stkToolPick);
        e.picture.ToolDown(POINT{2, 2});
        EXPECT_EQ(e.dialog.GetCurrentTool(), stkToolLine) << i;
    }
    EXPECT_EQ(e.dialog.GetSelectedPicker(), kEditorPickerFree);
    EXPECT_EQ(e.dialog.GetDrawingColor(), kRed);
}

TEST(ImageEditor, ShapesFillAndMoves) {
    struct Case {
        const char* name;
        int tool;
        POINT from, to;
        std::vector<POINT> set, clear;  // cells with the colour, cells transparent
    };
    // The rectangle is dragged from its lower right corner to its upper left, so the corners must
    // be put in order; its inside stays empty. The ellipse touches its box at the middle of each
    // side, cell 3 of 0 to 6.
    const Case cases[] = {
        {"line", stkToolLine, {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {{1, 0}, {0, 1}}},
        {"rectangle", stkToolRectangle, {4, 2}, {1, 0}, {{1, 0}, {4, 0}, {1, 2}, {4, 2}, {2, 0}}, {{2, 1}, {3, 1}}},
        {"ellipse", stkToolEllipse, {0, 0}, {6, 6}, {{3, 0}, {0, 3}, {6, 3}, {3, 6}}, {{3, 3}, {0, 0}, {6, 6}}},
    };
    for (const Case& c : cases) {
        Editor e;
        e.dialog.RunCommand(kEditorToolFirst + c.tool);
        e.picture.ToolDown(c.from);
        e.picture.ToolMove(POINT{10, 10});  // shapes follow the pointer from the start each time
        e.picture.ToolMove(c.to);
        e.picture.ToolUp();
        for (POINT p : c.set)
            EXPECT_EQ(e.picture.CellColor(p.x, p.y), kBlack) << c.name << " " << p.x << "," << p.y;
        for (POINT p : c.clear)
            EXPECT_EQ(e.picture.CellColor(p.x, p.y), kEditorKeyColor) << c.name << " " << p.x << "," << p.y;
        EXPECT_EQ(e.picture.GetUndoCount(), 1) << c.name;
    }
}

TEST(ImageEditor, FillStaysInsideAFrameAndMovesLosePixels) {
    {
        // Fill takes the area of the clicked colour inside a closed frame only.
        Editor f;
        f.dialog.RunCommand(kEditorToolFirst + stkToolRectangle);
        f.picture.ToolDown(POINT{0, 0});
        f.picture.ToolMove(POINT{4, 4});
        f.picture.ToolUp();
        f.dialog.SelectPicker(10);
        f.dialog.RunCommand(kEditorToolFirst + stkToolFill);
        // The click is inside the frame of cells 0 to 4: (0, 0) is the frame itself and keeps its
        // colour, and (6, 6) lies beyond it.
        f.click(2, 2);
        EXPECT_EQ(f.picture.CellColor(2, 2), kRed);
        EXPECT_EQ(f.picture.CellColor(0, 0), kBlack);
        EXPECT_EQ(f.picture.CellColor(6, 6), kEditorKeyColor);
    }
    // Four moves left lose the four columns shifted out.
    Editor m;
    // The pixel at 2 leaves the image and the one at 9 ends at 5. Columns that come in on the
    // right are transparent, hence the check of 15.
    m.click(2, 0);
    m.click(9, 0);
    for (int i = 0; i < 4; ++i)
        m.dialog.RunCommand(kEditorMoveLeft);
    EXPECT_EQ(m.picture.CellColor(5, 0), kBlack);
    for (int x : {0, 1, 2, 15})
        EXPECT_EQ(m.picture.CellColor(x, 0), kEditorKeyColor) << x;
    m.dialog.RunCommand(kEditorMoveRight);
    EXPECT_EQ(m.picture.CellColor(6, 0), kBlack);
    EXPECT_EQ(m.picture.CellColor(3, 0),
              kEditorKeyColor);  // the lost pixel does not come back
}

TEST(ImageEditor, CursorOfEachTool) {
    // Indexed by tool number; the last four tools share one cursor.
    const int expected[] = {9113, 9112, 9111, 9110, 9110, 9110, 9110};
    for (int tool = 0; tool < 7; ++tool)
        EXPECT_EQ(CSTKImageEditorPicture::CursorIdForTool(tool), expected[tool]) << tool;
    uitest::Screen screen;
    // A picture that belongs to no dialog has no tool to ask for and reports the pencil.
    CSTKImageEditorPicture orphan;
    EXPECT_EQ(orphan.GetCurrentTool(), stkToolPencil);
}

TEST(ImageEditor, ImageSizesOutsideTheBoundsAreRefused) {
    Editor e;
    EXPECT_FALSE(e.dialog.SetImageSize(0, 16));
    EXPECT_FALSE(e.dialog.SetImageSize(16, kEditorMaxSide + 1));
    EXPECT_TRUE(e.dialog.SetImageSize(24, 24));
    EXPECT_EQ(e.picture.ImageWidth(), 24);
    // The last cell of the new size, which lies outside the initial 16 by 16.
    e.click(23, 23);
    EXPECT_EQ(e.picture.CellColor(23, 23), kBlack);
}
