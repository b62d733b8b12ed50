/*
 * Hands out the picture for each state of a command's icon and derives the faded, shadow and
 * disabled versions by recolouring the normal or hot picture. A getter that finds its slot empty
 * calls a create method, which goes through makeGenerated: private copy, pixel change, then
 * CopyFrom into the slot. The derived pictures are a cache, so the setters drop them before
 * storing a new picture, and SetNormalIcon makes the whole set drop theirs. Drawing fills in
 * missing sizes and leaves the output to the image.
 */
#include "toolkit/common/images/ImageManagerIcon.h"

#include "platform/gdi/Gdi.h"
#include "toolkit/common/color/ColorManager.h"
#include "toolkit/common/drawing/DrawHelpers.h"
#include "toolkit/common/images/ImageHelpers.h"
#include "toolkit/common/images/ImageManager.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace VNT {

using namespace win;

namespace {

// Runs `change` over the opaque pixels (mask 0) of an icon and answers the
// new icon; null when the icon has no colour bitmap or a step fails.
HICON changeIconPixels(HICON icon, const std::function<void(BYTE* bgra)>& change) {
    ICONINFO info;
    if (!icon || !GetIconInfo(icon, &info))
        return nullptr;
    HICON result = nullptr;
    BITMAP bm;
    if (info.hbmColor && GetObject(info.hbmColor, sizeof bm, &bm) && bm.bmWidth > 0 && bm.bmHeight > 0) {
        const int width = bm.bmWidth, height = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
        BITMAPINFO header;
        header.bmiHeader.biWidth = width;
        header.bmiHeader.biHeight = height;
        header.bmiHeader.biBitCount = 32;
        // Both bitmaps are read as 32-bit BGRA, so one index addresses the same pixel in each; a
        // mask bit comes back as 0 or 255 in its three colour channels.
        std::vector<BYTE> color(std::size_t(width) * height * 4), mask(color.size());
        HDC dc = CreateCompatibleDC(nullptr);
        const bool read =
            GetDIBits(dc, info.hbmColor, 0, UINT(height), color.data(), &header, DIB_RGB_COLORS) == height &&
            GetDIBits(dc, info.hbmMask, 0, UINT(height), mask.data(), &header, DIB_RGB_COLORS) == height;
        DeleteDC(dc);
        if (read) {
            for (std::size_t i = 0; i < color.size(); i += 4)
                if ((mask[i] | mask[i + 1] | mask[i + 2]) == 0)
                    change(&color[i]);
            BYTE* bits = nullptr;
            HBITMAP changed = STKCreateDIBSection32(nullptr, width, height, &bits);
            if (changed) {
                // Rows of 32-bit pixels need no padding, so one block copy fits the new section.
                std::memcpy(bits, color.data(), color.size());
                // Hotspot and mask come from the source icon. CreateIconIndirect copies the
                // bitmaps, so `changed` can be deleted right after.
                ICONINFO made = info;
                made.hbmColor = changed;
                result = CreateIconIndirect(&made);
                DeleteObject(changed);
            }
        }
    }
    // GetIconInfo made these two bitmaps for the caller, so they are released on success and
    // failure alike.
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return result;
}

// Runs `change` over the premultiplied pixels with alpha not 0.
void changeAlphaPixels(CSTKImageManagerIconImage& image, const std::function<void(BYTE* bgra)>& change) {
    // Skipping alpha 0 leaves fully transparent pixels alone and lets `change` divide by alpha.
    BYTE* bits = image.PreMultiply();
    if (!bits)
        return;
    const std::size_t count = std::size_t(image.GetExtent().cx) * image.GetExtent().cy;
    for (std::size_t i = 0; i < count; ++i)
        if (bits[i * 4 + 3] != 0)
            change(bits + i * 4);
}

// A copy of the source with handles of its own, changed by `change`
// (icon pixels) or `changeAlpha` (premultiplied alpha pixels).
void makeGenerated(CSTKImageManagerIconImage& slot, const CSTKImageManagerIconImage& source,
                   const std::function<void(BYTE*)>& changeIcon, const std::function<void(BYTE*)>& changeAlpha) {
    // With no manager set, this copy gets separate handles even when the source is a strip cell.
    // The slot is written last, so a failed step leaves it as it was.
    CSTKImageManagerIconImage copy;
    copy.CopyFrom(source);
    if (copy.IsEmpty())
        return;
    if (copy.GetIconHandle()) {
        // Without a changeIcon the icon goes into the slot unchanged.
        if (changeIcon) {
            HICON changed = changeIconPixels(copy.GetIconHandle(), changeIcon);
            if (!changed)
                return;
            const SIZE size = copy.GetExtent();
            copy.SetIcon(changed);
            (void)size;
        }
    } else if (copy.GetBitmap()) {
        changeAlphaPixels(copy, changeAlpha);
    }
    slot.CopyFrom(copy);
}

}  // namespace

