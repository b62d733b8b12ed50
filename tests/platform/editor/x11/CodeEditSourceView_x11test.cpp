// The code editor on the X11 screen: its document shows in a source view
// in a GTK plug inside the editor's island. The messages keep answering
// from the document and the view follows them; what the user types in the
// view (XTest keys) reaches the document and the parent's notifications;
// keys the view does not take come back to the program's queue.
#include "X11Screen.h"
#include "support/FoldMarginSetup.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/editor/CodeEditWindow.h"
#include "platform/window/Input.h"
#include "platform/window/RawInput.h"
#include "platform/window/WindowConstants.h"

#include <X11/keysym.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace win;

struct Heard {
    std::vector<UINT> notifications;
    std::vector<int> modifications;  // CE_MOD_* of CEN_MODIFIED
    std::vector<int> charsAdded;
    std::vector<std::pair<int, long>> marginClicks;  // margin, position
};

Heard*& heard() {
    static Heard* h = nullptr;
    return h;
}

LRESULT parentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (Heard* r = heard(); r && m == WM_NOTIFY) {
        const auto* n = reinterpret_cast<const CodeEditNotification*>(l);
        r->notifications.push_back(n->nmhdr.code);
        if (n->nmhdr.code == CEN_MODIFIED)
            r->modifications.push_back(n->modificationType);
        if (n->nmhdr.code == CEN_CHARADDED)
            r->charsAdded.push_back(n->ch);
        if (n->nmhdr.code == CEN_MARGINCLICK)
            r->marginClicks.emplace_back(n->margin, static_cast<long>(n->position));
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

class CodeEditSourceView : public xt::X11Screen {
protected:
    void SetUp() override {
        X11Screen::SetUp();
        RegisterControlClasses();
        RegisterCodeEditClass();
        WNDCLASS wc{};
        wc.lpfnWndProc = parentProc;
        wc.lpszClassName = "CodeEditX11Parent";
        RegisterClass(&wc);
        heard() = &record;
        top = make(0, "CodeEditX11Parent", "Editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 500, 360);
        edit = make(0, kCodeEditClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 480, 320, top);
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(settleUntil([&] { return shown(nullptr); })) << "the window paints itself: no source view";
        sendText(CE_SETTEXT, 0, "print(\"hi\")\nlocal x = 1\n");
        SetFocus(edit);
        const bool focused = settleUntil([&] { return hasXFocus(x11IslandWindow(edit)); });
        ASSERT_TRUE(focused) << "the plug never took the focus";
        record = Heard{};
    }
    void TearDown() override {
        heard() = nullptr;
        X11Screen::TearDown();
    }

    LRESULT send(UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessage(edit, m, w, l); }
    LRESULT sendText(UINT m, WPARAM w, const char* text) { return send(m, w, reinterpret_cast<LPARAM>(text)); }
    std::string text() {
        std::string t(static_cast<std::size_t>(send(CE_GETTEXTLENGTH)) + 1, '\0');
        send(CE_GETTEXT, t.size(), reinterpret_cast<LPARAM>(&t[0]));
        t.resize(t.size() - 1);
        return t;
    }
    bool shown(std::string* out) { return codeEditShownText(edit, out); }
    std::string shownNow() {
        std::string s;
        shown(&s);
        return s;
    }
    // Dispatches until the view holds what the document holds.
    bool viewFollows() {
        return settleUntil([&] { return shownNow() == text(); }, 10000);
    }

    void key(KeySym sym, bool control = false) {
        const KeyCode ctrl = XKeysymToKeycode(other, XK_Control_L);
        if (control)
            XTestFakeKeyEvent(other, ctrl, True, 0);
        XTestFakeKeyEvent(other, XKeysymToKeycode(other, sym), True, 0);
        XTestFakeKeyEvent(other, XKeysymToKeycode(other, sym), False, 0);
        if (control)
            XTestFakeKeyEvent(other, ctrl, False, 0);
        XSync(other, False);
    }
    int heardCount(UINT code) const {
        int n = 0;
        for (UINT c : record.notifications)
            n += c == code;
        return n;
    }

    // Each pixel of the editor's client area on the screen from `left` to
    // `right`, as 0x00RRGGBB with its client coordinates.
    void eachPixel(int left, int right, const std::function<void(int x, int y, std::uint32_t pixel)>& visit) {
        POINT origin{0, 0};
        ClientToScreen(edit, &origin);
        RECT rc{};
        GetClientRect(edit, &rc);
        XImage* image = XGetImage(other, DefaultRootWindow(other), origin.x + left, origin.y,
                                  static_cast<unsigned>(std::min<int>(right, rc.right) - left),
                                  static_cast<unsigned>(rc.bottom), AllPlanes, ZPixmap);
        if (!image)
            return;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                visit(left + x, y, static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
        XDestroyImage(image);
    }
    // Pixels of the editor's area on the screen that satisfy the test.
    int pixelsWhere(const std::function<bool(std::uint32_t)>& test, int left, int right) {
        int n = 0;
        eachPixel(left, right, [&](int, int, std::uint32_t p) { n += test(p); });
        return n;
    }

    Heard record;
    HWND top = nullptr;
    HWND edit = nullptr;
};

// The view follows each message that changes the document, and every
// message answers from the document as on any screen.
TEST_F(CodeEditSourceView, MessagesChangeTheViewAndAnswerFromTheDocument) {
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"set text", [&] { sendText(CE_SETTEXT, 0, "a = 1\nb = 2\n"); }, "a = 1\nb = 2\n"},
        {"replace the selection",
         [&] {
             send(CE_SETSEL, 0, 1);
             sendText(CE_REPLACESEL, 0, "alpha");
         },
         "alpha = 1\nb = 2\n"},
        {"add text at the caret",
         [&] {
             send(CE_GOTOPOS, 5);
             sendText(CE_ADDTEXT, 3, "Xyz");
         },
         "alphaXyz = 1\nb = 2\n"},
        {"undo", [&] { send(CE_UNDO); }, "alpha = 1\nb = 2\n"},
        {"redo", [&] { send(CE_REDO); }, "alphaXyz = 1\nb = 2\n"},
        {"a byte that is not UTF-8 stays as given", [&] { sendText(CE_SETTEXT, 0, "s = \"\xff\"\n"); },
         "s = \"\xff\"\n"},
        {"clear all", [&] { send(CE_CLEARALL); }, ""},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_EQ(text(), c.text) << c.what;
        drain();
        const std::string expectedShown = std::string(c.text) == "s = \"\xff\"\n" ? "s = \"\xEF\xBF\xBD\"\n" : c.text;
        EXPECT_TRUE(settleUntil([&] { return shownNow() == expectedShown; }, 10000))
            << c.what << ": the view shows \"" << shownNow() << "\"";
    }
    sendText(CE_SETTEXT, 0, "one two three");
    send(CE_SETSEL, 4, 7);
    EXPECT_EQ(send(CE_GETSELECTIONSTART), 4);
    EXPECT_EQ(send(CE_GETSELECTIONEND), 7);
    char selected[16] = {};
    send(CE_GETSELTEXT, 0, reinterpret_cast<LPARAM>(selected));
    EXPECT_STREQ(selected, "two");
}

// Typing in the view changes the document through the same notifications
// as the window's own keys: modified, char added, the save point left;
// the buffer's undo manager is the document's history.
TEST_F(CodeEditSourceView, TypedKeysReachTheDocumentAndItsNotifications) {
    send(CE_SETSAVEPOINT);
    send(CE_EMPTYUNDOBUFFER);
    send(CE_GOTOPOS, 0);
    drain();
    record = Heard{};
    key(XK_z);
    key(XK_z);
    ASSERT_TRUE(settleUntil([&] { return text() == "zzprint(\"hi\")\nlocal x = 1\n"; }, 10000)) << text();
    EXPECT_EQ(shownNow(), text());
    EXPECT_EQ(heardCount(CEN_MODIFIED), 2);
    EXPECT_EQ(record.modifications, (std::vector<int>{CE_MOD_INSERTTEXT, CE_MOD_INSERTTEXT}));
    EXPECT_EQ(record.charsAdded, (std::vector<int>{'z', 'z'}));
    EXPECT_EQ(heardCount(CEN_SAVEPOINTLEFT), 1);
    EXPECT_EQ(send(CE_GETMODIFY), 1);
    EXPECT_EQ(send(CE_GETCURRENTPOS), 2) << "the caret follows the typing";

    // Ctrl+Z in the view: the two typed characters are one step.
    key(XK_z, true);
    ASSERT_TRUE(settleUntil([&] { return text() == "print(\"hi\")\nlocal x = 1\n"; }, 10000)) << text();
    EXPECT_TRUE(viewFollows());
    EXPECT_EQ(heardCount(CEN_SAVEPOINTREACHED), 1);
    EXPECT_EQ(send(CE_GETMODIFY), 0);
    EXPECT_EQ(send(CE_CANREDO), 1);

    // A selection made by a message is replaced by the next typed key.
    send(CE_SETSEL, 0, 5);
    drain();
    key(XK_q);
    ASSERT_TRUE(settleUntil([&] { return text() == "q(\"hi\")\nlocal x = 1\n"; }, 10000)) << text();
    EXPECT_TRUE(viewFollows());
    send(CE_UNDO);
    EXPECT_EQ(text(), "print(\"hi\")\nlocal x = 1\n") << "the typed key over a selection undoes as one step";
    EXPECT_TRUE(viewFollows());
}

// A read-only document refuses typing and editing messages, and says so.
TEST_F(CodeEditSourceView, ReadOnlyRefusesTypingAndMessages) {
    send(CE_SETREADONLY, 1);
    drain();
    record = Heard{};
    key(XK_k);
    key(XK_BackSpace);
    EXPECT_TRUE(settleUntil([&] { return heardCount(CEN_MODIFYATTEMPTRO) >= 1; }, 10000));
    EXPECT_EQ(text(), "print(\"hi\")\nlocal x = 1\n");
    EXPECT_EQ(shownNow(), text());
    EXPECT_EQ(sendText(CE_SETTEXT, 0, "gone"), 0);
    EXPECT_EQ(text(), "print(\"hi\")\nlocal x = 1\n");
    EXPECT_EQ(heardCount(CEN_MODIFIED), 0);
    send(CE_SETREADONLY, 0);
    drain();
    key(XK_k);
    EXPECT_TRUE(settleUntil([&] { return text() == "kprint(\"hi\")\nlocal x = 1\n"; }, 10000)) << text();
}

// Keys the view does not take reach the program's queue; keys from the
// queue reach the document.
TEST_F(CodeEditSourceView, KeysTheViewDoesNotTakeComeBackToTheQueue) {
    // The program's shortcuts: F3, Ctrl+F, Ctrl+H, Ctrl+S.
    struct Shortcut {
        KeySym sym;
        bool control;
        WPARAM vk;
    };
    for (const Shortcut& k : {Shortcut{XK_F3, false, static_cast<WPARAM>(VK_F1 + 2)}, Shortcut{XK_f, true, 'F'},
                              Shortcut{XK_h, true, 'H'}, Shortcut{XK_s, true, 'S'}}) {
        log.clear();
        key(k.sym, k.control);
        EXPECT_TRUE(settleUntil(
            [&] {
                bool down = false, control = false;
                for (const uitest::LoggedMessage& m : log.of(edit).only({WM_KEYDOWN}).entries()) {
                    control = control || m.wParam == static_cast<WPARAM>(VK_CONTROL);
                    down = down || m.wParam == k.vk;
                }
                return down && control == k.control;
            },
            10000))
            << "key " << k.vk << "\n"
            << log.text();
    }
    EXPECT_EQ(text(), "print(\"hi\")\nlocal x = 1\n");

    // Input the program injects into its own queue edits the document,
    // and the view follows.
    send(CE_GOTOPOS, 0);
    RawInput typed;
    typed.kind = RawInput::Kind::Char;
    typed.character = 'w';
    injectInput(typed);
    EXPECT_TRUE(settleUntil([&] { return text() == "wprint(\"hi\")\nlocal x = 1\n"; }, 10000)) << text();
    EXPECT_TRUE(viewFollows());
}

// The styles set by messages colour the view through its scheme, the
// markers show in margin 1 and the line numbers in margin 0.
TEST_F(CodeEditSourceView, StylesMarkersAndMargins) {
    sendText(CE_SETKEYWORDS, 0, "and do end false for function if local nil not or return then true while");
    send(CE_SETLEXER, CE_LEXER_LUA);
    send(CE_STYLESETFORE, CE_STYLE_DEFAULT, 0x000000);
    send(CE_STYLESETBACK, CE_STYLE_DEFAULT, 0xFFFFFF);
    send(CE_STYLECLEARALL);
    send(CE_STYLESETFORE, 6, 0xFF00FF);   // strings magenta
    send(CE_STYLESETFORE, 5, 0x00C000);   // keywords green (0x00BBGGRR)
    send(CE_STYLESETFORE, 4, 0xC0C000);   // numbers #00c0c0
    send(CE_STYLESETFORE, 10, 0x0080FF);  // operators #ff8000
    send(CE_SETMARGINWIDTHN, 0, 32);
    send(CE_MARKERDEFINE, 3, CE_MARK_CIRCLE);
    send(CE_MARKERSETBACK, 3, 0x0000FF);  // red
    EXPECT_EQ(send(CE_MARKERADD, 1, 3), 2);
    EXPECT_EQ(send(CE_MARKERGET, 1), 1 << 3);
    send(CE_SETSEL, 0, 0);
    const auto magenta = [](std::uint32_t p) { return xt::near(p, 0xFF00FF, 40); };
    const auto green = [](std::uint32_t p) { return xt::near(p, 0x00C000, 40); };
    const auto red = [](std::uint32_t p) { return xt::near(p, 0xFF0000, 40); };
    const auto teal = [](std::uint32_t p) { return xt::near(p, 0x00C0C0, 40); };
    const auto orange = [](std::uint32_t p) { return xt::near(p, 0xFF8000, 40); };
    EXPECT_TRUE(settleUntil([&] { return pixelsWhere(magenta, 0, 480) > 5; }, 10000)) << "no string colour";
    EXPECT_TRUE(settleUntil([&] { return pixelsWhere(green, 0, 480) > 5; }, 10000)) << "no keyword colour";
    EXPECT_TRUE(settleUntil([&] { return pixelsWhere(teal, 0, 480) > 3; }, 10000)) << "no number colour";
    EXPECT_TRUE(settleUntil([&] { return pixelsWhere(orange, 0, 480) > 3; }, 10000)) << "no operator colour";
    EXPECT_TRUE(settleUntil([&] { return pixelsWhere(red, 0, 60) > 5; }, 10000)) << "no marker in the margin";
    send(CE_MARKERDELETE, 1, 3);
    EXPECT_TRUE(settleUntil([&] { return pixelsWhere(red, 0, 60) == 0; }, 10000)) << "the marker stays";
    EXPECT_EQ(send(CE_GETMARGINWIDTHN, 0), 32);
}

// The view's geometry answers the position queries: the string's pixels
// lie where CE_POINTXFROMPOSITION and CE_POINTYFROMPOSITION put it, on the
// line the model counts (a lone carriage return breaks a line in both),
// and a click on that line's number is the margin click of margin 0 with
// the model's line start.
TEST_F(CodeEditSourceView, GeometryLineNumbersAndMarginClicksFollowTheModel) {
    send(CE_SETLEXER, CE_LEXER_LUA);
    send(CE_STYLESETFORE, CE_STYLE_DEFAULT, 0x000000);
    send(CE_STYLECLEARALL);
    send(CE_STYLESETFORE, 6, 0xFF00FF);  // strings magenta
    send(CE_SETMARGINWIDTHN, 0, 32);
    send(CE_SETMARGINSENSITIVEN, 0, 1);
    sendText(CE_SETTEXT, 0, "a\rb\r\nc\nd = \"mmmm\"");
    ASSERT_EQ(send(CE_LINEFROMPOSITION, 7), 3);
    const auto magenta = [](std::uint32_t p) { return xt::near(p, 0xFF00FF, 60); };
    ASSERT_TRUE(settleUntil([&] { return pixelsWhere(magenta, 0, 480) > 5; }, 10000)) << "no string colour";
    drain();

    // The string's box by the queries, in client coordinates.
    const int left = static_cast<int>(send(CE_POINTXFROMPOSITION, 0, 11));
    const int right = static_cast<int>(send(CE_POINTXFROMPOSITION, 0, 17));
    const int top = static_cast<int>(send(CE_POINTYFROMPOSITION, 0, 11));
    const int lineTop = static_cast<int>(send(CE_POINTYFROMPOSITION, 0, 7));
    const int rowAbove = static_cast<int>(send(CE_POINTYFROMPOSITION, 0, 5));
    EXPECT_EQ(top, lineTop);
    ASSERT_GT(top, rowAbove) << "line 3 lies below line 2";
    const int rowHeight = top - rowAbove;
    EXPECT_GE(left, 32) << "the text starts after the line numbers";
    EXPECT_GT(right, left);
    // Every magenta pixel lies inside that box.
    int inside = 0, outside = 0;
    eachPixel(0, 480, [&](int x, int y, std::uint32_t p) {
        if (magenta(p))
            (x >= left - 1 && x <= right + 1 && y >= top && y < top + rowHeight ? inside : outside)++;
    });
    EXPECT_GT(inside, 5);
    EXPECT_EQ(outside, 0) << "the string is drawn elsewhere than the queries say";

    // A click on the fourth number.
    POINT origin{0, 0};
    ClientToScreen(edit, &origin);
    record = Heard{};
    click(origin.x + 10, origin.y + top + rowHeight / 2);
    ASSERT_TRUE(settleUntil([&] { return !record.marginClicks.empty(); }, 10000)) << "no margin click";
    EXPECT_EQ(record.marginClicks.front(), (std::pair<int, long>{0, 7}));
}

// The fold margin draws the tree: a line down through a fold's lines and a
// corner at its end, in the fold markers' background colour.
TEST_F(CodeEditSourceView, FoldMarginDrawsTheTreeLines) {
    send(CE_SETLEXER, CE_LEXER_LUA);
    sendText(CE_SETPROPERTY, reinterpret_cast<WPARAM>("fold"), "1");
    testing_support::showOnlyTheFoldMargin([&](UINT m, WPARAM w, LPARAM l) { send(m, w, l); }, 0x0000FF);
    send(CE_MARKERDEFINE, CE_MARKNUM_FOLDEROPEN, CE_MARK_MINUS);
    send(CE_MARKERSETBACK, CE_MARKNUM_FOLDEROPEN, 0xFF0000);  // blue
    sendText(CE_SETTEXT, 0, "function f()\n  a()\n  b()\nend\nx = 1\n");
    const auto red = [](std::uint32_t p) { return xt::near(p, 0xFF0000, 40); };
    const auto blue = [](std::uint32_t p) { return xt::near(p, 0x0000FF, 40); };
    ASSERT_TRUE(settleUntil([&] { return pixelsWhere(blue, 0, 40) > 10; }, 10000)) << "no folder box";
    drain();
    const int row1 = static_cast<int>(send(CE_POINTYFROMPOSITION, 0, 13));
    const int row4 = static_cast<int>(send(CE_POINTYFROMPOSITION, 0, static_cast<LPARAM>(text().find("x = 1"))));
    ASSERT_GT(row4, row1);
    // Red runs down the margin from line 1 to the corner on line 3.
    std::vector<bool> redRow(320, false);
    eachPixel(0, 40, [&](int, int y, std::uint32_t p) {
        if (red(p) && y < 320)
            redRow[static_cast<std::size_t>(y)] = true;
    });
    int redRows = 0, redAfter = 0;
    for (int y = 0; y < 320; ++y) {
        redRows += redRow[static_cast<std::size_t>(y)] && y >= row1 && y < row4;
        redAfter += redRow[static_cast<std::size_t>(y)] && y >= row4;
    }
    EXPECT_GE(redRows, (row4 - row1) * 3 / 4) << "the fold's line is not drawn down its lines";
    EXPECT_EQ(redAfter, 0);

    // Contracted, the fold's lines take no rows: the line after it comes
    // right under the header.
    send(CE_TOGGLEFOLD, 0);
    const auto afterFold = [&] { return send(CE_POINTYFROMPOSITION, 0, static_cast<LPARAM>(text().find("x = 1"))); };
    EXPECT_TRUE(settleUntil([&] { return afterFold() == row1; }, 10000))
        << "the line after the fold is at " << afterFold() << ", the header's next row at " << row1;
}

}  // namespace
