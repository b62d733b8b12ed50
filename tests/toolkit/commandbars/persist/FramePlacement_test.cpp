/*
 * Checks that a frame window's placement survives a trip through the user's settings. A placement
 * is saved as a binary value under "Settings", read back, compared byte for byte and applied to
 * the frame. A value of the wrong length must be refused, with the caller's placement and the
 * window left alone.
 */
#include "toolkit/commandbars/persist/FramePlacement.h"

#include "platform/mfc/window/CWinApp.h"
#include "platform/window/WindowConstants.h"
#include "support/CommandBarFixture.h"
#include "support/TempFolder.h"
#include "toolkit/common/registry/RegistryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// Members are built in this order and torn down in reverse: the folders come first so that they
// are in place before the application sets its registry key, and the screen comes before the frame
// window.
struct PlacementSet {
    testing_support::TempUserFolders folders;
    uitest::Screen screen;
    CWinApp app{"Probe"};
    bartest::Site frame;

    PlacementSet() {
        app.SetRegistryKey("Neutral Company");
        frame.make(RECT{40, 30, 640, 430});
    }
};

// Raw bytes can be compared because the structure's 44 bytes are all fields, with no padding
// between them.
bool samePlacement(const WINDOWPLACEMENT& a, const WINDOWPLACEMENT& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(FramePlacement, SavedPlacementComesBackAndMovesTheFrame) {
    PlacementSet set;
    WINDOWPLACEMENT saved;
    ASSERT_TRUE(STKSaveFramePlacement(saved, &set.frame, "CMainFrameV2"));
    EXPECT_EQ(saved.showCmd, UINT(SW_SHOWNORMAL));
    EXPECT_EQ(saved.rcNormalPosition.right - saved.rcNormalPosition.left, 600);

    BYTE* bytes = nullptr;
    UINT count = 0;
    CSTRegistryManager registry;
    ASSERT_TRUE(registry.GetProfileBinary("Settings", "CMainFrameV2", &bytes, &count));
    EXPECT_EQ(count, 44u);
    delete[] bytes;

    // Moves the frame and shrinks it to 300 by 200, so that the 600 by 400 found afterwards can
    // only come from the restore.
    SetWindowPos(set.frame.GetSafeHwnd(), nullptr, 200, 150, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    WINDOWPLACEMENT loaded;
    ASSERT_TRUE(STKRestoreFramePlacement(loaded, &set.frame, "CMainFrameV2"));
    EXPECT_TRUE(samePlacement(loaded, saved));
    RECT now;
    GetWindowRect(set.frame.GetSafeHwnd(), &now);
    EXPECT_EQ(now.right - now.left, 600);
    EXPECT_EQ(now.bottom - now.top, 400);

    // Without a frame window nothing is saved or restored.
    EXPECT_FALSE(STKSaveFramePlacement(saved, nullptr));
    EXPECT_FALSE(STKRestoreFramePlacement(loaded, nullptr, "CMainFrameV2"));
}

TEST(FramePlacement, OnlyAValueOfExactly44BytesIsTaken) {
    PlacementSet set;
    CSTRegistryManager registry;
    const struct {
        int bytes;  // -1: no value at all
        BOOL taken;
    } cases[] = {{-1, FALSE}, {43, FALSE}, {45, FALSE}, {0, FALSE}, {44, TRUE}};
    for (const auto& c : cases) {
        registry.WriteProfileString("Settings", "Window Position", nullptr);
        // The buffer holds at least one byte, so value[0] exists even in the cases of 0 and -1;
        // the length written is still c.bytes.
        std::vector<BYTE> value(c.bytes <= 0 ? 1 : std::size_t(c.bytes), BYTE(7));
        value[0] = 44;  // the length field
        if (c.bytes >= 0) {
            ASSERT_TRUE(registry.WriteProfileBinary("Settings", "Window Position", value.data(), UINT(c.bytes)));
        }
        WINDOWPLACEMENT placement;
        placement.showCmd = 5;
        placement.rcNormalPosition = RECT{1, 2, 3, 4};
        const WINDOWPLACEMENT before = placement;
        EXPECT_EQ(STKLoadFramePlacement(placement), c.taken) << c.bytes;
        if (c.taken) {
            // Each byte past the first is 7, so a four-byte field such as left reads 0x07070707.
            EXPECT_EQ(placement.rcNormalPosition.left, 0x07070707) << c.bytes;
        } else {
            EXPECT_TRUE(samePlacement(placement, before)) << c.bytes;
        }
        // The frame is left where it is when nothing was taken.
        RECT was;
        GetWindowRect(set.frame.GetSafeHwnd(), &was);
        if (!c.taken) {
            EXPECT_FALSE(STKRestoreFramePlacement(placement, &set.frame));
        }
        RECT now;
        GetWindowRect(set.frame.GetSafeHwnd(), &now);
        if (!c.taken) {
            EXPECT_EQ(now.left, was.left) << c.bytes;
        }
    }
}
