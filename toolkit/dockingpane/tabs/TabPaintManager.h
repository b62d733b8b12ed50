// The painter of tab strips: measures, lays out (TabLayout.cpp) and draws
// a CSTKTabManager. It holds the look-independent settings and owns two
// exchangeable objects: the appearance set (the shape of the tabs, chosen by
// SetAppearance 0 to 10) and the colour set (the palette, chosen by SetColor
// 1, 2, 4, 8, 16 or 32). Unknown numbers fall back to the property page and
// the system's 3D colours.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CGdiObject.h"
#include "platform/window/WinTypes.h"
#include "toolkit/common/color/PaintManagerColor.h"

#include <vector>

namespace win {
class CDC;
}

namespace VNT {

class CSTKTabManager;
class CSTKTabManagerAtom;
class CSTKTabManagerItem;
class CSTKTabManagerNavigateButton;
class CSTKWinThemeWrapper;

class CSTKTabPaintManager : public win::CCmdTarget {
public:
    class CColorSet;

    // The shape of the tabs. Geometry is given for a top strip and turned
    // to the strip's position by InflateRectByPosition.
    class CAppearanceSet {
    public:
        CAppearanceSet() = default;
        virtual ~CAppearanceSet() = default;
        CAppearanceSet(const CAppearanceSet&) = delete;
        CAppearanceSet& operator=(const CAppearanceSet&) = delete;

        virtual void RefreshMetrics();
        virtual win::RECT GetHeaderRect(win::RECT rcControl, CSTKTabManager* strip);
        virtual win::RECT GetClientRect(win::RECT rcControl, CSTKTabManager* strip);
        virtual win::RECT GetHeaderMargin() { return m_rcHeaderMargin; }
        virtual win::RECT GetClientMargin();
        virtual int GetButtonLength(win::CDC* dc, CSTKTabManagerItem* item);
        virtual int GetButtonHeight(CSTKTabManager* strip);
        virtual win::RECT GetButtonDrawRect(const CSTKTabManagerItem* item);
        virtual void DrawTabControl(CSTKTabManager* strip, win::CDC* dc, win::RECT rcControl);
        virtual win::RECT FillTabControl(CSTKTabManager* strip, win::CDC* dc, win::RECT rcControl);
        virtual void RepositionTabControl(CSTKTabManager* strip, win::CDC* dc, win::RECT rcControl);
        virtual void AdjustClientRect(CSTKTabManager* strip, win::RECT& rc);
        virtual void DrawSingleButton(win::CDC* dc, CSTKTabManagerItem* item) = 0;
        virtual void DrawWorkspacePart(win::CDC* dc, win::RECT* rc, int part);
        virtual int GetSupportedColorSets() { return 31; }
        virtual int GetDefaultColorSet() { return 1; }

        int GetHeaderHeight(CSTKTabManager* strip);
        // The tab's rectangle widened along the strip by half its thickness
        // at each end: the slanted shapes draw past their neighbours.
        static win::RECT SlantedButtonRect(const CSTKTabManagerItem* item);
        // Fills a polygon (absolute points, or steps from the first point
        // when `absolute` is FALSE) with the colour set's tab fill, clipped
        // to the polygon; answers the fill colour.
        win::COLORREF FillPolygon(win::CDC* dc, CSTKTabManagerItem* item, const win::POINT* points, int count,
                                  win::BOOL absolute);

        win::RECT m_rcHeaderMargin{};
        int m_nRowMargin = -2;
        int m_nButtonHeight = 18;
        CSTKTabPaintManager* m_pPaintManager = nullptr;
        win::BOOL m_bButtonsReverseZOrder = win::FALSE;
    };

    // Raised 3D tabs as on a property sheet: the default shape.
    class CAppearanceSetPropertyPage : public CAppearanceSet {
    public:
        CAppearanceSetPropertyPage() { m_rcHeaderMargin = win::RECT{2, 3, 6, 0}; }
        win::RECT GetClientMargin() override;
        win::RECT FillTabControl(CSTKTabManager* strip, win::CDC* dc, win::RECT rcControl) override;
        void DrawSingleButton(win::CDC* dc, CSTKTabManagerItem* item) override;
        int GetSupportedColorSets() override { return 13; }
        int GetDefaultColorSet() override { return 1; }
    };

