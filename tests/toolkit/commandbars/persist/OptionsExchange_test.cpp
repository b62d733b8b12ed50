/*
 * Checks the "Options" section of a saved layout by writing it from one Frame and reading it into
 * another. The first test reads the same full section twice, with and without the user-only flag,
 * to find where the short reading stops. The second shows that a keyboard cue mode is applied
 * during the read, in combination with the system's own cue setting, and reaches the bars too.
 */
#include "toolkit/commandbars/persist/OptionsExchange.h"

#include "platform/window/SystemTables.h"
#include "support/LayoutFixture.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win;
using namespace VNT;
using namespace layouttest;

TEST(OptionsExchange, UserOptionsOnlyStopAfterTheAnimation) {
    uitest::Screen screen;
    Frame f;
    CSTKCommandBars::Options& options = f.bars.GetOptions();
    options.bAlwaysShowFullMenus = FALSE;
    options.bLargeIcons = TRUE;
    options.animation = 3;
    options.szIcons = SIZE{24, 24};
    options.keyboardCuesUse = 2;
    options.bDblClickFloat = TRUE;
    f.bars.HideCommand(300);
    f.bars.HideCommand(301);
    // Being used is separate from being hidden, and it is read back in both modes, while the set
    // of hidden commands is not.
    f.bars.SetCommandUsed(301);  // a hidden command the user ran
    CSTKPropExchangeXMLNode out(FALSE, nullptr, "IDE");
    ASSERT_TRUE(out.PrepareExchange());
    {
        CSTKPropExchangeSection section(out.GetSection("Options"));
        // The full section is written, so whatever is absent after a user-only read was skipped by
        // the reader, not left out by the writer.
        ASSERT_TRUE(STKExchangeCommandBarsOptions(section.get(), &f.bars, FALSE));
    }
    for (BOOL userOnly : {TRUE, FALSE}) {
        Frame g;
        CSTKPropExchangeXMLNode in(TRUE, &out.GetDocument()->document.root(), "IDE", out.GetDocument());
        CSTKPropExchangeSection section(in.GetSection("Options"));
        ASSERT_TRUE(STKExchangeCommandBarsOptions(section.get(), &g.bars, userOnly));
        const CSTKCommandBars::Options& read = g.bars.GetOptions();
        // Up to and with "Animation" both ways.
        EXPECT_FALSE(read.bAlwaysShowFullMenus);
        EXPECT_TRUE(read.bLargeIcons);
        EXPECT_EQ(read.animation, 3);
        EXPECT_TRUE(g.bars.IsCommandUsed(301));
        // After it only without userOptionsOnly.
        EXPECT_EQ(read.szIcons.cx, userOnly ? 0 : 24) << userOnly;
        EXPECT_EQ(read.keyboardCuesUse, userOnly ? 1 : 2) << userOnly;
        EXPECT_EQ(read.bDblClickFloat, !userOnly) << userOnly;
        EXPECT_EQ(g.bars.GetOptions().hiddenCommands.count(300), userOnly ? 0u : 1u) << userOnly;
    }
}

TEST(OptionsExchange, TheCueModeReadTakesEffectAtOnce) {
    uitest::Screen screen;
    // Mode 1 hides the cues even with the system's on, and mode 0 shows them even with the
    // system's off. Mode 2 follows the system: on means visible, off means hidden but able to be
    // toggled.
    struct Case {
        int mode;
        BOOL systemCues;
        BOOL visible;
        BOOL toggle;
    };
    const Case cases[] = {
        {1, TRUE, FALSE, FALSE},
        {0, FALSE, TRUE, FALSE},
        {2, FALSE, FALSE, TRUE},
        {2, TRUE, TRUE, FALSE},
    };
    for (const Case& c : cases) {
        Frame f;
        f.bars.GetOptions().keyboardCuesShow = c.mode;
        CSTKPropExchangeXMLNode out(FALSE, nullptr, "IDE");
        ASSERT_TRUE(out.PrepareExchange());
        {
            CSTKPropExchangeSection section(out.GetSection("Options"));
            ASSERT_TRUE(STKExchangeCommandBarsOptions(section.get(), &f.bars, FALSE));
        }
        BOOL cues = c.systemCues;
        // For this action the pointer itself is the value: null turns the cues off and any other
        // pointer turns them on. Passing &cues with FALSE in it would turn them on.
        SystemParametersInfo(SPI_SETKEYBOARDCUES, 0, cues ? &cues : nullptr, 0);
        Frame g;
        // A new Frame shows its cues whatever the system says, so a hidden state further down must
        // come from the read.
        ASSERT_TRUE(g.bars.IsKeyboardCuesVisible());
        CSTKPropExchangeXMLNode in(TRUE, &out.GetDocument()->document.root(), "IDE", out.GetDocument());
        CSTKPropExchangeSection section(in.GetSection("Options"));
        ASSERT_TRUE(STKExchangeCommandBarsOptions(section.get(), &g.bars, FALSE));
        EXPECT_EQ(g.bars.GetOptions().keyboardCuesShow, c.mode) << c.mode;
        EXPECT_EQ(g.bars.IsKeyboardCuesVisible(), c.visible) << c.mode << " " << c.systemCues;
        EXPECT_EQ(g.bars.IsKeyboardCuesToggle(), c.toggle) << c.mode << " " << c.systemCues;
        EXPECT_EQ(g.bar(11)->IsKeyboardCuesVisible(), c.visible) << c.mode << " " << c.systemCues;
    }
    // The system setting outlives the loop, so the cues are turned on again for the tests that
    // follow.
    BOOL on = TRUE;
    SystemParametersInfo(SPI_SETKEYBOARDCUES, 0, &on, 0);
}