// The images need the manager before anything is stored in them: CopyFrom asks the target's
// manager whether to use a strip cell or separate handles.
CSTKImageManagerIcon::CSTKImageManagerIcon(UINT id, int width, int height, CSTKImageManagerIconSet* iconSet)
    : m_nID(id), m_nWidth(width), m_nHeight(height), m_pIconSet(iconSet) {
    CSTKImageManager* manager = iconSet ? iconSet->GetManager() : nullptr;
    for (CSTKImageManagerIconImage* image : {&m_imgNormal, &m_imgFaded, &m_imgShadow, &m_imgHot, &m_imgChecked,
                                             &m_imgPressed, &m_imgDisabled, &m_imgDisabledAuto})
        image->SetManager(manager);
}

CSTKImageManagerIconImage& CSTKImageManagerIcon::GetHotIcon() { return m_imgHot.IsEmpty() ? m_imgNormal : m_imgHot; }

// Falls back in two steps: checked, then hot, then normal.
CSTKImageManagerIconImage& CSTKImageManagerIcon::GetCheckedIcon() {
    return m_imgChecked.IsEmpty() ? GetHotIcon() : m_imgChecked;
}

CSTKImageManagerIconImage& CSTKImageManagerIcon::GetPressedIcon() {
    return m_imgPressed.IsEmpty() ? GetHotIcon() : m_imgPressed;
}

// A user-set image wins over the generated one. With `generate` false, or when generation fails,
// the result can be an empty image, which draws nothing.
CSTKImageManagerIconImage& CSTKImageManagerIcon::GetDisabledIcon(BOOL generate) {
    if (!m_imgDisabled.IsEmpty())
        return m_imgDisabled;
    if (m_imgDisabledAuto.IsEmpty() && generate)
        CreateDisabledIcon();
    return m_imgDisabledAuto;
}

// If no faded image can be made, the normal one stands in, and the next call tries again.
CSTKImageManagerIconImage& CSTKImageManagerIcon::GetFadedIcon() {
    if (m_imgFaded.IsEmpty())
        createFadedIcon();
    return m_imgFaded.IsEmpty() ? m_imgNormal : m_imgFaded;
}

CSTKImageManagerIconImage& CSTKImageManagerIcon::GetShadowIcon() {
    if (m_imgShadow.IsEmpty())
        createShadowIcon();
    return m_imgShadow;
}

CSTKImageManagerIconImage& CSTKImageManagerIcon::GetImage(int state) {
    switch (state) {
    case stkImageDisabled: return GetDisabledIcon(TRUE);
    case stkImageHot: return GetHotIcon();
    case stkImageChecked: return GetCheckedIcon();
    case stkImagePressed: return GetPressedIcon();
    default: return m_imgNormal;
    }
}

void CSTKImageManagerIcon::Refresh() {
    m_imgFaded.Clear();
    m_imgShadow.Clear();
    m_imgDisabledAuto.Clear();
}

