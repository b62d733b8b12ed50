/*
 * Checks which keystrokes a frame with command bars turns into commands and which it leaves to a
 * focused edit, and how closing the frame and the bars' lifetime depend on each other. The first
 * three tests load a frame on a CWinApp; the two that type queue keys in the screen's script and
 * run them through the application's pre-translation. What happened is read from two logs: the
 * frame's, which holds the WM_COMMAND ids, and the list of keys that reached the focused edit. The
 * last test needs no frame and passes hand-built messages straight to STKIsKeyForFocusedEdit.
 */
#include "toolkit/commandbars/frame/CommandBarsSiteBase.h"

#include "FrameFixture.h"

#include "platform/mfc/controls/CEdit.h"
#include "toolkit/commandbars/bars/ToolBar.h"
#include "toolkit/commandbars/controls/Edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace win;
using namespace VNT;
using namespace frametest;

namespace {

constexpr WORD kCopy = 57634;
constexpr WORD kOnEscape = 9160;
constexpr WORD kOnReturn = 9161;
constexpr WORD kOnTab = 9162;

// The same four keys fill either an accelerator table or the shortcut manager, so a test can
// expect the same commands from both. The static vector is built once, so data() and size() taken
// from separate calls belong to the same storage.
const std::vector<ACCEL>& accelerators() {
    static const std::vector<ACCEL> table{
        {static_cast<BYTE>(FCONTROL | FVIRTKEY), 'C', kCopy},
        {FVIRTKEY, static_cast<WORD>(VK_ESCAPE), kOnEscape},
        {FVIRTKEY, static_cast<WORD>(VK_RETURN), kOnReturn},
        {FVIRTKEY, static_cast<WORD>(VK_TAB), kOnTab},
    };
    return table;
}

// An edit logging the keys and characters that reach it.
template <class Base>
class LoggingEdit : public Base {
public:
    std::vector<std::string> keys;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Only dispatched messages get here, so an empty list means that pre-translation consumed
        // the key. Ctrl+C that is not consumed is translated to WM_CHAR with 3 (67 for 'C' minus
        // 64) and logged as "char 3".
        if (message == WM_KEYDOWN)
            keys.push_back("down " + std::to_string(wParam));
        if (message == WM_CHAR)
            keys.push_back("char " + std::to_string(wParam));
        return Base::WindowProc(message, wParam, lParam);
    }
};

// Compares whole entries. The fixture logs only the low word of wParam, so the notification code
// in the high word does not matter here.
bool hasCommand(const std::vector<std::string>& log, WORD id) {
    return std::find(log.begin(), log.end(), "WM_COMMAND " + std::to_string(id)) != log.end();
}

template <class Edit>
void typeInto(uitest::Screen& screen, CWinApp& app, Edit& edit, int key, bool control) {
    // Focus and an empty list come before the keys, so what the list holds afterwards belongs to
    // this keystroke. The frame's log is left alone; callers that need a fresh one clear it
    // themselves.
    win::SetFocus(edit.m_hWnd);
    edit.keys.clear();
    // Control goes down before the key and up after it, so the FCONTROL accelerator could match
    // when the key arrives.
    if (control)
        screen.script().keyDown(VK_CONTROL);
    screen.script().key(key);
    if (control)
        screen.script().keyUp(VK_CONTROL);
    runThroughApp(screen, app);
}

}  // namespace

