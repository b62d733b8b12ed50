// Right-to-left DCs (LAYOUT_RTL): shapes come out as the mirror image of
// the same calls in a left-to-right DC, text and images keep their reading
// direction inside mirrored boxes, and copies between DCs of different
// directions turn the pixels over unless the destination preserves them.
#include "platform/gdi/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace win;
using gditest::Canvas;

namespace {

constexpr int kWidth = 40, kHeight = 12;

// Runs the drawing in a left-to-right and a right-to-left canvas.
struct Pair {
    Canvas ltr{kWidth, kHeight, false, 0xFFFFFF};
    Canvas rtl{kWidth, kHeight, false, 0xFFFFFF};
    explicit Pair(const std::function<void(HDC)>& draw) {
        SetLayout(rtl.dc, LAYOUT_RTL);
        draw(ltr.dc);
        draw(rtl.dc);
    }
    // The right-to-left pixels at x equal the left-to-right ones at
    // map(x), for every pixel.
    ::testing::AssertionResult matches(const std::function<int(int)>& map) const {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int from = map(x);
                const std::uint32_t want = from >= 0 && from < kWidth ? ltr.rgb(from, y) : 0xFFFFFF;
                if (rtl.rgb(x, y) != want)
                    return ::testing::AssertionFailure()
                           << "pixel (" << x << ", " << y << ") " << std::hex << rtl.rgb(x, y) << " != " << want;
            }
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult mirrored() const {
        return matches([](int x) { return kWidth - 1 - x; });
    }
};

TEST(Mirroring, ShapesInARightToLeftDcAreTheMirrorImageOfTheSameCalls) {
    struct Case {
        const char* name;
        std::function<void(HDC)> draw;
    };
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const Case cases[] = {
        {"FillRect",
         [&](HDC dc) {
             RECT r{2, 1, 9, 7};
             FillRect(dc, &r, red);
         }},
        {"SetPixel",
         [](HDC dc) {
             SetPixel(dc, 0, 0, RGB(0, 0, 255));
             SetPixel(dc, 5, 3, RGB(0, 0, 255));
         }},
        {"LineTo",
         [](HDC dc) {
             MoveToEx(dc, 1, 1, nullptr);
             LineTo(dc, 15, 9);
         }},
        {"Rectangle", [](HDC dc) { Rectangle(dc, 3, 2, 17, 10); }},
        {"Ellipse", [](HDC dc) { Ellipse(dc, 4, 1, 20, 11); }},
        {"PatBlt", [](HDC dc) { PatBlt(dc, 6, 2, 5, 4, BLACKNESS); }},
        {"origin moved",
         [&](HDC dc) {
             SetViewportOrgEx(dc, 10, 2, nullptr);
             RECT r{0, 0, 4, 3};
             FillRect(dc, &r, red);
         }},
    };
    for (const Case& c : cases) {
        Pair pair(c.draw);
        EXPECT_TRUE(pair.mirrored()) << c.name;
        EXPECT_NE(pair.ltr.ink(0xFFFFFF).right, 0) << c.name << " drew nothing";
    }
    DeleteObject(red);
}

TEST(Mirroring, TextKeepsItsReadingDirectionInItsMirroredBox) {
    SIZE extent{};
    Pair measure([&](HDC dc) { GetTextExtentPoint32(dc, "Ab", 2, &extent); });
    const int x = 3;
    // TextOut at x: the box [x, x + width) goes to [W - x - width, W - x).
    Pair text([&](HDC dc) {
        SetBkMode(dc, TRANSPARENT);
        TextOut(dc, x, 0, "Ab", 2);
    });
    const int shift = kWidth - 2 * x - extent.cx;
    EXPECT_TRUE(text.matches([&](int px) { return px - shift; }));
    // DrawText's left is the device's right: the same line, right-aligned.
    Pair drawn([&](HDC dc) {
        SetBkMode(dc, TRANSPARENT);
        RECT r{0, 0, kWidth, kHeight};
        DrawText(dc, "Ab", 2, &r, DT_LEFT | DT_SINGLELINE);
    });
    EXPECT_TRUE(drawn.matches([&](int px) { return px - (kWidth - extent.cx); }));
}

TEST(Mirroring, CopiesIntoAMirroredDcTurnOverUnlessOrientationIsPreserved) {
    // A source whose columns all differ.
    Canvas source(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int xx = 0; xx < 8; ++xx)
            source.set(xx, y, gditest::px(xx * 30, 0, 255 - xx * 30));
    Pair copied([&](HDC dc) { BitBlt(dc, 2, 1, 8, 4, source.dc, 0, 0, SRCCOPY); });
    EXPECT_TRUE(copied.mirrored());
    Pair stretched([&](HDC dc) { StretchBlt(dc, 2, 1, 16, 4, source.dc, 0, 0, 8, 4, SRCCOPY); });
    EXPECT_TRUE(stretched.mirrored());
    // Preserved: the box is mirrored, the pixels read as they are.
    Pair preserved([&](HDC dc) {
        if (GetLayout(dc) & LAYOUT_RTL)
            SetLayout(dc, LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
        BitBlt(dc, 2, 1, 8, 4, source.dc, 0, 0, SRCCOPY);
    });
    EXPECT_TRUE(preserved.matches([](int px) { return px - (kWidth - 2 * 2 - 8); }));
    // Both mirrored: a memory DC made like a mirrored one is mirrored too,
    // and what it holds comes over as drawn.
    Pair both([&](HDC dc) {
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, kWidth, kHeight);
        HGDIOBJ old = SelectObject(memory, bitmap);
        EXPECT_EQ(GetLayout(memory), GetLayout(dc));
        PatBlt(memory, 0, 0, kWidth, kHeight, WHITENESS);
        RECT r{1, 1, 6, 5};
        FillRect(memory, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        BitBlt(dc, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
    });
    EXPECT_TRUE(both.mirrored());
}

TEST(Mirroring, IconsTurnOverInAMirroredDcUnlessAskedNotTo) {
    Canvas colour(4, 4), mask(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int xx = 0; xx < 4; ++xx) {
            colour.set(xx, y, xx == 0 ? gditest::px(255, 0, 0) : gditest::px(0, 0, 255));
            mask.set(xx, y, 0);
        }
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour.bitmap;
    info.hbmMask = mask.bitmap;
    const HICON icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    Pair turned([&](HDC dc) { DrawIconEx(dc, 5, 2, icon, 4, 4, 0, nullptr, DI_NORMAL); });
    EXPECT_TRUE(turned.mirrored());
    Pair kept([&](HDC dc) { DrawIconEx(dc, 5, 2, icon, 4, 4, 0, nullptr, DI_NORMAL | DI_NOMIRROR); });
    EXPECT_TRUE(kept.matches([](int px) { return px - (kWidth - 2 * 5 - 4); }));
    // A negative width turns it back: the toolkit's way of keeping icons
    // readable in mirrored DCs.
    Pair twice([&](HDC dc) {
        const bool rtl = (GetLayout(dc) & LAYOUT_RTL) != 0;
        DrawIconEx(dc, rtl ? 9 : 5, 2, icon, rtl ? -4 : 4, 4, 0, nullptr, DI_NORMAL);
    });
    EXPECT_TRUE(twice.matches([](int px) { return px - (kWidth - 2 * 5 - 4); }));
    DestroyIcon(icon);
}

}  // namespace
