/*
 * Measures tab strip behaviour and then draws four strips for a picture. The measurements run
 * first, on strips that never get a window, and append their lines to the caller's facts. The
 * scene then registers a window class, makes a frame, and fills it with strips that share one set
 * of icons. A scripted mouse press scrolls the top strip before the offset is reported and the
 * frame is copied into the caller's pixels. Strips and frame are torn down last, so the snapshot
 * has to come before that.
 */
#include "TabsScene.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/gdi/Gdi.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "toolkit/common/images/ImageHelpers.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/common/images/ImageManagerIconImage.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"
#include "toolkit/dockingpane/tabs/TabStripWindow.h"

#include <memory>

namespace VNT::Probe {

namespace {

using namespace win;

// Nine captions, one more than the eight automatic colours. The windowless key test uses just the
// first six.
const char* const kTabCaptions[9] = {"Scene",  "Script", "Assets", "Physics", "Console",
                                     "Output", "Layers", "Lights", "Audio"};

// A 16 x 16 page icon of one colour with a dark band along its top, so
// that a turned icon shows which way it turned.
CSTKImageManagerIcon* tabsSceneIcon(COLORREF color) {
    // The caller owns the returned icon and gives it up with InternalRelease. Null comes back when
    // the bitmap cannot be made.
    BYTE* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = STKCreateDIBSection32(screen, 16, 16, &bits);
    ReleaseDC(nullptr, screen);
    if (!bitmap || !bits)
        return nullptr;
    auto* pixels = reinterpret_cast<DWORD*>(bits);
    // A COLORREF keeps red in its low byte while these pixels want it above green and blue, so the
    // channels are moved one by one and the alpha is set to opaque. RGB(220, 180, 60) becomes
    // 0xFFDCB43C.
    const DWORD body = 0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 2 && x < 14 && y >= 1 && y < 15;
            // The bitmap's rows run from the bottom up, so row y is written at 15 - y. The
            // outermost pixels stay 0, fully transparent; rows 1 to 4 form the dark band and rows
            // 5 to 14 the body.
            pixels[(15 - y) * 16 + x] = !inside ? 0u : y < 5 ? 0xFF202060u : body;
        }
    CSTKImageManagerIconImage image;
    image.SetBitmap(bitmap);
    auto* icon = new CSTKImageManagerIcon(1, 16, 16);
    icon->SetNormalIcon(image);
    return icon;
}

// Joins the tabs' current lengths with commas, in strip order; a strip without tabs gives an empty
// string.
std::string tabsSceneLengths(CSTKTabStripWindow& strip) {
    std::string out;
    for (int i = 0; i < strip.GetItemCount(); ++i)
        out += (i ? "," : "") + std::to_string(strip.GetItem(i)->m_nLength);
    return out;
}

// The facts measured on a strip of their own, without a window.
void tabsSceneFacts(std::vector<std::string>* facts) {
    {
        std::string line = "sizetofit";
        // A fresh strip for each width, since fitting overwrites the lengths. In 180 the tab of 40
        // keeps its length and the other two share the remaining 140 as 70 each; in 170 they share
        // 130 as 65 each.
        for (int avail : {180, 170}) {
            CSTKTabStripWindow strip;
            const int lengths[3] = {40, 100, 100};
            for (int i = 0; i < 3; ++i)
                strip.InsertItem(-1);
            for (int i = 0; i < 3; ++i)
                strip.GetItem(i)->m_nLength = lengths[i];
            strip.GetPaintManager()->SizeToFit(&strip, avail);
            line += " " + std::to_string(avail) + "=" + tabsSceneLengths(strip);
        }
        facts->push_back(line);
    }
    {
        CSTKTabStripWindow strip;
        std::string line = "colors";
        for (int i = 0; i < 9; ++i)
            line += " " + std::to_string(strip.InsertItem(-1)->m_clrItem - 0x1000000);
        facts->push_back(line);
    }
    {
        CSTKTabStripWindow strip;
        strip.SetStripRect(RECT{0, 0, 400, 60});
        for (int i = 0; i < 6; ++i)
            strip.InsertItem(-1)->SetCaption(kTabCaptions[i]);
        strip.GetItem(2)->SetEnabled(FALSE);
        strip.SetCurSel(1);
        // The key goes straight to the strip with no window. Tab 2 was disabled before the
        // selection was set, so Right has to pass over it and land on 3.
        strip.PerformKeyDown(nullptr, VK_RIGHT);
        facts->push_back("right-skip-disabled 1=" + std::to_string(strip.GetCurSel()));
        strip.SetScrollOffset(15);
        facts->push_back("scroll-offset 15=" + std::to_string(strip.GetScrollOffset()));
    }
    {
        std::string line = "layout2";
        struct Setting {
            const char* name;
            int margin;
            int minimum;
        };
        // The first setting is the baseline of 70. Margins of 3 on both sides add 6 to make 76,
        // and a minimum of 80 lifts the same 70 to 80.
        for (const Setting& s : {Setting{"", 0, 0}, Setting{"margins3=", 3, 0}, Setting{"min80=", 0, 80}}) {
            CSTKTabStripWindow strip;
            CSTKTabPaintManager* painter = strip.GetPaintManager();
            painter->SetLayout(2);
            painter->m_rcButtonMargin = RECT{s.margin, 0, s.margin, 0};
            painter->m_nMinTabWidth = s.minimum;
            strip.SetStripRect(RECT{0, 0, 400, 60});
            strip.InsertItem(-1)->SetCaption("Tab");
            line += std::string(" ") + s.name + std::to_string(strip.GetItem(0)->m_nLength);
        }
        facts->push_back(line);
    }
    {
        CSTKTabPaintManager painter;
        LOGFONT lf;
        lf.lfHeight = -8;
        painter.SetFontIndirect(&lf);
        LOGFONT out;
        // The height is read back from the font object itself, because the painter gives the
        // turned font a height other than the -8 it was handed.
        GetObject(painter.GetFont(TRUE)->GetSafeHandle(), sizeof out, &out);
        facts->push_back("vfont -8=" + std::to_string(out.lfHeight));
    }
}

}  // namespace

