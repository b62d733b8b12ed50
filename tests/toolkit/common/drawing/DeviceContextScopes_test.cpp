// The DC scope objects put back what they replaced, nested in reverse
// order; the buffer DC copies its rectangle back to the target.
#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/text/Text.h"
#include "platform/mfc/window/CDC.h"
#include "toolkit/common/drawing/DeviceContextScopes.h"
#include "toolkit/common/drawing/NonClientMetrics.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace win;
using namespace VNT;

namespace {

struct Target {
    Target() {
        BITMAPINFO info;
        info.bmiHeader.biWidth = 20;
        // A negative height makes the rows run from the top down.
        info.bmiHeader.biHeight = -20;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap.Attach(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        dc.CreateCompatibleDC(nullptr);
        old = SelectObject(dc.m_hDC, bitmap.m_hObject);
        const RECT all{0, 0, 20, 20};
        dc.FillSolidRect(&all, RGB(255, 255, 255));
    }
    // Runs before the members are destroyed, so the bitmap is out of the DC when its own
    // destructor deletes it.
    ~Target() { SelectObject(dc.m_hDC, old); }
    CBitmap bitmap;
    CDC dc;
    HGDIOBJ old;
};

}  // namespace

TEST(DeviceContextScopes, NestedScopesRestoreTheDCsState) {
    Target t;
    HDC hdc = t.dc.m_hDC;
    // Taken before a scope exists; these are the handles that must be back once all three have
    // ended.
    const HGDIOBJ pen = GetCurrentObject(hdc, OBJ_PEN), brush = GetCurrentObject(hdc, OBJ_BRUSH);
    const HGDIOBJ font = GetCurrentObject(hdc, OBJ_FONT);
    const COLORREF text = GetTextColor(hdc);
    LOGFONT lf;
    std::strcpy(lf.lfFaceName, "Arial");
    lf.lfHeight = -11;
    CFont first, second;
    first.CreateFontIndirect(&lf);
    second.CreateFontIndirect(&lf);
    {
        CSTKPenDC penScope(hdc, RGB(255, 0, 0));
        CSTKBrushDC brushScope(hdc, RGB(0, 255, 0));
        CSTKFontDC fontScope(&t.dc, &first, RGB(0, 0, 255));
        EXPECT_NE(GetCurrentObject(hdc, OBJ_PEN), pen);
        EXPECT_EQ(GetCurrentObject(hdc, OBJ_FONT), first.m_hObject);
        // The scope now replaces its own font and colour. It must still remember what the DC held
        // at the start, not the values it set itself in between.
        fontScope.SetFont(&second);
        fontScope.SetColor(RGB(1, 2, 3));
        fontScope.SetColor(CLR_NONE);
        EXPECT_EQ(GetTextColor(hdc), RGB(1, 2, 3)) << "-1 is ignored";
        // The pen draws the outline, so column 2 is red, and the brush fills the inside, so (5, 5)
        // is green.
        Rectangle(hdc, 2, 2, 10, 10);
        EXPECT_EQ(GetPixel(hdc, 2, 5), RGB(255, 0, 0));
        EXPECT_EQ(GetPixel(hdc, 5, 5), RGB(0, 255, 0));
    }
    EXPECT_EQ(GetCurrentObject(hdc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(hdc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(hdc, OBJ_FONT), font) << "the first font replaced";
    EXPECT_EQ(GetTextColor(hdc), text) << "the first colour replaced";
    // Without a DC the scope has to do nothing, both in the calls and when it ends.
    CSTKFontDC nothing(nullptr, &first);
    nothing.SetColor(RGB(9, 9, 9));
}

TEST(DeviceContextScopes, TheBufferDCCopiesItsRectangleBackAndTheCompatibleDCSelectsTheBitmap) {
    Target t;
    {
        CSTKBufferDC buffer(t.dc.m_hDC, RECT{5, 5, 15, 15});
        ASSERT_NE(buffer.m_hDC, nullptr);
        const RECT inside{0, 0, 20, 20};
        // The buffer is drawn on in the target's coordinates. The fill covers all 20 x 20 pixels,
        // yet just those from 5 to 14 arrive, since the right and bottom edges, 15, are outside.
        buffer.FillSolidRect(&inside, RGB(0, 0, 128));
        EXPECT_EQ(GetPixel(t.dc.m_hDC, 8, 8), RGB(255, 255, 255)) << "nothing reaches the target before the end";
    }
    EXPECT_EQ(GetPixel(t.dc.m_hDC, 5, 5), RGB(0, 0, 128));
    EXPECT_EQ(GetPixel(t.dc.m_hDC, 14, 14), RGB(0, 0, 128));
    EXPECT_EQ(GetPixel(t.dc.m_hDC, 4, 4), RGB(255, 255, 255)) << "only the rectangle";
    EXPECT_EQ(GetPixel(t.dc.m_hDC, 15, 15), RGB(255, 255, 255));

    CBitmap picture;
    picture.Attach(CreateBitmap(4, 4, 1, 32, nullptr));
    {
        // The inner block matters: a bitmap can be selected into one DC at a time, so this one
        // must let go before the reader below takes the picture.
        CSTKCompatibleDC compatible(&t.dc, &picture);
        EXPECT_EQ(GetCurrentObject(compatible.m_hDC, OBJ_BITMAP), picture.m_hObject);
        SetPixel(compatible.m_hDC, 1, 1, RGB(7, 8, 9));
    }
    // A null source DC is allowed, and the pixel set through the first DC shows that the drawing
    // went into the bitmap itself.
    CSTKCompatibleDC reader(nullptr, &picture);
    EXPECT_EQ(GetPixel(reader.m_hDC, 1, 1), RGB(7, 8, 9));
}

TEST(DeviceContextScopes, NonClientMetricsAreTheSystemsIn340Bytes) {
    const STKNonClientMetrics metrics;
    // Ten 4-byte integers and five 60-byte LOGFONTs make 40 + 300 = 340, the structure without the
    // later iPaddedBorderWidth. The system call checks cbSize, so another member would change what
    // it accepts.
    EXPECT_EQ(metrics.cbSize, 340u);
    EXPECT_GT(metrics.iCaptionHeight, 0);
    EXPECT_NE(metrics.lfMenuFont.lfFaceName[0], 0);
}
