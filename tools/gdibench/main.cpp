// Times the drawing layer on a 1280 x 1024 buffer: fills, blits, lines and
// text, so painters can be held to a budget. Prints the median of several
// runs of each case in milliseconds.
//
//   gdibench [--runs N] [--fonts fonts.conf]
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace win;

namespace {

constexpr int width = 1280;
constexpr int height = 1024;

double medianMs(int runs, const std::function<void()>& body) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        body();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

HBITMAP makeDib(void** bits) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biBitCount = 32;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 21;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--fonts") == 0 && i + 1 < argc) setenv("FONTCONFIG_FILE", argv[++i], 1);
    }

    void* bits = nullptr;
    HBITMAP target = makeDib(&bits);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, target);
    void* srcBits = nullptr;
    HBITMAP source = makeDib(&srcBits);
    HDC src = CreateCompatibleDC(nullptr);
    SelectObject(src, source);
    auto* sp = static_cast<std::uint32_t*>(srcBits);
    for (int i = 0; i < width * height; ++i) sp[i] = std::uint32_t(i * 2654435761u) | 0x80000000u;

    LOGFONT lf;
    lf.lfHeight = -11;
    std::strncpy(lf.lfFaceName, "Tahoma", LF_FACESIZE - 1);
    HFONT font = CreateFontIndirect(&lf);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    HBRUSH brush = CreateSolidBrush(RGB(212, 208, 200));
    const RECT all{0, 0, width, height};

    struct Result {
        const char* name;
        double ms;
    };
    std::vector<Result> results;
    auto run = [&](const char* name, const std::function<void()>& body) {
        body();  // warm: fonts, caches
        results.push_back(Result{name, medianMs(runs, body)});
    };

    run("FillRect 1280x1024 solid", [&] { FillRect(dc, &all, brush); });
    run("PatBlt 1280x1024 PATINVERT halftone", [&] {
        SelectObject(dc, GetHalftoneBrush());
        PatBlt(dc, 0, 0, width, height, PATINVERT);
    });
    run("FillRect 10000 rects 20x20", [&] {
        for (int i = 0; i < 10000; ++i) {
            const RECT r{(i * 37) % (width - 20), (i * 53) % (height - 20), 0, 0};
            const RECT rr{r.left, r.top, r.left + 20, r.top + 20};
            FillRect(dc, &rr, brush);
        }
    });
    run("LineTo 10000 lines of 100 px", [&] {
        for (int i = 0; i < 10000; ++i) {
            const int x = (i * 37) % (width - 100), y = (i * 53) % (height - 100);
            MoveToEx(dc, x, y, nullptr);
            LineTo(dc, x + 100, y + (i % 100));
        }
    });
    run("BitBlt 1280x1024 SRCCOPY", [&] { BitBlt(dc, 0, 0, width, height, src, 0, 0, SRCCOPY); });
    run("BitBlt 1280x1024 SRCINVERT", [&] { BitBlt(dc, 0, 0, width, height, src, 0, 0, SRCINVERT); });
    run("StretchBlt 640x512 -> 1280x1024", [&] { StretchBlt(dc, 0, 0, width, height, src, 0, 0, 640, 512, SRCCOPY); });
    BLENDFUNCTION bf;
    bf.AlphaFormat = AC_SRC_ALPHA;
    run("AlphaBlend 1280x1024 per-pixel", [&] { AlphaBlend(dc, 0, 0, width, height, src, 0, 0, width, height, bf); });
    run("AlphaBlend 2000 icons 16x16", [&] {
        for (int i = 0; i < 2000; ++i)
            AlphaBlend(dc, (i * 37) % (width - 16), (i * 53) % (height - 16), 16, 16, src, 0, 0, 16, 16, bf);
    });
    run("DrawText 2000 captions (single line, ellipsis)", [&] {
        for (int i = 0; i < 2000; ++i) {
            RECT r{(i * 37) % (width - 120), (i * 53) % (height - 16), 0, 0};
            r.right = r.left + 120;
            r.bottom = r.top + 16;
            DrawText(dc, "New Horizontal Tab Group", -1, &r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
        }
    });
    run("DrawText 500 word-wrapped paragraphs", [&] {
        for (int i = 0; i < 500; ++i) {
            RECT r{(i * 37) % (width - 200), (i * 53) % (height - 60), 0, 0};
            r.right = r.left + 200;
            r.bottom = r.top + 60;
            DrawText(dc, "Parts join when their surfaces touch and the &Join option is on.", -1, &r, DT_WORDBREAK);
        }
    });
    run("GetTextExtentPoint32 10000 strings", [&] {
        SIZE s;
        for (int i = 0; i < 10000; ++i) GetTextExtentPoint32(dc, "Properties", 10, &s);
    });

    std::printf("gdibench: %dx%d 32-bit buffer, median of %d runs\n", width, height, runs);
    for (const Result& r : results) std::printf("  %-48s %9.3f ms\n", r.name, r.ms);

    DeleteDC(src);
    DeleteDC(dc);
    DeleteObject(source);
    DeleteObject(target);
    DeleteObject(font);
    DeleteObject(brush);
    return 0;
}
