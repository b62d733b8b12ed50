/*
 * Packs images of one size into a colour bitmap and a matching monochrome mask that grow by one
 * cell at a time, and draws or copies single cells back out. AddIcon gets a cell from AllocCell
 * and fills it in one of two forms, premultiplied alpha pixels or colour plus mask; bAlpha records
 * which, and DrawCell and ExtractIcon branch on it. FreeCell parks a cell for reuse. One mutex
 * guards all of this, and it is recursive because FreeCell calls Clear while holding it.
 */
#include "toolkit/common/images/ImageManagerResource.h"

#include "platform/gdi/Gdi.h"
#include "toolkit/common/images/ImageHelpers.h"
#include "toolkit/common/images/ImageManager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace VNT {

using namespace win;

namespace {

void fillBlack(HDC dc, const RECT& rc) {
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
}

}  // namespace

CSTKImageManagerResource::CSTKImageManagerResource(CSTKImageManager* manager, int cellWidth, int cellHeight)
    : m_pImageManager(manager), m_nCellWidth(cellWidth), m_nCellHeight(cellHeight) {}

CSTKImageManagerResource::~CSTKImageManagerResource() { Clear(); }

// Destroys the cell records too, so every cell pointer handed out earlier dangles afterwards. The
// cell size stays, and the next AllocCell starts a new strip from width zero.
void CSTKImageManagerResource::Clear() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_arrCells.clear();
    m_arrFreeCells.clear();
    if (m_hColor)
        DeleteObject(m_hColor);
    if (m_hMask)
        DeleteObject(m_hMask);
    m_hColor = m_hMask = nullptr;
    m_pBits = nullptr;
    m_nUsedWidth = 0;
}

// Runs under the lock its caller AddIcon holds. The returned pointer stays valid while the vectors
// grow or shift, since they move only the unique_ptrs. If a bitmap can't be created the result is
// null and the strip is unchanged.
STK_IMAGERESOURCE_INFO* CSTKImageManagerResource::AllocCell() {
    // A reused cell keeps its old rectangle, pixels and bAlpha, so the caller has to overwrite the
    // pixels and the flag.
    if (!m_arrFreeCells.empty()) {
        m_arrCells.push_back(std::move(m_arrFreeCells.back()));
        m_arrFreeCells.pop_back();
        return m_arrCells.back().get();
    }
    // With 16-pixel cells and 32 pixels in use, the new strip is 48 wide and the new cell spans 32
    // to 48.
    const int newWidth = m_nUsedWidth + m_nCellWidth;
    BYTE* bits = nullptr;
    HBITMAP color = STKCreateDIBSection32(nullptr, newWidth, m_nCellHeight, &bits);
    HBITMAP mask = CreateBitmap(newWidth, m_nCellHeight, 1, 1, nullptr);
    if (!color || !mask) {
        if (color)
            DeleteObject(color);
        if (mask)
            DeleteObject(mask);
        return nullptr;
    }
    if (m_hColor) {
        // The old rows go to the start of each new, wider row.
        for (int y = 0; y < m_nCellHeight; ++y)
            std::memcpy(bits + std::size_t(y) * newWidth * 4, m_pBits + std::size_t(y) * m_nUsedWidth * 4,
                        std::size_t(m_nUsedWidth) * 4);
        // The mask has no pixel pointer here, so GDI copies it. Both masks must leave their DCs
        // before the old one is deleted, as GDI does not delete a selected bitmap.
        HDC source = CreateCompatibleDC(nullptr);
        HDC target = CreateCompatibleDC(nullptr);
        HGDIOBJ oldSource = SelectObject(source, m_hMask);
        HGDIOBJ oldTarget = SelectObject(target, mask);
        BitBlt(target, 0, 0, m_nUsedWidth, m_nCellHeight, source, 0, 0, SRCCOPY);
        SelectObject(source, oldSource);
        SelectObject(target, oldTarget);
        DeleteDC(source);
        DeleteDC(target);
        DeleteObject(m_hColor);
        DeleteObject(m_hMask);
    }
    m_hColor = color;
    m_hMask = mask;
    m_pBits = bits;
    auto cell = std::make_unique<STK_IMAGERESOURCE_INFO>();
    cell->rcImage = RECT{m_nUsedWidth, 0, newWidth, m_nCellHeight};
    cell->pResource = this;
    m_nUsedWidth = newWidth;
    m_arrCells.push_back(std::move(cell));
    return m_arrCells.back().get();
}

