/*
 * Moves button images to and from the clipboard as device-independent bitmaps. Copying reads the
 * icon's pixels with transferPixels, then STKPutClipboardPicture wraps them in a 32-bit DIB and
 * transferPutBlock hands the bytes over. Pasting goes the other way: STKReadClipboardPicture
 * decodes the DIB and settles each pixel's alpha, and STKPasteButtonImageFromClipboard turns the
 * result into a bitmap. Nothing here opens, empties or closes the clipboard, so the caller must do
 * that around the calls.
 */
#include "toolkit/customize/sheet/ButtonImageTransfer.h"

#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/res/layouts/DibResource.h"
#include "platform/win/GlobalMemory.h"
#include "platform/window/Clipboard.h"
#include "toolkit/common/images/ImageHelpers.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/common/images/ImageManagerIconImage.h"
#include "toolkit/customize/editor/ImageEditorPicture.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace VNT {

namespace {

// The bytes of a BITMAPINFOHEADER. A 32-bit uncompressed DIB has no colour table, so the pixels
// start right after it.
constexpr std::size_t kTransferDibHeader = 40;

// Registering the same name again gives the same id in each process, so the id needs no keeping.
win::UINT transferAlphaFormat() { return win::RegisterClipboardFormat(kSTKAlphaBitmapClipboardFormatName); }

// Writes the low byte first whatever the alignment of the target: 40 becomes the bytes 28 00 00 00
// in hex.
void transferPut32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The image's pixels bottom row first as bytes blue, green, red, alpha: an
// alpha bitmap's own, else the image drawn over the button face (alpha 0).
bool transferPixels(const CSTKImageManagerIcon& icon, int width, int height, bool* alpha,
                    std::vector<std::uint8_t>* out) {
    // An image kept in the manager's shared strip is first copied out with
    // handles of its own.
    CSTKImageManagerIcon& source = const_cast<CSTKImageManagerIcon&>(icon);
    CSTKImageManagerIconImage normal;
    normal.CopyFrom(source.GetIcon());
    win::BITMAPINFOHEADER header{};
    *alpha = normal.IsAlpha() && normal.GetBitmap() && STKGetDIBits32(normal.GetBitmap(), header, *out) &&
             header.biWidth == width && std::abs(header.biHeight) == height;
    // The size was compared as well: a bitmap of other dimensions would not fill width * height
    // pixels, so such an image takes the drawing path below, which scales it to the asked size.
    if (*alpha) {
        // The strip keeps alpha images premultiplied, the clipboard straight.
        if (source.GetIcon().GetCell())
            STKUnpremultiplyAlpha(out->data(), static_cast<unsigned>(width * height));
        return true;
    }
    win::BYTE* bits = nullptr;
    win::HBITMAP section = STKCreateDIBSection32(nullptr, width, height, &bits);
    if (!section || !bits)
        return false;
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    win::HGDIOBJ old = win::SelectObject(dc, section);
    const win::RECT all{0, 0, width, height};
    win::HBRUSH face = win::CreateSolidBrush(win::GetSysColor(win::COLOR_BTNFACE));
    win::FillRect(dc, &all, face);
    win::DeleteObject(face);
    icon.Draw(dc, win::POINT{0, 0}, win::SIZE{width, height});
    // The pixels are copied out before the section is deleted, as its bits go with it. Rows of
    // 32-bit pixels need no padding, so one block holds them all.
    out->assign(bits, bits + std::size_t(width) * std::size_t(height) * 4);
    // GDI drawing gives no meaning to the fourth byte, so bytes 3, 7, 11 and so on are set to one
    // known value.
    for (std::size_t i = 3; i < out->size(); i += 4)
        (*out)[i] = 0;
    // The section must leave the device context before it can be deleted.
    win::SelectObject(dc, old);
    win::DeleteDC(dc);
    win::DeleteObject(section);
    return true;
}

// Hands a copy of the bytes to the clipboard under the format.
bool transferPutBlock(win::UINT format, const std::uint8_t* bytes, std::size_t size) {
    // The clipboard takes movable memory. Once SetClipboardData succeeds the system owns the
    // block, so it is freed here just when locking or handing over failed.
    win::HANDLE block = win::GlobalAlloc(win::GMEM_MOVEABLE, size);
    if (!block)
        return false;
    if (void* at = win::GlobalLock(block)) {
        std::memcpy(at, bytes, size);
        win::GlobalUnlock(block);
        if (win::SetClipboardData(format, block))
            return true;
    }
    win::GlobalFree(block);
    return false;
}

}  // namespace

