// CImageList over an image list of the drawing layer. It destroys the list
// it created or was attached to when it goes, unless detached; FromHandle
// answers a temporary wrapper, deleted at idle with the other temporaries.
#pragma once

#include "platform/comctl/imagedrag/ImageListDrag.h"
#include "platform/mfc/window/CDC.h"

namespace win {

class CWnd;

class CImageList : public CObject {
    DECLARE_DYNAMIC(CImageList)
public:
    CImageList() = default;
    ~CImageList() override;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    HIMAGELIST m_hImageList = nullptr;
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    operator HIMAGELIST() const { return m_hImageList; }

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();
    BOOL DeleteImageList();
    static CImageList* FromHandle(HIMAGELIST list);
    static void DeleteTempMap();

    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    int Add(CBitmap* image, CBitmap* mask);
    int Add(CBitmap* image, COLORREF maskColor);
    int Add(HICON icon) { return ImageList_AddIcon(m_hImageList, icon); }
    BOOL Remove(int index) { return ImageList_Remove(m_hImageList, index); }
    BOOL Draw(CDC* dc, int index, POINT at, UINT style) {
        return dc && ImageList_Draw(m_hImageList, index, dc->m_hDC, at.x, at.y, style);
    }

    // Dragging (platform/comctl/imagedrag/ImageListDrag.h): the drag shows a
    // copy of the image in an overlay that never takes input.
    BOOL BeginDrag(int index, POINT hotSpot) { return ImageList_BeginDrag(m_hImageList, index, hotSpot.x, hotSpot.y); }
    static BOOL DragEnter(CWnd* lock, POINT point);
    static BOOL DragMove(POINT point) { return ImageList_DragMove(point.x, point.y); }
    static BOOL DragShowNolock(BOOL show) { return ImageList_DragShowNolock(show); }
    static BOOL DragLeave(CWnd* lock);
    static void EndDrag() { ImageList_EndDrag(); }
    BOOL SetDragCursorImage(int index, POINT hotSpot) {
        return ImageList_SetDragCursorImage(m_hImageList, index, hotSpot.x, hotSpot.y);
    }
    // A temporary wrapper of the drag's list (null outside a drag).
    static CImageList* GetDragImage(POINT* position, POINT* hotSpot) {
        HIMAGELIST list = ImageList_GetDragImage(position, hotSpot);
        return list ? FromHandle(list) : nullptr;
    }
};

}  // namespace win
