// The behaviour of a standard scroll bar for a control that draws its own
// (the gallery): the layout of arrows, track and thumb from the scroll
// range, hit testing, and the modal mouse tracking with auto-repeat and
// thumb dragging. The owner supplies the bar's rectangle, its scroll
// information, the scrolling and the painting.
#pragma once

#include "platform/window/WinTypes.h"

namespace VNT {

class CSTKControlGalleryPaintManager;

struct STKScrollInfo {
    int nMin = 0;
    int nMax = 0;
    int nPage = 0;
    int nPos = 0;
};

// Scroll commands of DoScroll.
constexpr int STK_SB_LINEUP = 0;
constexpr int STK_SB_LINEDOWN = 1;
constexpr int STK_SB_PAGEUP = 2;
constexpr int STK_SB_PAGEDOWN = 3;
constexpr int STK_SB_THUMBPOSITION = 4;
constexpr int STK_SB_THUMBTRACK = 5;
constexpr int STK_SB_ENDSCROLL = 8;

// Hit codes.
constexpr int STK_HT_NOWHERE = 0;
constexpr int STK_HT_LINEUP = 60;
constexpr int STK_HT_LINEDOWN = 61;
constexpr int STK_HT_PAGEUP = 62;
constexpr int STK_HT_PAGEDOWN = 63;
constexpr int STK_HT_THUMB = 64;
constexpr int STK_HT_POPUP = 65;

constexpr win::UINT_PTR STK_SCROLL_REPEAT_TIMER = 23345;
constexpr win::UINT_PTR STK_SCROLL_ANIMATE_TIMER = 23346;

class CSTKScrollBase {
public:
    struct Geometry {
        int minPos = 0, maxPos = 0, pageSize = 0, position = 0;
        int axisStart = 0, axisEnd = 0;
        int crossStart = 0, crossEnd = 0;
        int thumbLength = 0;
        int upArrowEnd = 0;
        int downArrowStart = 0;
        int dragStart = 0;
        int thumbEnd = 0;
        int thumbStart = 0;
        int popupStart = 0;
        int thumbTravel = 0;
        int thumbMin = 0;
        win::RECT bounds{};
        int hitCode = 0;
        bool vertical = true;
    };
    struct Track {
        bool hitInside = false;
        win::RECT repeatRect{};
        int command = -1;
        win::UINT_PTR timerId = 0;
        int grabOffset = 0;
        int lastThumbPixel = 0;
        int lastPosition = 0;
        int newPosition = 0;
        bool draggingThumb = false;
        Geometry* owner = nullptr;
        win::HWND window = nullptr;
    };

    CSTKScrollBase();
    virtual ~CSTKScrollBase();
    CSTKScrollBase(const CSTKScrollBase&) = delete;
    CSTKScrollBase& operator=(const CSTKScrollBase&) = delete;

    virtual bool IsScrollBarEnabled() const = 0;
    virtual void* GetScrollBarParent() const = 0;
    virtual void AnimateScroll() {}
    virtual void GetScrollBarRect(win::RECT* rect) = 0;
    virtual void GetScrollInfo(STKScrollInfo* info) = 0;
    virtual void DoScroll(int command, int position) = 0;
    virtual void RedrawScrollBar() = 0;
    virtual void CalcScrollBarInfo(const win::RECT& rect, Geometry* geometry, const STKScrollInfo& info);
    // The painter whose scroll-bar metrics give the arrow size and whose
    // paint manager's theme gives the style (the gallery painter of the
    // owner's command-bar paint manager).
    virtual CSTKControlGalleryPaintManager* GetScrollBarPaintManager() const = 0;

    // Rectangle and scroll information into the geometry.
    void RecalcScrollBar();
    int HitTest(int x, int y) const;
    // The owner's style, else 2 for theme 0, 5 for themes 5 and 6, else 3.
    int GetScrollBarStyle() const;
    // Runs the modal tracking of a press at (x, y) (client coordinates).
    void PerformTrackInit(win::HWND window, int x, int y, Geometry* geometry, bool jumpToPress);

    // The position a thumb pixel stands for.
    int PositionFromThumb(int pixel) const;

    Geometry m_geometry;
    Track* m_pTrack = nullptr;
    int m_nExplicitStyle = 0;
    bool m_bAnimating = false;
    int m_nRepeatInterval = 0;

protected:
    // The length of each arrow: the painter's height of a vertical bar's
    // arrows or width of a horizontal bar's (the system's without one).
    virtual int GetArrowSize() const;

private:
    void startThumbDrag(int a);
    void thumbStep(win::UINT message, int x, int y);
    void boxStep(win::UINT message, int x, int y);
    void repeatStep();
    void endTracking(bool cancel);
};

}  // namespace VNT
