// The tabs case: a tab strip of 500 tabs on the headless screen. Times one
// layout and one paint of the whole strip, and counts the layouts that
// adding one more tab makes.
//
//   tabs items=500 layout_ms=MS paint_ms=MS insert_layouts=N
#include "BenchCase.h"

#include "platform/gdi/Gdi.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"
#include "toolkit/dockingpane/tabs/TabStripWindow.h"

#include <cstdio>
#include <string>

namespace uibench {

namespace {

using namespace win;

constexpr int kTabs = 500;

}  // namespace

void runTabs(const Options& options) {
    uitest::Screen screen(SIZE{1280, 1024});
    VNT::CSTKTabStripWindow strip;
    strip.SetStripRect(RECT{0, 0, 1000, 200});
    for (int i = 0; i < kTabs; ++i)
        strip.InsertItem(-1)->m_strCaption = ("Document " + std::to_string(i)).c_str();
    strip.Reposition();
    const double layoutMs = medianMs(options.runs, [] {}, [&] { strip.Reposition(); });
    HDC screenDc = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screenDc);
    HBITMAP bitmap = CreateCompatibleBitmap(screenDc, 1000, 200);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const double paintMs = medianMs(options.runs, [] {}, [&] { strip.Paint(dc); });
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screenDc);
    const long before = strip.GetLayoutCount();
    strip.InsertItem(-1);
    std::printf("tabs items=%d layout_ms=%.3f paint_ms=%.3f insert_layouts=%ld\n", kTabs, layoutMs, paintMs,
                strip.GetLayoutCount() - before);
}

}  // namespace uibench
