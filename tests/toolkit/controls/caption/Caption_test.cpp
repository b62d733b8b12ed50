/*
 * Exercises the caption bar against a live parent window. The tests create captions inside a
 * recording frame, then read back rectangles, shown text, painted pixels and the messages that
 * reached the frame. The popup test goes further: it lends a client window to a caption, lets the
 * popup take it over, moves the focus or presses the pin, and checks where the client ended up.
 * Theme number and gradients live in process-wide managers, so the look test puts them back when
 * it is done.
 */
#include "toolkit/controls/caption/Caption.h"

#include "toolkit/common/color/ColorManager.h"
#include "toolkit/controls/theme/ThemeManager.h"

#include "platform/comctl/button/ButtonMessages.h"
#include "platform/gdi/images/Icons.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <gtest/gtest.h>

#include <vector>

using namespace win;
using namespace VNT;

namespace {

// Stands in for the window that owns a caption. It notes the command and caption messages and
// still passes them to the base class, so normal handling goes on.
class CaptionOwner : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Other traffic, such as painting or focus messages, stays out of the record. That is what
        // lets the tests demand an exact count and look at the first entry.
        if (message == WM_COMMAND || message == CAPTION_PIN || message == CAPTION_POPUP_CLOSE)
            heard.push_back({message, wParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<UINT, WPARAM>> heard;
};

// The screen is declared before the frame, so it exists when the frame window is created and is
// destroyed after it. Swapping the two members would reverse that.
struct Captions {
    Captions() {
        frame.CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr);
    }
    uitest::Screen screen;
    CaptionOwner frame;
};

HICON captionTestIcon() {
    // In a monochrome icon a clear AND bit makes the pixel opaque and a set XOR bit then makes it
    // white, so the whole 16 x 16 square paints solid white. One bit per pixel gives 32 bytes per
    // mask.
    const BYTE and_[16 * 16 / 8] = {};
    BYTE xor_[16 * 16 / 8];
    for (BYTE& b : xor_)
        b = 0xFF;
    return CreateIcon(nullptr, 16, 16, 1, 1, and_, xor_);
}

TEST(Caption, TextRectIconAndCloseButtonGeometry) {
    Captions f;
    const std::string longText(200, 'W');
    // The close button and the icon each take 18 pixels off the right end. With the icon alone the
    // text stops at 200 - 18 = 182; with both it stops at 182 - 18 = 164, which is also where the
    // icon begins.
    const struct {
        DWORD style;
        bool icon;
        int textRight;  // of a text wider than the bar
        int iconLeft;   // -1: no icon
    } cases[] = {{0, false, 200, -1},
                 {0, true, 182, 182},
                 // The icon moves left of the close button, the text with it.
                 {CaptionStyleCloseButton, true, 164, 164}};
    for (const auto& c : cases) {
        CSTCaption caption;
        ASSERT_TRUE(caption.Create(&f.frame, longText.c_str(), c.style, WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 21}, 7));
        if (c.icon)
            caption.ModifyCaptionStyle(0, nullptr, nullptr, captionTestIcon());
        RECT text{};
        caption.GetTextRect(&text);
        EXPECT_EQ(text.right, c.textRight) << c.style << " icon " << c.icon;
        EXPECT_EQ(text.bottom, 21);
        const std::string shown = caption.GetShownText();
        // Guards the substr below: with fewer than three characters the unsigned size() - 3 would
        // wrap around to a huge offset.
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown.substr(shown.size() - 3), "...") << "a long text ends with an ellipsis";
        if (c.iconLeft >= 0) {
            // The test icon is white, 16 x 16, vertically centred.
            UpdateWindow(caption.GetSafeHwnd());
            const PixelBuffer pixels = uitest::Screen::snapshot(caption.GetSafeHwnd());
            // Centred in 21 rows, the icon covers rows 2 to 17, so row 10 runs through it. The two
            // samples together pin its left edge: white 8 columns in, not white one column before
            // it.
            EXPECT_EQ(colorFromPixel(pixels.pixel(c.iconLeft + 8, 10)), RGB(255, 255, 255)) << c.style;
            EXPECT_NE(colorFromPixel(pixels.pixel(c.iconLeft - 1, 10)), RGB(255, 255, 255)) << c.style;
        }
        if (c.style & CaptionStyleCloseButton) {
            RECT button{};
            caption.GetButtonRect(&button);
            // The button spans 182 to 198, leaving 2 pixels to the right edge, and rows 3 to 18,
            // since (21 - 15) / 2 truncates to 3.
            EXPECT_EQ(button.left, 200 - 18);
            EXPECT_EQ(button.right, 198);
            EXPECT_EQ(button.bottom - button.top, 15);
            EXPECT_EQ(button.top, (21 - 15) / 2);
            RECT placed{};
            // The computed rectangle is not enough; the real button window must have the same
            // 16-pixel width.
            caption.m_button.GetWindowRect(&placed);
            EXPECT_EQ(placed.right - placed.left, 16);
        }
    }
    CSTCaption shortOne;
    ASSERT_TRUE(shortOne.Create(&f.frame, "Properties", 0, WS_CHILD | WS_VISIBLE, RECT{0, 30, 200, 51}, 8));
    EXPECT_EQ(shortOne.GetShownText(), "Properties");
    CSTCaption empty;
    ASSERT_TRUE(empty.Create(&f.frame, "", 0, WS_CHILD, RECT{0, 60, 200, 81}, 9));
    RECT none{1, 1, 1, 1};
    empty.GetTextRect(&none);
    EXPECT_EQ(none.right - none.left, 0);

    CSTCaption orphan;
    EXPECT_FALSE(orphan.Create(nullptr, "x", 0, WS_CHILD, RECT{0, 0, 10, 10}, 1)) << "no parent";
    EXPECT_EQ(orphan.GetSafeHwnd(), nullptr);
}

