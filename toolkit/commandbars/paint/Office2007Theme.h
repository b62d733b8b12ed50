// The 2007 command-bar look (theme 5): the 2003 look recoloured from the
// theme image set's text, with its own menu-bar text colour, status bar,
// caption metrics and gallery painter drawing from the set's pictures.
// Without an image set (as shipped) every colour the set would give keeps
// the 2003 look's value and every picture-drawn part draws the 2003 way.
#pragma once

#include "toolkit/commandbars/paint/Office2003Theme.h"

namespace VNT {

// The gallery painter of the 2007 look: taller up button, fill, border and
// bar buttons from the image set (the base painter's look without it).
class CSTKControlGalleryOffice2007Theme : public CSTKControlGalleryPaintManager {
public:
    explicit CSTKControlGalleryOffice2007Theme(CSTKPaintManager* owner);
    void RefreshMetrics() override;
    void FillControl(win::CDC* dc, CSTKControlGallery* gallery, const win::RECT& rect) override;
    void DrawPopupScrollBar(win::CDC* dc, CSTKControlGallery* gallery) override;

    // -1 while the image set gives none.
    win::COLORREF m_clrSelected = static_cast<win::COLORREF>(-1);
    win::COLORREF m_clrNormal = static_cast<win::COLORREF>(-1);
    win::COLORREF m_clrBorderColor = static_cast<win::COLORREF>(-1);

protected:
    win::COLORREF GetLabelLineColor() const override;
};

}  // namespace VNT

namespace VNT::STKPaintThemes {

class CSTKOffice2007Theme : public CSTKOffice2003Theme {
public:
    CSTKOffice2007Theme();
    ~CSTKOffice2007Theme() override;

    void RefreshMetrics() override;
    win::COLORREF GetRectangleTextColor(win::BOOL selected, win::BOOL pressed, int enabled, int checked,
                                        win::BOOL popuped, int barType, int barPosition) override;
    void FillStatusBar(win::CDC* dc, win::CWnd* window) override;
    void DrawStatusBarPaneBorder(win::CDC* dc, const win::RECT& rect, CSTKStatusBarPane* pane,
                                 win::BOOL gripperPane) override;
    void DrawStatusBarGripper(win::CDC* dc, const win::RECT& rect) override;

    win::CFont& GetCaptionFont() { return m_fontCaption; }
    int GetFrameCaptionHeight() const { return m_nFrameCaptionHeight; }
    int GetRibbonCaptionHeight() const { return m_nRibbonCaptionHeight; }
    // The image set gave its colours (else the 2003 values stand).
    win::BOOL HasImageColors() const { return m_bImageColors; }

    win::COLORREF m_clrMenuBarText = static_cast<win::COLORREF>(-1);
    win::COLORREF m_clrStatusBarTopLine = static_cast<win::COLORREF>(-1);
    CSTKPaintManagerColorGradient m_grcStatusBarTop;
    CSTKPaintManagerColorGradient m_grcStatusBarBottom;
    win::COLORREF m_clrBorderActive[4] = {};
    win::COLORREF m_clrBorderInactive[4] = {};
    win::COLORREF m_clrCaptionTextActive = static_cast<win::COLORREF>(-1);
    win::COLORREF m_clrCaptionTextInactive = static_cast<win::COLORREF>(-1);
    win::COLORREF m_clrCaptionTextActiveTitle = static_cast<win::COLORREF>(-1);

private:
    void refreshCaptionFont();
    void refreshImageColors();

    CSTKPaintManagerFont m_fontCaption;
    int m_nRibbonCaptionHeight = 18;
    int m_nFrameCaptionHeight = 17;
    win::BOOL m_bImageColors = win::FALSE;
};

}  // namespace VNT::STKPaintThemes
