// Measuring and drawing controls through the paint manager's shared
// operations, in the classic look.
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CDC.h"
#include "platform/uitest/Screen.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/ControlKinds.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/ClassicTheme.h"
#include "toolkit/common/FakeLibraries.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/images/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace win;
using namespace VNT;

namespace {

// Most tests here compare the size that DrawControl returns with sums built from textWidth and
// textHeight. Those helpers measure in the same DC and font, so the expectations follow whatever
// font the machine supplies.
class ControlPainting : public ::testing::Test {
protected:
    void SetUp() override {
        pm.RefreshMetrics();
        // Set after RefreshMetrics so that it stays. Expected values such as the icon column's 19
        // + 4 rest on it.
        pm.m_nTextHeight = 19;
        CDC* screenDC = CDC::FromHandle(GetDC(nullptr));
        dc.CreateCompatibleDC(screenDC);
        bitmap.CreateCompatibleBitmap(screenDC, 200, 60);
        ReleaseDC(nullptr, screenDC->GetSafeHdc());
        old = dc.SelectObject(&bitmap);
        // The helpers measure with whatever font dc holds, so the manager's regular font must be
        // selected before a test asks for a width.
        oldFont = dc.SelectObject(&pm.GetRegularFont());
    }
    // The font and bitmap leave dc before their owners are destroyed, since GDI objects must not
    // be deleted while selected. Done runs after the manager's font is out of the DC.
    void TearDown() override {
        dc.SelectObject(oldFont);
        dc.SelectObject(old);
        CSTKPaintManager::Done();
    }
    // Pass the text as it is shown, without the ampersand that marks the access key: "Print" for
    // the caption "&Print".
    int textWidth(const char* text) {
        return static_cast<int>(dc.GetTextExtent(text, static_cast<int>(std::strlen(text))).cx);
    }
    // The height belongs to the font and not to the letters, so a single space is enough.
    int textHeight() { return static_cast<int>(dc.GetTextExtent(" ", 1).cy); }

    uitest::Screen screen;
    STKPaintThemes::CSTKDefaultTheme pm;
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    CFont* oldFont = nullptr;
};

}  // namespace

TEST_F(ControlPainting, ToolBarControlsMeasureByTypeAndCaption) {
    CSTKToolBar bar;
    bar.SetPosition(stkBarTop);
    CSTKControls* controls = bar.GetControls();
    CSTKControl* captioned = controls->Add(stkControlButton, 0);
    captioned->SetCaption("&Print");
    CSTKControl* split = controls->Add(stkControlSplitButtonPopup, 0);
    CSTKControl* fixed = controls->Add(stkControlButton, 0);
    fixed->SetCaption("Wide");
    fixed->SetWidth(77);
    const SIZE button = bar.GetButtonSize();
    struct Case {
        CSTKControl* control;
        int cx;
        int cy;
    };
    const Case cases[] = {
        // A caption without an icon: centred, 8 wider, 6 taller.
        {captioned, textWidth("Print") + 8, std::max<int>(textHeight() + 6, button.cy)},
        // A split button without icon or caption: 22 by 22 and its arrow part.
        {split, 22 + 11, 22},
        // The control's own width wins.
        {fixed, 77, std::max<int>(textHeight() + 6, button.cy)},
    };
    // FALSE asks for the size without drawing. The heights of the captioned buttons are the larger
    // of the text height plus 6 and the bar's button height, so a small font can't make them lower
    // than their neighbours.
    for (const Case& c : cases) {
        const CSize size = pm.DrawControl(&dc, c.control, FALSE);
        EXPECT_EQ(size.cx, c.cx) << c.control->GetCaption();
        EXPECT_EQ(size.cy, c.cy) << c.control->GetCaption();
    }
    // Docked at the left, the control's width becomes its height.
    bar.SetPosition(stkBarLeft);
    EXPECT_EQ(pm.DrawControl(&dc, fixed, FALSE).cy, 77);
}

