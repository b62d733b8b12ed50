// The visual styles on the X11 screen, drawn by the desktop's GTK theme:
// every class the toolkit opens draws its parts over a device context's
// pixels (not the classic picture), through the context's clipping, in the
// colours the theme answers; text stays readable on the theme's faces in
// its light and its dark variant (the case runs under both); the user's
// switch turns the styles off.
#include "X11Screen.h"

#include "platform/gdi/drawing/ControlDrawing.h"
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/drawing/Regions.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/uxtheme/DesktopTheme.h"
#include "platform/win/Registry.h"
#include "platform/window/Modules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace win;

using OpenProc = void* (*)(HWND, const char*);
using CloseProc = HRESULT (*)(void*);
using BoolProc = BOOL (*)();
using DrawProc = HRESULT (*)(void*, HDC, int, int, const RECT*, const RECT*);
using ColorProc = HRESULT (*)(void*, int, int, int, COLORREF*);
using SizeProc = HRESULT (*)(void*, HDC, int, int, const RECT*, int, SIZE*);
using NameProc = HRESULT (*)(char*, int, char*, int, char*, int);

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr int kText = 3803, kFill = 3802, kBorder = 3801;

// A 32-bit memory canvas.
struct Canvas {
    Canvas(int w, int h) : width(w), height(h) {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        pixels = static_cast<std::uint32_t*>(bits);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    void fill(COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        const RECT all{0, 0, width, height};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    std::vector<std::uint32_t> copy() const { return {pixels, pixels + width * height}; }
    std::uint32_t at(int x, int y) const { return pixels[y * width + x] & 0xFFFFFF; }

    int width, height;
    HBITMAP bitmap;
    std::uint32_t* pixels;
    HDC dc;
    HGDIOBJ old;
};

COLORREF asColorRef(std::uint32_t pixel) { return RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF); }

// Relative luminance of an sRGB colour, and the contrast ratio of two.
double luminance(COLORREF c) {
    auto linear = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(GetRValue(c)) + 0.7152 * linear(GetGValue(c)) + 0.0722 * linear(GetBValue(c));
}

double contrast(COLORREF a, COLORREF b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool near(COLORREF a, COLORREF b, int tolerance) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

class DesktopThemeX11 : public xt::X11Screen {
protected:
    void SetUp() override {
        X11Screen::SetUp();
        registerDesktopTheme();
        setSwitch(1);
        module = LoadLibrary("UXTHEME");
        ASSERT_NE(module, nullptr);
        open = reinterpret_cast<OpenProc>(GetProcAddress(module, "OpenThemeData"));
        close = reinterpret_cast<CloseProc>(GetProcAddress(module, "CloseThemeData"));
        active = reinterpret_cast<BoolProc>(GetProcAddress(module, "IsThemeActive"));
        draw = reinterpret_cast<DrawProc>(GetProcAddress(module, "DrawThemeBackground"));
        color = reinterpret_cast<ColorProc>(GetProcAddress(module, "GetThemeColor"));
        size = reinterpret_cast<SizeProc>(GetProcAddress(module, "GetThemePartSize"));
        name = reinterpret_cast<NameProc>(GetProcAddress(module, "GetCurrentThemeName"));
        ASSERT_TRUE(open && close && active && draw && color && size && name);
    }

    void TearDown() override {
        setSwitch(1);
        LoadLibrary("UXTHEME");
        X11Screen::TearDown();
    }

    // The user's switch, read when the library is next loaded.
    static void setSwitch(DWORD on) {
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyEx(HKEY_CURRENT_USER, kVisualStylesKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        RegSetValueEx(key, kVisualStylesValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
        RegCloseKey(key);
    }

    COLORREF themeColor(void* theme, int part, int state, int property) {
        COLORREF c = CLR_INVALID;
        EXPECT_EQ(color(theme, part, state, property, &c), 0) << part << "/" << state << " " << property;
        return c;
    }

    HMODULE module = nullptr;
    OpenProc open = nullptr;
    CloseProc close = nullptr;
    BoolProc active = nullptr;
    DrawProc draw = nullptr;
    ColorProc color = nullptr;
    SizeProc size = nullptr;
    NameProc name = nullptr;
};

// Each class the toolkit opens, a part and a state that the theme draws:
// the part paints over the canvas, and not as the classic look (the frame
// control or raised edge the classic path draws there) would.
TEST_F(DesktopThemeX11, EveryClassDrawsItsPartsNotTheClassicPicture) {
    ASSERT_EQ(active(), TRUE);
    struct Case {
        const char* cls;
        int part, state;
        UINT classicType, classicState;  // DrawFrameControl's; type 0: a raised edge on the face
    };
    const Case cases[] = {
        {"BUTTON", 1, 1, DFC_BUTTON, DFCS_BUTTONPUSH},
        {"BUTTON", 1, 3, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED},
        {"BUTTON", 3, 5, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED},
        {"BUTTON", 2, 5, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED},
        {"TOOLBAR", 0, 0, 0, 0},
        {"TOOLBAR", 1, 2, 0, 0},
        {"TOOLBAR", 1, 5, 0, 0},
        {"TOOLBAR", 4, 3, DFC_SCROLL, DFCS_SCROLLDOWN | DFCS_PUSHED},
        {"REBAR", 3, 0, 0, 0},
        {"TAB", 1, 3, 0, 0},
        {"TAB", 9, 0, 0, 0},
        {"HEADER", 1, 1, DFC_BUTTON, DFCS_BUTTONPUSH},
        {"SCROLLBAR", 1, 5, DFC_SCROLL, DFCS_SCROLLDOWN},
        {"SCROLLBAR", 3, 1, 0, 0},
        {"SCROLLBAR", 6, 1, 0, 0},
        {"COMBOBOX", 1, 1, DFC_SCROLL, DFCS_SCROLLCOMBOBOX},
        {"EDIT", 1, 1, 0, 0},
        {"TREEVIEW", 2, 1, 0, 0},
        {"TREEVIEW", 2, 2, 0, 0},
        {"PROGRESS", 1, 1, 0, 0},
        {"PROGRESS", 3, 1, 0, 0},
        {"STATUS", 0, 0, 0, 0},
        {"SPIN", 1, 1, DFC_SCROLL, DFCS_SCROLLUP},
        {"WINDOW", 1, 1, 0, 0},
        {"WINDOW", 19, 1, DFC_CAPTION, DFCS_CAPTIONCLOSE},
        {"EXPLORERBAR", 1, 0, 0, 0},
        {"EXPLORERBAR", 2, 2, DFC_CAPTION, DFCS_CAPTIONCLOSE},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.cls) + " " + std::to_string(c.part) + "/" + std::to_string(c.state);
        void* theme = open(nullptr, c.cls);
        ASSERT_NE(theme, nullptr) << label;
        Canvas themed(40, 24), classic(40, 24);
        themed.fill(kMagenta);
        classic.fill(kMagenta);
        const std::vector<std::uint32_t> blank = themed.copy();
        RECT rc{0, 0, 40, 24};
        EXPECT_EQ(draw(theme, themed.dc, c.part, c.state, &rc, nullptr), 0) << label;
        if (c.classicType) {
            DrawFrameControl(classic.dc, &rc, c.classicType, c.classicState);
        } else {
            FillRect(classic.dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
            DrawEdge(classic.dc, &rc, EDGE_RAISED, BF_RECT);
        }
        EXPECT_NE(themed.copy(), blank) << label << ": nothing drawn";
        EXPECT_NE(themed.copy(), classic.copy()) << label << ": the classic picture";
        for (int i = 0; i < 40 * 24; ++i)
            ASSERT_EQ(themed.pixels[i] >> 24, blank[i] >> 24) << label << ": alpha changed at " << i;
        EXPECT_EQ(close(theme), 0) << label;
    }
}

// What the theme draws has the colours it answers: a checked tool-bar
// button's middle is its fill, a focused edit box's border its border.
TEST_F(DesktopThemeX11, DrawnPartsShowTheColoursTheThemeAnswers) {
    void* toolbar = open(nullptr, "TOOLBAR");
    void* edit = open(nullptr, "EDIT");
    ASSERT_TRUE(toolbar && edit);
    Canvas canvas(60, 30);
    canvas.fill(kMagenta);
    RECT rc{0, 0, 60, 30};
    ASSERT_EQ(draw(toolbar, canvas.dc, 1, 5, &rc, nullptr), 0);
    EXPECT_TRUE(near(asColorRef(canvas.at(30, 15)), themeColor(toolbar, 1, 5, kFill), 6));
    canvas.fill(kMagenta);
    ASSERT_EQ(draw(edit, canvas.dc, 1, 5, &rc, nullptr), 0);
    const COLORREF border = themeColor(edit, 1, 5, kBorder);
    EXPECT_TRUE(near(asColorRef(canvas.at(30, 0)), border, 24) || near(asColorRef(canvas.at(30, 1)), border, 24));
    close(toolbar);
    close(edit);
}

// Only the part's rectangle inside the clip rectangle and the context's
// clipping changes.
TEST_F(DesktopThemeX11, DrawingStaysInsideTheClipping) {
    void* button = open(nullptr, "BUTTON");
    ASSERT_NE(button, nullptr);
    Canvas canvas(50, 30);
    canvas.fill(kMagenta);
    const RECT rc{0, 0, 50, 30};
    const RECT clip{10, 5, 30, 25};
    IntersectClipRect(canvas.dc, 0, 0, 20, 30);
    ASSERT_EQ(draw(button, canvas.dc, 1, 1, &rc, &clip), 0);
    bool inside = false;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x) {
            const bool shown = x >= 10 && x < 20 && y >= 5 && y < 25;
            if (!shown)
                ASSERT_EQ(canvas.at(x, y), kMagenta >> 16 | (kMagenta & 0xFF) << 16) << x << "," << y;
            else if (canvas.at(x, y) != 0xFF00FF)
                inside = true;
        }
    EXPECT_TRUE(inside);
    close(button);
}

// The faces text is drawn on and the text colours keep apart in the light
// and the dark variant alike; the theme's name tells which variant runs.
TEST_F(DesktopThemeX11, TextIsReadableOnTheThemesFaces) {
    const char* forced = std::getenv("GTK_THEME");
    const bool dark = forced && std::string(forced).find(":dark") != std::string::npos;
    char file[64] = {}, colour[16] = {}, sizeName[16] = {};
    ASSERT_EQ(name(file, 64, colour, 16, sizeName, 16), 0);
    EXPECT_STREQ(colour, dark ? "dark" : "normal");
    struct Face {
        const char* cls;
        int part, state;
    };
    const Face faces[] = {{"TOOLBAR", 0, 0}, {"BUTTON", 1, 1},   {"BUTTON", 1, 2}, {"TAB", 1, 3},    {"TAB", 1, 1},
                          {"EDIT", 1, 1},    {"TREEVIEW", 1, 3}, {"STATUS", 0, 0}, {"WINDOW", 1, 1}, {"HEADER", 1, 1}};
    for (const Face& f : faces) {
        void* theme = open(nullptr, f.cls);
        ASSERT_NE(theme, nullptr);
        const COLORREF text = themeColor(theme, f.part, f.state, kText);
        const COLORREF fill = themeColor(theme, f.part, f.state, kFill);
        // The faintest text the theme itself draws, its column headers', keeps
        // a contrast near 2.8; unreadable text would be near 1.
        EXPECT_GE(contrast(text, fill), 2.5) << f.cls << " " << f.part << "/" << f.state << (dark ? " dark" : " light");
        if (f.part == 0 && std::string(f.cls) == "TOOLBAR")
            EXPECT_EQ(luminance(fill) < 0.2, dark);
        close(theme);
    }
}

TEST_F(DesktopThemeX11, SizesComeFromTheTheme) {
    void* button = open(nullptr, "BUTTON");
    ASSERT_NE(button, nullptr);
    SIZE check{};
    ASSERT_EQ(size(button, nullptr, 3, 1, nullptr, 1, &check), 0);
    EXPECT_GE(check.cx, 13);
    EXPECT_GE(check.cy, 13);
    EXPECT_LE(check.cx, 32);
    SIZE none{};
    EXPECT_NE(size(button, nullptr, 9, 1, nullptr, 1, &none), 0);
    close(button);
}

// A check box or option drawn in a rectangle of the size the theme answers
// fills it (the theme's spacing to a label is the caller's): not a dot in
// its middle.
TEST_F(DesktopThemeX11, IndicatorsFillTheSizeTheThemeAnswers) {
    void* button = open(nullptr, "BUTTON");
    ASSERT_NE(button, nullptr);
    const struct {
        const char* name;
        int part, state;
    } cases[] = {{"check box, unchecked", 3, 1}, {"check box, checked", 3, 5}, {"option, checked", 2, 5}};
    for (const auto& c : cases) {
        SIZE part{};
        ASSERT_EQ(size(button, nullptr, c.part, c.state, nullptr, 1, &part), 0) << c.name;
        Canvas canvas(part.cx + 8, part.cy + 8);
        canvas.fill(kMagenta);
        const RECT rc{4, 4, 4 + part.cx, 4 + part.cy};
        ASSERT_EQ(draw(button, canvas.dc, c.part, c.state, &rc, nullptr), 0) << c.name;
        int left = canvas.width, right = -1, top = canvas.height, bottom = -1;
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x)
                if (canvas.at(x, y) != (kMagenta & 0xFFFFFF)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // A round option leaves its corners out; it still spans the side.
        EXPECT_GE(right - left + 1, part.cx - 2) << c.name;
        EXPECT_GE(bottom - top + 1, part.cy - 2) << c.name;
        EXPECT_GE(left, rc.left) << c.name;
        EXPECT_LT(right, rc.right) << c.name;
    }
    close(button);
}

// With the styles on, the system colours are the theme's: the window and
// the faces are dark in the dark variant and light in the light one, and
// each text colour stays readable on the face it is drawn on. Switching the
// styles off brings the classic table back; on again, the theme's.
TEST_F(DesktopThemeX11, SystemColoursFollowTheTheme) {
    const char* forced = std::getenv("GTK_THEME");
    const bool dark = forced && std::string(forced).find(":dark") != std::string::npos;
    const struct {
        const char* name;
        int face, text;
    } pairs[] = {
        {"window", COLOR_WINDOW, COLOR_WINDOWTEXT},          {"button face", COLOR_BTNFACE, COLOR_BTNTEXT},
        {"selection", COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT}, {"menu", COLOR_MENU, COLOR_MENUTEXT},
        {"tooltip", COLOR_INFOBK, COLOR_INFOTEXT},           {"caption", COLOR_ACTIVECAPTION, COLOR_CAPTIONTEXT},
    };
    for (const auto& p : pairs)
        EXPECT_GE(contrast(GetSysColor(p.face), GetSysColor(p.text)), 2.5) << p.name << (dark ? " dark" : " light");
    for (const int face : {COLOR_WINDOW, COLOR_BTNFACE, COLOR_MENU, COLOR_MENUBAR})
        EXPECT_EQ(luminance(GetSysColor(face)) < 0.2, dark) << "colour " << face;
    const COLORREF themedFace = GetSysColor(COLOR_BTNFACE);
    EXPECT_NE(themedFace, RGB(212, 208, 200));

    setSwitch(0);
    LoadLibrary("UXTHEME");
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    setSwitch(1);
    LoadLibrary("UXTHEME");
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), themedFace);
}

// The user's switch off: no theme opens and nothing draws, as on a system
// without visual styles; a handle closed is refused afterwards.
TEST_F(DesktopThemeX11, TheUsersSwitchTurnsTheStylesOff) {
    void* before = open(nullptr, "BUTTON");
    ASSERT_NE(before, nullptr);
    setSwitch(0);
    LoadLibrary("UXTHEME");
    EXPECT_EQ(active(), FALSE);
    EXPECT_EQ(open(nullptr, "BUTTON"), nullptr);
    Canvas canvas(20, 20);
    RECT rc{0, 0, 20, 20};
    EXPECT_NE(draw(before, canvas.dc, 1, 1, &rc, nullptr), 0);
    setSwitch(1);
    LoadLibrary("UXTHEME");
    EXPECT_EQ(active(), TRUE);
    EXPECT_EQ(close(before), 0);
    EXPECT_NE(close(before), 0);
    COLORREF c = 0;
    EXPECT_NE(color(before, 1, 1, kText, &c), 0);
}

}  // namespace