// An icon handle takes precedence over a bitmap when the image has both.
STK_IMAGERESOURCE_INFO* CSTKImageManagerResource::AddIcon(CSTKImageManagerIconImage& image) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (image.IsEmpty() || image.m_nWidth != m_nCellWidth || image.m_nHeight != m_nCellHeight ||
        (!image.m_hIcon && !image.m_hBitmap))
        return nullptr;
    // The pixels to copy in, bottom-up rows of the cell's width.
    std::vector<BYTE> alphaPixels;
    if (image.m_hIcon) {
        ICONINFO info;
        if (GetIconInfo(image.m_hIcon, &info)) {
            if (info.hbmColor) {
                int test = -1;
                BYTE* bits = nullptr;
                HBITMAP multiplied = STKPreMultiplyBitmap(info.hbmColor, &test, &bits);
                BITMAP bm;
                // Other icons leave alphaPixels empty and take the colour and mask path below. The
                // size test also keeps the copy, which reads cell width * height * 4 bytes, inside
                // the bitmap.
                if (multiplied && test == 1 && GetObject(multiplied, sizeof bm, &bm) && bm.bmWidth == m_nCellWidth &&
                    bm.bmHeight == m_nCellHeight)
                    alphaPixels.assign(bits, bits + std::size_t(m_nCellWidth) * m_nCellHeight * 4);
                if (multiplied)
                    DeleteObject(multiplied);
                // GetIconInfo creates both bitmaps for the caller, who has to delete them.
                DeleteObject(info.hbmColor);
            }
            DeleteObject(info.hbmMask);
        }
    } else {
        BYTE* bits = image.PreMultiply();
        if (!bits)
            return nullptr;
        alphaPixels.assign(bits, bits + std::size_t(m_nCellWidth) * m_nCellHeight * 4);
    }
    // Taken only once the pixels are ready, so an earlier failure uses up no cell. AllocCell may
    // replace m_pBits and m_nUsedWidth, so offsets into the strip are valid only if computed after
    // it.
    STK_IMAGERESOURCE_INFO* cell = AllocCell();
    if (!cell)
        return nullptr;
    const RECT rc = cell->rcImage;
    if (!alphaPixels.empty()) {
        for (int y = 0; y < m_nCellHeight; ++y)
            std::memcpy(m_pBits + (std::size_t(y) * m_nUsedWidth + rc.left) * 4,
                        alphaPixels.data() + std::size_t(y) * m_nCellWidth * 4, std::size_t(m_nCellWidth) * 4);
        // The mask is left unwritten, because drawing and extracting don't read it for alpha
        // cells.
        cell->bAlpha = TRUE;
        return cell;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, m_hColor);
    // Black is neutral for the XOR in DrawCell, so pixels the icon leaves untouched add nothing.
    // It also wipes what a reused cell still holds.
    fillBlack(dc, rc);
    DrawIconEx(dc, rc.left, 0, image.m_hIcon, 0, 0, 0, nullptr, DI_NORMAL);
    SelectObject(dc, m_hMask);
    fillBlack(dc, rc);
    DrawIconEx(dc, rc.left, 0, image.m_hIcon, 0, 0, 0, nullptr, DI_MASK);
    SelectObject(dc, old);
    DeleteDC(dc);
    cell->bAlpha = FALSE;
    return cell;
}

// The target is cleared first, so a null cell, an empty strip or a failed bitmap leaves it without
// an image.
void CSTKImageManagerResource::ExtractIcon(CSTKImageManagerIconImage& target, const STK_IMAGERESOURCE_INFO* cell) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    target.Clear();
    if (!cell || !m_hColor)
        return;
    BYTE* bits = nullptr;
    HBITMAP color = STKCreateDIBSection32(nullptr, m_nCellWidth, m_nCellHeight, &bits);
    if (!color)
        return;
    for (int y = 0; y < m_nCellHeight; ++y)
        std::memcpy(bits + std::size_t(y) * m_nCellWidth * 4,
                    m_pBits + (std::size_t(y) * m_nUsedWidth + cell->rcImage.left) * 4, std::size_t(m_nCellWidth) * 4);
    if (cell->bAlpha) {
        // The bitmap now belongs to the target and must not be deleted here.
        target.m_hBitmap = color;
        target.m_pBits = bits;
        target.m_bOwns = TRUE;
        return;
    }
    HBITMAP mask = CreateBitmap(m_nCellWidth, m_nCellHeight, 1, 1, nullptr);
    HDC source = CreateCompatibleDC(nullptr);
    HDC dest = CreateCompatibleDC(nullptr);
    HGDIOBJ oldSource = SelectObject(source, m_hMask);
    HGDIOBJ oldDest = SelectObject(dest, mask);
    BitBlt(dest, 0, 0, m_nCellWidth, m_nCellHeight, source, cell->rcImage.left, 0, SRCCOPY);
    SelectObject(source, oldSource);
    SelectObject(dest, oldDest);
    DeleteDC(source);
    DeleteDC(dest);
    ICONINFO info;
    info.fIcon = TRUE;
    info.hbmMask = mask;
    info.hbmColor = color;
    target.m_hIcon = CreateIconIndirect(&info);
    target.m_bOwns = target.m_hIcon != nullptr;
    // CreateIconIndirect copies both bitmaps, so these are deleted whether or not it succeeded.
    DeleteObject(mask);
    DeleteObject(color);
}

