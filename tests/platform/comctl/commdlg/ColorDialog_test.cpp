// The colour dialog: its start colour, the custom colours the caller keeps,
// the custom part's field and edits, and what OK and Cancel write back.
#include "platform/comctl/commdlg/ColorDialog.h"

#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/RawInput.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using namespace win;

// Hue, luminance and saturation run on a scale of 240. RGB(128, 0, 128) has a hue of 300 degrees,
// which is 300 * 240 / 360 = 200, and a luminance of 60, half the 120 of a pure colour. Greys have
// no hue of their own, and the cases fix 160 for them with saturation 0.
TEST(ColorHls, ConvertsBothWaysOnTheDialogScale) {
    struct Case {
        COLORREF rgb;
        WORD h, l, s;
    };
    const Case cases[] = {
        {RGB(255, 0, 0), 0, 120, 240},     {RGB(0, 255, 0), 80, 120, 240},   {RGB(0, 0, 255), 160, 120, 240},
        {RGB(255, 255, 255), 160, 240, 0}, {RGB(0, 0, 0), 160, 0, 0},        {RGB(128, 128, 128), 160, 120, 0},
        {RGB(255, 255, 0), 40, 120, 240},  {RGB(128, 0, 128), 200, 60, 240},
    };
    for (const Case& c : cases) {
        WORD h = 0, l = 0, s = 0;
        ColorRGBToHLS(c.rgb, &h, &l, &s);
        EXPECT_EQ((std::to_string(h) + "," + std::to_string(l) + "," + std::to_string(s)),
                  (std::to_string(c.h) + "," + std::to_string(c.l) + "," + std::to_string(c.s)))
            << std::hex << c.rgb;
        EXPECT_EQ(ColorHLSToRGB(c.h, c.l, c.s), c.rgb) << std::hex << c.rgb;
    }
    // Every basic colour survives the round trip within one step.
    for (COLORREF c : kBasicColors) {
        WORD h = 0, l = 0, s = 0;
        ColorRGBToHLS(c, &h, &l, &s);
        const COLORREF back = ColorHLSToRGB(h, l, s);
        // A scale of 0 to 240 has fewer steps than a channel's 0 to 255, so up to 2 channel units
        // of drift are allowed.
        EXPECT_LE(std::abs(int(GetRValue(back)) - int(GetRValue(c))), 2) << std::hex << c;
        EXPECT_LE(std::abs(int(GetGValue(back)) - int(GetGValue(c))), 2) << std::hex << c;
        EXPECT_LE(std::abs(int(GetBValue(back)) - int(GetBValue(c))), 2) << std::hex << c;
    }
}

class ColorDialogBox : public ::testing::Test {
protected:
    // The record points at the fixture's own custom array, so what the dialog stores there is
    // visible to the test. Fields not set here, lStructSize among them, rely on the type's
    // defaults.
    CHOOSECOLORA record(DWORD flags, COLORREF start = 0) {
        CHOOSECOLORA cc;
        cc.rgbResult = start;
        cc.lpCustColors = custom;
        cc.Flags = flags;
        return cc;
    }
    // Gives -1 when the edit holds no number, so a failed read can't pass for a real 0. It asks
    // the active window, so it works only from a scripted step while the dialog is up.
    static int item(int id) {
        BOOL ok = FALSE;
        const int v = int(GetDlgItemInt(GetActiveWindow(), id, &ok, FALSE));
        return ok ? v : -1;
    }
    static std::string rgbOfEdits() {
        return std::to_string(item(kColorRed)) + "," + std::to_string(item(kColorGreen)) + "," +
               std::to_string(item(kColorBlue));
    }
    // The click is sent, not posted, so a script step can check the dialog's reaction on its next
    // line.
    static void press(int id) { SendDlgItemMessage(GetActiveWindow(), id, BM_CLICK, 0, 0); }
    static void clickAt(HWND hwnd, POINT client) {
        // Injected input carries screen points, so the client point is converted first.
        ClientToScreen(hwnd, &client);
        for (RawInput::Kind kind : {RawInput::Kind::MouseMove, RawInput::Kind::ButtonDown, RawInput::Kind::ButtonUp}) {
            RawInput in;
            in.kind = kind;
            in.point = client;
            injectInput(in);
        }
    }

