/*
 * Builds a frame window with one child label, lets the queued messages paint them, then measures
 * the resulting pixels. Both constructors go through make and differ only in how they run the
 * messages, which has to happen before any measurement means something. The measuring methods
 * treat a pixel as ink when its colour differs from the frame's class brush. The text colour is
 * one variable shared by the labels of all scenes.
 */
#include "platform/uitest/HelloScene.h"

#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/gdi/text/Text.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Menus.h"
#include "platform/window/Modules.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <cstdio>

namespace uitest {

namespace {

constexpr const char* kFrameClass = "HelloFrame";
constexpr const char* kLabelClass = "HelloLabel";

win::COLORREF labelTextColor = win::RGB(0, 0, 0);

// BeginPaint must run even if nothing were drawn: it validates the window, and without that
// WM_PAINT would keep coming back.
win::LRESULT labelProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (message != win::WM_PAINT)
        return win::DefWindowProc(hwnd, message, wParam, lParam);
    win::PAINTSTRUCT ps;
    win::HDC dc = win::BeginPaint(hwnd, &ps);
    win::RECT client;
    win::GetClientRect(hwnd, &client);
    // With an opaque background DrawText would fill the box behind the glyphs in the background
    // colour, which could be counted as ink.
    win::SetBkMode(dc, win::TRANSPARENT);
    win::SetTextColor(dc, labelTextColor);
    // The ampersand is not drawn but underlines the F, as DT_NOPREFIX is absent. DT_VCENTER takes
    // effect only along with DT_SINGLELINE.
    win::DrawText(dc, "&File", -1, &client, win::DT_SINGLELINE | win::DT_VCENTER | win::DT_CENTER);
    win::EndPaint(hwnd, &ps);
    return 0;
}

void registerClasses() {
    static const bool done = [] {
        win::WNDCLASSEX wc;
        wc.lpfnWndProc = win::DefWindowProc;
        // A class may name a system colour in place of a brush handle, given as its index plus one
        // so that index 0 differs from a null brush. The label class below reuses wc and so gets
        // the same background, which keeps its empty area from counting as ink.
        wc.hbrBackground = reinterpret_cast<win::HBRUSH>(static_cast<std::uintptr_t>(win::COLOR_WINDOW + 1));
        wc.lpszClassName = kFrameClass;
        win::RegisterClassEx(&wc);
        wc.lpfnWndProc = labelProc;
        wc.lpszClassName = kLabelClass;
        win::RegisterClassEx(&wc);
        return true;
    }();
    (void)done;
}

}  // namespace

HelloScene::HelloScene(Screen& screen) : screen_(&screen) {
    make();
    screen_->run();
}

HelloScene::HelloScene() {
    make();
    Screen::pump();
}

void HelloScene::make() {
    registerClasses();
    // An earlier scene may have changed the shared colour, so each new one starts again from
    // black.
    labelTextColor = win::RGB(0, 0, 0);
    frame_ = win::CreateWindowEx(0, kFrameClass, "Hello", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 40, 40, 400, 300,
                                 nullptr, nullptr, nullptr, nullptr);
    label_ = win::CreateWindowEx(0, kLabelClass, "&File", win::WS_CHILD | win::WS_VISIBLE, 10, 10, 100, 30, frame_,
                                 nullptr, nullptr, nullptr);
}

HelloScene::~HelloScene() {
    // The frame may already have been destroyed by other means. The label is its child and goes
    // with it.
    if (win::IsWindow(frame_))
        win::DestroyWindow(frame_);
}

// Nothing is invalidated here, so pixels already painted keep the old colour until something
// causes a repaint.
void HelloScene::setTextColor(win::COLORREF color) { labelTextColor = color; }

win::PixelBuffer HelloScene::windowPixels() const {
    const win::PixelBuffer* buffer = win::topLevelSurface(frame_);
    return buffer ? *buffer : win::PixelBuffer();
}

win::COLORREF HelloScene::brushColor() const { return win::GetSysColor(win::COLOR_WINDOW); }

