// What every look of the command bars shares: the fonts derived from the
// system's menu, icon-title, small-caption and status fonts; a colour table
// of 63 entries over the colour manager; the metrics (text height, control
// height, icon sizes, split drop-down sizes, animation steps); the
// measuring and drawing of controls in tool bars and popups. A look (a
// theme class) fills in the abstract operations: how a rectangle, an image,
// a separator, a gripper or a bar's background looks. One paint manager is
// global, chosen by a theme number; paint managers are shared by reference
// count (InternalRelease). Only the classic look exists so far: every
// theme number makes it, keeping the number asked for.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CGdiObject.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/window/Modules.h"
#include "toolkit/common/color/PaintManagerColor.h"
#include "toolkit/common/theme/WinThemeWrapper.h"

#include <vector>

namespace win {
class CDC;
}

namespace VNT {
class CSTKCommandBar;
class CSTKCommandBars;
class CSTKControl;
class CSTKImageManagerIcon;
class CSTKStatusBarPane;

// The gallery controls' drawing settings, owned by a paint manager and
// refreshed with it (the gallery controls draw their items with them). Its
// scroll-bar metrics give the arrow size of self-drawn scroll bars.
class CSTKControlGalleryPaintManager {
public:
    explicit CSTKControlGalleryPaintManager(class CSTKPaintManager* owner);
    virtual ~CSTKControlGalleryPaintManager() = default;
    virtual void RefreshMetrics();
    class CSTKPaintManager* m_pPaintManager;
    win::COLORREF m_clrBack = 0;
    win::COLORREF m_clrBorder = 0;
    // The system's scroll-bar metrics: a horizontal bar's arrow width and
    // height, a vertical bar's arrow height and width.
    int m_cxHScroll = 0;
    int m_cyHScroll = 0;
    int m_cyVScroll = 0;
    int m_cxVScroll = 0;

