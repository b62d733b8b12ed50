// The ribbon's frame hook: it subclasses the frame window and, while the
// image set carries the frame pictures, draws the frame's borders (and the
// caption when the ribbon does not) through the ribbon theme, cuts the
// window to the rounded frame region and redraws on activation. Without the
// pictures the frame keeps the system's borders. While the ribbon draws the
// caption the hook takes the caption out of the non-client area: the client
// area grows up to the window's top, and the ribbon's caption row answers
// the caption's clicks and hit tests; a change of that state re-applies the
// frame's non-client area.
#pragma once

#include "toolkit/commandbars/hooks/HookManager.h"
#include "toolkit/ribbon/paint/RibbonTheme.h"

namespace VNT {

class CSTKRibbonFrameHook : public CSTKHookManagerHookAble {
public:
    CSTKRibbonFrameHook(CSTKRibbonBar& bar, STKPaintThemes::CSTKRibbonTheme& theme);
    ~CSTKRibbonFrameHook() override;
    CSTKRibbonFrameHook(const CSTKRibbonFrameHook&) = delete;
    CSTKRibbonFrameHook& operator=(const CSTKRibbonFrameHook&) = delete;

    // Hooks the frame (one at a time) and applies its region.
    void Attach(win::HWND frame);
    void Detach();
    win::HWND GetFrame() const { return m_frame; }
    // Whether the frame is drawn by the theme (the set has the pictures).
    bool IsSkinned() const;

    // What the theme's frame drawing is told: the border width the frame's
    // styles give, the caption height (the ribbon's while it shows its
    // caption row, else the theme's frame caption plus the border), and
    // whether the hook draws the caption itself.
    STKPaintThemes::STKFrameSkinInfo FrameInfo() const;

    // Whether the ribbon draws the frame's caption: it shows, has frame
    // integration and a caption row, and the frame is no maximised MDI
    // child.
    bool RibbonDrawsCaption() const;
    // The client rectangle for the window rectangle while the ribbon draws
    // the caption: the borders taken off the sides and the bottom, the top
    // kept (a maximised frame, whose borders lie outside the screen, loses
    // its border there too).
    win::RECT CaptionlessClientRect(const win::RECT& window) const;
    // Re-applies the frame's non-client area (its client rectangle is
    // computed again) and the region.
    void RecalcFrame();

    // Recomputes the frame region for the window's size (always with
    // `force`); re-entry from the messages it causes is ignored.
    void UpdateRegion(bool force);

    int OnHookMessage(win::HWND hwnd, win::UINT message, win::WPARAM& wParam, win::LPARAM& lParam,
                      win::LRESULT& result) override;

private:
    void paintFrame();

    CSTKRibbonBar& m_bar;
    STKPaintThemes::CSTKRibbonTheme& m_theme;
    win::HWND m_frame = nullptr;
    bool m_active = true;
    bool m_inRegionUpdate = false;
    // Whether the last non-client computation left the caption to the ribbon.
    bool m_captionTaken = false;
    win::SIZE m_regionSize{-1, -1};
};

}  // namespace VNT
