// The icon of one command at one width: an image per state (normal, hot,
// checked, pressed, user-set disabled) and three it makes on demand (faded,
// shadow, generated disabled), dropped whenever another image changes.
// The hot, checked and pressed images fall back to the normal one.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "toolkit/common/images/ImageManagerIconImage.h"

namespace win {
class CArchive;
}

namespace VNT {

class CSTKImageManagerIconSet;

enum STKImageState {
    stkImageNormal = 0,
    stkImageDisabled = 1,
    stkImageHot = 2,
    stkImageChecked = 3,
    stkImagePressed = 4,
};

class CSTKImageManagerIcon : public win::CCmdTarget {
public:
    // The images take the set's manager (none without a set).
    CSTKImageManagerIcon(win::UINT id, int width, int height = 15, CSTKImageManagerIconSet* iconSet = nullptr);

    CSTKImageManagerIconImage& GetIcon() { return m_imgNormal; }
    CSTKImageManagerIconImage& GetHotIcon();
    CSTKImageManagerIconImage& GetCheckedIcon();
    CSTKImageManagerIconImage& GetPressedIcon();
    CSTKImageManagerIconImage& GetDisabledIcon(win::BOOL generate = win::TRUE);
    CSTKImageManagerIconImage& GetFadedIcon();
    CSTKImageManagerIconImage& GetShadowIcon();
    CSTKImageManagerIconImage& GetImage(int state);

    // The normal image clears every other image first.
    void SetNormalIcon(const CSTKImageManagerIconImage& image);
    void SetHotIcon(const CSTKImageManagerIconImage& image);
    void SetCheckedIcon(const CSTKImageManagerIconImage& image);
    void SetPressedIcon(const CSTKImageManagerIconImage& image);
    void SetDisabledIcon(const CSTKImageManagerIconImage& image);
    // Gray with -1, -1; otherwise a ramp from dark (black) to light (white).
    void CreateDisabledIcon(win::COLORREF light = win::COLORREF(-1), win::COLORREF dark = win::COLORREF(-1));
    // All images, or all but the normal one.
    void Clear(win::BOOL clearNormal = win::TRUE);
    // Drops the generated images.
    void Refresh();

    void DrawImage(win::HDC dc, win::POINT pt, const CSTKImageManagerIconImage& image, win::SIZE size) const;
    void Draw(win::HDC dc, win::POINT pt, win::SIZE size) const { DrawImage(dc, pt, m_imgNormal, size); }
    void Draw(win::HDC dc, win::POINT pt) const { DrawImage(dc, pt, m_imgNormal, win::SIZE{}); }
    // A silhouette of the colour; nothing (TRUE) for an alpha image.
    win::BOOL DrawMonoImage(win::HDC dc, win::POINT pt, const CSTKImageManagerIconImage& image, win::SIZE size,
                            win::COLORREF color) const;

    win::UINT GetID() const { return m_nID; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    void SetDrawComposited(win::BOOL composited) { m_bDrawComposited = composited; }

    // The icon's archive form: height, schema, then the state images.
    void Serialize(win::CArchive& ar) override;

private:
    friend class CSTKImageManagerIconSet;
    void setImage(CSTKImageManagerIconImage& slot, const CSTKImageManagerIconImage& image);
    void createFadedIcon();
    void createShadowIcon();
    void serializeImage(CSTKImageManagerIconImage& image, win::CArchive& ar, int schema);

    win::BOOL m_bDrawComposited = win::FALSE;
    win::UINT m_nID;
    int m_nWidth;
    int m_nHeight;
    CSTKImageManagerIconImage m_imgNormal;
    CSTKImageManagerIconImage m_imgFaded;
    CSTKImageManagerIconImage m_imgShadow;
    CSTKImageManagerIconImage m_imgHot;
    CSTKImageManagerIconImage m_imgChecked;
    CSTKImageManagerIconImage m_imgPressed;
    CSTKImageManagerIconImage m_imgDisabled;
    CSTKImageManagerIconImage m_imgDisabledAuto;
    CSTKImageManagerIconSet* m_pIconSet;
};

}  // namespace VNT