// The flat look fills with the border colour and frames a plain caption
// raised, a text-button caption gets its background inside the border; the
// gradient look fills with gradient 1 (framed) or 4 (a line along the
// bottom). Each gradient is set to one colour so its pixels are exact.
TEST(Caption, FlatAndGradientLooks) {
    Captions f;
    CSTKColorManager& colours = CSTKColorManager::Instance();
    // Gradients 1 and 4 sit at indexes 0 and 3. The copies are taken before the edits because the
    // manager is shared by the whole process.
    const CSTKPaintManagerColorGradient saved1 = colours.m_grcGradients[0], saved4 = colours.m_grcGradients[3];
    const COLORREF g1 = RGB(10, 120, 30), g4 = RGB(30, 10, 120);
    colours.m_grcGradients[0].clrLight.SetCustomValue(g1);
    colours.m_grcGradients[0].clrDark.SetCustomValue(g1);
    colours.m_grcGradients[3].clrLight.SetCustomValue(g4);
    colours.m_grcGradients[3].clrDark.SetCustomValue(g4);
    const COLORREF border = RGB(200, 0, 0), back = RGB(0, 200, 0);
    // Looked up once, before the loop switches themes, so the expected colours are fixed for the
    // four cases.
    const COLORREF light = colours.GetColor(20), dark = colours.GetColor(16), line = colours.GetLunaColor(54);
    // Each case names three samples of a 200 x 21 bar: the corner (0, 0), the last row at (100,
    // 20) and the centre at (100, 10). Edge and fill can therefore be told apart.
    const struct {
        const char* name;
        int theme;
        DWORD style;
        COLORREF topLeft, bottom, middle;
    } cases[] = {
        {"flat, text button", 1, 0, border, border, back},
        {"flat, close button", 1, CaptionStyleCloseButton, light, dark, border},
        {"gradient, text button", 2, 0, line, line, g1},
        {"gradient, close button", 2, CaptionStyleCloseButton, g4, line, g4},
    };
    for (const auto& c : cases) {
        CSTThemeManager::Instance().SetTheme(c.theme);
        CSTCaption caption;
        // The theme is set before the caption is created, and the text is empty so that no glyph
        // can cover the centre sample.
        ASSERT_TRUE(caption.Create(&f.frame, "", c.style, WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 21}, 7));
        caption.SetCaptionColors(border, back, RGB(0, 0, 0));
        caption.ModifyCaptionStyle(2);
        UpdateWindow(caption.GetSafeHwnd());
        const PixelBuffer pixels = uitest::Screen::snapshot(caption.GetSafeHwnd());
        EXPECT_EQ(colorFromPixel(pixels.pixel(0, 0)), c.topLeft) << c.name;
        EXPECT_EQ(colorFromPixel(pixels.pixel(100, 20)), c.bottom) << c.name;
        EXPECT_EQ(colorFromPixel(pixels.pixel(100, 10)), c.middle) << c.name;
    }
    // Later tests expect theme 0 and the original gradients.
    CSTThemeManager::Instance().SetTheme(0);
    colours.m_grcGradients[0] = saved1;
    colours.m_grcGradients[3] = saved4;
}

