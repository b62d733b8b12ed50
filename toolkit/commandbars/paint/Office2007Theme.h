// The 2007 command-bar look (theme 5): the 2003 look recoloured from the
// theme image set's text, with its own menu-bar text colour, status bar,
// caption metrics and gallery painter drawing from the set's pictures.
// Without an image set (as shipped) every colour the set would give keeps
// the 2003 look's value and every picture-drawn part draws the 2003 way.
#pragma once

#include "toolkit/commandbars/paint/Office2003Theme.h"

#include <string>
#include <vector>

namespace VNT {

// The gallery painter of the 2007 look: taller up button, fill, border and
// bar buttons from the image set (the base painter's look without it).
class CSTKControlGalleryOffice2007Theme : public CSTKControlGalleryPaintManager {
public:
    explicit CSTKControlGalleryOffice2007Theme(CSTKPaintManager* owner);
    void RefreshMetrics() override;
    void FillControl(win::CDC* dc, CSTKControlGallery* gallery, const win::RECT& rect) override;
    void DrawPopupScrollBar(win::CDC* dc, CSTKControlGallery* gallery) override;
    // Scroll-bar styles 5 (light) and 6 (dark) from the image set's
    // pictures; other styles, and a set without the glyphs or the bar's
    // background, the base way.
    void DrawScrollBar(win::CDC* dc, CSTKControlGallery* gallery) override;
    // The source rectangle of a 9 x 9 arrow glyph, cells numbered from 1
    // down the glyph strip.
    static win::RECT GetGlyphRect(int cell);

    // -1 while the image set gives none.
    win::COLORREF m_clrSelected = static_cast<win::COLORREF>(-1);
    win::COLORREF m_clrNormal = static_cast<win::COLORREF>(-1);
    win::COLORREF m_clrBorderColor = static_cast<win::COLORREF>(-1);

protected:
    win::COLORREF GetLabelLineColor() const override;
};

}  // namespace VNT

namespace VNT::STKPaintThemes {

// What the frame drawing needs of a skinned frame (the frame hook's
// answers): its window, activity, border width (the client's left inset),
// caption height, whether the hook draws the caption, its caption buttons
// and a visible status bar's height (0: none).
struct STKFrameSkinInfo {
    struct Button {
        win::RECT rect{0, 0, 0, 0};
        int id = 0;
        win::BOOL hot = win::FALSE;
        win::BOOL pressed = win::FALSE;
        win::BOOL enabled = win::TRUE;
    };
    win::HWND hwnd = nullptr;
    win::BOOL active = win::TRUE;
    int borderWidth = 4;
    int captionHeight = 0;
    win::BOOL drawsCaption = win::TRUE;
    std::vector<Button> buttons;
    int statusBarHeight = 0;
};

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
    // The MDI workspace: the set's top-left picture stretched by its last
    // column across the top, then two gradients (top to middle over two
    // thirds of the rest, middle to bottom below); without the picture the
    // base fill.
    void FillWorkspace(win::CDC* dc, const win::RECT& rect) override;

    // Window-frame drawing for a frame hook. The frame keeps the system's
    // frame while the image set lacks the frame pictures.
    win::BOOL IsFrameSkinAvailable() const;
    void DrawFrame(win::CDC* dc, const STKFrameSkinInfo& frame);
    // The window's shape: none (null) when maximised; otherwise the top
    // corners cut back, and the bottom ones too over a status bar with a
    // border wider than 3. The caller owns the region.
    win::HRGN CalcFrameRegion(const STKFrameSkinInfo& frame, int cx, int cy) const;
    void DrawFrameCaptionButton(win::CDC* dc, const win::RECT& rect, int id, win::BOOL hot, win::BOOL pressed,
                                win::BOOL enabled);
    // The glyph picture of a caption button: the command's name and the
    // size class of its width (13, 17 or 23).
    static std::string FrameCaptionGlyphName(int id, int width);
    void DrawFrameCaptionText(win::CDC* dc, const win::RECT& rect, win::HWND frame, win::BOOL active);
    // Where the caption's application title starts when it is drawn in its
    // own colour: the length of the leading part, or -1 to draw the text in
    // one colour (no document-first title, a text not ending with the
    // title, or a right-to-left frame).
    static int FrameCaptionTitleSplit(const std::string& text, const std::string& title, win::BOOL prefixTitle,
                                      win::BOOL rtl);
    win::HICON GetFrameSmallIcon(win::HWND frame) const;
    win::HICON GetFrameLargeIcon(win::HWND frame) const;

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
    // The workspace gradient's colours (-1: the workspace colour 12).
    win::COLORREF m_clrWorkspaceClientTop = static_cast<win::COLORREF>(-1);
    win::COLORREF m_clrWorkspaceClientMiddle = static_cast<win::COLORREF>(-1);
    win::COLORREF m_clrWorkspaceClientBottom = static_cast<win::COLORREF>(-1);

private:
    void refreshCaptionFont();
    void refreshImageColors();

    CSTKPaintManagerFont m_fontCaption;
    int m_nRibbonCaptionHeight = 18;
    int m_nFrameCaptionHeight = 17;
    win::BOOL m_bImageColors = win::FALSE;
};

}  // namespace VNT::STKPaintThemes
