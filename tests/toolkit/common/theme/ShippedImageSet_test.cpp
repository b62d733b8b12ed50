// The theme image set the program ships (content/imageset): it binds, and
// every picture the 2007 painters ask for is there with as many stacked
// states as they cut it into, next to the colours they read.
#include "toolkit/common/theme/Office2007Images.h"

#include "platform/uitest/Screen.h"

#include <gtest/gtest.h>

#include <string>

using namespace win;
using namespace VNT;

namespace {

// Load failures use ASSERT and end the test at once, since nothing after them could be checked.
// The size and colour checks use EXPECT, so one run reports each wrong entry among the pictures it
// reached.
TEST(ShippedImageSet, EveryPictureThePaintersDrawIsThereWithItsStates) {
    uitest::Screen screen;
    std::string error;
    CSTKOffice2007Images& images = CSTKOffice2007Images::Instance();
    // The folder path is built by joining adjacent string literals, so VANTOR_CONTENT must expand
    // to a literal and not to a variable. The error text is printed only when SetFolder fails.
    ASSERT_TRUE(images.SetFolder(VANTOR_CONTENT "/imageset", &error)) << error;
    ASSERT_TRUE(images.IsValid());
    struct Picture {
        const char* name;
        // How many equally tall states are stacked in the picture. It is used as a divisor below,
        // so a new row in the table needs at least 1.
        int states;
    };
    const Picture pictures[] = {
        // The window frame and status bar of the 2007 command-bar look.
        {"FRAMETOPLEFT", 2},
        {"FRAMETOPCENTER", 2},
        {"FRAMETOPRIGHT", 2},
        {"FRAMEBOTTOMLEFT", 2},
        {"FRAMEBOTTOMRIGHT", 2},
        {"STATUSBARLIGHT", 1},
        {"STATUSBARDARK", 1},
        {"FRAMECAPTIONBUTTON", 2},
        {"FRAMECAPTIONCLOSE13", 5},
        {"FRAMECAPTIONMINIMIZE17", 5},
        {"FRAMECAPTIONMAXIMIZE23", 5},
        {"FRAMECAPTIONRESTORE13", 5},
        {"WORKSPACETOPLEFT", 1},
        // Galleries.
        {"CONTROLGALLERYUP", 5},
        {"CONTROLGALLERYDOWN", 5},
        {"CONTROLGALLERYPOPUP", 5},
        {"CONTROLGALLERYSCROLLARROWGLYPHS", 16},
        {"CONTROLGALLERYSCROLLVERTICALLIGHT", 2},
        {"CONTROLGALLERYSCROLLHORIZONTALDARK", 2},
        {"CONTROLGALLERYSCROLLARROWSVERTICALDARK", 4},
        {"CONTROLGALLERYSCROLLTHUMBHORIZONTAL", 3},
        {"CONTROLGALLERYSCROLLTHUMBGRIPPERVERTICAL", 3},
        // Tabs and the docking panes' buttons.
        {"RibbonTab", 6},
        {"RibbonGroups", 1},
        {"ToolbarButtons22", 4},
        // The ribbon.
        {"FRAMESYSTEMBUTTON", 3},
        {"FRAMESYSTEMBUTTON52", 3},
        {"RIBBONGROUPCLIENT", 2},
        {"RIBBONGROUPCAPTION", 2},
        {"RIBBONGROUPBUTTON", 3},
        {"RIBBONQUICKACCESSBUTTON", 4},
        {"RIBBONQUICKACCESSMORE", 4},
        {"RIBBONQUICKACCESSAREA", 1},
        {"RIBBONQUICKACCESSFRAME", 1},
        {"RIBBONGROUPSSCROLLLEFT", 3},
        {"RIBBONGROUPSSCROLLRIGHTGLYPH", 3},
        {"RIBBONOPTIONBUTTON", 4},
        {"RIBBONSYSTEMMENU", 1},
        {"RIBBONSYSTEMMENUBUTTON", 2},
        {"POPUPBARFRAME", 1},
        {"MOREPOPUPBARFRAME", 1},
        {"CONTEXTTABRED", 5},
        {"CONTEXTTABBLUE", 5},
        {"CONTEXTTABORANGEGROUPBUTTON", 3},
        {"CONTEXTTABCYANHEADER", 1},
    };
    for (const Picture& p : pictures) {
        CSTKOffice2007Image* image = images.LoadImage(p.name);
        ASSERT_NE(image, nullptr) << p.name;
        EXPECT_GT(image->GetWidth(), 0) << p.name;
        // The strip must cut into whole rows: 65 rows for 5 states gives 13 each and passes, while
        // 66 leaves a remainder of 1 and fails. A multiple passes too, so a strip of 10 equal
        // states would satisfy a count of 5.
        EXPECT_EQ(image->GetHeight() % p.states, 0) << p.name << ": " << image->GetHeight() << " rows";
        // Catches an empty picture, which the remainder check lets through because 0 % 5 is 0.
        EXPECT_GT(image->GetHeight() / p.states, 0) << p.name;
    }
    struct Colour {
        const char* section;
        const char* key;
        // A COLORREF keeps red in the low byte, so RGB(191, 214, 244) is 0xF4D6BF when a failure
        // is read as a hexadecimal number.
        COLORREF expected;
    };
    const Colour colours[] = {
        {"Toolbar", "DockBarFace", RGB(191, 214, 244)},         {"Ribbon", "RibbonFace", RGB(191, 214, 244)},
        {"Window", "ButtonFace", RGB(191, 214, 244)},           {"TabManager", "FrameBorder", RGB(101, 147, 207)},
        {"StatusBar", "StatusBarText", RGB(21, 66, 139)},       {"Workspace", "AppWorkspace", RGB(144, 153, 174)},
        {"DockingPane", "NormalCaptionText", RGB(21, 66, 139)}, {"PropertyGrid", "CategoryText", RGB(21, 66, 139)},
    };
    for (const Colour& c : colours)
        EXPECT_EQ(images.GetImageColor(c.section, c.key), c.expected) << c.section << " " << c.key;
    // The reference names the shared instance, which outlives this test, so its handle is cleared
    // here and not left for tests that run later in the same process.
    images.SetHandle(nullptr);
}

}  // namespace
