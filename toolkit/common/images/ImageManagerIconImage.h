// One image of an icon state: an icon handle, a 32-bit alpha bitmap, or a
// cell of a shared strip. Copies made with CopyFrom go into the manager's
// strip of their size when the manager uses strips; copies without a
// manager get handles of their own.
#pragma once

#include "platform/gdi/GdiTypes.h"

namespace VNT {

class CSTKImageManager;
class CSTKImageManagerResource;

// One cell of a strip: its rectangle in the strip, whether it holds
// premultiplied alpha pixels (else colour plus mask), and the strip.
struct STK_IMAGERESOURCE_INFO {
    win::RECT rcImage;
    win::BOOL bAlpha = win::FALSE;
    CSTKImageManagerResource* pResource = nullptr;
};

class CSTKImageManagerIconImage {
public:
    CSTKImageManagerIconImage() = default;
    // Shares the source's handles and cell without owning them.
    CSTKImageManagerIconImage(const CSTKImageManagerIconImage& source);
    CSTKImageManagerIconImage& operator=(const CSTKImageManagerIconImage&) = delete;
    ~CSTKImageManagerIconImage();

    // Releases what it owns; size, manager and shared flag stay.
    void Clear();
    void CopyFrom(const CSTKImageManagerIconImage& source);
    void SetIcon(win::HICON icon);
    void SetBitmap(win::HBITMAP bitmap);
    // Owns a copy of a 32-bit bitmap.
    void SetBitmapCopy(win::HBITMAP bitmap);
    void AttachIcon(win::HICON icon);
    void AttachBitmap(win::HBITMAP bitmap);
    // The premultiplied pixels of an alpha bitmap, made once; null without
    // one.
    win::BYTE* PreMultiply();

    win::SIZE GetExtent() const { return win::SIZE{m_nWidth, m_nHeight}; }
    win::BOOL IsEmpty() const;
    win::BOOL IsAlpha() const;
    void Draw(win::HDC dc, win::POINT pt, win::SIZE size, win::BOOL composited) const;

    win::HICON GetIconHandle() const { return m_hIcon; }
    win::HBITMAP GetBitmap() const { return m_hBitmap; }
    STK_IMAGERESOURCE_INFO* GetCell() const { return m_pCell; }
    win::BYTE* GetPreMultipliedBits() const { return m_pBits; }
    CSTKImageManager* GetManager() const { return m_pImageManager; }
    void SetManager(CSTKImageManager* manager) { m_pImageManager = manager; }

private:
    friend class CSTKImageManagerResource;
    friend class CSTKImageManagerIcon;
    void readSize();

    win::HICON m_hIcon = nullptr;
    win::HBITMAP m_hBitmap = nullptr;
    win::BYTE* m_pBits = nullptr;
    win::BOOL m_bOwns = win::FALSE;
    CSTKImageManager* m_pImageManager = nullptr;
    STK_IMAGERESOURCE_INFO* m_pCell = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    win::BOOL m_bShared = win::TRUE;
};

}  // namespace VNT
