// The studio's tool-bar icons from its PNG resources. Each resource is
// named by the icon's name in upper case, the size ("_16", "_32") and
// optionally the state ("_D" disabled, "_H" hot), in double quotes. A size
// whose normal image is missing adds nothing, and a missing disabled or hot
// image leaves the toolkit to derive that state; a command without any
// image keeps the icon its tool-bar bitmap gave it.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <string>

namespace VNT {

class CSTKImageManager;

// A DIB section with its layout: row 0 is always the top row, whatever
// the bitmap's orientation in memory.
class VNTImage {
public:
    VNTImage() = default;
    virtual ~VNTImage();
    VNTImage(const VNTImage&) = delete;
    VNTImage& operator=(const VNTImage&) = delete;

    // Flag bit 0 asks for an alpha channel. A negative height asks for a
    // top-down bitmap.
    bool Create(int width, int height, int bitsPerPixel, unsigned flags = 0);
    bool CreateEx(int width, int height, int bitsPerPixel, win::DWORD compression, const win::DWORD masks[3],
                  unsigned flags);
    // 0 derives the orientation from the stored height, 1 top-down, 2
    // bottom-up.
    void UpdateBitmapInfo(int orientation);
    win::BYTE* GetPixelAddress(int x, int y) const;
    int GetWidth() const { return width; }
    int GetHeight() const { return height; }
    int GetPitch() const { return pitch; }
    bool HasAlpha() const { return alpha; }
    win::HBITMAP GetBitmap() const { return bitmap; }
    void Destroy();

private:
    win::HBITMAP bitmap = nullptr;
    win::BYTE* bits = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    int bitsPerPixel = 0;
    bool dibSection = false;
    bool alpha = false;
    int transparentIndex = -1;
};

// One image of a command: state 0 normal, 1 disabled, 2 hot.
bool LoadPngIcon(const std::string& resourceName, CSTKImageManager& images, win::UINT command, int state);
// The normal image of the size, then (only when it loaded) the disabled
// and hot ones.
void LoadPngIconSet(int size, const std::string& iconName, CSTKImageManager& images, win::UINT command);
// The web view's navigation icons, then every other studio command's.
void LoadBrowserIcons(CSTKImageManager& images);
void LoadToolbarIcons(CSTKImageManager& images);

}  // namespace VNT