    // Raised 3D tabs, but only the selected and the hot tab are drawn as
    // tabs; the others show their content on the header.
    class CAppearanceSetPropertyPageSelected : public CAppearanceSetPropertyPage {
    public:
        void DrawSingleButton(win::CDC* dc, CSTKTabManagerItem* item) override;
    };

    // Flat tabs sharing one-pixel outlines.
    class CAppearanceSetFlat : public CAppearanceSet {
    public:
        CAppearanceSetFlat() { m_rcHeaderMargin = win::RECT{2, 2, 4, 0}; }
        win::RECT FillTabControl(CSTKTabManager* strip, win::CDC* dc, win::RECT rcControl) override;
        void DrawSingleButton(win::CDC* dc, CSTKTabManagerItem* item) override;
        int GetSupportedColorSets() override { return 7; }
        int GetDefaultColorSet() override { return 2; }
    };

    // Flat tabs with softened outer corners.
    class CAppearanceSetPropertyPageFlat : public CAppearanceSetFlat {
    public:
        void DrawSingleButton(win::CDC* dc, CSTKTabManagerItem* item) override;
        int GetDefaultColorSet() override { return 1; }
        win::BOOL m_bRoundedCorners = win::TRUE;
        win::BOOL m_bVisualStudio2005Style = win::FALSE;
    };

    // Trapezoid sheet tabs; the slants reach half a button height beyond
    // the tab on both ends.
    class CAppearanceSetExcel : public CAppearanceSetFlat {
    public:
        CAppearanceSetExcel() { m_rcHeaderMargin = win::RECT{2, 3, 2, 0}; }
        win::RECT GetHeaderMargin() override;
        win::RECT GetButtonDrawRect(const CSTKTabManagerItem* item) override;
        void DrawSingleButton(win::CDC* dc, CSTKTabManagerItem* item) override;
    };

    // Toggle buttons on the control's background.
    class CAppearanceSetStateButtons : public CAppearanceSet {
    public:
        CAppearanceSetStateButtons() {
            m_rcHeaderMargin = win::RECT{2, 2, 4, 2};
            m_nRowMargin = 0;
        }
        win::RECT FillTabControl(CSTKTabManager* strip, win::CDC* dc, win::RECT rcControl) override;
        void DrawSingleButton(win::CDC* dc, CSTKTabManagerItem* item) override;
        int GetDefaultColorSet() override { return 2; }
    };

    // A raised selected tab; the others are separated by lines.
    class CAppearanceSetVisualStudio : public CAppearanceSet {
    public:
        CAppearanceSetVisualStudio() { m_rcHeaderMargin = win::RECT{4, 2, 4, 0}; }
        win::RECT FillTabControl(CSTKTabManager* strip, win::CDC* dc, win::RECT rcControl) override;
        void DrawSingleButton(win::CDC* dc, CSTKTabManagerItem* item) override;
        int GetSupportedColorSets() override { return 7; }
        int GetDefaultColorSet() override { return 2; }
    };

    // Full-width stacked bars: those up to the selected one at the top,
    // the rest at the bottom, the selected bar's page between them.
    class CAppearanceSetVisio : public CAppearanceSet {
    public:
        win::RECT GetHeaderRect(win::RECT rcControl, CSTKTabManager* strip) override;
        win::RECT GetClientRect(win::RECT rcControl, CSTKTabManager* strip) override;
        void DrawTabControl(CSTKTabManager* strip, win::CDC* dc, win::RECT rcControl) override;
        void RepositionTabControl(CSTKTabManager* strip, win::CDC* dc, win::RECT rcControl) override;
        void AdjustClientRect(CSTKTabManager* strip, win::RECT& rc) override;
        void DrawSingleButton(win::CDC* dc, CSTKTabManagerItem* item) override;
        int GetSupportedColorSets() override { return 5; }
        int GetDefaultColorSet() override { return 1; }
    };