    // The parts of a gallery that are not items: a label row, the
    // background with border and separator, the standard scroll bar of a
    // gallery in a popup and the three buttons of one in a bar.
    virtual void DrawLabel(win::CDC* dc, class CSTKGalleryItem* item, const win::RECT& rect);
    virtual void FillControl(win::CDC* dc, class CSTKControlGallery* gallery, const win::RECT& rect);
    virtual void DrawScrollBar(win::CDC* dc, class CSTKControlGallery* gallery);
    virtual void DrawPopupScrollBar(win::CDC* dc, class CSTKControlGallery* gallery);
    // A symbol-font arrow centred in the rectangle; nothing below 6 x 6.
    // TRUE when a glyph was drawn.
    win::BOOL DrawArrowGlyph(win::CDC* dc, const win::RECT& rect, win::BOOL horizontal, win::BOOL toStart,
                             win::BOOL enabled);
    // The heights of a bar gallery's up and down buttons and the width of
    // their strip.
    int m_nScrollUpHeight = 19;
    int m_nScrollDownHeight = 19;
    int m_nScrollButtonWidth = 16;
    CSTKWinThemeWrapper m_themeScrollBar;

protected:
    // The line under a label row.
    virtual win::COLORREF GetLabelLineColor() const;

private:
    void loadScrollMetrics();
};
}  // namespace VNT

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
    // Lets a library above the command bars supply the look of a theme
    // number the command bars have none of (the ribbon's, 6); null removes
    // it again.
    static void RegisterThemeFactory(int theme, CSTKPaintManager* (*make)());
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
    // The symbol font of caption and window buttons (8 points at the DC's
    // resolution) made into font.
    static void CreateGlyphFont(win::CDC* dc, win::CFont& font);

    // The painter interface. Operations that draw or measure take a draw
    // flag: FALSE asks for the size only (grippers and separators accept
    // a null DC then). Colours given as numbers up to 62 are table entries.
    //
    // The single entry of controls: edits, combo boxes, popup items and
    // everything else.
    win::CSize DrawControl(win::CDC* dc, CSTKControl* control, win::BOOL draw);
    // The caption and shortcut of a popup item, and its size.
    virtual win::CSize DrawControlPopupParent(win::CDC* dc, CSTKControl* control, win::BOOL draw);
    // A control in any bar that is not a popup.
    virtual win::CSize DrawControlToolBarParent(win::CDC* dc, CSTKControl* control, win::BOOL draw);
    // A control in a popup: the look's background, icon column and glyphs,
    // then the caption.
    virtual win::CSize DrawPopupBarControl(win::CDC* dc, CSTKControl* control, win::BOOL draw);
    virtual void DrawSplitButtonFrame(win::CDC* dc, CSTKControl* control, const win::RECT& rect) = 0;
    virtual win::CSize DrawControlComboBox(win::CDC* dc, CSTKControl* control, win::BOOL draw);
    virtual win::COLORREF GetControlEditBackColor(CSTKControl* control);
    virtual win::CSize DrawControlEdit(win::CDC* dc, CSTKControl* control, win::BOOL draw);
    // A control as one row of a command list (customisation); the size is
    // the row's icon cell.
    virtual win::CSize DrawListBoxControl(win::CDC* dc, CSTKControl* control, const win::RECT& rect, win::BOOL selected,
                                          win::BOOL draw, CSTKCommandBars* commandBars) = 0;
    virtual void FillCommandBar(win::CDC* dc, CSTKCommandBar* bar) = 0;
    virtual void DrawControlEntry(win::CDC* dc, CSTKControl* control);
    virtual win::COLORREF GetControlTextColor(CSTKControl* control);
    virtual win::COLORREF GetRectangleTextColor(win::BOOL selected, win::BOOL pressed, int enabled, int checked,
                                                win::BOOL popuped, int barType, int barPosition) = 0;
    virtual void DrawRectangle(win::CDC* dc, const win::RECT& rect, win::BOOL selected, win::BOOL pressed, int enabled,
                               int checked, win::BOOL popuped, int barType, int barPosition) = 0;
    // The caption of a floating bar; nothing for other bars.
    virtual win::CSize DrawCommandBarGripper(win::CDC* dc, CSTKCommandBar* bar, win::BOOL draw);
    // A separator control's size; drawn, its line where the look's
    // DrawSeparator puts it.
    virtual win::CSize DrawCommandBarSeparator(win::CDC* dc, CSTKCommandBar* bar, CSTKControl* control, win::BOOL draw);
    virtual void AdjustExcludeRect(win::RECT& rect, CSTKControl* control, win::BOOL vertical) = 0;
    virtual void FillDockBar(win::CDC* dc, win::CWnd* window);
    // 0 the tool-bar expand button, 1 the popup expand button, 2 the hide
    // and 3 the customise button of a floating caption.
    virtual win::CSize DrawSpecialControl(win::CDC* dc, int kind, CSTKControl* control, CSTKCommandBar* bar,
                                          win::BOOL draw, void* parameter);
    virtual win::RECT GetCommandBarBorders(CSTKCommandBar* bar);
    virtual win::CSize DrawTearOffGripper(win::CDC* dc, const win::RECT& rect, win::BOOL selected, win::BOOL draw) = 0;
    virtual void DrawPopupResizeGripper(win::CDC* dc, const win::RECT& rect, int kind) = 0;
    virtual void DrawImage(win::CDC* dc, win::POINT point, win::SIZE size, CSTKImageManagerIcon* image,
                           win::BOOL selected, win::BOOL pressed, int enabled, int checked, win::BOOL popuped,
                           win::BOOL toolBarImage = win::TRUE) = 0;
    virtual win::CSize DrawDialogBarGripper(win::CDC* dc, CSTKCommandBar* bar, win::BOOL draw) = 0;
    virtual void FillControlBackground(win::CDC*, const win::RECT&, win::BOOL) {}
    virtual win::BOOL UseOfficeLook() const = 0;
    virtual void FillWorkspace(win::CDC* dc, const win::RECT& rect);
    // The icon area of a popup's items for the bar's button size.
    virtual win::CSize GetPopupBarImageSize(CSTKCommandBar* bar);
    win::CSize GetPopupBarIconArea(CSTKCommandBar* bar);
    int GetPopupBarGripperWidth(CSTKCommandBar* bar);
    // The command part of the control's rectangle.
    win::RECT GetSplitButtonCommandRect(CSTKControl* control);
    // The control's own width and height replace the computed ones when set.
    win::CSize ApplyControlSize(CSTKControl* control, int cx, int cy, win::BOOL vertical) const;
    win::SIZE GetControlIconSize(CSTKControl* control) const;
    win::BOOL IsFlatToolBar(CSTKCommandBar* bar) const;
    // The control's small drop-down arrow in its text colour for the state.
    void DrawDropDownGlyph(win::CDC* dc, CSTKControl* control, win::POINT point, win::BOOL selected, win::BOOL popuped,
                           int enabled, win::BOOL vertical);

    // Captions: with mnemonics and keyboard cues, composed on glass, beside
    // an icon, and below a large icon in one or two lines.
    void DrawControlCaptionText(win::CDC* dc, CSTKControl* control, const win::CString& caption,
                                const win::CString& stripped, win::RECT rect, win::BOOL vertical, win::BOOL centred);
    void DrawComposedText(win::CDC* dc, const win::CString& text, win::RECT* rect, win::UINT format,
                          win::BOOL composed);
    win::CSize DrawControlCaption(win::CDC* dc, CSTKControl* control, win::RECT rect, win::BOOL draw,
                                  win::BOOL vertical, win::BOOL centred, win::BOOL arrow);
    win::CSize DrawLargeButtonCaption(win::CDC* dc, CSTKControl* control, win::RECT rect, win::BOOL draw,
                                      win::BOOL vertical, win::BOOL arrow);
    win::CSize DrawButtonCaption(win::CDC* dc, CSTKControl* control, win::RECT rect, win::BOOL draw, win::BOOL arrow,
                                 int buttonWidth, int buttonHeight, win::BOOL hasIcon);
    // Makes the rectangle's pixels opaque (alpha 255) after GDI text on
    // glass or layered windows.
    void MakeRectOpaque(win::CDC* dc, const win::RECT& rect);

    CSTKControlGalleryPaintManager* GetGalleryPaintManager() const { return m_pGalleryPaintManager; }
    // SetLayeredWindowAttributes of USER32, null when missing.
    win::FARPROC m_pfnSetLayeredWindowAttributes = nullptr;
    // Colours of a floating bar's caption (fill and text).
    int m_clrFloatingCaption = 16;
    int m_clrFloatingCaptionText = 20;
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
    win::CFont& GetRegularBoldFont() { return m_fontRegularBold; }
    win::CFont& GetVerticalFont() { return m_fontVert; }
    // The small caption font (the regular font when it was not made).
    win::CFont* GetSmCaptionFont() {
        return m_fontSmCaption.GetSafeHandle() ? static_cast<win::CFont*>(&m_fontSmCaption) : &m_fontRegular;
    }

    // Shared drawing and layout (no look redefines these).
    // The caption cut at the space nearest its middle (the one before the
    // middle on a tie); the space belongs to neither line. A caption
    // without a space after its first character is not cut.
    static void SplitCaption(const win::CString& caption, win::CString& first, win::CString& second);
    // A caption below a large icon: the wider line (the second with 8 for
    // the arrow) by 24; a vertical bar swaps them.
    win::CSize MeasureLargeButtonCaption(win::CDC* dc, const win::CString& caption, win::BOOL arrow,
                                         win::BOOL vertical);
    // Single-line, vertically centred text; measuring (draw FALSE) adds
    // DT_CALCRECT. A disabled, not selected caption with the embossed flag
    // is drawn first one pixel down and right in the highlight colour.
    void DrawControlText(win::CDC* dc, const win::CString& text, win::RECT* rect, win::UINT format, win::BOOL draw,
                         win::BOOL selected, win::BOOL enabled);
    void DrawCheckTick(win::CDC* dc, const win::RECT& rect, win::COLORREF color);
    // An anti-aliased disc in the 6 x 6 box around the rectangle's centre.
    void DrawRadioDot(win::CDC* dc, const win::RECT& rect, win::COLORREF color);
    void DrawComboExpandGlyph(win::CDC* dc, const win::RECT& rect, win::COLORREF color);
    // The small drop-down arrow at the point: down, or left in vertical bars.
    void DrawDropDownArrow(win::CDC* dc, win::POINT point, win::COLORREF color, win::BOOL vertical);
    // Always 13 x 13; drawn by the system's frame-control drawing.
    virtual win::CSize DrawControlCheckBoxGlyph(win::CDC* dc, const win::RECT& rect, win::BOOL draw, win::BOOL selected,
                                                win::BOOL pressed, int checked, win::BOOL enabled);
    virtual win::CSize DrawControlRadioButtonGlyph(win::CDC* dc, const win::RECT& rect, win::BOOL draw,
                                                   win::BOOL selected, win::BOOL pressed, int checked,
                                                   win::BOOL enabled);
    // A combo box's drop-down button for its height: MulDiv(h, 9, 14) + 1,
    // at least 15.
    static int GetComboDropDownWidth(int height);
    // The command part of a split button's rectangle: in a popup bar all
    // but 20 pixels on the right; a large-icon button gives up the split
    // drop-down height at the bottom (left in vertical bars); else all but
    // the right 12 pixels.
    win::RECT GetSplitButtonCommandRect(const win::RECT& rect, win::BOOL popupBar, win::BOOL largeIcon,
                                        win::BOOL vertical) const;
    // Small helpers over the colour table: a 3D rectangle in two entries;
    // a fill (index -1: none) framed in a second entry when it differs
    // and is not -1; one-pixel strips.
    void Draw3dRectIndexed(win::CDC* dc, const win::RECT& rect, int topLeft, int bottomRight);
    static void Draw3dRectColors(win::CDC* dc, const win::RECT& rect, win::COLORREF topLeft, win::COLORREF bottomRight);
    void FillAndFrameRect(win::CDC* dc, const win::RECT& rect, int fill, int frame);
    static void HorizontalLine(win::CDC* dc, int x0, int y, int x1, win::COLORREF color);
    static void VerticalLine(win::CDC* dc, int x, int y0, int y1, win::COLORREF color);
    // Status bars. The classic grip: three pairs of diagonal strokes in
    // the bottom-right corner (the "STATUS" grip part when themed).
    virtual void DrawStatusBarGripper(win::CDC* dc, const win::RECT& rect);
    // The bar's background: the "STATUS" theme's when themed, else the face.
    virtual void FillStatusBar(win::CDC* dc, win::CWnd* window);
    // A pane's sunken frame (the theme's pane or gripper-pane part when
    // themed); a button pane has none of the classic frame.
    virtual void DrawStatusBarPaneBorder(win::CDC* dc, const win::RECT& rect, CSTKStatusBarPane* pane,
                                         win::BOOL gripperPane);
    // The highlight of a button pane that is hot, pressed or checked, inset
    // by the status-bar button margins.
    virtual void DrawStatusBarPaneButton(win::CDC* dc, const win::RECT& rect, CSTKStatusBarPane* pane);
    // A pane's background, button face, icon and text. Leading tabs align
    // the text: one centres it, two put it at the right (when it fits).
    virtual void DrawStatusBarPaneEntry(win::CDC* dc, const win::RECT& rect, CSTKStatusBarPane* pane);
    // The least height of a status bar it draws, and whether it draws them
    // with the system's visual style.
    int GetStatusBarMinHeight() const { return m_nStatusBarMinHeight; }
    win::BOOL IsStatusBarThemed() const { return m_bThemedStatusBar && m_themeStatusBar.IsThemeOpen(); }

    // Keyboard tips. The size of a tip window showing the text: the text
    // in the status font, 6 pixels wider and 2 higher, at least 16 x 15.
    win::CSize GetKeyboardTipSize(win::CDC* dc, const win::CString& text);
    // A tip window's extended style: a tool window, layered when the tip
    // is disabled and the system has layered windows.
    win::DWORD GetKeyboardTipExStyle(win::BOOL enabled) const;
    // Prepares a created tip window: its region, and for a disabled tip in
    // a layered window the translucency. A tip that cannot be made
    // translucent loses its layered style, so it shows opaque rather than
    // not at all. Answers whether the tip is translucent.
    win::BOOL PrepareKeyboardTip(win::CWnd* tip, win::BOOL enabled);
    // A tip's face over the window's client area: the info background, a
    // one-pixel shadow frame and the text centred in the status font, in
    // the info text colour or grey when disabled. With regionOnly nothing
    // is drawn: this look's tips are plain rectangles.
    virtual void DrawKeyboardTip(win::CDC* dc, win::CWnd* tip, const win::CString& text, win::BOOL enabled,
                                 win::BOOL regionOnly);
    static constexpr win::BYTE KeyboardTipDisabledAlpha = 150;
    // Embossed drawing of a disabled caption (highlight copy first).
    void DrawEmbossedText(win::CDC* dc, const win::CString& text, win::RECT* rect, win::UINT format);

    // The popup animations: 2 unfold, 3 slide, 4 fade, over `steps` steps
    // of the duration; the memory DC holds the popup's image.
    void Animate(win::CDC* dc, win::CDC* memoryDC, const win::RECT& rect, int kind);
    // One visible control of an expanding popup: its rows and whether it
    // is rarely used.
    struct ExpandRow {
        int top = 0;
        int bottom = 0;
        bool rarelyUsed = false;
    };
    // One band of an expanding step: source rows and where they are drawn.
    struct ExpandBand {
        int srcTop = 0;
        int srcHeight = 0;
        int dstTop = 0;
        int dstHeight = 0;
    };
    // The bands of step k of n: runs of rarely used controls stretched to
    // their height x k / n (truncated), the rest at full height, stacked
    // from the top (downwards) or the bottom.
    static std::vector<ExpandBand> ExpandingBands(const std::vector<ExpandRow>& rows, int height, int k, int n,
                                                  bool downwards);
    void AnimateExpanding(win::CDC* dc, win::CDC* memoryDC, const std::vector<ExpandRow>& rows, int width, int height,
                          bool downwards);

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
    // Open only with their themed flags and visual styles.
    CSTKWinThemeWrapper m_themeStatusBar;
    CSTKWinThemeWrapper m_themeButton;

protected:
    void deleteCommandBarFonts();
    // Where a separator control is drawn: the bar's kind and side, the
    // control's and its row's rectangles, and whether the control starts a
    // row of its own.
    struct SeparatorPlace {
        bool popup = false;
        int position = 0;
        win::RECT control{};
        win::RECT row{};
        bool wrap = false;
    };
    // The look's separator line.
    virtual void DrawSeparator(win::CDC* dc, CSTKCommandBar* bar, const SeparatorPlace& place) = 0;
    // The width and height of a separator in a popup bar.
    int m_nPopupSeparatorSize = 8;

    win::CFont m_fontRegular;
    win::CFont m_fontRegularBold;
    win::CFont m_fontVert;
    win::CFont m_fontVertBold;
    int m_nTheme = CustomThemeNumber;
    CSTKControlGalleryPaintManager* m_pGalleryPaintManager = nullptr;
    CSTKPaintManagerColor m_arrColor[63];
};

}  // namespace VNT
