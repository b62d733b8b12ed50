/*
 * Keeps the icon sets of commands by id and offers blending and recolouring for areas of a DC. The
 * SetIcons overloads feed one another: a tool bar resource supplies ids, a named bitmap is loaded,
 * and its pictures are cut out with their alpha or masked through an image list. Each picture then
 * goes to SetIcon, which updates the command's set in m_mapImages or makes one. GetResource makes
 * the shared strips of m_mapResources on demand, one for each size. The manager owns sets and
 * strips until RemoveIcon or RemoveAll lets them go.
 */
#include "toolkit/common/images/ImageManager.h"

#include "platform/gdi/Gdi.h"
#include "toolkit/common/images/ImageHelpers.h"

namespace VNT {

using namespace win;

UINT STKIconClipboardFormat = 0;

CSTKImageManager& CSTKImageManager::Instance() {
    // The manager deletes the GDI objects of its icons when it is destroyed
    // at exit, so the GDI handle table must outlive it: it is made first
    // (statics go in the reverse order of their making).
    static const BOOL gdiFirst = DeleteObject(nullptr);
    static_cast<void>(gdiFirst);
    static CSTKImageManager manager;
    return manager;
}

CSTKImageManager::CSTKImageManager() = default;

CSTKImageManager::~CSTKImageManager() { RemoveAll(); }

// Mode 0 switches mirroring off and 1 switches it on whatever the DC. Other values, including the
// initial 2, follow the DC's layout, and a null DC then counts as not mirrored.
BOOL CSTKImageManager::IsMirrored(HDC dc) const {
    if (m_nRTLMode == 0)
        return FALSE;
    if (m_nRTLMode == 1)
        return TRUE;
    return dc && (GetLayout(dc) & LAYOUT_RTL) != 0;
}

BOOL CSTKImageManager::SetIcon(const CSTKImageManagerIconImage& image, UINT id, SIZE size, int state) {
    if (image.IsEmpty())
        return FALSE;
    if (size.cx == 0 && size.cy == 0)
        size = image.GetExtent();
    if (size.cx == 0 && size.cy == 0)
        return FALSE;
    const auto found = m_mapImages.find(id);
    if (found != m_mapImages.end()) {
        found->second->SetIcon(CSTKImageManagerIconImage(image), size.cx, state);
        return TRUE;
    }
    // A new set has to begin with its normal image: a hot or disabled image for an unknown id is
    // refused, so set the normal one first.
    if (state != stkImageNormal)
        return FALSE;
    auto* set = new CSTKImageManagerIconSet(id, this);
    set->SetIcon(CSTKImageManagerIconImage(image), size.cx, state);
    m_mapImages[id] = set;
    return TRUE;
}

// The icon stays with the caller; the image list overload of SetIcons destroys its icons right
// after this kind of call.
BOOL CSTKImageManager::SetIcon(HICON icon, UINT id, SIZE size, int state) {
    CSTKImageManagerIconImage image;
    image.AttachIcon(icon);
    return SetIcon(image, id, size, state);
}

BOOL CSTKImageManager::SetIcons(HBITMAP bitmap, const UINT* ids, int count, SIZE size, int state, BOOL alpha) {
    BITMAP bm;
    if (!bitmap || !GetObject(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0)
        return FALSE;
    const int bitmapHeight = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    // A missing size or count is worked out from the bitmap: 96 x 16 with 6 ids gives 16 x 16, and
    // a width of 16 with count 0 gives 6 pictures.
    if (size.cx == 0 && size.cy == 0 && count > 0)
        size = SIZE{bm.bmWidth / count, bitmapHeight};
    else if (count == 0 && size.cx > 0)
        count = bm.bmWidth / size.cx;
    if (size.cx <= 0)
        return FALSE;
    if (alpha) {
        // The alpha path cuts equal pieces, so a width that is no exact multiple of the icon width
        // is refused.
        if (bm.bmWidth % size.cx != 0)
            return FALSE;
        const int pieceCount = bm.bmWidth / size.cx;
        std::vector<HBITMAP> pieces;
        if (!STKSplitBitmap(bitmap, pieceCount, pieces))
            return FALSE;
        // `j` walks the ids and `i` the pieces. Zero ids are skipped only when the two numbers
        // differ: ids 100, 0, 101 over 2 pieces give 100 the first and 101 the second. With equal
        // numbers each id uses up a piece. Ids beyond the last piece get nothing.
        for (int j = 0, i = 0; j < count; ++j) {
            if ((ids && count != pieceCount && ids[j] == 0) || i >= pieceCount)
                continue;
            CSTKImageManagerIconImage image;
            image.AttachBitmap(pieces[std::size_t(i)]);
            SetIcon(image, ids ? ids[j] : UINT(j), size, state);
            ++i;
        }
        // The images only borrowed the pieces, so all of them are deleted here, used or not.
        for (HBITMAP piece : pieces)
            DeleteObject(piece);
        return TRUE;
    }
    HIMAGELIST list = ImageList_Create(size.cx, size.cy, ILC_COLOR24 | ILC_MASK, 0, 1);
    if (!list)
        return FALSE;
    // With no mask colour set, the top left pixel of the bitmap names the transparent colour.
    const COLORREF mask = m_clrMask != 0xFFFFFFFF ? m_clrMask : STKGetBitmapPixel(bitmap, 0, 0);
    ImageList_AddMasked(list, bitmap, mask);
    const BOOL result = SetIcons(list, ids, count, size, state);
    ImageList_Destroy(list);
    return result;
}

BOOL CSTKImageManager::SetIcons(HIMAGELIST list, const UINT* ids, int count, SIZE size, int state) {
    const int images = ImageList_GetImageCount(list);
    if (!ids && count == 0)
        count = images;
    if (size.cx == 0 && size.cy == 0 && count > 0) {
        IMAGEINFO info;
        if (ImageList_GetImageInfo(list, 0, &info))
            size = SIZE{info.rcImage.right - info.rcImage.left, info.rcImage.bottom - info.rcImage.top};
    }
    // `k` moves on only when a picture is taken, so zero ids use none as long as ids and pictures
    // differ in number. A missing picture ends the call with FALSE, but the icons stored before it
    // stay.
    for (int i = 0, k = 0; i < count; ++i) {
        if (ids && count != images && ids[i] == 0)
            continue;
        HICON icon = ImageList_GetIcon(list, k++, ILD_NORMAL);
        if (!icon)
            return FALSE;
        CSTKImageManagerIconImage image;
        image.AttachIcon(icon);
        SetIcon(image, ids ? ids[i] : UINT(i), size, state);
        // The image lets go of the handle first, so that it never refers to a destroyed icon.
        image.Clear();
        DestroyIcon(icon);
    }
    return TRUE;
}

BOOL CSTKImageManager::SetIcons(HINSTANCE module, const char* bitmapName, const UINT* ids, int count, SIZE size,
                                int state) {
    BOOL alpha = FALSE;
    HBITMAP bitmap = STKLoadBitmapResource(module, bitmapName, &alpha);
    if (!bitmap)
        return FALSE;
    // `alpha`, as found by the loader, decides between cutting pieces and masking by colour.
    const BOOL result = SetIcons(bitmap, ids, count, size, state, alpha);
    DeleteObject(bitmap);
    return result;
}

BOOL CSTKImageManager::SetIcons(HINSTANCE module, UINT toolBarId, int state, UINT bitmapId) {
    std::vector<UINT> ids;
    SIZE itemSize;
    if (!STKLoadToolBarResource(module, toolBarId, ids, itemSize))
        return FALSE;
    // The empty size makes the icon size come from the bitmap's width divided by the number of
    // ids. The item size read from the tool bar resource is not used.
    return SetIcons(module, MAKEINTRESOURCE(bitmapId ? bitmapId : toolBarId), ids.data(), int(ids.size()), SIZE{},
                    state);
}

UINT CSTKImageManager::AddCustomIcon(const CSTKImageManagerIconImage& image) {
    // The counter holds the last id handed out, so the first custom id is 0x10AAB. These ids lie
    // above 0xFFFF, out of the range of 16-bit command ids.
    const UINT id = ++m_nCustomID;
    auto* set = new CSTKImageManagerIconSet(id, this);
    set->SetIcon(CSTKImageManagerIconImage(image), image.GetExtent().cx, stkImageNormal);
    // Storing over an existing entry would lose the pointer to its set, so a set already under
    // this id is removed first.
    RemoveIcon(id);
    m_mapImages[id] = set;
    return id;
}

CSTKImageManagerIconSet* CSTKImageManager::GetIconSet(UINT id) const {
    const auto found = m_mapImages.find(id);
    return found == m_mapImages.end() ? nullptr : found->second;
}

CSTKImageManagerIcon* CSTKImageManager::GetImage(UINT id, int width) const {
    // Image-list entries are never registered, so only sets answer.
    CSTKImageManagerIconSet* set = GetIconSet(id);
    return set ? set->GetIcon(width, TRUE) : nullptr;
}

BOOL CSTKImageManager::HasIcon(UINT id, int width) const {
    CSTKImageManagerIconSet* set = GetIconSet(id);
    return set && set->GetIcon(width, FALSE) ? TRUE : FALSE;
}

void CSTKImageManager::RemoveIcon(UINT id) {
    const auto found = m_mapImages.find(id);
    if (found == m_mapImages.end())
        return;
    CSTKImageManagerIconSet* set = found->second;
    // The set leaves the map before it is taken apart, so a lookup during the cleanup cannot
    // return it. InternalRelease then gives up the manager's own reference.
    m_mapImages.erase(found);
    set->RemoveAll();
    set->InternalRelease();
}

void CSTKImageManager::RemoveAll() {
    // RemoveIcon erases the entry, so the first one is fetched anew each time. The sets go before
    // the strips, since their icons share those bitmaps.
    while (!m_mapImages.empty())
        RemoveIcon(m_mapImages.begin()->first);
    for (auto& [key, strip] : m_mapResources)
        delete strip;
    m_mapResources.clear();
}

void CSTKImageManager::RefreshAll() {
    for (auto& [id, set] : m_mapImages)
        set->RefreshAll();
}

CSTKImageManagerResource* CSTKImageManager::GetResource(int width, int height) {
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF)
        return nullptr;
    // Height goes in the upper 16 bits and width in the lower: 16 x 24 gives 0x00180010. The limit
    // of 0xFFFF above keeps two sizes from sharing a key.
    const DWORD key = DWORD(height) << 16 | DWORD(width);
    // Looking up a new key inserts a null pointer, which is filled at once. The strip stays the
    // manager's, and the pointer is good until RemoveAll.
    auto& strip = m_mapResources[key];
    if (!strip)
        strip = new CSTKImageManagerResource(this, width, height);
    return strip;
}

BOOL CSTKImageManager::AlphaBlend(HDC dest, const RECT& rcDest, HDC source, const RECT& rcSource) {
    BLENDFUNCTION blend;
    // Per-pixel alpha needs premultiplied colours in the source, as STKPreMultiplyBitmap makes
    // them.
    blend.AlphaFormat = AC_SRC_ALPHA;
    return ::win::AlphaBlend(dest, rcDest.left, rcDest.top, rcDest.right - rcDest.left, rcDest.bottom - rcDest.top,
                             source, rcSource.left, rcSource.top, rcSource.right - rcSource.left,
                             rcSource.bottom - rcSource.top, blend);
}

BOOL CSTKImageManager::AlphaBlendConstant(HDC dest, const RECT& rcDest, HDC source, const RECT& rcSource,
                                          BYTE constantAlpha) {
    BLENDFUNCTION blend;
    // One opacity applies to the whole picture; 0 leaves the destination as it was.
    blend.SourceConstantAlpha = constantAlpha;
    return ::win::AlphaBlend(dest, rcDest.left, rcDest.top, rcDest.right - rcDest.left, rcDest.bottom - rcDest.top,
                             source, rcSource.left, rcSource.top, rcSource.right - rcSource.left,
                             rcSource.bottom - rcSource.top, blend);
}

BOOL CSTKImageManager::TransparentBlt(HDC dest, const RECT& rcDest, HDC source, const RECT& rcSource,
                                      COLORREF transparent) {
    return ::win::TransparentBlt(dest, rcDest.left, rcDest.top, rcDest.right - rcDest.left, rcDest.bottom - rcDest.top,
                                 source, rcSource.left, rcSource.top, rcSource.right - rcSource.left,
                                 rcSource.bottom - rcSource.top, transparent);
}

namespace {

// Copies the area into a DIB section, recolours the pixels in memory and copies them back. An
// empty rectangle gets no buffer and returns FALSE.
BOOL recolorRegion(HDC dc, const RECT& rc, COLORREF light, COLORREF dark, int factor) {
    const int width = rc.right - rc.left, height = rc.bottom - rc.top;
    HBITMAP buffer = STKCreateDIBSection32(dc, width, height, nullptr);
    if (!buffer)
        return FALSE;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, buffer);
    // Each step runs only if the one before succeeded, so a failed read or recolouring never
    // reaches the DC. The cleanup below runs in either case.
    BOOL ok = BitBlt(memory, 0, 0, width, height, dc, rc.left, rc.top, SRCCOPY);
    ok = ok && STKRecolorBitmap32(buffer, light, dark, factor);
    ok = ok && BitBlt(dc, rc.left, rc.top, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(buffer);
    return ok;
}

}  // namespace

BOOL CSTKImageManager::ColorizeRegion(HDC dc, const RECT& rc, COLORREF light, COLORREF dark) {
    // The factor of -1 matters only when one of the colours is -1: the area then turns gray by the
    // square root of its luminance.
    return recolorRegion(dc, rc, light, dark, -1);
}

BOOL CSTKImageManager::GrayRegion(HDC dc, const RECT& rc, int factor) {
    // Passing -1 for both colours turns the ramp off, which leaves `factor` to choose the kind of
    // gray.
    return recolorRegion(dc, rc, COLORREF(-1), COLORREF(-1), factor);
}

}  // namespace VNT