win::BOOL STKPutClipboardPicture(const std::uint8_t* bottomUpBgra, int width, int height, bool alpha) {
    if (!bottomUpBgra || width <= 0 || height <= 0)
        return win::FALSE;
    // A bottom-up 32-bit DIB, as most readers expect.
    const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
    // The zero fill supplies the header fields not written below, among them the compression (0 is
    // uncompressed). A 16 by 16 picture takes 40 + 1024 = 1064 bytes.
    std::vector<std::uint8_t> dib(kTransferDibHeader + bytes, 0);
    transferPut32(&dib[0], kTransferDibHeader);
    transferPut32(&dib[4], static_cast<std::uint32_t>(width));
    transferPut32(&dib[8], static_cast<std::uint32_t>(height));
    // Planes and bit count are 16-bit fields; both values fit in the low byte and the high byte
    // stays zero.
    dib[12] = 1;
    dib[14] = 32;
    transferPut32(&dib[20], static_cast<std::uint32_t>(bytes));
    std::memcpy(&dib[kTransferDibHeader], bottomUpBgra, bytes);
    if (!transferPutBlock(win::CF_DIB, dib.data(), dib.size()))
        return win::FALSE;
    // The reader tests just for the presence of the marker, so one byte of any value serves. If
    // placing it fails the picture still counts as put, and is later read as one without alpha.
    if (alpha) {
        const std::uint8_t marker = 0;
        transferPutBlock(transferAlphaFormat(), &marker, 1);
    }
    return win::TRUE;
}

win::BOOL STKCopyButtonImageToClipboard(const CSTKImageManagerIcon& icon) {
    const int width = icon.GetWidth(), height = icon.GetHeight();
    // The limit is the one the reader applies, so a picture copied here is not refused for its
    // size when it is pasted back.
    if (width <= 0 || height <= 0 || width > kSTKPastedButtonImageMaxSide || height > kSTKPastedButtonImageMaxSide)
        return win::FALSE;
    bool alpha = false;
    std::vector<std::uint8_t> pixels;
    if (!transferPixels(icon, width, height, &alpha, &pixels))
        return win::FALSE;
    return STKPutClipboardPicture(pixels.data(), width, height, alpha);
}

win::BOOL STKClipboardHasButtonPicture() { return win::IsClipboardFormatAvailable(win::CF_DIB); }

// Works on a locked view of the clipboard's block, which stays the clipboard's and is not freed.
// The size limits are tested before out is changed, so a refused picture leaves it as it was.
bool STKReadClipboardPicture(STKClipboardPicture* out, bool dib32Names) {
    win::HANDLE block = win::GetClipboardData(win::CF_DIB);
    if (!out || !block)
        return false;
    const auto* data = static_cast<const win::BYTE*>(win::GlobalLock(block));
    if (!data)
        return false;
    win::DibResource dib;
    const bool read = win::readDibResource(data, static_cast<win::DWORD>(win::GlobalSize(block)), &dib);
    win::GlobalUnlock(block);
    if (!read || dib.width <= 0 || dib.height <= 0 || dib.width > kSTKPastedButtonImageMaxSide ||
        dib.height > kSTKPastedButtonImageMaxSide)
        return false;
    bool marked = win::IsClipboardFormatAvailable(transferAlphaFormat()) != 0;
    // Some programs name their 32-bit format with "DIB32".
    for (win::UINT format = win::EnumClipboardFormats(0); dib32Names && !marked && format;
         format = win::EnumClipboardFormats(format)) {
        // The search starts at the second character: a name such as "xDIB32" marks alpha, while
        // plain "DIB32" does not.
        char name[256] = {};
        if (win::GetClipboardFormatName(format, name, static_cast<int>(sizeof name)) > 1)
            marked = std::strstr(name + 1, "DIB32") != nullptr;
    }
    // The marker alone is not enough: a picture of fewer bits has no alpha byte to read.
    out->alpha = dib.bitCount == 32 && marked;
    out->width = dib.width;
    out->height = dib.height;
    const win::COLORREF face = win::GetSysColor(win::COLOR_BTNFACE);
    // A COLORREF keeps red in its low byte, the pixels keep blue there, so the two are swapped:
    // 0x00C8D0D4 becomes 0x00D4D0C8.
    const std::uint32_t faceRgb = ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
    out->argb.resize(dib.pixels.size());
    for (std::size_t i = 0; i < dib.pixels.size(); ++i) {
        const std::uint32_t p = dib.pixels[i];
        // With alpha the top byte is used as it stands. Without it the match with the face colour
        // must be exact; a shade one step off stays opaque.
        const std::uint32_t a = out->alpha ? p >> 24 : ((p & 0x00FFFFFFu) == faceRgb ? 0u : 255u);
        out->argb[i] = (p & 0x00FFFFFFu) | (a << 24);
    }
    return true;
}

// Passes false for dib32Names, so here just the registered marker makes the alpha count. Row 0 of
// a picture 16 high lands in row 15 of the bitmap.
win::HBITMAP STKPasteButtonImageFromClipboard() {
    STKClipboardPicture picture;
    if (!STKReadClipboardPicture(&picture, false))
        return nullptr;
    win::BYTE* bits = nullptr;
    win::HBITMAP bitmap = STKCreateDIBSection32(nullptr, picture.width, picture.height, &bits);
    if (!bitmap || !bits)
        return bitmap;
    // The picture's rows come top first, the bitmap's bottom first.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            transferPut32(bits +
                              (std::size_t(picture.height - 1 - y) * std::size_t(picture.width) + std::size_t(x)) * 4,
                          picture.argb[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)]);
    return bitmap;
}

}  // namespace VNT