    // Tabs with a 45-degree leading edge that reaches back under the
    // previous tab.
    class CAppearanceSetPropertyPage2003 : public CAppearanceSet {
    public:
        CAppearanceSetPropertyPage2003() { m_rcHeaderMargin = win::RECT{2, 3, 6, 0}; }
        win::RECT GetHeaderMargin() override;
        win::RECT GetButtonDrawRect(const CSTKTabManagerItem* item) override;
        win::RECT FillTabControl(CSTKTabManager* strip, win::CDC* dc, win::RECT rcControl) override;
        void DrawSingleButton(win::CDC* dc, CSTKTabManagerItem* item) override;
        int GetSupportedColorSets() override { return 21; }
        int GetDefaultColorSet() override { return 4; }
    };

    // Tabs with slanted sides overlapping towards the selected tab, which
    // lies on top.
    class CAppearanceSetVisualStudio2005 : public CAppearanceSetPropertyPage2003 {
    public:
        CAppearanceSetVisualStudio2005() { m_bButtonsReverseZOrder = win::TRUE; }
        win::RECT GetHeaderMargin() override;
        win::RECT GetButtonDrawRect(const CSTKTabManagerItem* item) override;
        void DrawSingleButton(win::CDC* dc, CSTKTabManagerItem* item) override;
    };

    // The theme-image tabs: the selected and the hot tab drawn from the
    // bound theme image set's "RibbonTab" picture, the page from
    // "RibbonGroups". This system ships no image set; while none is bound
    // (or its tab picture is missing) the strip draws the slanted 2003
    // tabs in the fallback colours rather than nothing, so that its tabs
    // and captions stay visible.
    class CAppearanceSetPropertyPage2007 : public CAppearanceSetPropertyPage2003 {
    public:
        win::RECT GetHeaderMargin() override;
        win::RECT GetButtonDrawRect(const CSTKTabManagerItem* item) override;
        win::RECT FillTabControl(CSTKTabManager* strip, win::CDC* dc, win::RECT rcControl) override;
        void DrawSingleButton(win::CDC* dc, CSTKTabManagerItem* item) override;
        int GetSupportedColorSets() override { return 32; }
        int GetDefaultColorSet() override { return 32; }
        // The part of the six-part tab picture an item is drawn with: 5 the
        // selected tab of a focused strip, 4 or 3 a selected tab hot or
        // not, 2 the pressed tab, 1 the hot tab, else 0.
        static int GetTabImagePart(const CSTKTabManagerItem* item);
    };

    // The palette. Every colour has a standard value (RefreshMetrics) and
    // a custom one that wins when set; -1 draws nothing.
    class CColorSet {
    public:
        CColorSet() = default;
        virtual ~CColorSet() = default;
        CColorSet(const CColorSet&) = delete;
        CColorSet& operator=(const CColorSet&) = delete;

        virtual void RefreshMetrics();
        virtual void SetTextColor(win::CDC* dc, CSTKTabManagerItem* item);
        virtual void FillHeader(win::CDC* dc, win::RECT rc, CSTKTabManager* strip);
        virtual void FillClient(win::CDC* dc, win::RECT rc, CSTKTabManager* strip);
        virtual void FillStateButton(win::CDC* dc, win::RECT rc, CSTKTabManagerItem* item);
        virtual win::COLORREF FillPropertyButton(win::CDC* dc, win::RECT rc, CSTKTabManagerItem* item);
        virtual void AdjustClipRegion(win::CDC*, win::RECT, CSTKTabManager*) {}
        virtual void FillNavigateButton(win::CDC* dc, CSTKTabManagerNavigateButton* button, win::RECT& rc) = 0;
        virtual win::COLORREF GetItemColor(CSTKTabManagerItem* item);
        virtual win::BOOL IsAppThemed() { return win::FALSE; }

        // From outer to client side along the strip's depth; -2 as the
        // outer colour fills a checkerboard of face and highlight.
        void FillGradient(win::CDC* dc, win::RECT rc, win::COLORREF outer, win::COLORREF client, int position);