    // ChooseColor returns only once the dialog is closed, so a test queues its steps here before
    // the call, and the last step has to close the dialog.
    uitest::Screen scr;
    COLORREF custom[kCustomColorCount] = {};
};

TEST_F(ColorDialogBox, StartsWithTheGivenColourAndAddsToTheCallersSlot) {
    std::fill(std::begin(custom), std::end(custom), RGB(1, 2, 3));
    std::string start;
    bool fullBefore = true, fullAfter = false;
    scr.script().call([&] {
        start = rgbOfEdits();
        // Without CC_FULLOPEN the custom part starts shut and its add button disabled, yet the
        // edits read above already hold the start colour.
        fullBefore = IsWindowEnabled(GetDlgItem(GetActiveWindow(), kColorAddCustom));
        press(kColorDefineCustom);
        fullAfter = IsWindowEnabled(GetDlgItem(GetActiveWindow(), kColorAddCustom));
        press(kColorBasicFirst + 8);  // red
        press(kColorAddCustom);
        press(IDOK);
    });
    CHOOSECOLORA cc = record(CC_RGBINIT, RGB(0, 255, 0));
    ASSERT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(start, "0,255,0");
    EXPECT_FALSE(fullBefore);
    EXPECT_TRUE(fullAfter);
    EXPECT_EQ(cc.rgbResult, RGB(255, 0, 0));
    EXPECT_EQ(custom[0], RGB(255, 0, 0));
    // The next slot keeps its fill, so the addition replaced slot 0 and did not spill over.
    EXPECT_EQ(custom[1], RGB(1, 2, 3));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(ColorDialogBox, CancelWritesNothingBack) {
    std::fill(std::begin(custom), std::end(custom), RGB(9, 9, 9));
    // Both ways out first pick and add a colour, so there is something to discard. The button can
    // be pressed inside the call, while Escape has to be a key step of its own.
    for (int cancelBy : {int(IDCANCEL), int(VK_ESCAPE)}) {
        scr.script().call([&] {
            press(kColorBasicFirst + 28);  // blue
            press(kColorAddCustom);
            if (cancelBy == IDCANCEL)
                press(IDCANCEL);
        });
        if (cancelBy == VK_ESCAPE)
            scr.script().key(VK_ESCAPE);
        CHOOSECOLORA cc = record(CC_RGBINIT | CC_FULLOPEN, RGB(10, 20, 30));
        EXPECT_FALSE(ChooseColor(&cc)) << cancelBy;
        // A false answer with error 0 is how a caller tells a cancel from a failure.
        EXPECT_EQ(CommDlgExtendedError(), 0u) << cancelBy;
        EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30)) << cancelBy;
        EXPECT_EQ(custom[0], RGB(9, 9, 9)) << cancelBy;
    }
}

