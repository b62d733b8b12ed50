// The drag loop on the headless screen: a drag from window A to window B
// (registered) as the target hears it, the effects keys and targets choose,
// the cursors, cancelling, and targets revoked or destroyed mid-drag.
#include "platform/ole/DragDrop.h"

#include "platform/comctl/imagedrag/ImageListDrag.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/images/ImageLists.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace win;

// Reference counts without deletion: the objects live on the test's stack,
// and a count back at 0 shows every reference was given back.
template <class Interface>
struct Counted : Interface {
    ULONG refs = 0;
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    // The count is unsigned, so one Release too many wraps to a huge value and fails the check
    // against 0 just as a missing one does.
    ULONG Release() override { return --refs; }
};

// Offers a single format, CF_TEXT in global memory, and hands out a freshly allocated copy on each
// successful GetData.
struct TextData : Counted<IDataObject> {
    std::string text = "item";
    HRESULT GetData(const FORMATETC* f, STGMEDIUM* m) override {
        if (HRESULT hr = QueryGetData(f); hr != S_OK)
            return hr;
        m->tymed = TYMED_HGLOBAL;
        // One byte more than the text for its terminator: "item" needs 5.
        m->hGlobal = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
        std::memcpy(GlobalLock(m->hGlobal), text.c_str(), text.size() + 1);
        GlobalUnlock(m->hGlobal);
        // With no release object named, the block belongs to the receiver, which frees it through
        // ReleaseStgMedium.
        m->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT GetDataHere(const FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT QueryGetData(const FORMATETC* f) override {
        if (!f || f->cfFormat != CF_TEXT)
            return DV_E_FORMATETC;
        // tymed is a set of bits, so a caller that accepts several media is served as long as
        // global memory is among them.
        return (f->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_TYMED;
    }
    HRESULT SetData(const FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
};

// Escape cancels; releasing the left button drops.
struct ButtonSource : Counted<IDropSource> {
    std::vector<DWORD> feedback;
    HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override {
        // Escape is tested first, so it wins even if the button is released at the same moment.
        if (escape)
            return DRAGDROP_S_CANCEL;
        return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT GiveFeedback(DWORD effect) override {
        feedback.push_back(effect);
        // Leaves the choice of cursor to the drag loop, which is what lets a test compare
        // GetCursor with a stock cursor.
        return DRAGDROP_S_USEDEFAULTCURSORS;
    }
};

// Names single effects for readable logs. A combination falls through to its number: copy with
// move gives "3".
std::string effectName(DWORD e) {
    switch (e) {
    case DROPEFFECT_NONE: return "NONE";
    case DROPEFFECT_COPY: return "COPY";
    case DROPEFFECT_MOVE: return "MOVE";
    case DROPEFFECT_LINK: return "LINK";
    default: return std::to_string(e);
    }
}

// Records what it hears; Ctrl copies, Ctrl+Shift links, else it moves,
// unless it refuses everything.
struct RecordingTarget : Counted<IDropTarget> {
    std::vector<std::string> heard;
    bool refuse = false;
    std::string dropped;
    // Runs at the end of DragOver, once the effect is written, so a test can act from inside the
    // callback, such as destroying the window.
    std::function<void()> onOver;

    DWORD choose(DWORD keys, DWORD allowed) const {
        if (refuse)
            return DROPEFFECT_NONE;
        const DWORD want =
            (keys & MK_CONTROL) ? ((keys & MK_SHIFT) ? DROPEFFECT_LINK : DROPEFFECT_COPY) : DROPEFFECT_MOVE;
        // Masking turns a wish the source does not allow into none: wanting move (2) when only
        // copy (1) is allowed gives 0, DROPEFFECT_NONE.
        return want & allowed;
    }
    // The effect works both ways: on entry it holds what the source allows, on return what this
    // target chose. DragOver and Drop treat it the same way.
    HRESULT DragEnter(IDataObject* data, DWORD keys, POINT, DWORD* effect) override {
        heard.push_back(data ? "enter" : "enter without data");
        *effect = choose(keys, *effect);
        return S_OK;
    }
    HRESULT DragOver(DWORD keys, POINT, DWORD* effect) override {
        // Repeats in a row are logged once, because the number of DragOver calls depends on
        // timing. Enter followed by three overs reads "enter", "over".
        if (heard.empty() || heard.back() != "over")
            heard.push_back("over");
        *effect = choose(keys, *effect);
        if (onOver)
            onOver();
        return S_OK;
    }
    HRESULT DragLeave() override {
        heard.push_back("leave");
        return S_OK;
    }
    HRESULT Drop(IDataObject* data, DWORD keys, POINT, DWORD* effect) override {
        *effect = choose(keys, *effect);
        heard.push_back("drop " + effectName(*effect));
        FORMATETC f;
        // Only the format is set here. TextData also tests tymed, so this relies on FORMATETC's
        // defaults including global memory; otherwise dropped would stay empty.
        f.cfFormat = CF_TEXT;
        STGMEDIUM m;
        if (data->GetData(&f, &m) == S_OK) {
            const auto* p = static_cast<const char*>(GlobalLock(m.hGlobal));
            // The search for the terminator is bounded by the block's size, so text without one is
            // not read past its end.
            dropped.assign(p, strnlen(p, GlobalSize(m.hGlobal)));
            GlobalUnlock(m.hGlobal);
            ReleaseStgMedium(&m);
        }
        return S_OK;
    }
};

class DragLoop : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASS wc;
        // SetUp runs for every test, but the class needs registering only while it is not yet
        // known.
        if (!GetClassInfo(nullptr, "DragLoopPane", &wc)) {
            wc = WNDCLASS{};
            wc.lpfnWndProc = DefWindowProc;
            wc.lpszClassName = "DragLoopPane";
            RegisterClass(&wc);
        }
        frame = CreateWindowEx(0, "DragLoopPane", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 420, 300, nullptr,
                               nullptr, nullptr, nullptr);
        // A spans x 10 to 200 of the frame and B 210 to 400, so they never overlap. Only B gets a
        // drop target.
        a = CreateWindowEx(0, "DragLoopPane", "", WS_CHILD | WS_VISIBLE, 10, 10, 190, 200, frame, nullptr, nullptr,
                           nullptr);
        b = CreateWindowEx(0, "DragLoopPane", "", WS_CHILD | WS_VISIBLE, 210, 10, 190, 200, frame, nullptr, nullptr,
                           nullptr);
        ASSERT_EQ(RegisterDragDrop(b, &target), S_OK);
        // The press on A that starts the drag.
        scr.script().move(a, POINT{40, 40}).down();
        // The press has to be played before DoDragDrop starts. Without the left button held,
        // ButtonSource would answer with a drop at its first question.
        scr.run();
    }
    void TearDown() override {
        // The result is ignored because some tests have already revoked the target or destroyed B.
        // Revoking comes before the counts are checked, since a registration holds a reference.
        RevokeDragDrop(b);
        DestroyWindow(frame);
        EXPECT_EQ(target.refs, 0u);
        EXPECT_EQ(data.refs, 0u);
        EXPECT_EQ(source.refs, 0u);
    }

    // Does not return until the drag is over, so the input that ends it must be scripted before
    // the call.
    HRESULT drag(DWORD allowed, DWORD* effect) { return DoDragDrop(&data, &source, allowed, effect); }

    uitest::Screen scr;
    HWND frame = nullptr, a = nullptr, b = nullptr;
    TextData data;
    ButtonSource source;
    RecordingTarget target;
};

TEST_F(DragLoop, KeysChooseTheEffectWithinWhatTheSourceAllows) {
    struct Case {
        std::vector<int> held;
        DWORD allowed;
        HRESULT result;
        DWORD effect;
        std::vector<std::string> heard;
    };
    const DWORD all = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    const Case cases[] = {
        {{}, all, DRAGDROP_S_DROP, DROPEFFECT_MOVE, {"enter", "over", "drop MOVE"}},
        {{VK_CONTROL}, all, DRAGDROP_S_DROP, DROPEFFECT_COPY, {"enter", "over", "drop COPY"}},
        {{VK_SHIFT}, all, DRAGDROP_S_DROP, DROPEFFECT_MOVE, {"enter", "over", "drop MOVE"}},
        {{VK_CONTROL, VK_SHIFT}, all, DRAGDROP_S_DROP, DROPEFFECT_LINK, {"enter", "over", "drop LINK"}},
        // A copy-only source: the move the target wants is not allowed, so
        // the drop does not happen.
        {{}, DROPEFFECT_COPY, DRAGDROP_S_CANCEL, DROPEFFECT_NONE, {"enter", "over", "leave"}},
    };
    for (const Case& c : cases) {
        target.heard.clear();
        target.dropped.clear();
        for (int vk : c.held)
            scr.script().keyDown(vk);
        // The first move onto B produces the enter, the second the over, and the release ends the
        // drag. The keys are let go only after that release, so they still count when the drop
        // chooses its effect.
        scr.script().move(b, POINT{20, 20}).move(b, POINT{30, 30}).up();
        for (int vk : c.held)
            scr.script().keyUp(vk);
        // A value that is no single effect, so a call that failed to write its result would show.
        DWORD effect = 99;
        EXPECT_EQ(drag(c.allowed, &effect), c.result) << effectName(c.effect);
        EXPECT_EQ(effect, c.effect) << effectName(c.effect);
        EXPECT_EQ(target.heard, c.heard) << effectName(c.effect);
        EXPECT_EQ(target.dropped, c.result == DRAGDROP_S_DROP ? "item" : "") << effectName(c.effect);
        scr.run();
        // Presses on A again, as SetUp did, so the next case starts with the button held. The
        // press left after the last case is released below the loop.
        scr.script().move(a, POINT{40, 40}).down();
        scr.run();
    }
    scr.script().up();
    scr.run();
}

TEST_F(DragLoop, EscapeLeavesWithoutDropping) {
    scr.script().move(b, POINT{20, 20}).move(b, POINT{25, 25}).key(VK_ESCAPE).up();
    DWORD effect = 99;
    EXPECT_EQ(drag(DROPEFFECT_MOVE | DROPEFFECT_COPY, &effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    // The move had been accepted while over B, so it is Escape alone that turns the drop into a
    // leave.
    EXPECT_EQ(target.heard, (std::vector<std::string>{"enter", "over", "leave"}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DragLoop, ARefusingTargetShowsTheNoDropCursorAndTheDropAnswersNone) {
    target.refuse = true;
    HCURSOR overB = nullptr;
    // B is visited twice with a single move each time, which is why the expected log has enters
    // and leaves but no over. The cursor is sampled during the first visit, while the loop is
    // still running.
    scr.script()
        .move(b, POINT{20, 20})
        .call([&] { overB = GetCursor(); })
        .move(a, POINT{50, 50})
        .move(b, POINT{20, 30})
        .up();
    DWORD effect = 99;
    EXPECT_EQ(drag(DROPEFFECT_MOVE, &effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(overB, LoadCursor(nullptr, IDC_NO));
    // The final leave comes from the release: with no effect agreed, the target is told to leave
    // instead of being given a drop.
    EXPECT_EQ(target.heard, (std::vector<std::string>{"enter", "leave", "enter", "leave"}));
    // Over A, which has no target, the feedback is none as well.
    ASSERT_FALSE(source.feedback.empty());
    for (DWORD e : source.feedback)
        EXPECT_EQ(e, DROPEFFECT_NONE);
}

TEST_F(DragLoop, AnotherWindowTakingTheMouseCancels) {
    // The capture is taken between two moves over B. The second move would have logged an over, so
    // its absence shows that the drag had ended by then.
    scr.script().move(b, POINT{20, 20}).call([&] { SetCapture(a); }).move(b, POINT{30, 30}).up();
    DWORD effect = 99;
    EXPECT_EQ(drag(DROPEFFECT_MOVE, &effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(target.heard, (std::vector<std::string>{"enter", "leave"}));
    // A still holds the capture that the script gave it; cancelling the drag does not take it
    // away.
    ReleaseCapture();
}

TEST_F(DragLoop, ARevokedTargetHearsNothingMore) {
    scr.script().move(b, POINT{20, 20}).call([&] { RevokeDragDrop(b); }).move(b, POINT{30, 30}).up();
    DWORD effect = 99;
    EXPECT_EQ(drag(DROPEFFECT_MOVE, &effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    // Not even a leave follows the enter, since the target was revoked while the pointer was over
    // it.
    EXPECT_EQ(target.heard, (std::vector<std::string>{"enter"}));
}

TEST_F(DragLoop, ATargetDestroyedDuringDragOverEndsTheDrag) {
    // The window goes away while the loop is inside a call to its target. The loop must then
    // neither send a leave nor keep the mouse captured, and the target's references must still
    // balance in TearDown.
    target.onOver = [&] { DestroyWindow(b); };
    scr.script().move(b, POINT{20, 20}).move(b, POINT{30, 30}).move(b, POINT{40, 40}).up();
    DWORD effect = 99;
    EXPECT_EQ(drag(DROPEFFECT_MOVE, &effect), DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(target.heard, (std::vector<std::string>{"enter", "over"}));
    EXPECT_EQ(GetCapture(), nullptr);
    scr.run();
}

TEST_F(DragLoop, RestingPointerStillHearsDragOver) {
    int overs = 0;
    HRESULT nested = S_OK;
    target.onOver = [&] {
        ++overs;
        DWORD effect = 0;
        // The nested call gets its own effect variable, leaving the outer drag's result alone. Its
        // refusal must not disturb the outer drag, which still ends in a move.
        nested = DoDragDrop(&data, &source, DROPEFFECT_MOVE, &effect);  // one drag at a time
    };
    // There is one move and then only time passing, so the repeated overs cannot come from mouse
    // motion. Asking for 3 in five intervals leaves slack for where the first interval starts.
    scr.script().move(b, POINT{20, 20}).advance(5 * kDragOverInterval).call([&] { EXPECT_GE(overs, 3); }).up();
    DWORD effect = 99;
    EXPECT_EQ(drag(DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
    EXPECT_EQ(nested, E_UNEXPECTED);
}

TEST_F(DragLoop, AnImageListDragFollowsThePointer) {
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    HBITMAP strip = CreateBitmap(16, 16, 1, 32, nullptr);
    ImageList_Add(images, strip, nullptr);
    DeleteObject(strip);
    ASSERT_TRUE(ImageList_BeginDrag(images, 0, 4, 6));
    // The list is destroyed before the drag is shown, so the drag image must not depend on it.
    ImageList_Destroy(images);
    ASSERT_TRUE(ImageList_DragEnter(nullptr, 0, 0));
    RECT shown{};
    // The rectangle is read in the middle of the drag, while the image is still on screen.
    scr.script().move(b, POINT{20, 30}).call([&] { GetWindowRect(dragImageWindow(), &shown); }).up();
    DWORD effect = 99;
    EXPECT_EQ(drag(DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
    ImageList_EndDrag();
    POINT expected{20, 30};
    ClientToScreen(b, &expected);
    // The image hangs from its hot spot (4, 6): with the pointer at (20, 30) in B, its top left
    // corner lies at (16, 24) in B, compared here in screen coordinates.
    EXPECT_EQ(shown.left, expected.x - 4);
    EXPECT_EQ(shown.top, expected.y - 6);
}

TEST_F(DragLoop, AScriptEndingInsideTheDragLeavesNothingBehind) {
    scr.script().move(b, POINT{20, 20});  // no release: the script runs dry inside the loop
    DWORD effect = 99;
    // The exception passes out through DoDragDrop, which must give back the capture and its
    // references on the way.
    EXPECT_THROW(drag(DROPEFFECT_MOVE, &effect), HeadlessScriptError);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(data.refs, 0u);
    // The next drag runs as usual.
    target.heard.clear();
    // No new press is needed: the script ended without a release, so the button from SetUp is
    // still down.
    scr.script().move(b, POINT{30, 30}).up();
    EXPECT_EQ(drag(DROPEFFECT_MOVE, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_MOVE);
}

TEST_F(DragLoop, BadCallsAnswerTheirErrors) {
    DWORD effect = 0;
    EXPECT_EQ(DoDragDrop(nullptr, &source, DROPEFFECT_MOVE, &effect), E_INVALIDARG);
    EXPECT_EQ(DoDragDrop(&data, nullptr, DROPEFFECT_MOVE, &effect), E_INVALIDARG);
    EXPECT_EQ(DoDragDrop(&data, &source, DROPEFFECT_MOVE, nullptr), E_INVALIDARG);

    RecordingTarget other;
    struct Case {
        const char* what;
        HWND hwnd;
        IDropTarget* target;
        HRESULT result;
    };
    // The rows use A, which has no target, a handle that belongs to no window, and B, which SetUp
    // has already registered.
    const Case cases[] = {
        {"no target", a, nullptr, E_INVALIDARG},
        {"no window", reinterpret_cast<HWND>(std::uintptr_t(0x7FFF1234)), &other, DRAGDROP_E_INVALIDHWND},
        {"second target", b, &other, DRAGDROP_E_ALREADYREGISTERED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RegisterDragDrop(c.hwnd, c.target), c.result) << c.what;
    EXPECT_EQ(RevokeDragDrop(a), DRAGDROP_E_NOTREGISTERED);
    // A refused registration must not keep a reference to the target.
    EXPECT_EQ(other.refs, 0u);

    // A window destroyed without revoking gives its target back.
    HWND gone =
        CreateWindowEx(0, "DragLoopPane", "", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, frame, nullptr, nullptr, nullptr);
    ASSERT_EQ(RegisterDragDrop(gone, &other), S_OK);
    DestroyWindow(gone);
    HWND again = CreateWindowEx(0, "DragLoopPane", "", WS_CHILD, 0, 0, 5, 5, frame, nullptr, nullptr, nullptr);
    RecordingTarget third;
    // The count of the first target is checked only after this further registration, so its
    // reference may be returned either when the window is destroyed or when the next target is
    // registered.
    ASSERT_EQ(RegisterDragDrop(again, &third), S_OK);
    EXPECT_EQ(other.refs, 0u);
    // The target is a local of this test, so it has to be revoked here; TearDown destroys the
    // frame only after the local is gone.
    RevokeDragDrop(again);
    scr.script().up();
    scr.run();
}

}  // namespace