        CSTKPaintManagerColorGradient m_clrHeaderFace;
        CSTKPaintManagerColorGradient m_clrAutoHideFace;
        CSTKPaintManagerColor m_clrFrameBorder;
        CSTKPaintManagerColor m_clrControlFace;
        CSTKPaintManagerColor m_clrButtonHighlighted;
        CSTKPaintManagerColor m_clrButtonSelected;
        CSTKPaintManagerColor m_clrButtonHighlight;
        CSTKPaintManagerColor m_clrButtonPressed;
        CSTKPaintManagerColor m_clrButtonNormal;
        CSTKPaintManagerColor m_clrButtonText;
        CSTKPaintManagerColor m_clrButtonTextInactive;
        CSTKPaintManagerColor m_clrSelectedText;
        CSTKPaintManagerColor m_clrHighlightText;
        CSTKPaintManagerColor m_clrDisabledText;
        CSTKPaintManagerColorGradient m_clrStateButtonFace;
        CSTKPaintManagerColorGradient m_clrStateButtonBorder;
        CSTKPaintManagerColor m_csPropertyPage[3];  // highlight, shadow, dark shadow
        CSTKPaintManagerColor m_clrSlantedBorder;
        CSTKPaintManagerColor m_clrSlantedSelectedBorder;
        CSTKPaintManagerColor m_clrSlantedInnerShadow;
        CSTKPaintManagerColor m_clrSlantedInnerHighlight;
        CSTKPaintManagerColor m_csSheetSelectedEdges[6];
        CSTKPaintManagerColor m_csSheetNormalEdges[6];
        CSTKTabPaintManager* m_pPaintManager = nullptr;
    };

    // The system's 3D colours.
    class CColorSetDefault : public CColorSet {
    public:
        void RefreshMetrics() override;
        void FillNavigateButton(win::CDC* dc, CSTKTabManagerNavigateButton* button, win::RECT& rc) override;
    };

    // The system's colours with the shadow colours in the header.
    class CColorSetVisualStudio : public CColorSet {
    public:
        void RefreshMetrics() override;
        void FillNavigateButton(win::CDC* dc, CSTKTabManagerNavigateButton* button, win::RECT& rc) override;
    };

    // Gradient tabs; the visual style's blue, olive or silver palette when
    // one is in use and allowed.
    class CColorSetOffice2003 : public CColorSetDefault {
    public:
        void RefreshMetrics() override;
        win::COLORREF FillPropertyButton(win::CDC* dc, win::RECT rc, CSTKTabManagerItem* item) override;
        void FillNavigateButton(win::CDC* dc, CSTKTabManagerNavigateButton* button, win::RECT& rc) override;
        CSTKPaintManagerColor m_clrNavigateButtonBorder;
        win::BOOL m_bLunaColors = win::FALSE;
    };

    // The Office 2003 palette while the style's colours are allowed, else
    // light tabs on a plain header.
    class CColorSetWhidbey : public CColorSetOffice2003 {
    public:
        void RefreshMetrics() override;
        win::COLORREF FillPropertyButton(win::CDC* dc, win::RECT rc, CSTKTabManagerItem* item) override;
        win::BOOL m_bGradientButtons = win::FALSE;
    };

    // Colours from the theme image set's text; without an image set the
    // blue Office 2003 palette.
    class CColorSetOffice2007 : public CColorSetOffice2003 {
    public:
        void RefreshMetrics() override;
        void FillNavigateButton(win::CDC* dc, CSTKTabManagerNavigateButton* button, win::RECT& rc) override;
    };

    // The visual style's tab and toolbar parts when a style is active,
    // else the default set, operation by operation.
    class CColorSetWinXP : public CColorSetDefault {
    public:
        CColorSetWinXP();
        ~CColorSetWinXP() override;
        void RefreshMetrics() override;
        void FillClient(win::CDC* dc, win::RECT rc, CSTKTabManager* strip) override;
        void FillStateButton(win::CDC* dc, win::RECT rc, CSTKTabManagerItem* item) override;
        win::COLORREF FillPropertyButton(win::CDC* dc, win::RECT rc, CSTKTabManagerItem* item) override;
        void AdjustClipRegion(win::CDC* dc, win::RECT rcControl, CSTKTabManager* strip) override;
        void FillNavigateButton(win::CDC* dc, CSTKTabManagerNavigateButton* button, win::RECT& rc) override;
        win::BOOL IsAppThemed() override;

