// The rich-edit classes on EDIT: loading registers them, the event mask
// gates EN_CHANGE, and the default format and background colour the text.
#include "platform/comctl/ControlTest.h"

#include "platform/comctl/edit/EditMessages.h"
#include "platform/gdi/Gdi.h"
#include "platform/window/Modules.h"
#include "platform/window/PixelBuffer.h"

using namespace win;

namespace {

// Makes rich-edit windows by class name and checks how they differ from a plain edit. Creation
// depends on the library load that registers the class, so it comes first in rich(). After that
// the tests talk to the window through messages and script input, and read the parent's recorded
// commands or the pixels drawn.
class RichEdit : public ctltest::ControlTest {
protected:
    HWND rich(const char* cls = "RichEdit20A", const char* initial = "") {
        // RICHEDIT is registered by the older library and the other class by the newer one, so the
        // name decides which to load.
        EXPECT_NE(LoadLibrary(std::string(cls) == "RICHEDIT" ? "RICHED32.DLL" : "RICHED20.DLL"), nullptr);
        return make(cls, ES_AUTOHSCROLL, RECT{10, 10, 210, 40}, 200, initial);
    }
};

TEST_F(RichEdit, LoadingTheLibrariesRegistersTheClassesAndOnlyTheNewerOffersTextServices) {
    struct Case {
        const char* library;
        const char* cls;
        bool services;
    };
    // The library names vary in letter case and one lacks its extension; both must still find the
    // module.
    for (const Case& c : {Case{"riched20.dll", "RichEdit20A", true}, Case{"RICHED32", "RICHEDIT", false}}) {
        HMODULE module = LoadLibrary(c.library);
        ASSERT_NE(module, nullptr) << c.library;
        EXPECT_EQ(GetProcAddress(module, "CreateTextServices") != nullptr, c.services) << c.library;
        // A name that is not exported must give null, which shows that the lookup does not answer
        // yes to everything.
        EXPECT_EQ(GetProcAddress(module, "CreateTextEditor"), nullptr) << c.library;
        WNDCLASS wc;
        EXPECT_TRUE(GetClassInfo(nullptr, c.cls, &wc)) << c.cls;
        EXPECT_EQ(GetModuleHandle(c.library), module);
        EXPECT_TRUE(FreeLibrary(module));
    }
    EXPECT_EQ(LoadLibrary("RICHED99.DLL"), nullptr);
}

TEST_F(RichEdit, ChangesReachTheParentOnlyOnceTheEventMaskAsks) {
    for (const char* cls : {"RichEdit20A", "RICHEDIT"}) {
        parent.commands.clear();
        HWND h = rich(cls);
        scr.script().call([h] { SetFocus(h); }).chars("ab");
        scr.run();
        SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("set"));
        EXPECT_EQ(parent.count(EN_CHANGE), 0) << cls;
        // The focus notification comes even with an empty event mask, so the missing EN_CHANGE is
        // due to the mask and not to a parent that hears nothing.
        EXPECT_EQ(parent.count(EN_SETFOCUS), 1) << cls;
        // The message returns the mask it replaces, which is 0 for a new control.
        EXPECT_EQ(SendMessage(h, EM_SETEVENTMASK, 0, ENM_CHANGE), 0) << cls;
        EXPECT_EQ(SendMessage(h, EM_GETEVENTMASK, 0, 0), static_cast<LRESULT>(ENM_CHANGE));
        // The edit still has the focus from the first script. Of the four letters typed in all,
        // just "c" and "d" come after the mask was set, so two changes are counted.
        scr.script().chars("cd");
        scr.run();
        EXPECT_EQ(parent.count(EN_CHANGE), 2) << cls;
        // The mask asks for ENM_CHANGE alone, so EN_UPDATE stays silent.
        EXPECT_EQ(parent.count(EN_UPDATE), 0) << cls;
        DestroyWindow(h);
    }
}

TEST_F(RichEdit, TheDefaultFormatColoursTheTextAndTheBackgroundColourFills) {
    HWND h = rich("RichEdit20A", "HHHH");
    CHARFORMAT2 cf;
    // Large and bold, so that stems cover whole pixels.
    cf.dwMask = CFM_COLOR | CFM_SIZE | CFM_BOLD;
    cf.dwEffects = CFE_BOLD;
    // The height is in twips, twentieths of a point, so 300 means 15 points.
    cf.yHeight = 300;
    cf.crTextColor = RGB(255, 0, 0);
    EXPECT_NE(SendMessage(h, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf)), 0);
    // A wParam of 0 says to use the colour in lParam and not the system one. The return value is
    // the colour before, the system window colour here.
    const COLORREF old = static_cast<COLORREF>(SendMessage(h, EM_SETBKGNDCOLOR, 0, RGB(0, 0, 128)));
    EXPECT_EQ(old, GetSysColor(COLOR_WINDOW));
    scr.run();
    const PixelBuffer pixels = uitest::Screen::snapshot(h);
    int red = 0, stray = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const std::uint32_t p = pixels.pixel(x, y) & 0xFFFFFF;
            const int r = static_cast<int>(p >> 16), g = static_cast<int>((p >> 8) & 0xFF),
                      b = static_cast<int>(p & 0xFF);
            red += p == 0xFF0000 ? 1 : 0;
            // Every pixel is red ink blended into the navy background.
            const int expectedBlue = 128 - (r * 128 + 127) / 255;
            // Blue fades as red grows: r = 0 expects 128, r = 128 expects 64 and r = 255 expects
            // 0. A difference of 2 either way allows for rounding in the blending, while green is
            // absent from both colours and must stay 0.
            stray += g != 0 || b < expectedBlue - 2 || b > expectedBlue + 2 ? 1 : 0;
        }
    EXPECT_GT(red, 0);
    EXPECT_EQ(stray, 0);
    EXPECT_EQ(pixels.pixel(pixels.width() - 2, pixels.height() - 2) & 0xFFFFFF, 0x000080u);

    CHARFORMAT back;
    // The format was set with the longer CHARFORMAT2 and is read back with the shorter CHARFORMAT,
    // so both record sizes have to be understood.
    EXPECT_NE(SendMessage(h, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&back)), 0);
    EXPECT_EQ(back.crTextColor, RGB(255, 0, 0));
    // A record of another size is refused.
    CHARFORMAT bad;
    bad.cbSize = 64;
    // The mask is a valid one, which leaves the size as the reason for the refusal.
    bad.dwMask = CFM_COLOR;
    EXPECT_EQ(SendMessage(h, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&bad)), 0);
}

TEST_F(RichEdit, TheTextModeChangesOnlyWhileEmpty) {
    HWND h = rich();
    // For this message 0 means success and non-zero means refusal. Once the text is "x", the same
    // kind of request is turned down.
    EXPECT_EQ(SendMessage(h, EM_SETTEXTMODE, TM_PLAINTEXT, 0), 0);
    SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x"));
    EXPECT_NE(SendMessage(h, EM_SETTEXTMODE, TM_RICHTEXT, 0), 0);
}

}  // namespace