TEST_F(ControlPainting, ButtonsWithIconsMeasureByStyle) {
    CSTKImageManager& images = CSTKImageManager::Instance();
    // Both sizes go under one id because the styles differ in need: the caption-below case is
    // measured with the 32 pixel image, as the 32 in its expected height shows.
    for (int size : {16, 32}) {
        HICON icon = image_test::solidIcon(size, size, RGB(20, 120, 200));
        images.SetIcon(icon, 950, SIZE{size, size});
        DestroyIcon(icon);
    }
    CSTKToolBar bar;
    bar.SetPosition(stkBarTop);
    const SIZE button = bar.GetButtonSize();
    CSTKControl* plain = bar.GetControls()->Add(stkControlButton, 950);
    plain->SetCaption("Paste");
    CSTKControl* beside = bar.GetControls()->Add(stkControlButton, 950);
    beside->SetCaption("Paste");
    beside->SetStyle(stkButtonIconAndCaption);
    CSTKControl* below = bar.GetControls()->Add(stkControlButton, 950);
    below->SetCaption("Paste");
    below->SetStyle(stkButtonIconAndCaptionBelow);
    // Added with id 0, so its icon comes from SetIconId alone. This shows that the icon id and the
    // command id are separate.
    CSTKControl* menu = bar.GetControls()->Add(stkControlPopup, 0);
    menu->SetIconId(950);
    menu->SetStyle(stkButtonIcon);
    struct Case {
        CSTKControl* control;
        int cx;
        int cy;
    };
    const Case cases[] = {
        // An icon and style 0: the caption stays hidden.
        {plain, button.cx, button.cy},
        // The caption beside the icon square.
        {beside, button.cx + textWidth("Paste") + 3, std::max<int>(textHeight() + 6, button.cy)},
        // The large icon with the caption below.
        {below, std::max(2 * pm.GetControlHeight() - 3, 42), 32 + pm.GetSplitDropDownHeight() + 7},
        // A popup showing only its icon leaves room for its arrow.
        {menu, button.cy + 7, button.cy},
    };
    for (const Case& c : cases) {
        const CSize size = pm.DrawControl(&dc, c.control, FALSE);
        EXPECT_EQ(size.cx, c.cx) << c.control->GetStyle();
        EXPECT_EQ(size.cy, c.cy) << c.control->GetStyle();
    }
    // The image manager is a shared instance, so the icon would otherwise stay there for later
    // tests.
    images.RemoveIcon(950);
}

TEST_F(ControlPainting, PopupItemsLeaveRoomForIconColumnShortcutAndArrow) {
    CSTKPopupBar popup;
    CSTKControl* item = popup.GetControls()->Add(stkControlButton, 0);
    // The tab divides the caption from the shortcut. Each part is measured by itself, and the
    // ampersand adds no width.
    item->SetCaption("&Open\tCtrl+O");
    const CSize area = pm.GetPopupBarIconArea(&popup);
    EXPECT_EQ(area.cx, 19 + 4);
    EXPECT_EQ(area.cy, 22);
    const CSize size = pm.DrawControl(&dc, item, FALSE);
    // The icon column is 23 wide here, so the item is 4 + 23 + 32, or 59, plus the widths of the
    // two texts.
    EXPECT_EQ(size.cx, 4 + textWidth("Ctrl+O") + textWidth("Open") + area.cx + 32);
    EXPECT_EQ(size.cy, area.cy);
    EXPECT_EQ(pm.GetPopupBarGripperWidth(&popup), area.cx + 1);
    CSTKToolBar bar;
    // A bar that isn't a popup has no icon column to cover, so its gripper width is zero.
    EXPECT_EQ(pm.GetPopupBarGripperWidth(&bar), 0);
}

TEST_F(ControlPainting, APopupItemWithItsDescriptionMeasuresTwoLinesBelowItsCaption) {
    CSTKPopupBar popup;
    CSTKControl* item = popup.GetControls()->Add(stkControlButton, 0);
    item->SetCaption("Open");
    item->SetStyle(5);
    const char* longText = "Opens a document that was saved on the disk before today";
    item->SetDescription(longText);
    const int column = pm.GetPopupBarIconArea(&popup).cx;
    const CSize size = pm.DrawControl(&dc, item, FALSE);
    // The long description is broken over two lines, so just half its width counts. With the 23
    // pixel column the fixed part is 4 + 23 + 32, or 59.
    EXPECT_EQ(size.cx, 4 + column + 32 + textWidth(longText) / 2);
    EXPECT_EQ(size.cy, 2 * textHeight() + 19);
    // A short description takes one line.
    item->SetDescription("Opens");
    EXPECT_EQ(pm.DrawControl(&dc, item, FALSE).cy, textHeight() + 19);
}

TEST_F(ControlPainting, EditAndComboLabelsAreMeasuredAndStored) {
    CSTKToolBar bar;
    bar.SetPosition(stkBarTop);
    // Add returns the base type. The cast is valid because the control type asked for is the edit.
    auto* edit = static_cast<CSTKControlEdit*>(bar.GetControls()->Add(stkControlEdit, 0));
    edit->SetCaption("Find");
    edit->SetStyle(stkButtonCaption);
    edit->SetWidth(120);
    // Measuring also writes to the control: the label width and the smallest width for customizing
    // are stored in the edit, so they must be read after this call. The width of 120 includes the
    // label.
    const CSize size = pm.DrawControl(&dc, edit, FALSE);
    EXPECT_EQ(size.cx, 120);
    EXPECT_EQ(size.cy, textHeight() + 7);
    EXPECT_EQ(edit->GetLabelWidth(), textWidth("Find") + 5);
    EXPECT_EQ(edit->GetCustomizeMinWidth(), textWidth("Find") + 15);

    auto* combo = static_cast<CSTKControlComboBox*>(bar.GetControls()->Add(stkControlComboBox, 0));
    combo->SetWidth(90);
    combo->SetHeight(28);
    // The returned size is ignored, as the call is made for the label and thumb widths it stores.
    // Without a caption the label width is 0.
    pm.DrawControl(&dc, combo, FALSE);
    EXPECT_EQ(combo->GetLabelWidth(), 0);
    EXPECT_EQ(combo->GetThumbWidth(), 19);
}