void CSTKImageManagerIcon::Clear(BOOL clearNormal) {
    if (clearNormal)
        m_imgNormal.Clear();
    for (CSTKImageManagerIconImage* image :
         {&m_imgFaded, &m_imgShadow, &m_imgHot, &m_imgChecked, &m_imgPressed, &m_imgDisabled, &m_imgDisabledAuto})
        image->Clear();
}

// The size follows the new image, replacing the one given to the constructor. The other widths in
// the set lose their generated images too.
void CSTKImageManagerIcon::SetNormalIcon(const CSTKImageManagerIconImage& image) {
    const CSTKImageManagerIconImage source(image);  // the image may be one of ours
    Clear(TRUE);
    m_imgNormal.CopyFrom(source);
    m_nWidth = m_imgNormal.GetExtent().cx;
    m_nHeight = m_imgNormal.GetExtent().cy;
    if (m_pIconSet)
        m_pIconSet->RefreshAll();
}

// Generated images go first because the shadow is made from the hot image and would otherwise show
// the old one.
void CSTKImageManagerIcon::setImage(CSTKImageManagerIconImage& slot, const CSTKImageManagerIconImage& image) {
    Refresh();
    slot.CopyFrom(image);
}

void CSTKImageManagerIcon::SetHotIcon(const CSTKImageManagerIconImage& image) { setImage(m_imgHot, image); }
void CSTKImageManagerIcon::SetCheckedIcon(const CSTKImageManagerIconImage& image) { setImage(m_imgChecked, image); }
void CSTKImageManagerIcon::SetPressedIcon(const CSTKImageManagerIconImage& image) { setImage(m_imgPressed, image); }
void CSTKImageManagerIcon::SetDisabledIcon(const CSTKImageManagerIconImage& image) { setImage(m_imgDisabled, image); }

void CSTKImageManagerIcon::createFadedIcon() {
    if (!m_imgNormal.m_bShared || m_imgNormal.IsEmpty())
        return;
    // Stays null on a low resolution display, so an icon is then taken over without lightening.
    std::function<void(BYTE*)> iconChange;
    if (!CSTKDrawHelpers::IsLowResolution())
        iconChange = [](BYTE* p) {
            const COLORREF c = STKLightenColor(RGB(p[2], p[1], p[0]), 0.3);
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        };
    makeGenerated(m_imgFaded, m_imgNormal, iconChange, [](BYTE* p) {
        // In premultiplied form white equals alpha, so this mixes in 30% white: alpha 255 and
        // channel 100 give 76.5 + 70, stored as 146. A channel no greater than alpha stays so.
        for (int c = 0; c < 3; ++c)
            p[c] = BYTE(0.3 * p[3] + 0.7 * p[c]);
    });
}

void CSTKImageManagerIcon::createShadowIcon() {
    if (!m_imgNormal.m_bShared || m_imgNormal.IsEmpty())
        return;
    const COLORREF base = CSTKColorManager::Instance().GetColor(31);
    // The shadow is one flat colour, three quarters of the base: a channel of 200 becomes 150.
    const BYTE red = BYTE(GetRValue(base) * 0.75), green = BYTE(GetGValue(base) * 0.75),
               blue = BYTE(GetBValue(base) * 0.75);
    // This shares the handles of the hot (or normal) image without owning them, so its destructor
    // releases nothing.
    const CSTKImageManagerIconImage hot(GetHotIcon());
    makeGenerated(
        m_imgShadow, hot,
        [&](BYTE* p) {
            p[0] = blue;
            p[1] = green;
            p[2] = red;
        },
        [&](BYTE* p) {
            // The flat colour is scaled by alpha to stay premultiplied: alpha 128 and channel 150
            // give 75. Soft edges keep their alpha.
            p[0] = BYTE(p[3] * blue / 255);
            p[1] = BYTE(p[3] * green / 255);
            p[2] = BYTE(p[3] * red / 255);
        });
}

