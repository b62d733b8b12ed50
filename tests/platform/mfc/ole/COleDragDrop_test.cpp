// The framework's drag and drop on the headless screen: a drag from list A
// to list B (a registered COleDropTarget) started by COleDataSource, the
// start rectangle, scrolling near an edge, and the data classes.
#include "platform/comctl/ControlClasses.h"
#include "platform/comctl/listbox/ListBoxMessages.h"
#include "platform/mfc/ole/COleDataObject.h"
#include "platform/mfc/ole/COleDataSource.h"
#include "platform/mfc/ole/COleDropTarget.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace win;

// The closing zero is stored too, so "item" asks for 5 bytes. The caller owns the block and must
// free it or hand it on.
HGLOBAL textBlock(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return block;
}

// The text of a block, never reading past its end; the block is freed.
std::string takeText(HGLOBAL block) {
    // A format without data gives a text of its own, so the tables below can expect it like any
    // other result.
    if (!block)
        return "(null)";
    const auto* p = static_cast<const char*>(GlobalLock(block));
    std::string text(p, strnlen(p, GlobalSize(block)));
    GlobalUnlock(block);
    GlobalFree(block);
    return text;
}

// Comparing names rather than numbers makes a failed check readable. A combination such as copy
// and move together falls to the default.
const char* effectName(DROPEFFECT e) {
    switch (e) {
    case DROPEFFECT_NONE: return "NONE";
    case DROPEFFECT_COPY: return "COPY";
    case DROPEFFECT_MOVE: return "MOVE";
    default: return "other";
    }
}

// Ctrl copies, else it moves; refuse answers none. Records what it hears.
class ListTarget : public COleDropTarget {
public:
    // Used by both enter and over, so the answer follows the keys as they are at each step. refuse
    // is tested first and wins over Ctrl.
    DROPEFFECT choose(DWORD keys) const {
        return refuse ? DROPEFFECT_NONE : (keys & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    }
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD keys, CPoint) override {
        heard.push_back(data->IsDataAvailable(CF_TEXT) ? "enter" : "enter without text");
        return choose(keys);
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD keys, CPoint) override {
        // Repeated calls in a row are logged once, because their number depends on how often the
        // drag loop asks and not on what is being tested.
        if (heard.empty() || heard.back() != "over")
            heard.push_back("over");
        return choose(keys);
    }
    void OnDragLeave(CWnd*) override { heard.push_back("leave"); }
    BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint) override {
        heard.push_back(std::string("drop ") + effectName(effect));
        // GetGlobalData hands over a block that the caller must free, which takeText does after
        // copying the text.
        dropped = takeText(data->GetGlobalData(CF_TEXT));
        return TRUE;
    }

    bool refuse = false;
    std::vector<std::string> heard;
    std::string dropped;
};

class OleDrags : public ::testing::Test {
protected:
    OleDrags() {
        RegisterControlClasses();
        WNDCLASS wc;
        // The fixture is built again for each test, while the class can still be registered from
        // an earlier one; it is registered only when the lookup fails.
        if (!GetClassInfo(nullptr, "OleDragFrame", &wc)) {
            wc = WNDCLASS{};
            wc.lpfnWndProc = DefWindowProc;
            wc.lpszClassName = "OleDragFrame";
            RegisterClass(&wc);
        }
        frame = CreateWindowEx(0, "OleDragFrame", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 300, nullptr,
                               nullptr, nullptr, nullptr);
        a = list(10, "A");
        b = list(210, "B");
        // Only B is registered as a drop target; A is just where the drags begin.
        target.Register(CWnd::FromHandle(b));
    }
    ~OleDrags() override {
        // Revoked before the frame goes, while list B's window, to which the registration belongs,
        // still exists.
        target.Revoke();
        DestroyWindow(frame);
    }
    HWND list(int x, const char* prefix) {
        // Forty rows are more than a list 200 pixels high can show, which leaves B room to scroll
        // in the edge test.
        HWND l = CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, x, 10, 190, 200,
                                frame, nullptr, nullptr, nullptr);
        for (int i = 0; i < 40; ++i)
            SendMessage(l, LB_ADDSTRING, 0, LPARAM((std::string(prefix) + std::to_string(i)).c_str()));
        return l;
    }
    // Presses on A, then runs the drag whose steps `steps` queues.
    DROPEFFECT dragFromA(const std::function<void(uitest::Script&)>& steps) {
        // The press is played at once, so the button is already down when the drag starts. The
        // steps that follow are only queued; the loop inside DoDragDrop plays them.
        scr.script().move(a, POINT{40, 40}).down();
        scr.run();
        steps(scr.script());
        COleDataSource source;
        // The source takes over the block, so it is not freed here.
        source.CacheGlobalData(CF_TEXT, textBlock("item"));
        return source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    }

    uitest::Screen scr;
    CWinApp app{"OleDragTests"};
    HWND frame = nullptr, a = nullptr, b = nullptr;
    ListTarget target;
};

