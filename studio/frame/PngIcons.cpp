/*
 * Loads command icons from PNG resources and hands them to the toolkit's image manager as 32-bit
 * bitmaps. Tables pair command ids with icon names; each row is tried in two sizes, and each size
 * in up to three states. VNTImage owns the DIB section into which the decoded pixels are
 * rearranged, and hides whether its rows are stored from the top or from the bottom. An image that
 * is missing or cannot be decoded only gives false, and loading goes on with the next one.
 */
#include "studio/frame/PngIcons.h"

#include "platform/gdi/images/Dib.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/res/Resources.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/images/ImageManagerIconImage.h"
#include "V3D/GImage.h"

#include <cctype>
#include <cstring>
#include <exception>

namespace VNT {

namespace {

// The name is the bare lower-case stem; LoadPngIconSet adds the size, the state and the quotes.
struct IconRow {
    win::UINT command;
    const char* name;
};

// The web view's buttons.
constexpr IconRow kBrowserIcons[] = {{32955, "stop"},
                                     {32957, "home_brown"},
                                     {32956, "refresh_doc"},
                                     {32954, "arrowleft_green"},
                                     {32953, "arrowright_green"}};
// The other commands with an icon of their own; "lock" serves two.
constexpr IconRow kToolbarIcons[] = {{57600, "new_document"},   {57601, "open_document"}, {57603, "save"},
                                     {57643, "undo"},           {57644, "redo"},          {57632, "delete_x"},
                                     {57634, "copy_clipboard"}, {57635, "cut_clipboard"}, {57637, "paste_clipboard"},
                                     {32832, "paintcan"},       {32883, "lock"},          {32784, "lock"},
                                     {32785, "lock_open"},      {32986, "recycle"},       {33009, "script_go"},
                                     {33011, "report"},         {32783, "table"},         {32994, "text_list_numbers"},
                                     {32959, "world"},          {33025, "bug_error"},     {33024, "shield"},
                                     {32826, "ungroup"},        {32825, "group"}};

void loadIconRows(const IconRow* rows, std::size_t count, CSTKImageManager& images) {
    for (std::size_t i = 0; i < count; ++i) {
        // Done once for each row, ahead of both sizes: between the two loads it could drop the
        // 16-pixel images just set.
        images.RemoveIcon(rows[i].command);
        LoadPngIconSet(16, rows[i].name, images, rows[i].command);
        LoadPngIconSet(32, rows[i].name, images, rows[i].command);
    }
}

}  // namespace

VNTImage::~VNTImage() { Destroy(); }

bool VNTImage::Create(int w, int h, int bpp, unsigned flags) {
    return CreateEx(w, h, bpp, win::BI_RGB, nullptr, flags);
}

bool VNTImage::CreateEx(int w, int h, int bpp, win::DWORD compression, const win::DWORD masks[3], unsigned flags) {
    static_cast<void>(masks);
    // Frees the bitmap of an earlier call, so an object can be created again; if the new bitmap
    // fails, the object stays empty.
    Destroy();
    win::BITMAPINFO info{};
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biBitCount = static_cast<win::WORD>(bpp);
    info.bmiHeader.biCompression = compression;
    void* pixels = nullptr;
    bitmap = win::CreateDIBSection(nullptr, &info, win::DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!bitmap)
        return false;
    // The sign of the requested height settles the orientation: -16 passes 1 (top-down), 16 passes
    // 2 (bottom-up).
    UpdateBitmapInfo(h < 0 ? 1 : 2);
    // Must follow UpdateBitmapInfo, which clears alpha.
    if (flags & 1u)
        alpha = true;
    return true;
}

void VNTImage::UpdateBitmapInfo(int orientation) {
    win::DIBSECTION section{};
    // GetObject returns the number of bytes it filled in. Only a DIB section fills the whole
    // DIBSECTION; an ordinary bitmap gives less and is handled further down.
    if (win::GetObject(bitmap, sizeof section, &section) == static_cast<int>(sizeof section)) {
        bitsPerPixel = section.dsBm.bmBitsPixel;
        width = section.dsBm.bmWidth;
        const int storedHeight = section.dsBmih.biHeight;
        height = storedHeight < 0 ? -storedHeight : storedHeight;
        if (height == 0)
            height = section.dsBm.bmHeight;
        dibSection = true;
        // Rows are padded to whole 32-bit units. Five pixels of 24 bits are 120 bits: (120 + 31) /
        // 32 is 4, so the pitch is 16 bytes for 15 bytes of pixels.
        pitch = ((bitsPerPixel * width + 31) / 32) * 4;
        bits = static_cast<win::BYTE*>(section.dsBm.bmBits);
        transparentIndex = -1;
        alpha = false;
        const int chosen = orientation ? orientation : (storedHeight <= 0 ? 1 : 2);
        // In a bottom-up bitmap the top row is stored last. For 16 by 16 pixels of 32 bits, bits
        // moves on by 15 * 64 = 960 bytes and the pitch becomes -64, so y = 0 is the top row and y
        // = 15 lands on the start of the memory.
        if (chosen == 2 && bits) {
            bits += static_cast<std::ptrdiff_t>(height - 1) * pitch;
            pitch = -pitch;
        }
        return;
    }
    win::BITMAP plain{};
    if (win::GetObject(bitmap, sizeof plain, &plain)) {
        width = plain.bmWidth;
        height = plain.bmHeight;
        bitsPerPixel = plain.bmBitsPixel;
    }
    dibSection = false;
    pitch = 0;
    // Without direct pixel memory GetPixelAddress answers null.
    bits = nullptr;
    alpha = false;
    transparentIndex = -1;
}

win::BYTE* VNTImage::GetPixelAddress(int x, int y) const {
    if (!bits)
        return nullptr;
    // The caller keeps x and y within the image. Below 8 bits several pixels share a byte: at 4
    // bits, x = 5 gives byte 20 / 8 = 2.
    return bits + static_cast<std::ptrdiff_t>(y) * pitch + (x * bitsPerPixel) / 8;
}

void VNTImage::Destroy() {
    if (bitmap)
        win::DeleteObject(bitmap);
    bitmap = nullptr;
    bits = nullptr;
    width = height = pitch = bitsPerPixel = 0;
    dibSection = alpha = false;
    transparentIndex = -1;
}

bool LoadPngIcon(const std::string& resourceName, CSTKImageManager& images, win::UINT command, int state) {
    win::CWinApp* app = win::AfxGetApp();
    // Each lookup runs only when the one before it succeeded, so the single test of bytes and size
    // covers a failure at any step.
    const win::HINSTANCE module = win::resourceModuleFor(app ? app->m_hInstance : nullptr, resourceName.c_str(), "PNG");
    const win::HRSRC found = module ? win::FindResource(module, resourceName.c_str(), "PNG") : nullptr;
    const win::HGLOBAL loaded = found ? win::LoadResource(module, found) : nullptr;
    const auto* bytes = static_cast<const std::uint8_t*>(loaded ? win::LockResource(loaded) : nullptr);
    const win::DWORD size = found ? win::SizeofResource(module, found) : 0;
    if (!bytes || size == 0)
        return false;
    try {
        V3D::GImage png(bytes, static_cast<int>(size), V3D::GImage::PNG);
        // The copy below reads three channels of each pixel, so images with fewer are refused.
        if (png.width() <= 0 || png.height() <= 0 || png.channels() < 3)
            return false;
        VNTImage image;
        const bool rgba = png.channels() == 4;
        if (!image.Create(png.width(), png.height(), 32, rgba ? 1u : 0u))
            return false;
        // RGB(A) rows from the top into BGRA rows; an image without alpha
        // is opaque.
        const int channels = png.channels();
        for (int y = 0; y < png.height(); ++y) {
            const std::uint8_t* from = png.byte() + static_cast<std::size_t>(y) * png.width() * channels;
            win::BYTE* to = image.GetPixelAddress(0, y);
            for (int x = 0; x < png.width(); ++x, from += channels, to += 4) {
                // Red and blue change places: an opaque red pixel 255, 0, 0 is written as 0, 0,
                // 255, 255.
                to[0] = from[2];
                to[1] = from[1];
                to[2] = from[0];
                to[3] = rgba ? from[3] : 0xFF;
            }
        }
        // Declared after image and therefore destroyed before it, while the bitmap it was given
        // still exists.
        CSTKImageManagerIconImage icon;
        icon.AttachBitmap(image.GetBitmap());
        const win::BOOL set = images.SetIcon(icon, command, win::SIZE{0, 0}, state);
        return set != win::FALSE;
    } catch (const std::exception&) {
        return false;
    }
}

void LoadPngIconSet(int size, const std::string& iconName, CSTKImageManager& images, win::UINT command) {
    std::string name = iconName + "_" + std::to_string(size);
    // "save" at size 16 becomes SAVE_16. The cast to unsigned char is needed because toupper is
    // undefined for negative values.
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!LoadPngIcon("\"" + name + "\"", images, command, 0))
        return;
    // The results are ignored, since either of these images may be missing.
    LoadPngIcon("\"" + name + "_D\"", images, command, 1);
    LoadPngIcon("\"" + name + "_H\"", images, command, 2);
}

void LoadBrowserIcons(CSTKImageManager& images) {
    loadIconRows(kBrowserIcons, sizeof kBrowserIcons / sizeof kBrowserIcons[0], images);
}

void LoadToolbarIcons(CSTKImageManager& images) {
    // The two tables share no command id, so the removals of the second pass leave the web view's
    // icons in place.
    LoadBrowserIcons(images);
    loadIconRows(kToolbarIcons, sizeof kToolbarIcons / sizeof kToolbarIcons[0], images);
}

}  // namespace VNT
