// The input method on a real display: a dead key composed with the next key
// reaches the focus window as one finished composition, and the spot the
// method is given follows the composition form, else the caret.
#include "X11Screen.h"

#include "platform/gdi/objects/SysColors.h"
#include "platform/window/Ime.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"

#include <X11/keysym.h>

#include <algorithm>

namespace {

using xt::X11Screen;

// A keycode the server maps to nothing, given one keysym for the test and
// given back to nothing afterwards.
class SpareKey {
public:
    SpareKey(Display* display, KeySym sym) : display_(display) {
        int low = 0, high = 0;
        XDisplayKeycodes(display, &low, &high);
        int perCode = 0;
        KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &perCode);
        for (int code = high; map && code >= low && !code_; --code) {
            const KeySym* syms = map + (code - low) * perCode;
            if (std::all_of(syms, syms + perCode, [](KeySym s) { return s == NoSymbol; }))
                code_ = static_cast<KeyCode>(code);
        }
        if (map)
            XFree(map);
        if (code_) {
            XChangeKeyboardMapping(display, code_, 1, &sym, 1);
            XSync(display, False);
        }
    }
    ~SpareKey() {
        if (!code_)
            return;
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(display_, code_, 1, &none, 1);
        XSync(display_, False);
    }
    KeyCode code() const { return code_; }

private:
    Display* display_;
    KeyCode code_ = 0;
};

TEST_F(X11Screen, ADeadAcuteThenEReachesTheFocusWindowAsOneComposedCharacter) {
    ASSERT_TRUE(win::x11InputMethodOpened()) << "no input method, not even the local one";
    xt::registerClass("X11Ime", win::COLOR_WINDOW);
    const win::HWND top = make(0, "X11Ime", "Compose", win::WS_POPUP | win::WS_VISIBLE, 100, 100, 300, 200);
    win::SetFocus(top);
    ASSERT_TRUE(settleUntil([&] { return hasXFocus(win::x11SurfaceWindow(top)); }));
    SpareKey dead(other, XK_dead_acute);
    ASSERT_NE(dead.code(), 0) << "no spare keycode";
    // The new mapping reaches us with the server's notification.
    const win::DWORD start = win::GetTickCount();
    settleUntil([&] { return win::GetTickCount() - start > 300; });
    log.clear();
    const KeyCode e = XKeysymToKeycode(other, XK_e);
    for (KeyCode code : {dead.code(), e}) {
        XTestFakeKeyEvent(other, code, True, 0);
        XTestFakeKeyEvent(other, code, False, 0);
    }
    XSync(other, False);
    const auto of = [&](win::UINT message) { return log.of(top).only({message}).entries(); };
    EXPECT_TRUE(settleUntil([&] { return !of(win::WM_IME_ENDCOMPOSITION).empty(); }, 10000)) << log.text();
    // One character, whole: WM_IME_CHAR carries é; the window, being
    // narrow, types it as its two UTF-8 bytes; the e alone never arrives.
    const auto imeChars = of(win::WM_IME_CHAR);
    ASSERT_EQ(imeChars.size(), 1u) << log.text();
    EXPECT_EQ(imeChars[0].wParam, 0xE9u);
    std::vector<win::WPARAM> chars;
    for (const auto& m : of(win::WM_CHAR))
        chars.push_back(m.wParam);
    EXPECT_EQ(chars, (std::vector<win::WPARAM>{0xC3, 0xA9})) << log.text();
    const auto composition = of(win::WM_IME_COMPOSITION);
    ASSERT_EQ(composition.size(), 1u);
    EXPECT_EQ(composition[0].lParam, static_cast<win::LPARAM>(win::GCS_RESULTSTR));
    EXPECT_EQ(of(win::WM_IME_STARTCOMPOSITION).size(), 1u);
    char text[8] = {};
    const win::HIMC himc = win::ImmGetContext(top);
    EXPECT_EQ(win::ImmGetCompositionString(himc, win::GCS_RESULTSTR, text, sizeof text), 2);
    win::ImmReleaseContext(top, himc);
    EXPECT_STREQ(text, "\xC3\xA9");
}

// A key outside the layout that types a Latin-1 letter comes as the
// letter's UTF-8 bytes, as a narrow window takes it (the letter's code alone
// would read as the lead byte of a longer character and eat what follows).
TEST_F(X11Screen, AKeyTypingALatinLetterOutsideTheLayoutComesAsItsUtf8Bytes) {
    xt::registerClass("X11Latin", win::COLOR_WINDOW);
    const win::HWND top = make(0, "X11Latin", "Latin", win::WS_POPUP | win::WS_VISIBLE, 100, 100, 300, 200);
    win::SetFocus(top);
    ASSERT_TRUE(settleUntil([&] { return hasXFocus(win::x11SurfaceWindow(top)); }));
    SpareKey letter(other, XK_eacute);
    ASSERT_NE(letter.code(), 0) << "no spare keycode";
    const win::DWORD start = win::GetTickCount();
    settleUntil([&] { return win::GetTickCount() - start > 300; });
    log.clear();
    XTestFakeKeyEvent(other, letter.code(), True, 0);
    XTestFakeKeyEvent(other, letter.code(), False, 0);
    XSync(other, False);
    const auto chars = [&] {
        std::vector<win::WPARAM> out;
        for (const auto& m : log.of(top).only({win::WM_CHAR}).entries())
            out.push_back(m.wParam);
        return out;
    };
    EXPECT_TRUE(settleUntil([&] { return chars().size() >= 2; }, 10000)) << log.text();
    EXPECT_EQ(chars(), (std::vector<win::WPARAM>{0xC3, 0xA9})) << log.text();
    EXPECT_TRUE(log.of(top).only({win::WM_IME_COMPOSITION}).entries().empty());
}

TEST_F(X11Screen, TheCompositionSpotFollowsTheFormElseTheCaretOfTheFocusWindow) {
    ASSERT_TRUE(win::x11InputMethodOpened());
    xt::registerClass("X11ImeSpot", win::COLOR_WINDOW);
    const win::HWND top = make(0, "X11ImeSpot", "Spot", win::WS_POPUP | win::WS_VISIBLE, 100, 100, 300, 200);
    const win::HWND field = make(0, "X11ImeSpot", "", win::WS_CHILD | win::WS_VISIBLE, 10, 20, 200, 30, top);
    ASSERT_TRUE(settleUntil([&] { return win::x11SurfaceWindow(top) != 0; }));
    win::SetFocus(field);
    win::POINT spot{};
    // Neither a form nor a caret: no spot.
    EXPECT_FALSE(win::x11CompositionSpot(top, &spot));
    // The caret's bottom, in the leaf at (-1, -1) of the top-level.
    win::CreateCaret(field, nullptr, 2, 14);
    win::SetCaretPos(3, 4);
    ASSERT_TRUE(win::x11CompositionSpot(top, &spot));
    EXPECT_EQ(spot.x, 10 + 3 + 1);
    EXPECT_EQ(spot.y, 20 + 4 + 14 + 1);
    // A form with a point wins over the caret.
    win::COMPOSITIONFORM form;
    form.dwStyle = win::CFS_POINT;
    form.ptCurrentPos = win::POINT{50, 6};
    const win::HIMC himc = win::ImmGetContext(field);
    win::ImmSetCompositionWindow(himc, &form);
    win::ImmReleaseContext(field, himc);
    ASSERT_TRUE(win::x11CompositionSpot(top, &spot));
    EXPECT_EQ(spot.x, 10 + 50 + 1);
    EXPECT_EQ(spot.y, 20 + 6 + 1);
    win::DestroyCaret();
}

}  // namespace
