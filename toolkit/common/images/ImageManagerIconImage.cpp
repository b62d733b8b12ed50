/*
 * Holds one picture as an icon, an alpha bitmap or a strip cell, and keeps track of whether it
 * must release it. The Set methods take ownership, the Attach methods and the copy constructor
 * borrow, and CopyFrom makes something of its own. Storing begins with Clear, so at most one of
 * the three forms is held. Alpha bitmaps are premultiplied on demand, at the latest when drawn.
 */
#include "toolkit/common/images/ImageManagerIconImage.h"

#include "platform/gdi/Gdi.h"
#include "toolkit/common/images/ImageHelpers.h"
#include "toolkit/common/images/ImageManager.h"

namespace VNT {

using namespace win;

// m_bOwns is left out and stays FALSE, so the source must outlive this object and keep its
// picture.
CSTKImageManagerIconImage::CSTKImageManagerIconImage(const CSTKImageManagerIconImage& source)
    : m_hIcon(source.m_hIcon),
      m_hBitmap(source.m_hBitmap),
      m_pBits(source.m_pBits),
      m_pImageManager(source.m_pImageManager),
      m_pCell(source.m_pCell),
      m_nWidth(source.m_nWidth),
      m_nHeight(source.m_nHeight),
      m_bShared(source.m_bShared) {}

CSTKImageManagerIconImage::~CSTKImageManagerIconImage() { Clear(); }

// A cell goes back to its strip rather than being destroyed. Borrowed handles are just forgotten.
void CSTKImageManagerIconImage::Clear() {
    if (m_bOwns) {
        if (m_hIcon)
            DestroyIcon(m_hIcon);
        if (m_hBitmap)
            DeleteObject(m_hBitmap);
        if (m_pCell)
            m_pCell->pResource->FreeCell(m_pCell);
    }
    m_hIcon = nullptr;
    m_hBitmap = nullptr;
    m_pBits = nullptr;
    m_pCell = nullptr;
    m_bOwns = FALSE;
}

BOOL CSTKImageManagerIconImage::IsEmpty() const {
    return (!m_hIcon && !m_hBitmap && !m_pCell) || (m_nWidth == 0 && m_nHeight == 0);
}

BOOL CSTKImageManagerIconImage::IsAlpha() const { return m_hBitmap || (m_pCell && m_pCell->bAlpha); }

// If the bitmap can't be queried, the earlier size stays.
void CSTKImageManagerIconImage::readSize() {
    if (m_hIcon) {
        const SIZE size = STKGetIconSize(m_hIcon);
        m_nWidth = size.cx;
        m_nHeight = size.cy;
    } else if (m_hBitmap) {
        BITMAP bm;
        if (GetObject(m_hBitmap, sizeof bm, &bm)) {
            m_nWidth = bm.bmWidth;
            m_nHeight = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
        }
    }
}

// The icon passed in must not be the one already owned, since Clear would destroy it before it is
// stored.
void CSTKImageManagerIconImage::SetIcon(HICON icon) {
    Clear();
    m_hIcon = icon;
    m_bOwns = TRUE;
    readSize();
}

void CSTKImageManagerIconImage::SetBitmap(HBITMAP bitmap) {
    Clear();
    m_hBitmap = bitmap;
    m_bOwns = TRUE;
    readSize();
}

// The copy is made before SetBitmap clears, so the image's own bitmap may be passed.
void CSTKImageManagerIconImage::SetBitmapCopy(HBITMAP bitmap) { SetBitmap(STKCopyAlphaBitmap(bitmap, nullptr)); }

// The caller keeps the icon and must not destroy it while it is attached.
void CSTKImageManagerIconImage::AttachIcon(HICON icon) {
    Clear();
    m_hIcon = icon;
    readSize();
}

void CSTKImageManagerIconImage::AttachBitmap(HBITMAP bitmap) {
    Clear();
    m_hBitmap = bitmap;
    readSize();
}

// A non-null m_pBits marks the pixels as premultiplied already; multiplying twice would darken
// them.
BYTE* CSTKImageManagerIconImage::PreMultiply() {
    if (m_pBits)
        return m_pBits;
    if (!m_hBitmap)
        return nullptr;
    BYTE* bits = nullptr;
    HBITMAP multiplied = STKPreMultiplyBitmap(m_hBitmap, nullptr, &bits);
    if (!multiplied)
        return nullptr;
    // A borrowed bitmap is left to its owner, but its replacement is owned from here on.
    if (m_bOwns)
        DeleteObject(m_hBitmap);
    m_hBitmap = multiplied;
    m_pBits = bits;
    m_bOwns = TRUE;
    return m_pBits;
}

// Copying onto itself must stop here, because Clear would release the source. The manager that
// counts is the target's, and a source not marked shared stays out of the strips.
void CSTKImageManagerIconImage::CopyFrom(const CSTKImageManagerIconImage& source) {
    if (&source == this)
        return;
    Clear();
    const int width = source.m_nWidth, height = source.m_nHeight;
    if (m_pImageManager && m_pImageManager->IsUseResources() && !source.IsEmpty() && source.m_bShared) {
        // `own` has no manager, so the nested CopyFrom takes the cell branch below and doesn't
        // come back here.
        CSTKImageManagerIconImage own;  // a cell is first copied out with its own handles
        own.m_nWidth = width;
        own.m_nHeight = height;
        const CSTKImageManagerIconImage* from = &source;
        if (source.m_pCell) {
            own.CopyFrom(source);
            from = &own;
        }
        if (CSTKImageManagerResource* strip = m_pImageManager->GetResource(width, height)) {
            CSTKImageManagerIconImage adding(*from);
            m_pCell = strip->AddIcon(adding);
        }
    } else if (source.m_hIcon) {
        m_hIcon = CopyIcon(source.m_hIcon);
    } else if (source.m_hBitmap) {
        BYTE* bits = nullptr;
        m_hBitmap = STKCopyAlphaBitmap(source.m_hBitmap, &bits);
        // The pointer is kept only for pixels that were premultiplied; otherwise it stays null so
        // that PreMultiply still does its work.
        if (m_hBitmap && source.m_pBits)
            m_pBits = bits;
    } else if (source.m_pCell) {
        source.m_pCell->pResource->ExtractIcon(*this, source.m_pCell);
    }
    m_bShared = source.m_bShared;
    // Size is set even if copying failed; IsEmpty then still answers TRUE because there is no
    // handle or cell.
    m_nWidth = width;
    m_nHeight = height;
    m_bOwns = TRUE;
}

void CSTKImageManagerIconImage::Draw(HDC dc, POINT pt, SIZE size, BOOL composited) const {
    if (IsEmpty())
        return;
    int x = pt.x, y = pt.y, width = size.cx, height = size.cy;
    if (m_pCell) {
        m_pCell->pResource->DrawCell(dc, m_pCell, x, y, width, height, composited);
        return;
    }
    if (m_hIcon) {
        const CSTKImageManager& manager = m_pImageManager ? *m_pImageManager : CSTKImageManager::Instance();
        // On a mirrored DC the icon is drawn from its right edge with negative width, so it isn't
        // flipped: x 10, width 16 becomes x 26, width -16.
        if (manager.IsMirrored(dc)) {
            x += width;
            width = -width;
        }
        if (composited)
            STKDrawIconComposited(dc, x, y, width, height, m_hIcon);
        else
            DrawIconEx(dc, x, y, m_hIcon, width, height, 0, nullptr, DI_NORMAL);
        return;
    }
    const_cast<CSTKImageManagerIconImage*>(this)->PreMultiply();
    int sourceTop = 0, visible = m_nHeight;
    // Applies only without vertical scaling, where source and target rows match. With y -4 and
    // height 16, source rows 4 to 15 are drawn at 0 to 11.
    if (y < 0 && height == m_nHeight) {
        // Rows above the DC's origin are skipped.
        visible = y + m_nHeight;
        if (visible <= 0)
            return;
        sourceTop = -y;
        height = visible;
        y = 0;
    }
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, m_hBitmap);
    CSTKImageManager::AlphaBlend(dc, RECT{x, y, x + width, y + height}, memory,
                                 RECT{0, sourceTop, m_nWidth, sourceTop + visible});
    SelectObject(memory, old);
    DeleteDC(memory);
}

}  // namespace VNT