    private:
        CSTKWinThemeWrapper* m_pTabTheme = nullptr;
        CSTKWinThemeWrapper* m_pToolbarTheme = nullptr;
    };

    CSTKTabPaintManager();
    ~CSTKTabPaintManager() override;

    virtual void DrawTabControl(CSTKTabManager* strip, win::CDC* dc, win::RECT rcControl);
    virtual void AdjustClientRect(CSTKTabManager* strip, win::RECT& rc);
    virtual void RepositionTabControl(CSTKTabManager* strip, win::CDC* dc, win::RECT rcControl);
    virtual void DrawNavigateButton(win::CDC* dc, CSTKTabManagerNavigateButton* button, win::RECT rc);
    virtual int DrawSingleButtonIconAndText(win::CDC* dc, CSTKTabManagerItem* item, win::RECT rc, win::BOOL draw);
    virtual void RefreshMetrics();
    virtual void OnPropertyChanged();
    virtual void DrawFocusRect(win::CDC* dc, CSTKTabManagerItem* item, win::RECT rc);

    // Unknown numbers install the property page (shape) and the default
    // palette (colours); a NULL set keeps the installed one.
    CAppearanceSet* SetAppearance(int number);
    CAppearanceSet* SetAppearanceSet(CAppearanceSet* set);
    CColorSet* SetColor(int number);
    CColorSet* SetColorSet(CColorSet* set);
    CAppearanceSet* GetAppearanceSet() const { return m_pAppearanceSet; }
    CColorSet* GetColorSet() const { return m_pColorSet; }
    int GetAppearance() const { return m_nAppearance; }
    int GetColor() const { return m_nColor; }
    void SetPosition(int position);
    int GetPosition() const { return m_tabPosition; }
    void SetLayout(int layout);
    int GetLayout() const { return m_tabLayout; }
    void AddAtom(CSTKTabManagerAtom* atom) { m_arrAtoms.push_back(atom); }
    void RemoveAtom(CSTKTabManagerAtom* atom);

    void SetFontIndirect(const win::LOGFONT* lf, win::BOOL useStandardFont = win::FALSE);
    win::CFont* GetFont(win::BOOL vertical) { return vertical ? &m_fntVertical : &m_fntNormal; }
    win::CFont* GetBoldFont(win::BOOL vertical) { return vertical ? &m_fntVerticalBold : &m_fntBold; }

    void EnsureVisible(CSTKTabManager* strip, CSTKTabManagerItem* item);
    int GetTextWidth(win::CDC* dc, const win::CString& text, win::UINT format);
    // A path (text with a backslash) by the system's path ellipsis; other
    // texts keep their start and end around "...".
    void DrawTextPathEllipsis(win::CDC* dc, const win::CString& text, win::RECT rc, win::UINT format);
    // The text DrawTextPathEllipsis shows for a text without a backslash.
    win::CString ShortenText(win::CDC* dc, const win::CString& text, int width, win::UINT format);
    void DrawTabControlEx(CSTKTabManager* strip, win::CDC* dc, win::RECT rcControl);
    void DrawRowItems(CSTKTabManager* strip, win::CDC* dc, const win::RECT& rcClip, int row);
    void RepositionTabControlEx(CSTKTabManager* strip, win::CDC* dc, win::RECT rcControl);
    win::RECT GetHeaderClipRect(CSTKTabManager* strip, win::RECT rcControl);
    void SizeToFit(CSTKTabManager* strip, int avail);
    int ClampButtonLength(int length) const;

