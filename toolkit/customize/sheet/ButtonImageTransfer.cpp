#include "toolkit/customize/sheet/ButtonImageTransfer.h"

#include "platform/gdi/drawing/DeviceContexts.h"
#include "platform/gdi/drawing/Drawing.h"
#include "platform/gdi/images/Dib.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/res/layouts/DibResource.h"
#include "platform/win/GlobalMemory.h"
#include "platform/window/Clipboard.h"
#include "toolkit/common/images/ImageManagerIcon.h"
#include "toolkit/common/images/ImageManagerIconImage.h"
#include "toolkit/customize/editor/ImageEditorPicture.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace VNT {

namespace {

constexpr std::size_t kTransferDibHeader = 40;

win::UINT transferAlphaFormat() { return win::RegisterClipboardFormat(kSTKAlphaBitmapClipboardFormatName); }

// A 32-bit top-down DIB section and its pixels (bytes blue, green, red, alpha).
win::HBITMAP transferSection(int width, int height, std::uint8_t** pixels)
{
    win::BITMAPINFO info {};
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = win::BI_RGB;
    void* bits = nullptr;
    win::HBITMAP bitmap = win::CreateDIBSection(nullptr, &info, win::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && !bits) {
        win::DeleteObject(bitmap);
        return nullptr;
    }
    *pixels = static_cast<std::uint8_t*>(bits);
    return bitmap;
}

void transferPut32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The image's pixels top-down as bytes blue, green, red, alpha: an alpha
// bitmap's own, else the image drawn over the button face (alpha 0).
bool transferPixels(const CSTKImageManagerIcon& icon, int width, int height, bool* alpha, std::vector<std::uint8_t>* out)
{
    // An image kept in the manager's shared strip is first copied out with
    // handles of its own.
    CSTKImageManagerIcon& source = const_cast<CSTKImageManagerIcon&>(icon);
    CSTKImageManagerIconImage normal;
    normal.CopyFrom(source.GetIcon());
    // The strip keeps alpha images premultiplied, the clipboard straight.
    const bool premultiplied = source.GetIcon().GetCell() != nullptr;
    std::uint8_t* bits = nullptr;
    win::HBITMAP section = transferSection(width, height, &bits);
    if (!section)
        return false;
    win::HDC dc = win::CreateCompatibleDC(nullptr);
    win::HGDIOBJ old = win::SelectObject(dc, section);
    *alpha = normal.IsAlpha() && normal.GetBitmap();
    bool done = false;
    if (*alpha) {
        win::BITMAPINFO info {};
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = win::BI_RGB;
        done = win::GetDIBits(dc, normal.GetBitmap(), 0, static_cast<win::UINT>(height), bits, &info,
                              win::DIB_RGB_COLORS) == height;
        if (done && premultiplied)
            STKUnpremultiplyAlpha(bits, static_cast<unsigned>(width * height));
    }
    if (!done) {
        *alpha = false;
        const win::RECT all {0, 0, width, height};
        win::HBRUSH face = win::CreateSolidBrush(win::GetSysColor(win::COLOR_BTNFACE));
        win::FillRect(dc, &all, face);
        win::DeleteObject(face);
        icon.Draw(dc, win::POINT {0, 0}, win::SIZE {width, height});
        for (int i = 0; i < width * height; ++i)
            bits[i * 4 + 3] = 0;
        done = true;
    }
    out->assign(bits, bits + std::size_t(width) * std::size_t(height) * 4);
    win::SelectObject(dc, old);
    win::DeleteDC(dc);
    win::DeleteObject(section);
    return done;
}

// Hands a copy of the bytes to the clipboard under the format.
bool transferPutBlock(win::UINT format, const std::uint8_t* bytes, std::size_t size)
{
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

win::BOOL STKCopyButtonImageToClipboard(const CSTKImageManagerIcon& icon)
{
    const int width = icon.GetWidth(), height = icon.GetHeight();
    if (width <= 0 || height <= 0 || width > kSTKPastedButtonImageMaxSide || height > kSTKPastedButtonImageMaxSide)
        return win::FALSE;
    bool alpha = false;
    std::vector<std::uint8_t> pixels;
    if (!transferPixels(icon, width, height, &alpha, &pixels))
        return win::FALSE;
    // A bottom-up 32-bit DIB, as most readers expect.
    const std::size_t rowBytes = std::size_t(width) * 4;
    std::vector<std::uint8_t> dib(kTransferDibHeader + rowBytes * std::size_t(height), 0);
    transferPut32(&dib[0], kTransferDibHeader);
    transferPut32(&dib[4], static_cast<std::uint32_t>(width));
    transferPut32(&dib[8], static_cast<std::uint32_t>(height));
    dib[12] = 1;
    dib[14] = 32;
    transferPut32(&dib[20], static_cast<std::uint32_t>(rowBytes * std::size_t(height)));
    for (int y = 0; y < height; ++y)
        std::memcpy(&dib[kTransferDibHeader + rowBytes * std::size_t(height - 1 - y)], &pixels[rowBytes * std::size_t(y)],
                    rowBytes);
    if (!transferPutBlock(win::CF_DIB, dib.data(), dib.size()))
        return win::FALSE;
    if (alpha) {
        const std::uint8_t marker = 0;
        transferPutBlock(transferAlphaFormat(), &marker, 1);
    }
    return win::TRUE;
}

win::BOOL STKClipboardHasButtonPicture() { return win::IsClipboardFormatAvailable(win::CF_DIB); }

win::HBITMAP STKPasteButtonImageFromClipboard()
{
    win::HANDLE block = win::GetClipboardData(win::CF_DIB);
    if (!block)
        return nullptr;
    const auto* data = static_cast<const win::BYTE*>(win::GlobalLock(block));
    if (!data)
        return nullptr;
    win::DibResource dib;
    const bool read = win::readDibResource(data, static_cast<win::DWORD>(win::GlobalSize(block)), &dib);
    win::GlobalUnlock(block);
    if (!read || dib.width <= 0 || dib.height <= 0 || dib.width > kSTKPastedButtonImageMaxSide
        || dib.height > kSTKPastedButtonImageMaxSide)
        return nullptr;
    const bool alpha = dib.bitCount == 32 && win::IsClipboardFormatAvailable(transferAlphaFormat());
    const win::COLORREF face = win::GetSysColor(win::COLOR_BTNFACE);
    const std::uint32_t faceRgb = ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF);
    std::uint8_t* bits = nullptr;
    win::HBITMAP bitmap = transferSection(dib.width, dib.height, &bits);
    if (!bitmap)
        return nullptr;
    for (std::size_t i = 0; i < dib.pixels.size(); ++i) {
        const std::uint32_t p = dib.pixels[i];
        std::uint32_t a = p >> 24;
        if (!alpha)
            a = (p & 0x00FFFFFFu) == faceRgb ? 0 : 255;
        transferPut32(bits + i * 4, (p & 0x00FFFFFFu) | (a << 24));
    }
    return bitmap;
}

}  // namespace VNT
