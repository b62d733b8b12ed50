// Button themes: the colours and every drawing step of CSTButton, one class
// per look (default, Office XP, Office 2003), made by the button theme
// factory through the theme manager.
#pragma once

#include "toolkit/common/color/PaintManagerColor.h"
#include "toolkit/common/theme/WinThemeWrapper.h"
#include "toolkit/controls/theme/ThemeManager.h"

#include "platform/comctl/ControlMessages.h"
#include "platform/mfc/window/CDC.h"

namespace win {
class CFont;
}

namespace VNT {

class CSTButton;

class CSTButtonTheme : public CSTThemeManagerStyle {
public:
    CSTButtonTheme();
    void RefreshMetrics() override;

    // The visual style's hot state counts too.
    virtual win::BOOL IsHotTrackStyle(CSTButton* button) const;
    // ButtonStyleWinTheme is set, the system's "BUTTON" visual style opens
    // (on demand) and the application is themed.
    virtual win::BOOL UsesWinTheme(CSTButton* button) const;
    win::BOOL GetShowImage() const { return m_bShowImage; }
    void SetShowImage(win::BOOL show) { m_bShowImage = show; }
    win::CFont* GetThemeFont(CSTButton* button) const;
    void SetFont(win::CFont* font);
    void SetColors(win::COLORREF face, win::COLORREF light, win::COLORREF shadow, win::COLORREF text);
    void SetBackColor(win::COLORREF color) { m_crBack.SetCustomValue(color); }
    win::COLORREF GetBackColor() const { return m_crBack; }
    void SetLightColor(win::COLORREF color) { m_crBorderLight.SetCustomValue(color); }
    void SetShadowColor(win::COLORREF color) { m_crBorderShadow.SetCustomValue(color); }
    void SetTextColor(win::COLORREF color) { m_crText.SetCustomValue(color); }

    // Layout, client coordinates.
    win::POINT CalcOffset(int cx, int cy, CSTButton* button) const;
    win::POINT CalcTextPos(const win::RECT& rect, const win::SIZE& text, CSTButton* button) const;
    win::POINT CalcImagePos(win::CDC* dc, const win::RECT& rect, win::BOOL hasText, CSTButton* button) const;
    virtual win::COLORREF GetTextColor(win::UINT state, CSTButton* button) const;

    virtual void DrawItem(win::DRAWITEMSTRUCT* item, CSTButton* button);
    virtual void DrawButtonText(win::CDC* dc, win::UINT state, const win::RECT& rect, CSTButton* button);
    virtual void DrawButtonImage(win::CDC* dc, win::UINT state, const win::RECT& rect, CSTButton* button);
    // Only while UsesWinTheme: the parent's button colour, then the visual
    // style's push button for the state; TRUE when the style drew.
    virtual win::BOOL DrawWinThemeBackground(win::DRAWITEMSTRUCT* item, CSTButton* button);
    virtual void DrawButtonBackground(win::DRAWITEMSTRUCT* item, CSTButton* button);
    virtual void DrawFocusRect(win::CDC* dc, const win::RECT& rect, CSTButton* button);

    win::BOOL m_bShowImage = win::TRUE;
    win::BOOL m_bOffsetHiliteText = win::TRUE;
    win::CFont* m_pFont = nullptr;
    CSTKPaintManagerColor m_crBack;
    CSTKPaintManagerColor m_crText;
    CSTKPaintManagerColor m_crTextDisabled;
    CSTKPaintManagerColor m_crBorderLight;
    CSTKPaintManagerColor m_crBorderShadow;
    CSTKPaintManagerColor m_crBorderHilite;
    CSTKPaintManagerColor m_crBorder3DShadow;

    // The system's "BUTTON" visual style (reopened by RefreshMetrics).
    mutable CSTKWinThemeWrapper m_themeButton;

protected:
    static bool pushed(win::UINT state, CSTButton* button);
    // The visual style's push-button state for the drawing state.
    static int winThemeState(win::UINT state, CSTButton* button);
    // The visual style's text colour for the state; FALSE without one.
    win::BOOL winThemeTextColor(win::UINT state, CSTButton* button, win::COLORREF* color) const;
};

class CSTButtonThemeOfficeXP : public CSTButtonTheme {
public:
    explicit CSTButtonThemeOfficeXP(win::BOOL normalBorder = win::TRUE);
    void RefreshMetrics() override;
    win::BOOL IsHotTrackStyle(CSTButton*) const override { return win::TRUE; }
    win::COLORREF GetTextColor(win::UINT state, CSTButton* button) const override;
    void DrawButtonImage(win::CDC* dc, win::UINT state, const win::RECT& rect, CSTButton* button) override;
    void DrawButtonBackground(win::DRAWITEMSTRUCT* item, CSTButton* button) override;

    void SetNormalBorder(win::BOOL normal) {
        m_bNormalBorder = normal;
        RefreshMetrics();
    }
    void SetPushedBackColor(win::COLORREF color) { m_crPushedBack.SetCustomValue(color); }
    void SetHotBackColor(win::COLORREF color) { m_crHotBack.SetCustomValue(color); }
    void SetPushedTextColor(win::COLORREF color) { m_crPushedText.SetCustomValue(color); }
    void SetHotTextColor(win::COLORREF color) { m_crHotText.SetCustomValue(color); }

    win::BOOL m_bNormalBorder;
    win::BOOL m_bFadedIcon = win::TRUE;
    win::BOOL m_bRaiseIcon = win::TRUE;
    CSTKPaintManagerColor m_crPushedBack;
    CSTKPaintManagerColor m_crHotBack;
    CSTKPaintManagerColor m_crPushedText;
    CSTKPaintManagerColor m_crHotText;
    CSTKPaintManagerColor m_crCheckedBack;

protected:
    // Fills the state's background; FALSE for the normal state.
    virtual win::BOOL fillState(win::CDC* dc, const win::RECT& rect, win::UINT state, CSTButton* button);
    void drawNormal(win::DRAWITEMSTRUCT* item, CSTButton* button);
};

class CSTButtonThemeOffice2003 : public CSTButtonThemeOfficeXP {
public:
    explicit CSTButtonThemeOffice2003(win::BOOL normalBorder = win::TRUE);
    void RefreshMetrics() override;
    void DrawButtonImage(win::CDC* dc, win::UINT state, const win::RECT& rect, CSTButton* button) override;

protected:
    win::BOOL fillState(win::CDC* dc, const win::RECT& rect, win::UINT state, CSTButton* button) override;
};

class CSTButtonThemeFactory : public CSTThemeManagerStyleFactory {
    DECLARE_DYNCREATE(CSTButtonThemeFactory)
public:
    CSTThemeManagerStyle* CreateTheme(int theme) override;
};

}  // namespace VNT
