/*
 * Checks that a frame gives up its MFC accelerator table when the shortcut manager has one, and
 * that print preview suspends the shortcuts while it lasts. The first test does this for both
 * frame kinds through keepsItsTable; the second drives OnSetPreviewMode, reads the manager's
 * disable count and then types Ctrl+C through the application's pump.
 */
#include "toolkit/commandbars/frame/FrameWndBase.h"

#include "FrameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace win;
using namespace VNT;
using namespace frametest;

namespace {

const ACCEL kCopyKey{static_cast<BYTE>(FCONTROL | FVIRTKEY), 'C', 57634};

// Loads the frame with an MFC table and, when asked, a shortcut table;
// answers whether the frame kept its MFC table.
template <class Frame>
bool keepsItsTable(bool shortcutTable) {
    uitest::Screen screen{SIZE{800, 600}};
    CWinApp app{"FrameBaseTests"};
    auto* frame = new Frame;
    // Set before loading, because the shortcut manager receives the list during WM_CREATE.
    if (shortcutTable)
        frame->shortcuts = {kCopyKey};
    const HACCEL table = CreateAcceleratorTable(&kCopyKey, 1);
    if (!loadFrame(app, frame, table))
        return false;
    // Read before DestroyWindow, since the window owns the frame.
    const bool kept = frame->m_hAccelTable == table;
    frame->DestroyWindow();
    return kept;
}

}  // namespace

TEST(CSTKFrameWndBase, LoadingDropsTheMfcAcceleratorsOnlyWhenTheShortcutManagerHasATable) {
    EXPECT_TRUE(keepsItsTable<SdiFrame>(false));
    EXPECT_FALSE(keepsItsTable<SdiFrame>(true));
    EXPECT_TRUE(keepsItsTable<MdiFrame>(false));
    EXPECT_FALSE(keepsItsTable<MdiFrame>(true));
}

TEST(CSTKFrameWndBase, PrintPreviewStopsTheShortcutsOncePerRealChangeOfMode) {
    uitest::Screen screen{SIZE{800, 600}};
    CWinApp app{"FrameBaseTests"};
    auto* frame = new SdiFrame;
    frame->shortcuts = {kCopyKey};
    // No MFC table is passed, so the Ctrl+C command expected further down comes from the shortcut
    // manager.
    ASSERT_NE(loadFrame(app, frame), nullptr);
    CSTKShortcutManager* shortcuts = frame->GetCommandBars()->GetShortcutManager();
    CPrintPreviewState state;

    // The steps run in order on one frame and each builds on the one before. If entering twice
    // counted twice, the count would be 2 and a single leave would still keep the shortcuts
    // disabled.
    const struct {
        const char* name;
        BOOL preview;
        CPrintPreviewState* state;
        int disableCount;
        bool inPreview;
    } steps[] = {
        {"without a state nothing changes", TRUE, nullptr, 0, false},
        {"entering", TRUE, &state, 1, true},
        {"entering again", TRUE, &state, 1, true},
        {"leaving", FALSE, &state, 0, false},
        {"leaving again", FALSE, &state, 0, false},
    };
    for (const auto& step : steps) {
        frame->OnSetPreviewMode(step.preview, step.state);
        EXPECT_EQ(shortcuts->GetDisableCount(), step.disableCount) << step.name;
        EXPECT_EQ(frame->IsInPreviewMode() != 0, step.inPreview) << step.name;
    }

    // While the preview shows, Ctrl+C runs nothing.
    frame->OnSetPreviewMode(TRUE, &state);
    frame->log.clear();
    screen.script().keyDown(VK_CONTROL).key('C').keyUp(VK_CONTROL);
    runThroughApp(screen, app);
    EXPECT_EQ(std::count(frame->log.begin(), frame->log.end(), "WM_COMMAND 57634"), 0);
    frame->OnSetPreviewMode(FALSE, &state);
    screen.script().keyDown(VK_CONTROL).key('C').keyUp(VK_CONTROL);
    runThroughApp(screen, app);
    // back() on an empty vector is undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(frame->log.empty());
    EXPECT_EQ(frame->log.back(), "WM_COMMAND 57634");
    frame->DestroyWindow();
}
