#include "studio/panes/ClassImages.h"

#include "platform/res/Resources.h"
#include "toolkit/common/images/ImageHelpers.h"
#include "toolkit/common/resources/ResourceManager.h"

#include <stdexcept>

namespace VNT {

namespace {

constexpr win::COLORREF kClassImagesTransparent = win::RGB(255, 0, 255);

win::HBITMAP loadClassImagesBitmap(win::BOOL* alpha) {
    // The program's module first: the picture is the application's own.
    const char* name = win::MAKEINTRESOURCE(CClassImages::kResourceId);
    win::HBITMAP bitmap = nullptr;
    if (const win::HINSTANCE module = win::applicationResourceModule())
        bitmap = STKLoadBitmapResource(module, name, alpha);
    CSTKResourceManager& resources = CSTKResourceManager::Instance();
    if (!bitmap && resources.GetResourceModule())
        bitmap = STKLoadBitmapResource(resources.GetResourceModule(), win::MAKEINTRESOURCE(CClassImages::kResourceId),
                                       alpha);
    return bitmap;
}

}  // namespace

CClassImages::CClassImages() {
    win::BOOL alpha = win::FALSE;
    win::HBITMAP bitmap = loadClassImagesBitmap(&alpha);
    const win::UINT flags = alpha ? win::ILC_COLOR32 : (win::ILC_COLORDDB | win::ILC_MASK);
    if (!Create(kIconSize, kIconSize, flags, 0, 0)) {
        if (bitmap)
            win::DeleteObject(bitmap);
        throw std::runtime_error("Unable to create CClassImages");
    }
    const int added = !bitmap ? -1
                      : alpha ? win::ImageList_Add(m_hImageList, bitmap, bitmap)
                              : win::ImageList_AddMasked(m_hImageList, bitmap, kClassImagesTransparent);
    if (bitmap)
        win::DeleteObject(bitmap);
    if (added == -1)
        throw std::runtime_error("Unable to add IDB_CLASSIMAGES");
}

}  // namespace VNT