TEST(Caption, CloseClickGoesToTheOwnerAndUserColoursSurviveAColourChange) {
    Captions f;
    CSTCaption closing, plain;
    ASSERT_TRUE(closing.Create(&f.frame, "Properties", CaptionStyleCloseButton, WS_CHILD | WS_VISIBLE,
                               RECT{0, 0, 200, 21}, 42));
    ASSERT_TRUE(plain.Create(&f.frame, "Plain", 0, WS_CHILD | WS_VISIBLE, RECT{0, 30, 200, 51}, 43));
    // Only one caption gets its colours through SetCaptionColors, which marks them as the user's.
    // The other has its field written directly, which does not count as a choice, so the colour
    // change resets it to the button face.
    closing.SetCaptionColors(RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3));
    plain.m_clrBack = RGB(9, 9, 9);
    closing.SendMessage(WM_SYSCOLORCHANGE);
    plain.SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_EQ(closing.m_clrBack, RGB(2, 2, 2));
    EXPECT_EQ(closing.m_clrText, RGB(3, 3, 3));
    EXPECT_EQ(plain.m_clrBack, GetSysColor(COLOR_BTNFACE)) << "reset without colours of the user's";

    // Sent to the caption itself, as its own button would do. The caption must pass the click on
    // under its own id, 42, in the low word in place of the button's id, with BN_CLICKED kept in
    // the high word.
    closing.SendMessage(WM_COMMAND, MAKEWPARAM(STCaptionButtonId, BN_CLICKED),
                        reinterpret_cast<LPARAM>(closing.m_button.GetSafeHwnd()));
    ASSERT_EQ(f.frame.heard.size(), 1u);
    EXPECT_EQ(f.frame.heard[0].first, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(f.frame.heard[0].second, MAKEWPARAM(42, BN_CLICKED));
}

TEST(Caption, PinPopupClosesWhenTheFocusLeavesItsWindows) {
    Captions f;
    // frame > pane (the client's parent) > client > inner (a window inside
    // the client).
    CWnd pane, client, inner, elsewhere;
    const char* cls = AfxRegisterWndClass(0);
    pane.CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, f.frame.GetSafeHwnd(), nullptr);
    client.CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, 0, 21, 300, 179, pane.GetSafeHwnd(), nullptr);
    inner.CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, 5, 5, 50, 20, client.GetSafeHwnd(), nullptr);
    elsewhere.CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, 310, 0, 50, 20, f.frame.GetSafeHwnd(), nullptr);
    // Focus on the client itself keeps the popup open. A window nested inside the client does not
    // count as the client, so focus there closes the popup just as an unrelated window does.
    const struct {
        const char* what;
        CWnd* focus;
        bool closes;
    } cases[] = {{"the client", &client, false}, {"inside the client", &inner, true}, {"elsewhere", &elsewhere, true}};
    for (const auto& c : cases) {
        CSTCaption caption;
        ASSERT_TRUE(caption.Create(&pane, "Objects", 0, WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 21}, 5));
        // The first argument is the window to be moved into the popup, the second the one that
        // hears the pin and close messages. The button shows from here on even though the caption
        // was created with style 0.
        caption.SetChildWindow(&client, &f.frame);
        EXPECT_EQ(caption.m_nBannerHeight, 21);
        EXPECT_TRUE(caption.m_button.IsWindowVisible());
        // Cleared before the popup opens, so the count of one below also proves that opening sends
        // none of the recorded messages.
        f.frame.heard.clear();
        ASSERT_TRUE(caption.ShowPopupWindow());
        ASSERT_NE(caption.m_pPopup, nullptr);
        EXPECT_EQ(client.GetParent(), caption.m_pPopup) << "the client moved into the popup";
        SetFocus(c.focus->GetSafeHwnd());
        // Moves the scripted clock on and runs the screen, so that a close which waits for a timer
        // or a posted message has happened before the popup pointer is checked.
        f.screen.script().advance(50);
        f.screen.run();
        EXPECT_EQ(caption.m_pPopup == nullptr, c.closes) << c.what;
        if (c.closes) {
            EXPECT_EQ(client.GetParent(), &pane) << c.what << ": back with its parent";
            ASSERT_EQ(f.frame.heard.size(), 1u);
            EXPECT_EQ(f.frame.heard[0].first, CAPTION_POPUP_CLOSE);
        }
        // In the case that stays open this brings the client back to the pane. The next case needs
        // that, as the windows are shared and a new caption borrows the same client.
        caption.KillChildWindow();
        EXPECT_EQ(client.GetParent(), &pane);
    }

    // The pin brings the client back below the caption.
    CSTCaption caption;
    ASSERT_TRUE(caption.Create(&pane, "Objects", 0, WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 21}, 5));
    caption.SetChildWindow(&client, &f.frame);
    ASSERT_TRUE(caption.ShowPopupWindow());
    SetFocus(client.GetSafeHwnd());
    // Cleared after the focus change, so the first entry must come from the pin click.
    f.frame.heard.clear();
    caption.m_pPopup->SendMessage(WM_COMMAND, MAKEWPARAM(STCaptionButtonId, BN_CLICKED), 0);
    f.screen.run();
    EXPECT_EQ(caption.m_pPopup, nullptr);
    EXPECT_EQ(client.GetParent(), &pane);
    RECT r{};
    // GetWindowRect answers in screen coordinates; they are converted to the pane's before the
    // comparison with the caption's height.
    client.GetWindowRect(&r);
    POINT tl{r.left, r.top};
    ScreenToClient(pane.GetSafeHwnd(), &tl);
    EXPECT_EQ(tl.y, 21);
    // Further messages may follow the pin, so the check covers the first one and not the count.
    ASSERT_FALSE(f.frame.heard.empty());
    EXPECT_EQ(f.frame.heard[0].first, CAPTION_PIN);
}

}  // namespace
