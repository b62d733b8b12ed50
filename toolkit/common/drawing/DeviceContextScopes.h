// Scope objects that select a drawing object or a bitmap into a device
// context and restore the previous state when they go; nested in reverse
// order of creation they give back the state the DC had before the first.
#pragma once

#include "platform/mfc/window/CDC.h"
#include "platform/mfc/window/CGdiObject.h"

namespace VNT {

// An off-screen copy of a rectangle of a target DC: drawing goes into the
// memory DC (this object) in the target's coordinates and is copied back
// to the same place when the object goes.
class CSTKBufferDC : public win::CDC {
public:
    CSTKBufferDC(win::HDC target, const win::RECT& rect);
    // The paint DC's paint rectangle (at least 1 by 1), clipped to it.
    explicit CSTKBufferDC(win::CPaintDC& paintDC);
    ~CSTKBufferDC() override;
    win::HDC GetTargetDC() const { return m_hDestDC; }

private:
    void create(const win::RECT& rect, int width, int height);

    win::HDC m_hDestDC;
    win::CBitmap m_bitmap;
    win::RECT m_rect;
    win::HGDIOBJ m_hOldBitmap = nullptr;
};

class CSTKBitmapDC {
public:
    CSTKBitmapDC(win::CDC* dc, win::CBitmap* bitmap);
    virtual ~CSTKBitmapDC();
    CSTKBitmapDC(const CSTKBitmapDC&) = delete;
    CSTKBitmapDC& operator=(const CSTKBitmapDC&) = delete;

private:
    win::HDC m_hDC;
    win::HGDIOBJ m_hOldBitmap = nullptr;
};

// Selects fonts and sets text colours, remembering only the first font and
// colour it replaced; a null DC or font makes the calls do nothing.
class CSTKFontDC {
public:
    CSTKFontDC(win::CDC* dc, win::CFont* font);
    CSTKFontDC(win::CDC* dc, win::CFont* font, win::COLORREF textColor);
    virtual ~CSTKFontDC();
    CSTKFontDC(const CSTKFontDC&) = delete;
    CSTKFontDC& operator=(const CSTKFontDC&) = delete;

    void SetFont(win::CFont* font);
    // -1 is ignored.
    void SetColor(win::COLORREF color);
    void ReleaseFont();
    void ReleaseColor();

private:
    win::CDC* m_pDC;
    win::HGDIOBJ m_hOldFont = nullptr;
    win::COLORREF m_clrOldTextColor = win::CLR_NONE;
};

class CSTKPenDC {
public:
    // A solid pen of width 1 in the colour.
    CSTKPenDC(win::HDC hdc, win::COLORREF color);
    virtual ~CSTKPenDC();
    CSTKPenDC(const CSTKPenDC&) = delete;
    CSTKPenDC& operator=(const CSTKPenDC&) = delete;

private:
    win::CPen m_pen;
    win::HDC m_hDC;
    win::HGDIOBJ m_hOldPen = nullptr;
};

class CSTKBrushDC {
public:
    CSTKBrushDC(win::HDC hdc, win::COLORREF color);
    virtual ~CSTKBrushDC();
    CSTKBrushDC(const CSTKBrushDC&) = delete;
    CSTKBrushDC& operator=(const CSTKBrushDC&) = delete;

private:
    win::CBrush m_brush;
    win::HDC m_hDC;
    win::HGDIOBJ m_hOldBrush = nullptr;
};

// A memory DC compatible with the DC (the screen for a null DC) with the
// bitmap selected.
class CSTKCompatibleDC : public win::CDC {
public:
    CSTKCompatibleDC(win::CDC* dc, win::CBitmap* bitmap);
    CSTKCompatibleDC(win::CDC* dc, win::HBITMAP bitmap);
    ~CSTKCompatibleDC() override;

private:
    win::HGDIOBJ m_hOldBitmap = nullptr;
};

}  // namespace VNT
