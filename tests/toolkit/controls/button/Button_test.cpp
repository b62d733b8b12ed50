#include "toolkit/common/FakeLibraries.h"

#include "toolkit/controls/button/Button.h"

#include "toolkit/controls/button/ButtonTheme.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/images/ImageManagerIcon.h"

#include "platform/comctl/button/ButtonMessages.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <memory>

using namespace win;
using namespace VNT;

namespace {

// Declare this before the buttons of a test, so that they are destroyed while the parent and the
// screen still exist. The screen is declared before the parent because the constructor creates a
// window.
struct Buttons {
    Buttons() {
        parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
    }
    // The theme manager is a single shared instance, so a theme chosen by one test would otherwise
    // carry over into the next.
    ~Buttons() { CSTThemeManager::Instance().SetTheme(0); }
    // Returns success instead of asserting, so that the caller's ASSERT_TRUE ends the test itself
    // and not just this helper.
    bool make(CSTButton& button, const char* text, DWORD style, const RECT& r, UINT id) {
        return button.Create(text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, r, &parent, id) != FALSE;
    }
    uitest::Screen screen;
    CWnd parent;
};

TEST(Button, OwnerDrawIsTheDefaultPushButtonOnlyWhileFocused) {
    Buttons f;
    // The second button is there to take the focus away from the first.
    CSTButton drawn, other;
    ASSERT_TRUE(f.make(drawn, "Drawn", BS_OWNERDRAW, RECT{10, 10, 90, 34}, 1));
    ASSERT_TRUE(f.make(other, "Other", BS_PUSHBUTTON, RECT{100, 10, 180, 34}, 2));
    const struct {
        CWnd* focus;
        LRESULT defPush;
    } cases[] = {{&drawn, DLGC_DEFPUSHBUTTON}, {&other, 0}};
    for (const auto& c : cases) {
        SetFocus(c.focus->GetSafeHwnd());
        // The same button is asked both times; only the focus differs. It reports itself as a
        // button in both cases, but as the default one only while it has the focus.
        const LRESULT code = drawn.SendMessage(WM_GETDLGCODE, 0, 0);
        EXPECT_EQ(code & DLGC_DEFPUSHBUTTON, c.defPush);
        EXPECT_TRUE(code & DLGC_BUTTON);
    }
}

// Images from the toolkit's resources: 9100 has a light-grey mask colour in
// its top-left corner, 9101 is the same picture with alpha.
TEST(Button, ImagesFromResourcesFontAndRegeneratedImages) {
    Buttons f;
    CSTButton button;
    ASSERT_TRUE(f.make(button, "Img", BS_PUSHBUTTON, RECT{10, 10, 90, 34}, 1));
    const struct {
        UINT id;
        SIZE size;
        bool alpha;
    } cases[] = {{9100, SIZE{0, 0}, false}, {9101, SIZE{0, 0}, true}, {9100, SIZE{16, 16}, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(button.SetBitmap(c.size, c.id)) << c.id;
        CSTKImageManagerIcon* icon = button.GetIcon();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->GetIcon().IsAlpha() != FALSE, c.alpha) << c.id;
        EXPECT_GT(button.GetIconSize().cx, 0);
        // With a size of 0 x 0 only a positive width is required; a given size must be kept
        // exactly.
        if (c.size.cx)
            EXPECT_EQ(button.GetIconSize().cx, c.size.cx);
        if (!c.alpha) {
            // The top-left colour is transparent: the background shows.
            CDC screenDC;
            // The DC comes from GetDC, so it is detached again and handed to ReleaseDC below; left
            // attached, the CDC's destructor would delete it.
            screenDC.Attach(GetDC(nullptr));
            CDC memory;
            memory.CreateCompatibleDC(&screenDC);
            CBitmap target;
            target.CreateCompatibleBitmap(&screenDC, 64, 64);
            CBitmap* old = memory.SelectObject(&target);
            const RECT all{0, 0, 64, 64};
            // The fill is an unlikely colour. Finding it unchanged at the top-left corner after
            // drawing shows that the image left that pixel alone.
            memory.FillSolidRect(&all, RGB(1, 2, 3));
            icon->Draw(memory.GetSafeHdc(), POINT{0, 0});
            EXPECT_EQ(GetPixel(memory.GetSafeHdc(), 0, 0), RGB(1, 2, 3)) << c.id;
            // Takes the bitmap out of the memory DC before the two are destroyed, as a selected
            // bitmap can't be deleted.
            memory.SelectObject(old);
            ReleaseDC(nullptr, screenDC.Detach());
        }
    }

    // What cannot be loaded leaves the button as it was.
    CSTKImageManagerIcon* kept = button.GetIcon();
    EXPECT_FALSE(button.SetBitmap(SIZE{0, 0}, 4321));
    EXPECT_FALSE(button.SetIcon(SIZE{16, 16}, 4321u, 0u));
    EXPECT_FALSE(button.SetIcon(SIZE{16, 16}, 4321u, 4322u));
    EXPECT_EQ(button.GetIcon(), kept);

    // Generated images are dropped and made again on use.
    button.SetBitmap(SIZE{0, 0}, 9100);
    // This call makes the disabled image. After the reset, passing FALSE asks for it without
    // making it, so an empty result shows that it was dropped, while the source image stays.
    EXPECT_FALSE(button.GetIcon()->GetDisabledIcon().IsEmpty());
    button.ResetIconImages();
    EXPECT_TRUE(button.GetIcon()->GetDisabledIcon(FALSE).IsEmpty());
    EXPECT_FALSE(button.GetIcon()->GetIcon().IsEmpty());

    CFont first, second;
    LOGFONT lf{};
    lf.lfHeight = -12;
    first.CreateFontIndirect(&lf);
    lf.lfHeight = -20;
    second.CreateFontIndirect(&lf);
    button.SetFontEx(&first);
    CFont* previous = button.SetFontEx(&second);
    ASSERT_NE(previous, nullptr);
    // Compares the font handles and not the CFont objects, so it doesn't matter which wrapper
    // object is returned.
    EXPECT_EQ(previous->GetSafeHandle(), first.GetSafeHandle());
    EXPECT_EQ(reinterpret_cast<HFONT>(button.SendMessage(WM_GETFONT, 0, 0)), second.GetSafeHandle());
}

TEST(Button, LayoutByStyleBits) {
    // Client 100 x 60, icon 16 x 16, margin 4, gap 8.
    const struct {
        const char* name;
        DWORD bits;
        DWORD align;
        int imageX;  // -1: not checked
        bool textBelowImage;
    } cases[] = {
        {"image above, centred", ButtonStyleImageAbove | ButtonStyleFlat, BS_CENTER, (100 - 16) / 2, true},
        {"image above, left", ButtonStyleImageAbove | ButtonStyleFlat, BS_LEFT, 4, true},
        {"image above, right", ButtonStyleImageAbove | ButtonStyleFlat, BS_RIGHT, 100 - 16 - 4, true},
        {"image left", ButtonStyleFlat, BS_LEFT, 4, false},
    };
    for (const auto& c : cases) {
        // A new parent and button for each case, so no style bits or theme are left from the one
        // before.
        Buttons f;
        CSTButton button;
        ASSERT_TRUE(f.make(button, "Go", c.align, RECT{0, 0, 100, 60}, 3));
        button.SetButtonStyleBits(c.bits);
        button.SetIcon(SIZE{16, 16}, new CSTKImageManagerIcon(0, 16, 16));
        // Fetched after the style bits are set, because bits other than 0 can give the button a
        // theme of its own.
        CSTButtonTheme* theme = button.GetTheme();
        ASSERT_NE(theme, nullptr);
        CDC dc;
        dc.Attach(GetDC(button.GetSafeHwnd()));
        const RECT client{0, 0, 100, 60};
        const POINT image = theme->CalcImagePos(&dc, client, TRUE, &button);
        SIZE text{0, 0};
        // Measures the text so that the expected rows follow the font's real height.
        GetTextExtentPoint32(dc.GetSafeHdc(), "Go", 2, &text);
        ReleaseDC(button.GetSafeHwnd(), dc.Detach());
        const POINT at = theme->CalcTextPos(RECT{2, 0, 98, 60}, text, &button);
        EXPECT_EQ(image.x, c.imageX) << c.name;
        if (c.textBelowImage) {
            // Half the gap on each side of the middle.
            EXPECT_EQ(image.y, (60 - 16) / 2 - (text.cy / 2 + 4)) << c.name;
            // With a text height of 16 the image starts at 22 - 12 = 10 and ends before row 26;
            // the text starts at 22 + 12 = 34, which leaves the gap of 8 between them.
            EXPECT_EQ(at.y, (60 - text.cy) / 2 + 8 + 4) << c.name;
        } else {
            // Margin, image width and gap add up to 28, counted from the client's edge and not
            // from the text rectangle, which starts at 2.
            EXPECT_EQ(at.x, 4 + 8 + 16) << c.name;
            EXPECT_EQ(image.y, (60 - 16) / 2) << c.name;
        }
    }
}

TEST(Button, StyleBitsAndApplicationThemes) {
    Buttons f;
    // One button follows the application's theme; the other gets its own through a style bit and
    // must keep it when the application's theme changes.
    CSTButton shared, privateXp;
    ASSERT_TRUE(f.make(shared, "A", 0, RECT{0, 0, 50, 20}, 4));
    ASSERT_TRUE(f.make(privateXp, "B", 0, RECT{0, 30, 50, 50}, 5));
    CSTButtonTheme* before = shared.GetTheme();
    shared.SetButtonStyleBits(0);
    EXPECT_EQ(shared.GetTheme(), before);  // 0 keeps the theme
    privateXp.SetButtonStyleBits(ButtonStyleOfficeXP);
    EXPECT_EQ(privateXp.GetTheme()->m_nThemeKind, 1);
    CSTThemeManager::Instance().SetTheme(2);
    // The theme is asked for again, since the pointer taken before the switch may no longer be the
    // current one.
    EXPECT_EQ(shared.GetTheme()->m_nThemeKind, 2);
    EXPECT_EQ(privateXp.GetTheme()->m_nThemeKind, 1);
    EXPECT_EQ(dynamic_cast<CSTButtonThemeOffice2003*>(privateXp.GetTheme()), nullptr);
}

TEST(Button, DisabledTextColourPerKind) {
    const struct {
        int theme;
        COLORREF expected;
    } cases[] = {
        {0, CSTKColorManager::Instance().GetColor(17)},
        {1, GetSysColor(COLOR_GRAYTEXT)},
        {2, GetSysColor(COLOR_GRAYTEXT)},
    };
    for (const auto& c : cases) {
        Buttons f;
        // The theme is chosen before the button is created, and the fixture sets it back to 0 at
        // the end of each pass.
        CSTThemeManager::Instance().SetTheme(c.theme);
        CSTButton button;
        ASSERT_TRUE(f.make(button, "Off", 0, RECT{0, 0, 50, 20}, 6));
        EXPECT_EQ(button.GetTheme()->GetTextColor(ODS_DISABLED, &button), c.expected) << c.theme;
    }
}

TEST(Button, PaintsItsFaceAndFollowsThePushedState) {
    Buttons f;
    CSTButton button;
    // The empty text keeps the centre pixel, read below, free of anything but the face.
    ASSERT_TRUE(f.make(button, "", 0, RECT{0, 0, 40, 20}, 7));
    button.SetButtonStyleBits(ButtonStyleSemiFlat);
    button.SetColors(RGB(40, 200, 40), RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0));
    // Paints at once; otherwise the snapshot could be taken before the button has drawn itself.
    UpdateWindow(button.GetSafeHwnd());
    const PixelBuffer pixels = uitest::Screen::snapshot(button.GetSafeHwnd());
    // Pixels and COLORREFs order red and blue differently, but both are 40 here, so the values can
    // be compared directly.
    EXPECT_EQ(pixels.pixel(20, 10), RGB(40, 200, 40));
    // Sets the pushed state without a click, so no mouse input or capture is involved.
    button.SendMessage(BM_SETSTATE, TRUE, 0);
    EXPECT_TRUE(button.IsPushed());
    EXPECT_TRUE(IsWindowVisible(button.GetSafeHwnd()));
}

