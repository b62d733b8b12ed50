// CColorDialog on the headless screen: the starting colour, the chosen one,
// and the custom colours every dialog of the process shares.
#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/mfc/dialogs/CColorDialog.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace win;

class ColorDialogs : public ::testing::Test {
protected:
    ColorDialogs() { RegisterControlClasses(); }

    static void press(int id) { SendDlgItemMessage(GetActiveWindow(), id, BM_CLICK, 0, 0); }
    static int item(int id) { return int(GetDlgItemInt(GetActiveWindow(), id, nullptr, FALSE)); }

    uitest::Screen scr;
    CWinApp app{"ColorDialogTests"};
};

TEST_F(ColorDialogs, ChosenColourAndSharedCustomColours) {
    int startGreen = -1;
    scr.script().call([&] {
        startGreen = item(kColorGreen);
        press(kColorDefineCustom);
        press(kColorBasicFirst + 8);  // red
        press(kColorAddCustom);
        press(IDOK);
    });
    CColorDialog first(RGB(0, 255, 0));
    ASSERT_EQ(first.DoModal(), IDOK);
    EXPECT_EQ(startGreen, 255);
    EXPECT_EQ(first.GetColor(), RGB(255, 0, 0));
    EXPECT_EQ(CColorDialog::GetSavedCustomColors()[0], RGB(255, 0, 0));

    int customRed = -1;
    // A second dialog shows the saved colour in its first custom swatch;
    // Cancel keeps the object's colour.
    scr.script().call([&] {
        press(kColorCustomFirst);
        customRed = item(kColorRed);
        press(IDCANCEL);
    });
    CColorDialog second(RGB(1, 2, 3));
    EXPECT_EQ(second.DoModal(), IDCANCEL);
    EXPECT_EQ(customRed, 255);
    EXPECT_EQ(second.GetColor(), RGB(1, 2, 3));
}

}  // namespace
