// A shared strip: images of one size side by side in a 32-bit colour
// bitmap and a monochrome mask bitmap, one cell each. Cells of cleared
// images are reused last-in first-out; when every cell is free the strip
// lets its bitmaps go.
#pragma once

#include "toolkit/common/images/ImageManagerIconImage.h"

#include <memory>
#include <mutex>
#include <vector>

namespace VNT {

class CSTKImageManagerResource {
public:
    CSTKImageManagerResource(CSTKImageManager* manager, int cellWidth, int cellHeight);
    ~CSTKImageManagerResource();
    CSTKImageManagerResource(const CSTKImageManagerResource&) = delete;
    CSTKImageManagerResource& operator=(const CSTKImageManagerResource&) = delete;

    win::SIZE GetCellSize() const { return win::SIZE{m_nCellWidth, m_nCellHeight}; }
    int GetUsedWidth() const { return m_nUsedWidth; }
    win::HBITMAP GetColorStrip() const { return m_hColor; }

    // A new cell holding the image, or null: the image must have this
    // strip's size and an icon handle or alpha bitmap.
    STK_IMAGERESOURCE_INFO* AddIcon(CSTKImageManagerIconImage& image);
    // Gives the target its own handles holding the cell's pixels.
    void ExtractIcon(CSTKImageManagerIconImage& target, const STK_IMAGERESOURCE_INFO* cell);
    void FreeCell(STK_IMAGERESOURCE_INFO* cell);
    void DrawCell(win::HDC dc, const STK_IMAGERESOURCE_INFO* cell, int x, int y, int width, int height,
                  win::BOOL composited);
    void Clear();

private:
    STK_IMAGERESOURCE_INFO* AllocCell();

    win::HBITMAP m_hColor = nullptr;
    win::HBITMAP m_hMask = nullptr;
    win::BYTE* m_pBits = nullptr;
    CSTKImageManager* m_pImageManager;
    int m_nCellWidth;
    int m_nCellHeight;
    int m_nUsedWidth = 0;
    std::vector<std::unique_ptr<STK_IMAGERESOURCE_INFO>> m_arrCells;
    std::vector<std::unique_ptr<STK_IMAGERESOURCE_INFO>> m_arrFreeCells;
    std::recursive_mutex m_lock;
};

}  // namespace VNT