// A stand-in visual-style library: its push button fills the rectangle in
// a colour of the state and answers a text colour of the state; its
// drawing can be made to fail.
int themedState = 0;
bool themedDrawFails = false;
// Gives each state its own red, from 10 for state 1 to 50 for state 5. The blue of 200 keeps all
// five apart from the classic face used in the test.
COLORREF themedFace(int state) { return RGB(10 * state, 60, 200); }
COLORREF themedText(int state) { return RGB(5, 5 * state, 5); }
HTHEME openButtonTheme(HWND, const char*) {
    // Only the address matters: it is a handle that isn't null, and the functions below never look
    // behind it.
    static int handle;
    return &handle;
}
HRESULT closeButtonTheme(HTHEME) { return S_OK; }
BOOL buttonAppThemed() { return TRUE; }
HRESULT drawButtonTheme(HTHEME, HDC dc, int part, int state, const RECT* rect, const RECT*) {
    // Recorded before the failure check, so a refused drawing is noted as well. A part other than
    // the push button is stored as -1, which matches no expected state.
    themedState = part == 1 ? state : -1;
    if (themedDrawFails)
        return E_FAIL;
    CDC::FromHandle(dc)->FillSolidRect(rect, themedFace(state));
    return S_OK;
}
HRESULT buttonThemeColor(HTHEME, int part, int state, int property, COLORREF* color) {
    // Answers for a single part and property; any other request fails and leaves the colour
    // untouched.
    if (part != 1 || property != 3803)
        return E_FAIL;
    *color = themedText(state);
    return S_OK;
}

