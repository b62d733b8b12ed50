// Device contexts: CDC over an HDC and the kinds that get and free one for
// a window (CPaintDC: BeginPaint/EndPaint; CClientDC: GetDC; CWindowDC:
// GetWindowDC). CDC deletes a DC it created (CreateCompatibleDC) when it
// goes. SelectObject answers the wrapper of the object selected before (a
// temporary one). FromHandle answers a temporary CDC, deleted at idle.
#pragma once

#include "platform/gdi/printing/Printing.h"
#include "platform/mfc/window/CGdiObject.h"
#include "platform/window/Painting.h"

namespace win {

class CWnd;

// Holds one HDC and forwards drawing calls to it. Copying is forbidden because two objects could
// then both delete the same handle. Most calls don't check the handle and pass a null one straight
// to GDI.
class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    CDC() = default;
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Public, but assigning it directly goes past Attach's check and leaves the ownership flag as
    // it was.
    HDC m_hDC = nullptr;
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

    // The wrapper is good for use at once, not for keeping: clearing the temporary map ends it. A
    // null handle answers null.
    static CDC* FromHandle(HDC hdc);
    static void DeleteTempMap();
    BOOL Attach(HDC hdc);
    // Hands the handle to the caller, who must then free it if this object owned it.
    HDC Detach();
    // With a null dc the new memory DC is compatible with the screen. It starts with a one by one
    // monochrome bitmap, so a bitmap must be selected before drawing.
    BOOL CreateCompatibleDC(CDC* dc);
    // Deletes the handle even if this object doesn't own it, so it must not be used on a DC got
    // from a window.
    BOOL DeleteDC();

    int SaveDC() { return ::win::SaveDC(m_hDC); }
    // Takes the number SaveDC returned, or a negative one counted back from the latest save: -1
    // undoes the last.
    BOOL RestoreDC(int level) { return ::win::RestoreDC(m_hDC, level); }
    // The overloads differ in the wrapper type they return. A null argument selects nothing and
    // answers null.
    CGdiObject* SelectObject(CGdiObject* object);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CBitmap* SelectObject(CBitmap* bitmap);
    CGdiObject* SelectStockObject(int index);

    COLORREF SetTextColor(COLORREF color) { return ::win::SetTextColor(m_hDC, color); }
    COLORREF SetBkColor(COLORREF color) { return ::win::SetBkColor(m_hDC, color); }
    int SetBkMode(int mode) { return ::win::SetBkMode(m_hDC, mode); }

    BOOL MoveTo(int x, int y) { return MoveToEx(m_hDC, x, y, nullptr); }
    BOOL LineTo(int x, int y) { return ::win::LineTo(m_hDC, x, y); }
    BOOL Rectangle(int l, int t, int r, int b) { return ::win::Rectangle(m_hDC, l, t, r, b); }
    BOOL Ellipse(int l, int t, int r, int b) { return ::win::Ellipse(m_hDC, l, t, r, b); }
    // The brush is dereferenced, so it must not be null.
    void FillRect(const RECT* rect, CBrush* brush) { ::win::FillRect(m_hDC, rect, *brush); }
    void FrameRect(const RECT* rect, CBrush* brush) { ::win::FrameRect(m_hDC, rect, *brush); }
    // Fills with a colour without changing the DC's brush.
    void FillSolidRect(const RECT* rect, COLORREF color);
    COLORREF SetPixel(int x, int y, COLORREF color) { return ::win::SetPixel(m_hDC, x, y, color); }
    COLORREF GetPixel(int x, int y) const { return ::win::GetPixel(m_hDC, x, y); }
    // A null source suits raster operations that read none, such as PATBLT.
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop) {
        return ::win::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sx, sy, rop);
    }
    BOOL TextOut(int x, int y, const char* text, int count) { return ::win::TextOut(m_hDC, x, y, text, count); }
    int DrawText(const char* text, int count, RECT* rect, UINT format) {
        return ::win::DrawText(m_hDC, text, count, rect, format);
    }
    SIZE GetTextExtent(const char* text, int count) const;
    // Printing: a printer DC (or the preview's stand-in for one) answers
    // TRUE; views draw for paper then.
    BOOL IsPrinting() const { return m_bPrinting; }
    // A plain flag that CDC itself doesn't set; whoever prepares the DC for printing must.
    BOOL m_bPrinting = FALSE;
    // The calls run in order: StartDoc, then StartPage and EndPage around each page, then EndDoc,
    // or AbortDoc to give up.
    int StartDoc(const DOCINFO* info) { return ::win::StartDoc(m_hDC, info); }
    int StartPage() { return ::win::StartPage(m_hDC); }
    int EndPage() { return ::win::EndPage(m_hDC); }
    int EndDoc() { return ::win::EndDoc(m_hDC); }
    int AbortDoc() { return ::win::AbortDoc(m_hDC); }
    int SetAbortProc(ABORTPROC proc) { return ::win::SetAbortProc(m_hDC, proc); }
    int GetDeviceCaps(int index) const { return ::win::GetDeviceCaps(m_hDC, index); }
    int SetMapMode(int mode) { return ::win::SetMapMode(m_hDC, mode); }
    int GetMapMode() const { return ::win::GetMapMode(m_hDC); }
    // Answers the extent that was set before, or zeros if the call fails. Extents take effect in
    // the isotropic and anisotropic map modes: with window extent 1000 and viewport extent 500,
    // logical 200 becomes device 100 when both origins are zero.
    SIZE SetWindowExt(int x, int y) {
        SIZE s{};
        ::win::SetWindowExtEx(m_hDC, x, y, &s);
        return s;
    }
    SIZE SetViewportExt(int x, int y) {
        SIZE s{};
        ::win::SetViewportExtEx(m_hDC, x, y, &s);
        return s;
    }
    POINT SetWindowOrg(int x, int y) {
        POINT p{};
        ::win::SetWindowOrgEx(m_hDC, x, y, &p);
        return p;
    }
    POINT SetViewportOrg(int x, int y) {
        POINT p{};
        ::win::SetViewportOrgEx(m_hDC, x, y, &p);
        return p;
    }
    // Converts the points in place, using the current map mode, extents and origins.
    void LPtoDP(POINT* points, int count = 1) const { ::win::LPtoDP(m_hDC, points, count); }
    void DPtoLP(POINT* points, int count = 1) const { ::win::DPtoLP(m_hDC, points, count); }
    UINT SetTextAlign(UINT align) { return ::win::SetTextAlign(m_hDC, align); }

    // GDI uses a copy of the region, so the caller keeps its own. Null removes the clipping.
    int SelectClipRgn(CRgn* region) {
        return ::win::SelectClipRgn(m_hDC, region ? static_cast<HRGN>(*region) : nullptr);
    }

private:
    BOOL m_bOwned = FALSE;  // made by CreateCompatibleDC
};

// For use while handling WM_PAINT: BeginPaint also validates the update region, which stops
// further paint messages for it.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps;

private:
    // The handle is kept rather than the CWnd, so the destructor doesn't need that object.
    HWND m_hWnd;
};

// Covers the client area, with its origin at the client area's top left corner.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;

private:
    HWND m_hWnd;
};

// Covers the whole window, including caption and borders, with the origin at the window's corner.
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;

private:
    HWND m_hWnd;
};

}  // namespace win