// A pointer that is null, unknown or already freed is not found among the used cells and is
// ignored.
void CSTKImageManagerResource::FreeCell(STK_IMAGERESOURCE_INFO* cell) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto at = std::find_if(m_arrCells.begin(), m_arrCells.end(), [&](const auto& c) { return c.get() == cell; });
    if (at == m_arrCells.end())
        return;
    m_arrFreeCells.push_back(std::move(*at));
    m_arrCells.erase(at);
    // Three free cells of 16 pixels equal a used width of 48, so no cell is in use. Clear then
    // destroys the freed records as well.
    if (int(m_arrFreeCells.size()) * m_nCellWidth == m_nUsedWidth)
        Clear();
}

void CSTKImageManagerResource::DrawCell(HDC dc, const STK_IMAGERESOURCE_INFO* cell, int x, int y, int width, int height,
                                        BOOL composited) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!cell || !m_hColor)
        return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, m_hColor);
    if (cell->bAlpha) {
        CSTKImageManager::AlphaBlend(dc, RECT{x, y, x + width, y + height}, memory, cell->rcImage);
    } else if (composited && width > 0 && height > 0) {
        // Opaque black where the mask is black, transparent elsewhere, then
        // the colour cell inverted onto it and the whole blended.
        BYTE* bits = nullptr;
        HBITMAP buffer = STKCreateDIBSection32(dc, width, height, &bits);
        if (buffer) {
            HDC bufferDC = CreateCompatibleDC(dc);
            HGDIOBJ oldBuffer = SelectObject(bufferDC, buffer);
            // When a monochrome bitmap is blitted to colour, set bits take the background colour
            // and clear bits the text colour. White therefore marks transparent pixels and black
            // marks the image.
            SetBkColor(bufferDC, RGB(255, 255, 255));
            SetTextColor(bufferDC, RGB(0, 0, 0));
            SelectObject(memory, m_hMask);
            StretchBlt(bufferDC, 0, 0, width, height, memory, cell->rcImage.left, 0, m_nCellWidth, m_nCellHeight,
                       SRCCOPY);
            auto* px = reinterpret_cast<std::uint32_t*>(bits);
            for (std::size_t i = 0, n = std::size_t(width) * height; i < n; ++i)
                px[i] = (px[i] & 0x00FFFFFF) == 0 ? 0xFF000000 : 0;
            // XOR onto opaque black yields the colour itself: 0xFF000000 with 0x00336699 gives
            // 0xFF336699. Where the buffer is 0 and the colour cell black, the pixel stays fully
            // transparent.
            SelectObject(memory, m_hColor);
            StretchBlt(bufferDC, 0, 0, width, height, memory, cell->rcImage.left, 0, m_nCellWidth, m_nCellHeight,
                       SRCINVERT);
            CSTKImageManager::AlphaBlend(dc, RECT{x, y, x + width, y + height}, bufferDC, RECT{0, 0, width, height});
            SelectObject(bufferDC, oldBuffer);
            DeleteDC(bufferDC);
            DeleteObject(buffer);
        }
    } else {
        // A negative width from the right edge covers the same area but flips the image,
        // cancelling the DC's mirroring: x 10 and width 16 become x 26 and width -16.
        if (m_pImageManager && m_pImageManager->IsMirrored(dc)) {
            x += width;
            width = -width;
        }
        const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
        const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
        SetTextColor(memory, RGB(0, 0, 0));
        SetBkColor(memory, RGB(255, 255, 255));
        SelectObject(memory, m_hMask);
        // The AND must come first: it keeps the target where the mask is white and blackens it
        // where the image goes. The XOR then puts the colours on that black.
        StretchBlt(dc, x, y, width, height, memory, cell->rcImage.left, 0, m_nCellWidth, m_nCellHeight, SRCAND);
        SelectObject(memory, m_hColor);
        StretchBlt(dc, x, y, width, height, memory, cell->rcImage.left, 0, m_nCellWidth, m_nCellHeight, SRCINVERT);
        SetTextColor(dc, oldText);
        SetBkColor(dc, oldBack);
    }
    // A bitmap can be selected into only one memory DC at a time, so the strip must be released
    // for the next call.
    SelectObject(memory, old);
    DeleteDC(memory);
}

}  // namespace VNT