TEST(CommandBarsSiteBase, KeysForAFocusedEditSkipTheAcceleratorsButTabReturnAndEscapeTranslate) {
    // The accelerators live in the frame's own table or, which drops that
    // table, in the shortcut manager.
    for (const bool inShortcutManager : {false, true}) {
        SCOPED_TRACE(inShortcutManager ? "shortcut manager" : "frame table");
        uitest::Screen screen{SIZE{800, 600}};
        CWinApp app{"SiteTests"};
        auto* frame = new MdiFrame;
        // This has to precede loadFrame, because the frame hands the list to the shortcut manager
        // while it handles WM_CREATE.
        if (inShortcutManager)
            frame->shortcuts = accelerators();
        const HACCEL table =
            inShortcutManager ? nullptr : CreateAcceleratorTable(accelerators().data(), int(accelerators().size()));
        ASSERT_NE(loadFrame(app, frame, table), nullptr);
        // Confirms the premise of each round: the accelerators sit in the place the round is named
        // after.
        EXPECT_EQ(frame->m_hAccelTable == nullptr, inShortcutManager);

        CSTKToolBar* bar = frame->GetCommandBars()->AddToolBar("Find", 300);
        ASSERT_NE(bar, nullptr);
        LoggingEdit<CSTKEdit> toolkitEdit;
        LoggingEdit<CEdit> plainEdit;
        ASSERT_TRUE(toolkitEdit.Create(WS_CHILD | WS_VISIBLE, RECT{2, 2, 80, 20}, bar, 1));
        ASSERT_TRUE(plainEdit.Create(WS_CHILD | WS_VISIBLE, RECT{82, 2, 160, 20}, bar, 2));

        typeInto(screen, app, toolkitEdit, 'C', true);
        // No command shows that the accelerators were skipped, and the character 3 shows that the
        // key was really delivered to the edit and not just lost.
        EXPECT_FALSE(hasCommand(frame->log, kCopy));
        EXPECT_NE(std::find(toolkitEdit.keys.begin(), toolkitEdit.keys.end(), "char 3"), toolkitEdit.keys.end());

        const struct {
            int key;
            WORD command;
        } passed[] = {{VK_ESCAPE, kOnEscape}, {VK_RETURN, kOnReturn}, {VK_TAB, kOnTab}};
        for (const auto& p : passed) {
            frame->log.clear();
            typeInto(screen, app, toolkitEdit, p.key, false);
            EXPECT_TRUE(hasCommand(frame->log, p.command)) << p.key;
            // The key down was consumed in pre-translation, so it was neither translated nor
            // dispatched and the edit logged neither "down" nor "char".
            EXPECT_TRUE(toolkitEdit.keys.empty()) << p.key;
        }

        // Another edit keeps the keys that edit text (its Ctrl+C); the
        // frame's other keys (Escape) are the frame's.
        frame->log.clear();
        typeInto(screen, app, plainEdit, 'C', true);
        EXPECT_FALSE(hasCommand(frame->log, kCopy));
        EXPECT_NE(std::find(plainEdit.keys.begin(), plainEdit.keys.end(), "char 3"), plainEdit.keys.end());
        frame->log.clear();
        typeInto(screen, app, plainEdit, VK_ESCAPE, false);
        EXPECT_TRUE(hasCommand(frame->log, kOnEscape));

        // The edits are locals whose windows are children of the frame's toolbar, so those windows
        // are destroyed while both the bar and the edit objects still exist.
        toolkitEdit.DestroyWindow();
        plainEdit.DestroyWindow();
        frame->DestroyWindow();
    }
}