// The push-button state by what the button shows; without the style bit,
// without the library or when its drawing fails the classic face shows.
TEST(Button, VisualStyleBackgroundByStateElseTheClassicFace) {
    enum Setup { plain, disabled, pushed, hot, defaulted };
    const struct {
        const char* name;
        bool library;
        bool drawFails;
        DWORD bits;
        Setup setup;
        int state;  // 0: the classic face
    } cases[] = {
        {"normal", true, false, ButtonStyleWinTheme, plain, 1},
        {"hot", true, false, ButtonStyleWinTheme, hot, 2},
        {"pushed", true, false, ButtonStyleWinTheme, pushed, 3},
        {"disabled", true, false, ButtonStyleWinTheme, disabled, 4},
        {"default button", true, false, ButtonStyleWinTheme, defaulted, 5},
        {"without the bit", true, false, ButtonStyleFocusRect, plain, 0},
        {"drawing fails", true, true, ButtonStyleWinTheme, plain, 0},
        {"no library", false, false, ButtonStyleWinTheme, plain, 0},
    };
    const COLORREF face = RGB(40, 200, 40);
    for (const auto& c : cases) {
        std::unique_ptr<tk::FakeLibraries> fake;
        if (c.library) {
            fake = std::make_unique<tk::FakeLibraries>();
            fake->add("uxtheme.dll", "OpenThemeData", &openButtonTheme);
            fake->add("uxtheme.dll", "CloseThemeData", &closeButtonTheme);
            fake->add("uxtheme.dll", "IsAppThemed", &buttonAppThemed);
            fake->add("uxtheme.dll", "DrawThemeBackground", &drawButtonTheme);
            fake->add("uxtheme.dll", "GetThemeColor", &buttonThemeColor);
            fake->add("uxtheme.dll");
        }
        // Cleared for each case, so that a state recorded by the case before can't pass for this
        // one's.
        themedState = 0;
        themedDrawFails = c.drawFails;
        {
            Buttons f;
            CSTButton button;
            ASSERT_TRUE(
                f.make(button, "", c.setup == defaulted ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, RECT{0, 0, 40, 20}, 9));
            // A private default theme (the flat bit), gone with the button.
            button.SetButtonStyleBits(c.bits | ButtonStyleFlat);
            button.SetColors(face, RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0));
            if (c.setup == disabled)
                EnableWindow(button.GetSafeHwnd(), FALSE);
            if (c.setup == pushed)
                button.SendMessage(BM_SETSTATE, TRUE, 0);
            // The message is sent straight to the button with a point inside its 40 x 20 area,
            // which makes it hot without moving the pointer.
            if (c.setup == hot)
                button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
            UpdateWindow(button.GetSafeHwnd());
            const PixelBuffer pixels = uitest::Screen::snapshot(button.GetSafeHwnd());
            // Hot and default buttons pass 0 here, yet the text colours of states 2 and 5 are
            // expected, so the theme has to work those out from the button itself.
            const UINT drawState = c.setup == disabled ? ODS_DISABLED : c.setup == pushed ? ODS_SELECTED : 0;
            // This depends on the library and the style bit alone: it is also true in the case
            // where drawing fails and the classic face shows.
            EXPECT_EQ(button.GetTheme()->UsesWinTheme(&button) != FALSE, c.library && (c.bits & ButtonStyleWinTheme))
                << c.name;
            if (c.state) {
                EXPECT_EQ(themedState, c.state) << c.name;
                // For the pushed button this is state 3, so the centre must be RGB(30, 60, 200).
                EXPECT_EQ(colorFromPixel(pixels.pixel(20, 10)), themedFace(c.state)) << c.name;
                EXPECT_EQ(button.GetTheme()->GetTextColor(drawState, &button), themedText(c.state)) << c.name;
                EXPECT_TRUE(button.GetTheme()->IsHotTrackStyle(&button)) << c.name;
            } else {
                EXPECT_EQ(colorFromPixel(pixels.pixel(20, 10)), face) << c.name;
                // A failed drawing doesn't stop the library from giving colours, so the text is
                // then still the themed RGB(5, 5, 5) on the classic face; in the other two cases
                // it is the black set above.
                EXPECT_EQ(button.GetTheme()->GetTextColor(drawState, &button),
                          c.drawFails ? themedText(1) : RGB(0, 0, 0))
                    << c.name;
            }
        }
    }
    themedDrawFails = false;
}

}  // namespace