// Does nothing while a generated image exists, so new colours take effect only after Refresh or
// Clear.
void CSTKImageManagerIcon::CreateDisabledIcon(COLORREF light, COLORREF dark) {
    if (!m_imgDisabledAuto.IsEmpty() || m_imgNormal.IsEmpty())
        return;
    // Either colour being -1 is enough to select gray.
    const bool gray = light == COLORREF(-1) || dark == COLORREF(-1);
    auto recolor = [=](int red, int green, int blue, int out[3]) {
        // Luminance from 0 to 1. In gray mode the square root brightens the middle tones: pure red
        // has 0.299 and becomes gray 139, not 76. Otherwise it is the position on the ramp from
        // dark to light. Results are in blue, green, red order, like the pixels.
        const double l = (0.299 * red + 0.587 * green + 0.114 * blue) / 255;
        if (gray) {
            out[0] = out[1] = out[2] = int(std::sqrt(l) * 255);
        } else {
            out[0] = int(GetBValue(dark) * (1 - l) + GetBValue(light) * l);
            out[1] = int(GetGValue(dark) * (1 - l) + GetGValue(light) * l);
            out[2] = int(GetRValue(dark) * (1 - l) + GetRValue(light) * l);
        }
    };
    makeGenerated(
        m_imgDisabledAuto, m_imgNormal,
        [&](BYTE* p) {
            int out[3];
            recolor(p[2], p[1], p[0], out);
            for (int c = 0; c < 3; ++c)
                p[c] = BYTE(out[c]);
        },
        [&](BYTE* p) {
            const int alpha = p[3];
            int out[3];
            // Luminance needs the plain colour, so alpha is divided out first and multiplied back
            // after. Alpha 128 with all channels 64 gives 127, gray 179, and 89 is stored.
            recolor(p[2] * 255 / alpha, p[1] * 255 / alpha, p[0] * 255 / alpha, out);
            for (int c = 0; c < 3; ++c)
                p[c] = BYTE(alpha * (out[c] > 255 ? 255 : out[c]) / 255);
        });
}

void CSTKImageManagerIcon::DrawImage(HDC dc, POINT pt, const CSTKImageManagerIconImage& image, SIZE size) const {
    // A zero width means the icon's own; a zero height follows from the width in the icon's
    // proportions. For a 16 x 15 icon, width 32 gives 32 * 15 / 16 = 30.
    if (size.cx == 0)
        size.cx = m_nWidth;
    if (size.cy == 0)
        size.cy = m_nWidth ? size.cx * m_nHeight / m_nWidth : 0;
    image.Draw(dc, pt, size, m_bDrawComposited);
}

BOOL CSTKImageManagerIcon::DrawMonoImage(HDC dc, POINT pt, const CSTKImageManagerIconImage& image, SIZE size,
                                         COLORREF color) const {
    if (image.IsAlpha())
        return TRUE;
    if (size.cx == 0)
        size.cx = m_nWidth;
    if (size.cy == 0)
        size.cy = m_nWidth ? size.cx * m_nHeight / m_nWidth : 0;
    HDC memory = CreateCompatibleDC(dc);
    // The image is first drawn on a white ground in memory, which DrawState then turns into one
    // colour.
    HBITMAP white = STKCreateDIBSection32(nullptr, size.cx, size.cy, nullptr);
    if (!memory || !white) {
        if (memory)
            DeleteDC(memory);
        if (white)
            DeleteObject(white);
        return FALSE;
    }
    HGDIOBJ old = SelectObject(memory, white);
    const RECT all{0, 0, size.cx, size.cy};
    HBRUSH whiteBrush = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(memory, &all, whiteBrush);
    DeleteObject(whiteBrush);
    image.Draw(memory, POINT{0, 0}, size, FALSE);
    // A bitmap can be selected into one DC at a time, so it must leave this one before DrawState
    // uses it.
    SelectObject(memory, old);
    DeleteDC(memory);
    HBRUSH brush = CreateSolidBrush(color);
    const BOOL ok =
        DrawState(dc, brush, nullptr, LPARAM(white), 0, pt.x, pt.y, size.cx, size.cy, DST_BITMAP | DSS_MONO);
    DeleteObject(brush);
    DeleteObject(white);
    return ok;
}

}  // namespace VNT
