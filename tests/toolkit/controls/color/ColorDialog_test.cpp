/*
 * Runs the colour dialog modally under a script. Each test queues its steps first and then calls
 * DoModal, which plays them while the dialog's windows exist; the steps store what they see in
 * locals that are checked after the dialog has closed. A script has to end in something that
 * closes the dialog, here Escape or a double click, or DoModal would not return. The tests cover
 * the honeycomb page, the custom page with its hue field and edits, and the two colour swatches.
 */
#include "toolkit/controls/color/ColorDialog.h"

#include "platform/comctl/edit/EditMessages.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/PixelBuffer.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <string>

using namespace win;
using namespace VNT;

namespace {

class ColorDialogApp : public CWinApp {
public:
    ColorDialogApp() : CWinApp("ColorDialogTests") {}
};

// The application object is declared after the screen, so it is built on top of a ready screen and
// goes away first.
struct ColorDialogs {
    uitest::Screen screen;
    ColorDialogApp app;
};

// Finds a cell by colour and size together, because white occurs both as a small and as a large
// cell. Returns -1 when no cell matches.
int hexCellOf(CSTColorHex& hex, COLORREF color, BOOL small) {
    const auto& cells = hex.GetCells();
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i].color == color && cells[i].small == small)
            return static_cast<int>(i);
    return -1;
}

TEST(ColorDialog, HexTextOutlineAndStartingCell) {
    ColorDialogs f;
    // The outline marks the cells that have the starting colour, two of them for white. The Right
    // arrow moves one cell and picks its colour at once: from red to CC0000, from blue to 3333FF.
    // From the last cell it has nowhere to go, so the new colour stays 010203.
    const struct {
        COLORREF color;
        const char* hex;
        std::vector<std::pair<COLORREF, BOOL>> outlined;  // colour and small
        COLORREF afterRight;                              // the Right arrow's colour
    } cases[] = {
        {RGB(255, 0, 0), "Hex=FF0000", {{RGB(255, 0, 0), TRUE}}, RGB(0xCC, 0, 0)},
        {RGB(0, 0, 255), "Hex= 0000FF", {{RGB(0, 0, 255), TRUE}}, RGB(0x33, 0x33, 0xFF)},
        {RGB(255, 255, 255),
         "Hex=FFFFFF",
         {{RGB(255, 255, 255), TRUE}, {RGB(255, 255, 255), FALSE}},
         RGB(0xFF, 0xCC, 0xFF)},
        // Outside the honeycomb: no outline, the keys start at the black cell
        // (the last one: nothing to its right).
        {RGB(1, 2, 3), "Hex= 010203", {}, RGB(1, 2, 3)},
    };
    for (const auto& c : cases) {
        CSTColorDialog dialog(c.color, c.color, 0x20);
        std::string hexText;
        std::vector<int> outlined, expected;
        COLORREF afterRight = 0;
        // This only queues the step. The edit and the honeycomb have no windows until DoModal has
        // created the dialog, so they cannot be examined earlier.
        f.screen.script().call([&] {
            ASSERT_TRUE(dialog.GetHexEdit().GetSafeHwnd());
            hexText = windowText(dialog.GetHexEdit().GetSafeHwnd());
            CSTColorHex& hex = dialog.GetStandardPage()->m_hex;
            outlined = hex.GetOutlinedCells();
            for (const auto& o : c.outlined)
                expected.push_back(hexCellOf(hex, o.first, o.second));
            if (c.color == RGB(1, 2, 3))
                EXPECT_EQ(hex.GetKeyCell(), CSTColorHex::kLargeBlack);
            // The arrow key goes to the focused window, so the honeycomb needs the focus before
            // the key step runs.
            SetFocus(hex.GetSafeHwnd());
        });
        f.screen.script().key(VK_RIGHT);
        // A step of its own, so the colour is read after the key was handled and before Escape
        // closes the dialog.
        f.screen.script().call([&] { afterRight = dialog.GetNewColor(); });
        f.screen.script().key(VK_ESCAPE);
        // Cancelling returns 0 from this dialog, not IDCANCEL.
        EXPECT_EQ(dialog.DoModal(), 0) << "cancelled";
        EXPECT_EQ(hexText, c.hex);
        EXPECT_EQ(outlined, expected) << c.hex;
        EXPECT_EQ(afterRight, c.afterRight) << c.hex;
    }
}