// The windowless facts are pushed before anything can fail, so a false return still leaves them in
// the list ahead of the reason.
bool runTabsScene(std::vector<std::string>* facts, PixelBuffer* pixels) {
    uitest::Screen screen(SIZE{800, 600});
    RegisterControlClasses();
    tabsSceneFacts(facts);

    WNDCLASS wc;
    // Registers the class just once per process, so the scene can run again.
    if (!GetClassInfo(nullptr, "VntProbeTabs", &wc)) {
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "VntProbeTabs";
        wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
        RegisterClass(&wc);
    }
    HWND frame = CreateWindowEx(0, "VntProbeTabs", "tabs", WS_POPUP | WS_VISIBLE, 20, 20, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
    if (!frame) {
        facts->push_back("the scene's window cannot be made");
        return false;
    }
    SetActiveWindow(frame);
    const COLORREF colors[3] = {RGB(220, 180, 60), RGB(80, 160, 220), RGB(120, 190, 100)};
    std::vector<CSTKImageManagerIcon*> icons;
    for (COLORREF color : colors)
        if (CSTKImageManagerIcon* icon = tabsSceneIcon(color))
            icons.push_back(icon);

    struct Place {
        int position;
        RECT rect;
    };
    // The rectangles tile the 400 x 300 client area: 70 for the top, 160 for the two side strips
    // and 70 for the bottom.
    const Place places[4] = {
        {0, RECT{0, 0, 400, 70}},      // top, scrolled with its arrow
        {2, RECT{0, 230, 400, 300}},   // bottom, a closable selected tab
        {1, RECT{0, 70, 200, 230}},    // left, icons turned with the strip
        {3, RECT{200, 70, 400, 230}},  // right
    };
    std::unique_ptr<CSTKTabStripWindow> strips[4];
    for (int s = 0; s < 4; ++s) {
        strips[s] = std::make_unique<CSTKTabStripWindow>();
        CSTKTabStripWindow& strip = *strips[s];
        CSTKTabPaintManager* painter = strip.GetPaintManager();
        painter->SetPosition(places[s].position);
        painter->m_bRotateImageOnVerticalDraw = places[s].position == 1;
        if (places[s].position == 2)
            strip.m_closeButtonMode = 1;
        strip.SetIcons(icons);
        if (!strip.Create(frame, places[s].rect, static_cast<UINT>(100 + s))) {
            facts->push_back("a tab strip cannot be made");
            DestroyWindow(frame);
            return false;
        }
        for (int i = 0; i < 9; ++i) {
            CSTKTabManagerItem* item = strip.InsertItem(-1);
            item->SetCaption(kTabCaptions[i]);
            item->m_nImage = i % 3;
        }
        strip.SetCurSel(places[s].position == 2 ? 2 : 0);
    }
    // The scene drops its own references once the four strips have been given the icons. The
    // strips still draw them below, so this relies on the strips keeping them alive.
    for (CSTKImageManagerIcon* icon : icons)
        icon->InternalRelease();

    // Hold the top strip's scroll-right arrow for three ticks.
    CSTKTabStripWindow& top = *strips[0];
    // An arrow that is not laid out has an empty rectangle. The press is then skipped and the fact
    // reports the offset as it stands.
    const RECT arrow = top.FindNavigateButton(1)->GetRect();
    if (arrow.right > arrow.left) {
        // The calls only queue input; run() plays it. Three advances of 21 give three scroll
        // ticks, which together move the offset to -60.
        screen.script()
            .move(top.GetSafeHwnd(), POINT{(arrow.left + arrow.right) / 2, (arrow.top + arrow.bottom) / 2})
            .down()
            .advance(21)
            .advance(21)
            .advance(21)
            .up();
        screen.run();
    }
    facts->push_back("scrolled " + std::to_string(top.GetScrollOffset()));
    uitest::Screen::pump();
    *pixels = uitest::Screen::snapshot(frame);
    for (auto& strip : strips)
        strip.reset();
    DestroyWindow(frame);
    return true;
}

}  // namespace VNT::Probe