TEST_F(ColorDialogBox, FieldBarAndEditsMakeTheColour) {
    struct Case {
        const char* what;
        std::function<void(HWND)> act;
        COLORREF expected;
    };
    // Luminance 240 is white whatever the hue, and a hue of 999 is held to 239. The field has hue
    // 0 at its left and full saturation at its top, so its corner with luminance 60 gives RGB(128,
    // 0, 0). The bar's lowest row is luminance 0, which is black.
    const Case cases[] = {
        {"red edit", [](HWND d) { SetDlgItemInt(d, kColorRed, 200, FALSE); }, RGB(200, 0, 128)},
        {"lum edit", [](HWND d) { SetDlgItemInt(d, kColorLum, 240, FALSE); }, RGB(255, 255, 255)},
        {"hue edit past its range", [](HWND d) { SetDlgItemText(d, kColorHue, "999"); }, ColorHLSToRGB(239, 60, 240)},
        {"field's top left",
         [](HWND d) {
             clickAt(GetDlgItem(d, kColorField), POINT{0, 0});
         },
         RGB(128, 0, 0)},
        {"bar's bottom",
         [](HWND d) {
             RECT r;
             GetClientRect(GetDlgItem(d, kColorLumBar), &r);
             clickAt(GetDlgItem(d, kColorLumBar), POINT{2, r.bottom - 1});
         },
         RGB(0, 0, 0)},
    };
    // Each starts from hue 200, luminance 60, saturation 240; the field keeps
    // the luminance, the bar the hue and saturation.
    for (const Case& c : cases) {
        std::string edits;
        // The edits are read in a second step, after the step that acted has returned.
        scr.script().call([&] { c.act(GetActiveWindow()); }).call([&] {
            edits = rgbOfEdits();
            press(IDOK);
        });
        CHOOSECOLORA cc = record(CC_RGBINIT | CC_FULLOPEN, RGB(128, 0, 128));
        ASSERT_TRUE(ChooseColor(&cc)) << c.what;
        EXPECT_EQ(cc.rgbResult, c.expected) << c.what;
        EXPECT_EQ(edits, std::to_string(GetRValue(c.expected)) + "," + std::to_string(GetGValue(c.expected)) + "," +
                             std::to_string(GetBValue(c.expected)))
            << c.what;
        // Steps left over from one case would otherwise run in the next case's dialog.
        scr.backend().clearSteps();
    }
}

TEST_F(ColorDialogBox, PreventFullOpenKeepsTheCustomPartShut) {
    // Both start true, so the test fails if the script never runs.
    bool defineEnabled = true, addEnabled = true;
    scr.script().call([&] {
        press(kColorDefineCustom);
        defineEnabled = IsWindowEnabled(GetDlgItem(GetActiveWindow(), kColorDefineCustom));
        addEnabled = IsWindowEnabled(GetDlgItem(GetActiveWindow(), kColorAddCustom));
        press(IDCANCEL);
    });
    CHOOSECOLORA cc = record(CC_PREVENTFULLOPEN);
    EXPECT_FALSE(ChooseColor(&cc));
    EXPECT_FALSE(defineEnabled);
    EXPECT_FALSE(addEnabled);
}

// WM_INITDIALOG carries the record in lParam, and the mark left in it is what the test looks for
// afterwards. Returning 0 leaves the message to the dialog.
UINT_PTR colorTestHook(HWND, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG)
        reinterpret_cast<CHOOSECOLORA*>(lParam)->lCustData = 42;
    return 0;
}

TEST_F(ColorDialogBox, BadRecordsGiveTheirErrors) {
    struct Case {
        const char* what;
        std::function<void(CHOOSECOLORA&)> spoil;
        DWORD error;
    };
    const Case cases[] = {
        {"size", [](CHOOSECOLORA& cc) { cc.lStructSize = 12; }, CDERR_STRUCTSIZE},
        {"no custom colours", [](CHOOSECOLORA& cc) { cc.lpCustColors = nullptr; }, CDERR_INITIALIZATION},
        {"hook flag without hook", [](CHOOSECOLORA& cc) { cc.Flags |= CC_ENABLEHOOK; }, CDERR_NOHOOK},
        {"template", [](CHOOSECOLORA& cc) { cc.Flags |= CC_ENABLETEMPLATE; }, CDERR_NOTEMPLATE},
    };
    // No steps are queued here, so these calls have to fail before a dialog waits for an answer.
    for (const Case& c : cases) {
        CHOOSECOLORA cc = record(CC_RGBINIT, RGB(1, 1, 1));
        c.spoil(cc);
        EXPECT_FALSE(ChooseColor(&cc)) << c.what;
        EXPECT_EQ(CommDlgExtendedError(), c.error) << c.what;
        EXPECT_EQ(cc.rgbResult, RGB(1, 1, 1)) << c.what;
    }
    EXPECT_FALSE(ChooseColor(nullptr));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);

    // A hook hears WM_INITDIALOG with the record.
    scr.script().call([] { press(IDOK); });
    CHOOSECOLORA cc = record(CC_ENABLEHOOK);
    cc.lpfnHook = colorTestHook;
    EXPECT_TRUE(ChooseColor(&cc));
    EXPECT_EQ(cc.lCustData, 42);
}

}  // namespace
