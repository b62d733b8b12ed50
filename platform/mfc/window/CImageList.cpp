/*
 * Owns an image list handle in the way the GDI wrappers own theirs: Attach takes it, Detach
 * releases it, and the destructor destroys what remains. FromHandle hands out borrowed wrappers
 * from a per-thread map, and these are detached before they go. Adding and dragging pass through
 * to the ImageList functions.
 */
#include "platform/mfc/window/CImageList.h"

#include "platform/mfc/window/CWnd.h"
#include "platform/mfc/window/TempHandleMap.h"

namespace win {

IMPLEMENT_DYNAMIC(CImageList, CObject)

namespace {

// The handle alone is the key, since there is a single wrapper type to build. Without the Detach,
// clearing the map would destroy lists that are merely borrowed.
TempHandleMap<HIMAGELIST, CImageList>& tempLists() {
    // The lists belong to someone else.
    thread_local TempHandleMap<HIMAGELIST, CImageList> map([](CImageList* wrapper) { wrapper->Detach(); });
    return map;
}

}  // namespace

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
    return Attach(ImageList_Create(cx, cy, flags, initial, grow));
}

BOOL CImageList::Attach(HIMAGELIST list) {
    if (m_hImageList || !list)
        return FALSE;
    m_hImageList = list;
    return TRUE;
}

HIMAGELIST CImageList::Detach() {
    HIMAGELIST list = m_hImageList;
    m_hImageList = nullptr;
    return list;
}

BOOL CImageList::DeleteImageList() {
    if (!m_hImageList)
        return FALSE;
    // The member is cleared before the destroy call, so the destructor cannot destroy the same
    // list again.
    return ImageList_Destroy(Detach());
}

CImageList* CImageList::FromHandle(HIMAGELIST list) {
    if (!list)
        return nullptr;
    return tempLists().get(list, [list] {
        auto* wrapper = new CImageList;
        wrapper->m_hImageList = list;
        return wrapper;
    });
}

void CImageList::DeleteTempMap() { tempLists().clear(); }

int CImageList::Add(CBitmap* image, CBitmap* mask) {
    // A missing image gives -1, the same failure value the image list functions use; a missing
    // mask is allowed and goes on as null.
    if (!image)
        return -1;
    return ImageList_Add(m_hImageList, *image, mask ? static_cast<HBITMAP>(*mask) : nullptr);
}

int CImageList::Add(CBitmap* image, COLORREF maskColor) {
    return image ? ImageList_AddMasked(m_hImageList, *image, maskColor) : -1;
}

BOOL CImageList::DragEnter(CWnd* lock, POINT point) {
    return ImageList_DragEnter(lock ? lock->GetSafeHwnd() : nullptr, point.x, point.y);
}

BOOL CImageList::DragLeave(CWnd* lock) { return ImageList_DragLeave(lock ? lock->GetSafeHwnd() : nullptr); }

}  // namespace win
