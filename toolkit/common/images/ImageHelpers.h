// Helpers of the image manager over 32-bit device-independent bitmaps
// whose fourth byte is alpha (bytes blue, green, red, alpha; COLORREF values
// red in the low byte): making and copying DIB sections, premultiplying with
// an alpha test, mirroring and cutting, reading icon files and tool bar
// resources, scaling icons and recolouring pixels. Bitmaps these helpers
// return belong to the caller (DeleteObject), icons too (DestroyIcon).
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/res/Resources.h"

#include <string>
#include <vector>

namespace VNT {

using win::BOOL;
using win::BYTE;
using win::COLORREF;
using win::HBITMAP;
using win::HDC;
using win::HICON;
using win::HINSTANCE;
using win::SIZE;
using win::UINT;

// Bitmaps larger than this many pixels are refused before allocating.
constexpr long long kSTKMaxBitmapPixels = 4096LL * 4096LL;

// A bottom-up 32-bit DIB section; its pixels through `bits` when given.
HBITMAP STKCreateDIBSection32(HDC dc, int width, int height, BYTE** bits);
// The header and pixels (width * height * 4 bytes, bottom-up) of a 32-bit
// bitmap; FALSE for any other bit count.
BOOL STKGetDIBits32(HBITMAP bitmap, win::BITMAPINFOHEADER& header, std::vector<BYTE>& pixels);
// A new DIB section with the same pixels; null when not 32-bit.
HBITMAP STKCopyAlphaBitmap(HBITMAP bitmap, BYTE** bits);
// A premultiplied copy (each colour byte * alpha / 255). With `alphaTest`
// (0 normally, -1 forced) it answers whether the bitmap counts as alpha: 1
// when some alpha lies strictly between 0 and 255, or an opaque pixel
// follows a transparent one (forced: any alpha not 0); when it stays 0 the
// copy keeps the unmultiplied pixels.
HBITMAP STKPreMultiplyBitmap(HBITMAP bitmap, int* alphaTest, BYTE** bits);
// A copy of a 32-bit bitmap with every row reversed.
HBITMAP STKMirrorBitmap(HBITMAP bitmap);
// Cuts a 32-bit bitmap into `count` pieces side by side.
BOOL STKSplitBitmap(HBITMAP bitmap, int count, std::vector<HBITMAP>& pieces);
// The colour of one pixel (x right, y down); CLR_INVALID outside.
COLORREF STKGetBitmapPixel(HBITMAP bitmap, int x, int y);
// The icon's size; 0 x 0 for a null icon.
SIZE STKGetIconSize(HICON icon);
// An icon of the new width and a height in proportion; a copy when the
// width stays; null for a new width of 0 or a 0 x 0 size.
HICON STKScaleIcon(HICON icon, int width, int height, int newWidth);
// Each channel becomes 255 * factor + (1 - factor) * channel.
COLORREF STKLightenColor(COLORREF color, double factor);

BOOL STKIsPngFile(const char* path);
BOOL STKIsAlphaBitmapFile(const char* path);
// A PNG file through the PNG loader, any other file as a bitmap file.
HBITMAP STKLoadBitmapFile(const char* path, BOOL* alpha);
// The 32-bit image of that width (any width for 0) of icon file bytes or
// of an icon file; null when none qualifies or the data is malformed.
HBITMAP STKLoadAlphaIconData(const BYTE* data, std::size_t size, int width);
HBITMAP STKLoadAlphaIconFile(const char* path, int width);
// The RT_BITMAP resource as a 32-bit DIB section when it has 32 bits per
// pixel and all its pixels; null otherwise.
HBITMAP STKLoadAlphaResourceBitmap(HINSTANCE module, const char* name);
// A "PNG" resource with the PNG signature, else the RT_BITMAP resource.
HBITMAP STKLoadBitmapResource(HINSTANCE module, const char* name, BOOL* alpha);
// The non-zero ids of an RT_TOOLBAR resource in order, and its size.
BOOL STKLoadToolBarResource(HINSTANCE module, UINT id, std::vector<UINT>& ids, SIZE& size);
BOOL STKParseToolBarResource(const BYTE* data, std::size_t size, std::vector<UINT>& ids, SIZE& itemSize);

// Draws an icon through a 32-bit buffer and alpha blending: pixels the
// icon leaves untouched stay transparent, the others opaque. A negative
// width draws it mirrored over x + width .. x.
BOOL STKDrawIconComposited(HDC dc, int x, int y, int width, int height, HICON icon);
// TRUE with common controls 6 or later.
BOOL STKIsComCtl6();

// Recolours a 32-bit bitmap in place, alpha kept. With light and dark (not
// -1) a two-colour ramp by luminance; otherwise gray: with factor -1 the
// square root of the luminance, else the luminance lightened by factor/255.
BOOL STKRecolorBitmap32(HBITMAP bitmap, COLORREF light, COLORREF dark, int factor);
// The same on pixels held in memory.
void STKRecolorPixels(BYTE* pixels, std::size_t count, COLORREF light, COLORREF dark, int factor);

}  // namespace VNT