TEST(CommandBarsSiteBase, WithoutCommandBarsTheFrameWorksAsThePlainFrame) {
    uitest::Screen screen{SIZE{800, 600}};
    CWinApp app{"SiteTests"};
    auto* frame = new SdiFrame;
    // WM_CREATE reads this flag, so it is cleared before loading. The frame then runs through
    // loading, an accelerator key and closing with a null command bars pointer.
    frame->makeBars = false;
    const HACCEL table = CreateAcceleratorTable(accelerators().data(), int(accelerators().size()));
    ASSERT_NE(loadFrame(app, frame, table), nullptr);
    EXPECT_EQ(frame->GetCommandBars(), nullptr);
    EXPECT_EQ(frame->m_hAccelTable, table);
    screen.script().keyDown(VK_CONTROL).key('C').keyUp(VK_CONTROL);
    runThroughApp(screen, app);
    EXPECT_TRUE(hasCommand(frame->log, kCopy));
    // Closing is the frame's own business.
    const HWND hwnd = frame->m_hWnd;
    // The window owns the frame object, so the pointer is not used after the close; the handle
    // copied beforehand is asked instead.
    frame->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(CommandBarsSiteBase, TheCommandBarsHearWindowMessagesFirstAndGoWithTheFrame) {
    uitest::Screen screen{SIZE{800, 600}};
    CWinApp app{"SiteTests"};
    auto* frame = new MdiFrame;
    ASSERT_NE(loadFrame(app, frame), nullptr);
    const HWND hwnd = frame->m_hWnd;
    CSTKCommandBars* bars = frame->GetCommandBars();
    ASSERT_NE(bars, nullptr);

    // While the customise dialog is open the command bars keep the frame
    // from closing.
    CWnd dialog;
    ASSERT_TRUE(dialog.CreateEx(0, nullptr, "Customize", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    bars->SetCustomizeDialog(&dialog);
    frame->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(hwnd));
    // The dialog is taken back before its window goes and before the second WM_CLOSE, which would
    // otherwise be held up like the first.
    bars->SetCustomizeDialog(nullptr);
    dialog.DestroyWindow();

    // The frame holds one reference; closing it gives that up.
    bars->InternalAddRef();
    // One reference is the frame's and one the test's. The test's keeps the object alive so that
    // the count can still be read after the frame has gone, when it falls from 2 to 1.
    EXPECT_EQ(bars->m_dwRef, 2u);
    frame->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(bars->m_dwRef, 1u);
    bars->InternalRelease();
}

TEST(CommandBarsSiteBase, OnlyKeyMessagesOtherThanTabReturnAndEscapeBelongToAFocusedToolkitEdit) {
    uitest::Screen screen{SIZE{400, 300}};
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    CSTKEdit toolkitEdit;
    CEdit plainEdit;
    ASSERT_TRUE(toolkitEdit.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 80, 20}, &parent, 1));
    ASSERT_TRUE(plainEdit.Create(WS_CHILD | WS_VISIBLE, RECT{0, 30, 80, 50}, &parent, 2));
    // With 'C' and the toolkit edit focused, the cases fix the range as 0x0100 (WM_KEYDOWN) to
    // 0x0109 inclusive, since 0x00FF and 0x010A fail. Tab, Return and Escape are told by wParam,
    // also in WM_CHAR, where 27 equals VK_ESCAPE.
    const struct {
        const char* name;
        UINT message;
        WPARAM key;
        bool toolkitFocused;
        bool forEdit;
    } cases[] = {
        {"key down", WM_KEYDOWN, 'C', true, true},
        {"character", WM_CHAR, 3, true, true},
        {"system key", WM_SYSKEYDOWN, 'C', true, true},
        {"last key message", 0x0109, 'C', true, true},
        {"past the key messages", 0x010A, 'C', true, false},
        {"before the key messages", 0x00FF, 'C', true, false},
        {"tab", WM_KEYDOWN, VK_TAB, true, false},
        {"return", WM_KEYDOWN, VK_RETURN, true, false},
        {"escape", WM_KEYDOWN, VK_ESCAPE, true, false},
        {"escape character", WM_CHAR, 27, true, false},
        {"another edit focused", WM_KEYDOWN, 'C', false, false},
    };
    for (const auto& c : cases) {
        SetFocus(c.toolkitFocused ? toolkitEdit.m_hWnd : plainEdit.m_hWnd);
        // The message is addressed to whichever edit has the focus, so the last case differs from
        // the first only in the kind of edit.
        MSG msg{GetFocus(), c.message, c.key, 0, 0, {0, 0}};
        EXPECT_EQ(STKIsKeyForFocusedEdit(&msg) != FALSE, c.forEdit) << c.name;
    }
    toolkitEdit.DestroyWindow();
    plainEdit.DestroyWindow();
    parent.DestroyWindow();
}