// Works down the middle column of the window image. With the window's top at 40 and the client
// origin at 66, clientTop is 26 and the caption colour is sampled at row 13. If that colour first
// appears at row 4 and the brush colour at row 26, the result is 22. The top byte is masked off so
// that only the colour is compared.
int HelloScene::measuredCaptionHeight() const {
    const win::PixelBuffer pixels = windowPixels();
    win::RECT window, client;
    win::GetWindowRect(frame_, &window);
    win::POINT origin{0, 0};
    win::ClientToScreen(frame_, &origin);
    const int clientTop = origin.y - window.top;
    const int x = pixels.width() / 2;
    const std::uint32_t brush = win::pixelFromColor(brushColor());
    // The caption's colour in the middle of the column above the client
    // area; its first row is the first pixel of that colour from the top.
    const std::uint32_t caption = pixels.pixel(x, clientTop / 2) & 0x00FFFFFF;
    int first = 0;
    while (first < clientTop && (pixels.pixel(x, first) & 0x00FFFFFF) != caption)
        ++first;
    // Anything between caption and client area is counted too, since only the brush colour stops
    // the loop. If it never appears, the count runs to the bottom of the image.
    int row = first;
    while (row < pixels.height() && (pixels.pixel(x, row) & 0x00FFFFFF) != brush)
        ++row;
    (void)client;
    return row - first;
}

win::PixelBuffer HelloScene::labelPixels() const { return Screen::snapshot(label_); }

namespace {

// For the same image and rectangle, the counts for inside true and false add up to all pixels that
// differ from the brush.
int countInk(const win::PixelBuffer& pixels, std::uint32_t brush, const win::RECT& within, bool inside) {
    int n = 0;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            if (win::ptInRect(within, win::POINT{x, y}) != inside)
                continue;
            if ((pixels.pixel(x, y) & 0x00FFFFFF) != brush)
                ++n;
        }
    return n;
}

}  // namespace

int HelloScene::inkOutsideLabel() const { return inkOfLabelArea(false); }

int HelloScene::inkInsideLabel() const { return inkOfLabelArea(true); }

// The label's rectangle comes in screen coordinates and is shifted by the client origin to match
// the snapshot. With the origin at (44, 66), a label at (54, 76) becomes (10, 10).
int HelloScene::inkOfLabelArea(bool inside) const {
    win::RECT r;
    win::GetWindowRect(label_, &r);
    win::POINT o{0, 0};
    win::ClientToScreen(frame_, &o);
    return countInk(Screen::snapshot(frame_), win::pixelFromColor(brushColor()), win::offsetRect(r, -o.x, -o.y),
                    inside);
}

std::vector<std::string> HelloScene::facts() const {
    std::vector<std::string> out;
    char line[128];
    std::snprintf(line, sizeof line, "caption SM_CYCAPTION=%d measured=%d", win::GetSystemMetrics(win::SM_CYCAPTION),
                  measuredCaptionHeight());
    out.emplace_back(line);
    std::snprintf(line, sizeof line, "client-ink outside=%d inside=%d", inkOutsideLabel(), inkInsideLabel());
    out.emplace_back(line);
    std::string menu = "sysmenu";
    // FALSE asks for the window's own menu; TRUE would reset it to the default one.
    win::HMENU sys = win::GetSystemMenu(frame_, win::FALSE);
    for (int i = 0; i < win::GetMenuItemCount(sys); ++i) {
        win::MENUITEMINFO info;
        info.fMask = win::MIIM_FTYPE | win::MIIM_ID;
        // TRUE makes i a position, not a command id, so separators are visited as well. An item
        // with id 0xF060 adds " F060" to the line.
        win::GetMenuItemInfo(sys, static_cast<win::UINT>(i), win::TRUE, &info);
        if (info.fType & win::MFT_SEPARATOR) {
            menu += " -";
        } else {
            std::snprintf(line, sizeof line, " %X", info.wID);
            menu += line;
        }
    }
    out.push_back(menu);
    win::OSVERSIONINFOA version;
    // GetVersionEx uses the size to tell which structure it was given, so it has to be set before
    // the call.
    version.dwOSVersionInfoSize = sizeof version;
    win::GetVersionEx(&version);
    win::DLLVERSIONINFO comctl;
    auto getVersion = reinterpret_cast<win::DLLGETVERSIONPROC>(
        win::GetProcAddress(win::LoadLibrary("COMCTL32.DLL"), "DllGetVersion"));
    if (getVersion)
        getVersion(&comctl);
    std::snprintf(line, sizeof line, "version %u.%u.%u comctl %u.%u", version.dwMajorVersion, version.dwMinorVersion,
                  version.dwBuildNumber, comctl.dwMajorVersion, comctl.dwMinorVersion);
    out.emplace_back(line);
    return out;
}

}  // namespace uitest