TEST_F(ControlPainting, TheExpandButtonIsPlacedAlongTheBarsFarEdge) {
    CSTKToolBar bar;
    CSTKControl* expand = bar.GetControls()->Add(stkControlButton, 0);
    SIZE barSize{100, 26};
    struct Case {
        int position;
        RECT expected;
    };
    // The button is 11 pixels thick and keeps 2 from the edges. On a horizontal bar 100 wide it
    // spans 100 - 13 = 87 to 98; on a vertical one it lies at the bottom, from 26 - 13 = 13 to 24.
    for (const Case& c : {Case{stkBarTop, RECT{87, 2, 98, 24}}, Case{stkBarLeft, RECT{2, 13, 98, 24}}}) {
        bar.SetPosition(c.position);
        // Nothing is drawn, so the DC may be null. The result is the rectangle set on the control,
        // not a returned size.
        pm.DrawSpecialControl(nullptr, 0, expand, &bar, FALSE, &barSize);
        const RECT& r = expand->GetRect();
        EXPECT_EQ(r.left, c.expected.left) << c.position;
        EXPECT_EQ(r.top, c.expected.top) << c.position;
        EXPECT_EQ(r.right, c.expected.right) << c.position;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.position;
    }
    // With 1 as the second argument the size is returned and no bar size is needed: 12 high, with
    // the width left at 0.
    const CSize popupExpand = pm.DrawSpecialControl(nullptr, 1, expand, &bar, FALSE, nullptr);
    EXPECT_EQ(popupExpand.cx, 0);
    EXPECT_EQ(popupExpand.cy, 12);
}

TEST_F(ControlPainting, MakeRectOpaqueSetsAlphaAndKeepsColours) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = 4;
    // A negative height makes the rows run from the top down, so pixel (x, y) is bits[y * 4 + x].
    info.bmiHeader.biHeight = -4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* raw = nullptr;
    HBITMAP dib = CreateDIBSection(dc.GetSafeHdc(), &info, DIB_RGB_COLORS, &raw, nullptr, 0);
    ASSERT_NE(dib, nullptr);
    auto* bits = static_cast<std::uint32_t*>(raw);
    for (int i = 0; i < 16; ++i)
        bits[i] = 0x00102030u;
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    HGDIOBJ was = SelectObject(memory.GetSafeHdc(), dib);
    // Right and bottom are exclusive, so the pixels from (1, 1) to (2, 2) change. Their top byte
    // goes from 00 to FF, and 0x00102030 becomes 0xFF102030. The corners (0, 0) and (3, 3) lie
    // outside and must stay as they were.
    pm.MakeRectOpaque(&memory, RECT{1, 1, 3, 3});
    EXPECT_EQ(bits[1 * 4 + 1], 0xFF102030u);
    EXPECT_EQ(bits[2 * 4 + 2], 0xFF102030u);
    EXPECT_EQ(bits[0], 0x00102030u);
    EXPECT_EQ(bits[3 * 4 + 3], 0x00102030u);
    // The bitmap has to leave the DC first, because DeleteObject fails on one that is still
    // selected.
    SelectObject(memory.GetSafeHdc(), was);
    DeleteObject(dib);
}

// Never called here. Just its address matters, as the value the lookup should find.
int fakeLayered(HWND, COLORREF, BYTE, DWORD) { return 1; }

TEST(PaintManagerLookups, LayeredWindowAttributesComeFromUser32WhenItHasThem) {
    {
        // The fake library must be in place before the manager is made, because the pointer is
        // already looked up when the constructor returns. Each block has its own scope, so the
        // first fake is gone before the second starts.
        tk::FakeLibraries libraries(false);
        libraries.add("USER32", "SetLayeredWindowAttributes", &fakeLayered);
        STKPaintThemes::CSTKDefaultTheme pm;
        EXPECT_EQ(reinterpret_cast<void*>(pm.m_pfnSetLayeredWindowAttributes), reinterpret_cast<void*>(&fakeLayered));
        EXPECT_NE(pm.GetGalleryPaintManager(), nullptr);
    }
    {
        tk::FakeLibraries libraries(false);
        // The library is there but lacks the function. The pointer is then null, so code that uses
        // it has to test it first.
        libraries.add("USER32");
        STKPaintThemes::CSTKDefaultTheme pm;
        EXPECT_EQ(pm.m_pfnSetLayeredWindowAttributes, nullptr);
    }
}