TEST_F(OleDrags, DragFromListAToListB) {
    const int cx = GetSystemMetrics(SM_CXDRAG);
    struct Case {
        const char* what;
        int held;  // a key held through the drag, 0 none
        bool escape;
        bool refuse;
        DROPEFFECT effect;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"plain", 0, false, false, DROPEFFECT_MOVE, {"enter", "over", "drop MOVE"}},
        {"ctrl", VK_CONTROL, false, false, DROPEFFECT_COPY, {"enter", "over", "drop COPY"}},
        {"escape", 0, true, false, DROPEFFECT_NONE, {"enter", "over", "leave"}},
        {"refused", 0, false, true, DROPEFFECT_NONE, {"enter", "over", "leave"}},
    };
    for (const Case& c : cases) {
        target.heard.clear();
        target.dropped.clear();
        target.refuse = c.refuse;
        HCURSOR cursor = nullptr;
        const DROPEFFECT effect = dragFromA([&](uitest::Script& s) {
            if (c.held)
                s.keyDown(c.held);
            // The first move goes cx pixels from the press at 40 and so starts the drag. The first
            // move onto B brings the enter and the next one an over. The cursor is read before the
            // release, while the drag still decides it.
            s.move(a, POINT{40 + cx, 40}).move(b, POINT{20, 60}).move(b, POINT{30, 60}).call([&] {
                cursor = GetCursor();
            });
            if (c.escape)
                s.key(VK_ESCAPE);
            // After Escape the drag is already over, so this release is still queued when
            // DoDragDrop returns, as is the release of a held key.
            s.up();
            if (c.held)
                s.keyUp(c.held);
        });
        // One side is made a std::string so that the text is compared and not two pointers.
        EXPECT_EQ(effectName(effect), std::string(effectName(c.effect))) << c.what;
        EXPECT_EQ(target.heard, c.heard) << c.what;
        EXPECT_EQ(target.dropped, c.effect != DROPEFFECT_NONE ? "item" : "") << c.what;
        if (c.refuse)
            EXPECT_EQ(cursor, LoadCursor(nullptr, IDC_NO)) << c.what;
        EXPECT_EQ(GetCapture(), nullptr) << c.what;
        // Plays the steps left over from this case, so that the next one starts with no key or
        // button down.
        scr.run();
    }
}

TEST_F(OleDrags, APressMovedLessThanTheDragDistanceIsAClick) {
    const int cx = GetSystemMetrics(SM_CXDRAG);
    // With a distance of 1 the point used below, 40 + cx - 1, would be the press itself and the
    // test would show nothing.
    ASSERT_GT(cx, 1);
    EXPECT_EQ(dragFromA([&](uitest::Script& s) { s.move(a, POINT{40 + cx - 1, 40}).up(); }), DROPEFFECT_NONE);
    EXPECT_TRUE(target.heard.empty());
    // The release is handed back to the list, whose click goes on.
    static WNDPROC listProc = nullptr;
    // The replacement window procedure is a plain function pointer and can capture nothing, so the
    // old procedure and the count are static. The count is set back to zero in case the test runs
    // more than once in a process.
    static int releases = 0;
    releases = 0;
    // Installed after the drag has returned and before the queue runs again, so the one release
    // counted is the one the drag handed back.
    listProc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
        a, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            releases += m == WM_LBUTTONUP ? 1 : 0;
            return CallWindowProc(listProc, h, m, w, l);
        })));
    scr.run();
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(OleDrags, RestingNearAnEdgeScrollsTheTarget) {
    class ScrollingTarget : public COleDropTarget {
    public:
        DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) override { return DROPEFFECT_MOVE; }
    } scroller;
    // B already has the fixture's target, which must give up the window before another can be
    // registered for it.
    target.Revoke();
    ASSERT_TRUE(scroller.Register(CWnd::FromHandle(b)));
    RECT client;
    GetClientRect(b, &client);
    LRESULT topBefore = -1, topAfter = -1;
    // The pointer rests 3 pixels above the bottom of B's client area while the clock moves on by
    // the scroll delay and four intervals. The top row must go from 0 to at least 2; the check
    // leaves the exact number of scrolls open. Escape then ends the drag without a drop.
    const DROPEFFECT effect = dragFromA([&](uitest::Script& s) {
        s.move(a, POINT{40, 90})
            .move(b, POINT{30, client.bottom - 3})
            .call([&] { topBefore = SendMessage(b, LB_GETTOPINDEX, 0, 0); })
            .advance(COleDropTarget::nScrollDelay + 4 * COleDropTarget::nScrollInterval)
            .call([&] { topAfter = SendMessage(b, LB_GETTOPINDEX, 0, 0); })
            .key(VK_ESCAPE)
            .up();
    });
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(topBefore, 0);
    EXPECT_GE(topAfter, 2);
    // scroller is a local of this test and dies before the fixture destroys B, so it must be
    // unregistered here.
    scroller.Revoke();
    scr.run();
}

