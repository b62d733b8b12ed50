#include "platform/mfc/window/CImageList.h"

#include <unordered_map>
#include <utility>

namespace win {

IMPLEMENT_DYNAMIC(CImageList, CObject)

namespace {

std::unordered_map<HIMAGELIST, CImageList*>& tempLists() {
    thread_local std::unordered_map<HIMAGELIST, CImageList*> map;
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
    return ImageList_Destroy(Detach());
}

CImageList* CImageList::FromHandle(HIMAGELIST list) {
    if (!list)
        return nullptr;
    auto& map = tempLists();
    auto it = map.find(list);
    if (it != map.end())
        return it->second;
    auto* wrapper = new CImageList;
    wrapper->m_hImageList = list;
    map.emplace(list, wrapper);
    return wrapper;
}

void CImageList::DeleteTempMap() {
    auto map = std::move(tempLists());
    tempLists().clear();
    for (auto& [list, wrapper] : map) {
        wrapper->Detach();  // the list belongs to someone else
        delete wrapper;
    }
}

int CImageList::Add(CBitmap* image, CBitmap* mask) {
    if (!image)
        return -1;
    return ImageList_Add(m_hImageList, *image, mask ? static_cast<HBITMAP>(*mask) : nullptr);
}

int CImageList::Add(CBitmap* image, COLORREF maskColor) {
    return image ? ImageList_AddMasked(m_hImageList, *image, maskColor) : -1;
}

}  // namespace win
