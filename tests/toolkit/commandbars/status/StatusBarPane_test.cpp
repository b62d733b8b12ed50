// A status-bar pane's own answers: its font only when it has one, its icon
// from the image manager (none for -1), and its state from the style bits.
#include "toolkit/commandbars/status/StatusBarPane.h"

#include "platform/gdi/objects/Objects.h"
#include "platform/uitest/Screen.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/common/images/ImageTestSupport.h"

#include <gtest/gtest.h>

using namespace win;
using namespace VNT;

TEST(StatusBarPane, FontAndIconAreItsOwnOnlyWhenItHasThem) {
    uitest::Screen screen;
    CSTKStatusBarPane pane;
    EXPECT_EQ(pane.GetTextFont(), nullptr) << "the bar's font is used";
    EXPECT_EQ(pane.GetImage(), nullptr);
    // Default margins of a fresh pane, before anything has been set on it.
    const RECT& m = pane.GetMargins();
    EXPECT_EQ(m.left, 2);
    EXPECT_EQ(m.top, 1);
    EXPECT_EQ(m.right, 2);
    EXPECT_EQ(m.bottom, 1);

    LOGFONT font{};
    font.lfHeight = -12;
    ASSERT_TRUE(pane.m_fntText.CreateFontIndirect(&font));
    EXPECT_EQ(pane.GetTextFont(), &pane.m_fntText);

    HICON icon = image_test::solidIcon(16, 16, RGB(10, 20, 30));
    CSTKImageManager::Instance().SetIcon(icon, 960, SIZE{16, 16});
    // The handle is destroyed before the pane asks for its image, so the lookup below depends only
    // on what the manager kept.
    DestroyIcon(icon);
    pane.m_nIconId = 960;
    ASSERT_NE(pane.GetImage(), nullptr);
    EXPECT_EQ(pane.GetImage()->GetWidth(), 16);
    // Nothing was stored under 961, so a valid-looking id still gives null, just as a fresh pane
    // does.
    pane.m_nIconId = 961;
    EXPECT_EQ(pane.GetImage(), nullptr) << "an id without an icon";
    // The manager is shared by the whole process, so the icon is taken out again to keep id 960
    // free for other tests.
    CSTKImageManager::Instance().RemoveIcon(960);
}

TEST(StatusBarPane, StyleBitsGiveItsState) {
    struct Case {
        UINT style;
        BOOL enabled, checked, borders;
    };
    for (const Case& c :
         {Case{0, TRUE, FALSE, TRUE}, Case{STK_SBPS_DISABLED, FALSE, FALSE, TRUE},
          Case{STK_SBPS_POPOUT, TRUE, TRUE, TRUE}, Case{STK_SBPS_NOBORDERS | STK_SBPS_STRETCH, TRUE, FALSE, FALSE}}) {
        CSTKStatusBarPane pane;
        // The state is derived from the bits on each question: no bits means enabled, unchecked
        // and bordered, the popout bit reads as checked, and the stretch bit in the last case
        // affects none of the three answers.
        pane.m_nStyle = c.style;
        EXPECT_EQ(pane.IsEnabled(), c.enabled) << c.style;
        EXPECT_EQ(pane.IsChecked(), c.checked) << c.style;
        EXPECT_EQ(pane.HasBorders(), c.borders) << c.style;
    }
}
