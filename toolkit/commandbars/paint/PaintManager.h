// What every look of the command bars shares: the fonts derived from the
// system's menu, icon-title, small-caption and status fonts; a colour table
// of 63 entries over the colour manager; the metrics (text height, control
// height, icon sizes, split drop-down sizes, animation steps). One paint
// manager is global, chosen by a theme number; paint managers are shared
// by reference count (InternalRelease). The look classes of the numbered
// themes are not part of this library yet: every number makes the base
// look, keeping the number asked for.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CGdiObject.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/common/color/PaintManagerColor.h"

namespace VNT {

// A font that follows the system settings while it is standard; a font an
// application sets itself is kept.
class CSTKPaintManagerFont : public win::CFont {
public:
    win::BOOL m_bStandardFont = win::TRUE;
};

class CSTKPaintManager : public win::CCmdTarget {
public:
    // The number given to a paint manager installed directly.
    static constexpr int CustomThemeNumber = 7;

    CSTKPaintManager();
    ~CSTKPaintManager() override;
    CSTKPaintManager(const CSTKPaintManager&) = delete;
    CSTKPaintManager& operator=(const CSTKPaintManager&) = delete;

    // A new paint manager whose theme number is the number asked for.
    static CSTKPaintManager* CreateTheme(int theme);
    // Makes the given paint manager global (releasing the previous one),
    // theme number 7, metrics refreshed.
    static void SetCustomTheme(CSTKPaintManager* paintManager);
    static void SetTheme(int theme);
    // The global paint manager; made with theme 0 on first request.
    static CSTKPaintManager* Instance();
    // Releases the global paint manager (at exit, and for tests).
    static void Done();

    int GetCurrentTheme() const { return m_nTheme; }

    virtual void RefreshMetrics();
    virtual void UpdateFonts();
    // Stores the use-system-font flag and makes the four command-bar fonts
    // from the font (nothing more for a null one).
    void SetCommandBarsFontIndirect(const win::LOGFONT* font, win::BOOL useSystemFont = win::FALSE);

    // For an index up to 62 the entry's colour; larger values are literal.
    win::COLORREF GetColor(int index) const;
    void SetColors(int count, const int* indexes, const win::COLORREF* colors);
    // A custom value for an entry (CLR_NONE clears it); it survives refreshes.
    void SetColor(int index, win::COLORREF color);

    int GetTextHeight() const { return m_nTextHeight; }
    // The text height, at least 22.
    int GetControlHeight() const;
    int GetSplitDropDownHeight() const;
    win::CSize GetAutoIconSize(win::BOOL large) const;
    // The system style the look follows: the colour manager's (none when
    // its style colours are disabled) for 7, the detected one for 6, else
    // the setting itself.
    int GetCurrentSystemTheme() const;
    win::BOOL* GetIconOptions() { return &m_bEnableFadedIcons; }

    // Bars docked left or right (positions 2 and 3) use the vertical fonts.
    win::CFont* GetControlFont(int barPosition, win::BOOL bold);
    win::CFont& GetRegularFont() { return m_fontRegular; }
    win::CFont& GetVerticalFont() { return m_fontVert; }

    win::COLORREF m_clrPopupShadow = 0;
    win::COLORREF m_clrStatusTextColor = 0;
    CSTKPaintManagerColorGradient m_grcBar;
    CSTKPaintManagerColor m_clr3DShadow;
    CSTKPaintManagerColor m_clr3DHighlight;
    win::BOOL m_bThickCheckMark = win::FALSE;
    win::BOOL m_bShowShadow = win::TRUE;
    win::BOOL m_bThemedStatusBar = win::FALSE;
    win::BOOL m_bThemedCheckBox = win::FALSE;
    win::BOOL m_bClearTypeTextQuality = win::FALSE;
    win::BOOL m_bUseResourceCharSet = win::FALSE;
    win::BOOL m_bFlatToolBar = win::FALSE;
    win::BOOL m_bFlatMenuBar = win::FALSE;
    int m_nTextCaptionSpacing = 4;
    win::BOOL m_bSelectImageInPopupBar = win::FALSE;
    win::BOOL m_bEnableAnimation = win::FALSE;
    win::BOOL m_bOffsetPopupLabelText = win::FALSE;
    win::BOOL m_bIndentPopupLabel = win::TRUE;
    win::BOOL m_bWrapLargeCaption = win::TRUE;
    CSTKPaintManagerFont m_fontSmCaption;
    CSTKPaintManagerFont m_fontIcon;
    CSTKPaintManagerFont m_fontIconBold;
    CSTKPaintManagerFont m_fontStatus;
    int m_nSplitButtonDropDownWidth = 11;
    int m_nSplitButtonPopupWidth = 20;
    win::BOOL m_bAutoResizeIcons = win::FALSE;
    int m_nStatusBarMinHeight = 20;
    win::RECT m_rcStatusBarBorder{0, 0, 0, 0};
    // Set by the font update; tests and fixed-size looks may set it.
    int m_nTextHeight = 0;
    int m_nFixedRowHeight = 0;
    win::BOOL m_bUseOfficeFont = win::FALSE;
    win::CString m_strOfficeFont = "Tahoma";
    win::BOOL m_bUseStandardFont = win::TRUE;
    win::BOOL m_bEmbossedDisabledText = win::TRUE;
    int m_nPopupBarShadowOptions = 0;
    win::BOOL m_bEnableFadedIcons = win::FALSE;
    win::BOOL m_bEnableDisabledIcons = win::FALSE;
    win::BOOL m_bEnableIconsWithShadow = win::FALSE;
    win::BOOL m_bEnableTintedDisabledIcons = win::FALSE;
    int m_nAnimationSteps = 10;
    int m_nAnimationTime = 100;
    int m_nKeyboardCues = -1;
    int m_nSystemTheme = 7;

protected:
    void deleteCommandBarFonts();

    win::CFont m_fontRegular;
    win::CFont m_fontRegularBold;
    win::CFont m_fontVert;
    win::CFont m_fontVertBold;
    int m_nTheme = CustomThemeNumber;
    CSTKPaintManagerColor m_arrColor[63];
};

}  // namespace VNT