    static void InflateRectByPosition(win::RECT& rc, int left, int top, int right, int bottom, int position);
    static void DeflateRectByPosition(win::RECT& rc, int left, int top, int right, int bottom, int position) {
        InflateRectByPosition(rc, -left, -top, -right, -bottom, position);
    }
    static void DrawLine(win::CDC* dc, win::COLORREF color, int x1, int y1, int x2, int y2);
    // Moves to steps[0], then draws count - 1 lines, each to the previous
    // point plus the next step (the end point not drawn).
    static void DrawPolyLine(win::CDC* dc, win::COLORREF color, const win::POINT* steps, int count);
    static void DrawSideLine(win::CDC* dc, win::RECT rc, int position, win::COLORREF first, win::COLORREF second);
    static void DrawVerticalLine(win::CDC* dc, int x, int y, int length, win::COLORREF color);
    // A one-pixel frame: topLeft along the top and left, bottomRight along
    // the bottom and right.
    static void Draw3dFrame(win::CDC* dc, const win::RECT& rc, win::COLORREF topLeft, win::COLORREF bottomRight);
    static void DrawHorizontalLine(win::CDC* dc, int x, int y, int length, win::COLORREF color);

    win::BOOL m_bHotTracking = win::FALSE;
    win::BOOL m_bShowIcons = win::TRUE;
    win::BOOL m_bBoldSelected = win::FALSE;
    win::BOOL m_bBoldNormal = win::FALSE;
    // Colour sets ignore the visual style's palettes.
    win::BOOL m_bDisableThemePalettes = win::FALSE;
    win::BOOL m_bItemColors = win::FALSE;
    int m_clientFrame = 0;
    win::BOOL m_bStaticFrame = win::FALSE;
    win::RECT m_rcClientMargin{};
    win::RECT m_rcControlMargin{};
    win::RECT m_rcButtonMargin{};
    win::RECT m_rcButtonTextPadding{6, 0, 6, 0};
    win::BOOL m_bInvertGradient = win::FALSE;
    win::BOOL m_bFillBackground = win::TRUE;
    win::SIZE m_szIcon{16, 16};
    win::BOOL m_bDrawTextPathEllipsis = win::FALSE;
    win::BOOL m_bDrawTextEndEllipsis = win::TRUE;
    win::BOOL m_bDrawTextNoPrefix = win::TRUE;
    win::UINT m_nDrawTextFormat = 0x4;  // DT_VCENTER
    win::BOOL m_bDrawTextHidePrefix = win::FALSE;
    win::BOOL m_bMultiRowFixedSelection = win::FALSE;
    win::BOOL m_bMultiRowJustified = win::TRUE;
    win::BOOL m_bShowFocusRect = win::TRUE;
    win::BOOL m_bSelectOnDragOver = win::TRUE;
    int m_nButtonExtraLength = 0;
    win::BOOL m_bSelectOnButtonDown = win::TRUE;
    win::BOOL m_bSmoothTextQuality = win::FALSE;
    win::BOOL m_bRotateImageOnVerticalDraw = win::FALSE;
    win::BOOL m_bClipHeader = win::TRUE;
    win::SIZE m_szNavigateButton{14, 15};
    int m_nMinTabWidth = 0;
    int m_nMaxTabWidth = 0;
    int m_nFixedTabWidth = 70;
    int m_toolBehaviour = 2;
    win::BOOL m_bUseStandardFont = win::TRUE;
    int m_nItemColor = 0;

private:
    void repositionMultiRow(CSTKTabManager* strip, win::CDC* dc, win::RECT rc);
    int arrangeRows(CSTKTabManager* strip, win::CDC* dc, int avail);
    win::BOOL fillRows(CSTKTabManager* strip, int avail, int row, int remaining);
    int measureText(win::CDC* dc, const win::CString& text, win::CFont* font);

    CAppearanceSet* m_pAppearanceSet = nullptr;
    CColorSet* m_pColorSet = nullptr;
    std::vector<CSTKTabManagerAtom*> m_arrAtoms;
    int m_nAppearance = 0;
    int m_nColor = 1;
    int m_tabPosition = 0;
    int m_tabLayout = 0;
    win::CFont m_fntNormal;
    win::CFont m_fntBold;
    win::CFont m_fntVertical;
    win::CFont m_fntVerticalBold;
};

}  // namespace VNT