TEST(OleData, CachedDelayedAndClipboardData) {
    class Rendering : public COleDataSource {
    public:
        // Called when a format promised without data is asked for. The block goes to the caller,
        // and the format number in the text shows that the right format was requested.
        BOOL OnRenderGlobalData(const FORMATETC* f, HGLOBAL* block) override {
            ++renders;
            *block = textBlock("rendered " + std::to_string(f->cfFormat));
            return TRUE;
        }
        int renders = 0;
    } source;
    const CLIPFORMAT custom = CLIPFORMAT(RegisterClipboardFormat("Vantor Test Items"));
    source.CacheGlobalData(CF_TEXT, textBlock("first"));
    source.CacheGlobalData(CF_TEXT, textBlock("second"));  // replaces (and frees) the first
    source.DelayRenderData(custom);

    COleDataObject data;
    // FALSE leaves the interface with source, a local that outlives this use of it.
    data.Attach(source.GetDataObject(), FALSE);
    struct Case {
        CLIPFORMAT format;
        bool available;
        std::string text;
    };
    const Case cases[] = {
        {CLIPFORMAT(CF_TEXT), true, "second"},
        {custom, true, "rendered " + std::to_string(custom)},
        {CLIPFORMAT(CF_UNICODETEXT), false, "(null)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(data.IsDataAvailable(c.format), c.available ? TRUE : FALSE) << c.format;
        EXPECT_EQ(takeText(data.GetGlobalData(c.format)), c.text) << c.format;
    }
    // The custom format was both looked up and fetched, yet rendered once: asking whether it is
    // available does not render it.
    EXPECT_EQ(source.renders, 1);

    // GetDataHere fills a block large enough, and refuses a small one.
    FORMATETC f;
    f.cfFormat = CF_TEXT;
    // "second" needs 7 bytes with its closing zero, so 3 are too few and the 16 used next are
    // enough. As the caller supplies the block to GetDataHere, the caller also frees it in both
    // cases.
    STGMEDIUM here{TYMED_HGLOBAL, GlobalAlloc(GMEM_MOVEABLE, 3), nullptr};
    EXPECT_EQ(source.GetDataObject()->GetDataHere(&f, &here), STG_E_MEDIUMFULL);
    ReleaseStgMedium(&here);
    here = STGMEDIUM{TYMED_HGLOBAL, GlobalAlloc(GMEM_MOVEABLE, 16), nullptr};
    EXPECT_EQ(source.GetDataObject()->GetDataHere(&f, &here), S_OK);
    EXPECT_EQ(takeText(here.hGlobal), "second");
    data.Release();

    // The clipboard as a data object.
    uitest::Screen scr;
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The clipboard owns the block from here on, so the test does not free it.
    SetClipboardData(CF_TEXT, textBlock("pasted"));
    CloseClipboard();
    COleDataObject clip;
    ASSERT_TRUE(clip.AttachClipboard());
    EXPECT_TRUE(clip.IsDataAvailable(CF_TEXT));
    EXPECT_FALSE(clip.IsDataAvailable(custom));
    EXPECT_EQ(takeText(clip.GetGlobalData(CF_TEXT)), "pasted");
    EXPECT_TRUE(AfxOleInit());
}

}  // namespace
