/*
 * Exercises the process-wide state that toolkit registration leaves behind: clipboard formats, the
 * run-time class registry, the standard colour table and the class used for new toolbars.
 * Registration has to come before the formats and the class names are looked up, and the colour
 * names have their own loading call. Because that state outlives a single test, a test that
 * replaces a global puts the old value back.
 */
#include "toolkit/commandbars/registerToolkitCommandBars.h"

#include "platform/uitest/Screen.h"
#include "platform/window/Clipboard.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/StandardColors.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/registerToolkitCommon.h"

#include <gtest/gtest.h>

using namespace win;
using namespace VNT;

namespace {

class DerivedToolBar : public CSTKToolBar {
    DECLARE_DYNCREATE(DerivedToolBar)
};
using VNT::CSTKToolBar;
IMPLEMENT_DYNCREATE(DerivedToolBar, CSTKToolBar)

}  // namespace

TEST(StartUp, ClipboardFormatsAreRegisteredOncePerProcess) {
    uitest::Screen screen;
    registerToolkitCommon();
    registerToolkitCommandBars();
    const UINT alpha = STKAlphaBitmapClipboardFormat;
    const UINT icons = STKIconClipboardFormat;
    EXPECT_NE(alpha, 0u);
    EXPECT_NE(icons, 0u);
    EXPECT_NE(alpha, icons);
    // The ids were saved before this second call, so the comparisons below would notice a repeated
    // registration that changed them.
    registerToolkitCommandBars();
    EXPECT_EQ(STKAlphaBitmapClipboardFormat, alpha);
    // Registering a known name answers its existing id, so equality proves which name each format
    // was registered under.
    EXPECT_EQ(RegisterClipboardFormat("Alpha Bitmap Image"), alpha);
    EXPECT_EQ(RegisterClipboardFormat("Nimbus ToolBar Image"), icons);
    // The library's controls are creatable by name.
    CObject* control = CRuntimeClass::CreateObject("CSTKControlPopup");
    ASSERT_NE(control, nullptr);
    delete control;
}

TEST(StartUp, TheStandardColoursCarryTheirNamesOnceLoaded) {
    registerToolkitCommon();
    STKLoadStandardColorNames();
    const STKStandardColor* colors = STKStandardColors();
    struct Case {
        int index;
        const char* name;
        COLORREF color;
    };
    // A COLORREF holds blue, green, red from the high byte down: 0x00CC99 is red 0x99, green 0xCC
    // and no blue.
    const Case cases[] = {
        {0, "Black", 0x000000},         {18, "Lime", 0x00CC99},  {20, "Aqua", 0xCCCC33},
        {27, "Bright Green", 0x00FF00}, {39, "White", 0xFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(colors[c.index].strName, c.name) << c.index;
        EXPECT_EQ(colors[c.index].clrButton, c.color) << c.index;
        EXPECT_EQ(colors[c.index].toolTipId, static_cast<UINT>(9900 + c.index));
    }
}

TEST(StartUp, ReplacingTheToolBarClassAffectsOnlyBarsMadeAfterwards) {
    CSTKCommandBars bars;
    CSTKCommandBar* before = bars.AddToolBar();
    CRuntimeClass* saved = STKToolBarClass;
    STKToolBarClass = RUNTIME_CLASS(DerivedToolBar);
    CSTKCommandBar* after = bars.AddToolBar();
    // The class pointer is restored before the first ASSERT, which leaves the test on failure and
    // would otherwise keep DerivedToolBar in force for later tests.
    STKToolBarClass = saved;
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_FALSE(before->IsKindOf(RUNTIME_CLASS(DerivedToolBar)));
    EXPECT_TRUE(before->IsKindOf(RUNTIME_CLASS(CSTKToolBar)));
    EXPECT_TRUE(after->IsKindOf(RUNTIME_CLASS(DerivedToolBar)));
}
