// The tabs case: a tab strip of 500 tabs on the headless screen. Times one
// layout and one paint of the whole strip, and counts the layouts that
// adding one more tab makes.
//
//   tabs items=500 layout_ms=MS paint_ms=MS insert_layouts=N
//
// With --all-shapes, a 20-tab strip painted in each tab shape (0 to 11)
// and a colour looked up in a 200-key image-set text:
//
//   tabs-shape appearance=A items=20 paint_ms=MS
//   tabs-imageset keys=200 lookup_ms=MS
//
// With --image-set DIR the folder's theme image set is bound first (the
// 2007 shape then draws its pictures), and a picture's first load and a
// cached one are timed:
//
//   tabs-imageset-picture first_ms=MS cached_ms=MS loads_once=1
#include "BenchCase.h"

#include "platform/gdi/Gdi.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Painting.h"
#include "platform/window/Windows.h"
#include "toolkit/common/theme/Office2007Images.h"
#include "toolkit/dockingpane/tabs/TabPaintManager.h"
#include "toolkit/dockingpane/tabs/TabStripWindow.h"

#include <cstdio>
#include <string>

namespace uibench {

namespace {

using namespace win;

constexpr int kTabs = 500;

// Binds the set and times loading its tab picture; false when it cannot.
bool bindImageSet(const Options& options) {
    VNT::CSTKOffice2007Images& images = VNT::CSTKOffice2007Images::Instance();
    std::string error;
    if (!images.SetFolder(options.imageSet.c_str(), &error)) {
        std::fprintf(stderr, "uibench: the image set cannot be bound: %s\n", error.c_str());
        return false;
    }
    VNT::CSTKOffice2007Image* first = nullptr;
    VNT::CSTKOffice2007Image* cached = nullptr;
    const double firstMs = medianMs(
        options.runs, [&] { images.RemoveAll(); }, [&] { first = images.LoadImage("RibbonTab"); });
    const double cachedMs = medianMs(
        options.runs, [] {}, [&] { cached = images.LoadImage("RibbonTab"); });
    std::printf("tabs-imageset-picture first_ms=%.3f cached_ms=%.3f loads_once=%d\n", firstMs, cachedMs,
                first && first == cached ? 1 : 0);
    return first != nullptr;
}

void runTabShapes(const Options& options) {
    if (!options.imageSet.empty() && !bindImageSet(options))
        return;
    HDC screenDc = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screenDc);
    HBITMAP bitmap = CreateCompatibleBitmap(screenDc, 1000, 200);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int appearance = 0; appearance < 12; ++appearance) {
        VNT::CSTKTabStripWindow strip;
        strip.GetPaintManager()->SetAppearance(appearance);
        strip.SetStripRect(RECT{0, 0, 1000, 200});
        for (int i = 0; i < 20; ++i)
            strip.InsertItem(-1)->m_strCaption = ("Document " + std::to_string(i)).c_str();
        strip.SetCurSel(3);
        strip.Reposition();
        const double paintMs = medianMs(
            options.runs, [] {}, [&] { strip.Paint(dc); });
        std::printf("tabs-shape appearance=%d items=20 paint_ms=%.3f\n", appearance, paintMs);
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screenDc);
    std::string ini = "[Window]\r\n";
    for (int i = 0; i < 200; ++i)
        ini += "Key" + std::to_string(i) + " = " + std::to_string(i) + " 66 139\r\n";
    win::COLORREF last = 0;
    const double lookupMs = medianMs(
        options.runs, [] {},
        [&] {
            last = VNT::STKImageSetParseColor(
                VNT::STKImageSetIniValue(ini.data(), ini.data() + ini.size(), "Window", "Key199"));
        });
    std::printf("tabs-imageset keys=200 lookup_ms=%.3f last=%lu\n", lookupMs, static_cast<unsigned long>(last & 0xFF));
    VNT::CSTKOffice2007Images::Instance().SetHandle(nullptr);
}

}  // namespace

void runTabs(const Options& options) {
    uitest::Screen screen(SIZE{1280, 1024});
    VNT::CSTKTabStripWindow strip;
    strip.SetStripRect(RECT{0, 0, 1000, 200});
    for (int i = 0; i < kTabs; ++i)
        strip.InsertItem(-1)->m_strCaption = ("Document " + std::to_string(i)).c_str();
    strip.Reposition();
    const double layoutMs = medianMs(
        options.runs, [] {}, [&] { strip.Reposition(); });
    HDC screenDc = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screenDc);
    HBITMAP bitmap = CreateCompatibleBitmap(screenDc, 1000, 200);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const double paintMs = medianMs(
        options.runs, [] {}, [&] { strip.Paint(dc); });
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screenDc);
    const long before = strip.GetLayoutCount();
    strip.InsertItem(-1);
    std::printf("tabs items=%d layout_ms=%.3f paint_ms=%.3f insert_layouts=%ld\n", kTabs, layoutMs, paintMs,
                strip.GetLayoutCount() - before);
    if (options.allShapes)
        runTabShapes(options);
}

}  // namespace uibench
