// A push button that paints itself through a button theme: an optional
// icon and the text laid out by a margin, a gap and the alignment styles,
// over a classic, flat, semi-flat, Office XP or Office 2003 background,
// with hot tracking.
#pragma once

#include "toolkit/controls/theme/ThemeManager.h"

#include "platform/mfc/controls/CButton.h"

#include <string>

namespace VNT {

class CSTButtonTheme;
class CSTKImageManagerIcon;

enum STButtonStyle : win::DWORD {
    ButtonStyleFlat = 0x01,
    ButtonStyleSemiFlat = 0x02,
    ButtonStyleImageAbove = 0x04,
    ButtonStyleFocusRect = 0x10,
    ButtonStyleCheckedPattern = 0x20,
    ButtonStyleOfficeXP = 0x40,
    ButtonStyleWinTheme = 0x1000,
};

class CSTButton : public win::CButton, public CSTThemeManagerStyleHost {
    DECLARE_DYNAMIC(CSTButton)
public:
    CSTButton();
    ~CSTButton() override;
    // The window's style; the theme is GetTheme's.
    using win::CButton::GetStyle;

    // Takes copies of the icons; a (0, 0) size takes the normal one's.
    virtual win::BOOL SetIcon(win::SIZE size, win::HICON normal, win::HICON hot = nullptr,
                              win::BOOL redraw = win::TRUE);
    void SetIcon(win::SIZE size, CSTKImageManagerIcon* icon, win::BOOL redraw = win::TRUE);
    // Icon resources in that size (only the ids' low 16 bits count); FALSE,
    // the button unchanged, when the normal one or a non-zero hot one is
    // missing.
    virtual win::BOOL SetIcon(win::SIZE size, win::UINT normalId, win::UINT hotId = 0, win::BOOL redraw = win::TRUE);
    // A "PNG" or bitmap resource: an alpha image as it is, any other with
    // its top-left pixel transparent; FALSE when nothing loads. A (0, 0)
    // size takes the image's.
    virtual win::BOOL SetBitmap(win::SIZE size, win::UINT id, win::BOOL redraw = win::TRUE);
    // The font, redrawn; answers the previous one.
    virtual win::CFont* SetFontEx(win::CFont* font);
    // The icon drops the images it made (disabled, faded, shadow); they are
    // made again when drawn.
    virtual void ResetIconImages();
    virtual void SetTextAndImagePos(win::POINT image, win::POINT text, win::BOOL redraw = win::TRUE);
    // Answers the previous bits. Office XP gives the button its own Office
    // XP theme, else Flat its own default theme, else the theme stays.
    virtual win::DWORD SetButtonStyleBits(win::DWORD style, win::BOOL redraw = win::TRUE);
    virtual win::DWORD GetButtonStyleBits() const { return m_dwButtonStyle; }
    virtual win::BOOL HasTheme() { return GetTheme() != nullptr; }
    virtual win::COLORREF SetColors(win::COLORREF face, win::COLORREF light, win::COLORREF shadow, win::COLORREF text);
    virtual void SetXPColors(win::COLORREF border, win::COLORREF hotBack, win::COLORREF pushedBack);
    virtual void ToggleImage();
    virtual void Init();
    virtual std::string GetButtonText(win::BOOL removeAmpersands) const;
    virtual void DrawButton(win::CDC* dc);
    void DrawItem(win::DRAWITEMSTRUCT* item) override;
    void SetChecked(win::BOOL checked);

    CSTButtonTheme* GetTheme();
    win::SIZE GetIconSize();
    win::POINT GetImagePos();
    win::POINT GetTextPos();
    CSTKImageManagerIcon* GetIcon() const { return m_pIcon; }
    win::BOOL IsHotOrCaptured() const;
    win::BOOL IsPushed() const { return m_bPushed; }
    win::BOOL GetChecked() const { return m_bChecked; }
    win::BOOL HasUserPositions() const { return m_bUserPosition; }

    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    win::BOOL PreCreateWindow(win::CREATESTRUCT& cs) override;
    void OnThemeChanged() override;

    int m_nBorderGap = 4;
    int m_nImageGap = 8;
    win::BOOL m_bPreSubclassInit = win::TRUE;
    win::BOOL m_bUserPosition = win::FALSE;
    win::BOOL m_bChecked = win::FALSE;
    win::DWORD m_dwButtonStyle = ButtonStyleFlat | ButtonStyleFocusRect;
    win::SIZE m_sizeImage{0, 0};
    win::POINT m_ptImage{0, 0};
    win::POINT m_ptText{0, 0};
    CSTKImageManagerIcon* m_pIcon = nullptr;
    win::BOOL m_bHot = win::FALSE;
    win::BOOL m_bPushed = win::FALSE;
    win::BOOL m_bOwnerDraw = win::FALSE;

private:
    void OnMouseMove(win::LPARAM lParam);
    void invalidate();
};

}  // namespace VNT