TEST(ColorDialog, DoubleClickEndsWithOKAndThatColour) {
    ColorDialogs f;
    CSTColorDialog dialog(RGB(1, 2, 3), RGB(1, 2, 3));
    HWND hexWindow = nullptr;
    POINT point{};
    f.screen.script().call([&] {
        CSTColorHex& hex = dialog.GetStandardPage()->m_hex;
        hexWindow = hex.GetSafeHwnd();
        const int red = hexCellOf(hex, RGB(255, 0, 0), TRUE);
        ASSERT_GE(red, 0);
        const auto& cell = hex.GetCells()[static_cast<std::size_t>(red)];
        // Taken from the cell's own pixel list, so the point belongs to the cell whatever its
        // shape; the hit test confirms it.
        point = cell.pixels[cell.pixels.size() / 2];
        EXPECT_EQ(hex.HitTest(point), red);
        EXPECT_EQ(hex.HitTest(POINT{-5, -5}), -1);
        // Posted rather than sent, because the double click ends the dialog and this step should
        // finish first.
        PostMessage(hexWindow, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetNewColor(), RGB(255, 0, 0));
    // Accepting changes the new colour; the current one still holds the colour passed in.
    EXPECT_EQ(dialog.GetCurrentColor(), RGB(1, 2, 3));
}

// The hue field: a double click picks the point's colour, as a click
// there does, and ends with OK.
TEST(ColorDialog, DoubleClickOnTheHueFieldEndsWithOKAndItsColour) {
    ColorDialogs f;
    CSTColorDialog dialog(RGB(120, 60, 30), RGB(120, 60, 30));
    COLORREF atB = 0, atA = 0;
    // The page is activated in its own step, and the next one asserts that the field has a window
    // before using it.
    f.screen.script().call([&] { dialog.SetActivePage(1); });
    f.screen.script().call([&] {
        const HWND field = dialog.GetCustomPage()->m_field.GetSafeHwnd();
        ASSERT_NE(field, nullptr);
        RECT client{};
        GetClientRect(field, &client);
        // Two points well apart in both directions. In a field 200 wide, a lies at x 40 and b at x
        // 120.
        const LPARAM a = MAKELPARAM(client.right / 5, client.bottom / 4);
        const LPARAM b = MAKELPARAM(client.right * 3 / 5, client.bottom / 2);
        // Point b is clicked first and a last, so a's colour is the new one when the double click
        // lands on b. In the other order the final check would pass even if the double click
        // picked nothing.
        for (LPARAM at : {b, a}) {
            SendMessage(field, WM_LBUTTONDOWN, MK_LBUTTON, at);
            SendMessage(field, WM_LBUTTONUP, 0, at);
            (at == b ? atB : atA) = dialog.GetNewColor();
        }
        PostMessage(field, WM_LBUTTONDBLCLK, MK_LBUTTON, b);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The two colours have to differ, or matching b's colour at the end would prove nothing.
    EXPECT_NE(atA, atB);
    EXPECT_EQ(dialog.GetNewColor(), atB);
    EXPECT_EQ(dialog.GetCurrentColor(), RGB(120, 60, 30));
}

TEST(ColorDialog, CustomValuesChangeOnlyTheNewColourAndAreClamped) {
    ColorDialogs f;
    CSTColorDialog dialog(RGB(10, 20, 30), RGB(10, 20, 30));
    // The edits build on each other: 10,20,30 becomes 200,20,30, then 200,0,30, then 200,0,255.
    // The values -1 and 300 are clamped to 0 and 255, and the edit's text is rewritten to match.
    const struct {
        int edit;
        const char* text;
        COLORREF color;
        const char* shown;  // what the edit then shows
    } cases[] = {
        {CSTColorPageCustom::kRedEdit, "200", RGB(200, 20, 30), "200"},
        {CSTColorPageCustom::kGreenEdit, "-1", RGB(200, 0, 30), "0"},
        {CSTColorPageCustom::kBlueEdit, "300", RGB(200, 0, 255), "255"},
    };
    std::vector<COLORREF> colors;
    std::vector<std::string> shown;
    COLORREF swatchNew = 0, swatchCurrent = 0;
    f.screen.script().call([&] { dialog.SetActivePage(1); });
    f.screen.script().call([&] {
        EXPECT_EQ(dialog.GetNewColor(), RGB(10, 20, 30)) << "showing the page changes nothing";
        EXPECT_EQ(windowText(GetDlgItem(dialog.GetCustomPage()->GetSafeHwnd(), CSTColorPageCustom::kGreenEdit)), "20");
    });
    // Queues one step per row. The steps run later, inside DoModal, and refer to rows of the
    // table, which outlives them.
    for (const auto& c : cases)
        f.screen.script().call([&] {
            CSTColorPageCustom* page = dialog.GetCustomPage();
            const HWND edit = GetDlgItem(page->GetSafeHwnd(), c.edit);
            SetWindowText(edit, c.text);
            // Read right after the text is set, with no message loop in between: the edit tells
            // its parent about the change synchronously.
            colors.push_back(dialog.GetNewColor());
            shown.push_back(windowText(edit));
        });
    f.screen.script().call([&] {
        // Forces any pending paint, so the snapshot below shows the final colours.
        UpdateWindow(dialog.GetSafeHwnd());
        // The button column stands right of the tab, OK level with the
        // page's top.
        RECT tab{}, ok{}, cancel{};
        GetWindowRect(dialog.GetTabControl()->GetSafeHwnd(), &tab);
        GetWindowRect(GetDlgItem(dialog.GetSafeHwnd(), IDOK), &ok);
        GetWindowRect(GetDlgItem(dialog.GetSafeHwnd(), IDCANCEL), &cancel);
        EXPECT_EQ(ok.left, tab.right + 5);
        EXPECT_EQ(cancel.top, ok.bottom + 5);
        EXPECT_GT(ok.top, tab.top);
        const PixelBuffer pixels = uitest::Screen::snapshot(dialog.GetSafeHwnd());
        const RECT n = dialog.GetNewRect();
        const RECT cur = dialog.GetCurrentRect();
        // The centre of each swatch is sampled, well clear of its edges.
        swatchNew = colorFromPixel(pixels.pixel((n.left + n.right) / 2, (n.top + n.bottom) / 2));
        swatchCurrent = colorFromPixel(pixels.pixel((cur.left + cur.right) / 2, (cur.top + cur.bottom) / 2));
    });
    f.screen.script().key(VK_ESCAPE);
    EXPECT_EQ(dialog.DoModal(), 0) << "cancelled";
    // Shows that each queued edit ran, and keeps the loop below inside both vectors.
    ASSERT_EQ(colors.size(), 3u);
    for (std::size_t i = 0; i < colors.size(); ++i) {
        EXPECT_EQ(colors[i], cases[i].color) << cases[i].text;
        EXPECT_EQ(shown[i], cases[i].shown) << cases[i].text;
    }
    EXPECT_EQ(swatchNew, RGB(200, 0, 255));
    EXPECT_EQ(swatchCurrent, RGB(10, 20, 30));
    EXPECT_EQ(dialog.GetCurrentColor(), RGB(10, 20, 30));
}

}  // namespace
