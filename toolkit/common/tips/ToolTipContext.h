// One shared tooltip for a family of toolkit windows: the windows hand it
// their mouse and keyboard messages; it asks the window under the mouse
// which tool it is over (its tool hit test), keeps one tool registered in
// the tip window, and shows, moves or hides the tip. The tip's look is the
// style; fonts, colours, delays, margins and the maximum width are shared.
// Styles 0 and 1 show through the common controls' tooltip (CToolTipCtrl;
// style 1 with its balloon style).
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/window/CGdiObject.h"
#include "toolkit/common/tips/ToolInfo.h"

namespace win {
class CWnd;
}

namespace VNT {

class CSTKToolTipContext : public win::CCmdTarget {
public:
    enum Style {
        Standard = 0,
        Balloon = 1,
        Office = 2,
        RichText = 3,
        Luna = 4,
        Office2007 = 5,
        Html = 6,
    };

    CSTKToolTipContext();
    ~CSTKToolTipContext() override;
    CSTKToolTipContext(const CSTKToolTipContext&) = delete;
    CSTKToolTipContext& operator=(const CSTKToolTipContext&) = delete;

    // A new, not yet created tip-window object for the style: the common
    // controls' tooltip for styles 0 and 1.
    virtual win::CWnd* CreateToolTip(win::CWnd* owner);

    void SetStyle(int style);
    int GetStyle() const { return m_nStyle; }
    // styles = (styles | add) & ~remove; a change destroys the tip window.
    void ChangeTipStyles(win::DWORD remove, win::DWORD add);
    win::DWORD GetTipStyles() const { return m_dwTipStyles; }

    void FilterToolTipMessage(win::CWnd* window, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);
    void FilterToolTipMessage(win::CWnd* window, const win::MSG& msg);

    // For the windows' tool hit tests: fill a record of at least 40 bytes
    // (the text copied with the C allocator); the extended form also takes
    // title and description (only when both are non-empty) and the control.
    static void FillInToolInfo(STKToolInfo* info, win::HWND hwnd, const win::RECT& rect, win::UINT_PTR id,
                               const char* text);
    static void FillInToolInfoEx(STKToolInfo* info, win::HWND hwnd, const win::RECT& rect, win::UINT_PTR id,
                                 const char* text, const char* title, const char* description,
                                 win::CCmdTarget* control);

    // The maximum tip width; -1 means the screen width.
    int GetMaxTipWidth() const { return m_nMaxTipWidth; }
    void SetMaxTipWidth(int width) { m_nMaxTipWidth = width; }
    const win::RECT& GetMargin() const { return m_rcMargin; }
    void SetMargin(const win::RECT& margin) { m_rcMargin = margin; }
    // -1 takes the colour table's tooltip colours.
    win::COLORREF GetTipBkColor() const;
    win::COLORREF GetTipTextColor() const;
    void SetTipColors(win::COLORREF background, win::COLORREF text);
    void SetDelayTime(win::WPARAM kind, int delay);
    win::CFont& GetFont() { return m_fnt; }
    win::CFont& GetBoldFont() { return m_fntBold; }
    win::CWnd* GetToolTip() const { return m_pToolTip; }

    // Hides the tip (deactivates the tip window).
    void CancelToolTips();
    // The messages that take a window's in-place tip down: a key, a mouse
    // button pressed or released, the wheel, the mouse leaving.
    static bool EndsInPlaceTip(win::UINT message);

    win::BOOL m_bShowTitleAndDescription = win::FALSE;
    win::BOOL m_bShowImage = win::FALSE;
    int m_nImageWidth = 1;
    int m_nImageBase = 0;
    // The common controls' version, major in the high word.
    win::DWORD m_dwComCtlVersion = 0;
    int m_nIconTitle = 1;
    // Screen tips of a ribbon's group controls open under the whole groups
    // row instead of under the control.
    win::BOOL m_bShowTipsUnderRibbon = win::FALSE;

protected:
    void DestroyToolTip();
    // Sends the shared settings to a newly made tip window.
    void ConfigureToolTip();
    // The tip window for the window's top-level, made (or remade for
    // another top-level) on demand; false when none could be made.
    bool EnsureToolTipWindow(win::CWnd* window);
    // Hands a tool newly under the mouse to the tip window: its text or
    // title and description, its image, and the tip shown when the
    // owner is active (or the tool always tips).
    void ShowNewTool(STKToolInfo& info, const STKToolInfoExtra& extra, win::MSG& relay, bool ownerActive);

    int m_nStyle = Standard;
    int m_nMaxTipWidth;
    win::DWORD m_dwTipStyles = STK_TTS_NOPREFIX;
    win::RECT m_rcMargin{0, 0, 0, 0};
    int m_nDelayInitial = -1;
    int m_nDelayReshow = -1;
    int m_nDelayAutoPop = -1;
    win::CWnd* m_pToolTip = nullptr;
    STKToolInfo m_lastInfo;
    win::COLORREF m_clrTipBack = static_cast<win::COLORREF>(-1);
    win::COLORREF m_clrTipText = static_cast<win::COLORREF>(-1);
    win::CFont m_fnt;
    win::CFont m_fntBold;
};

}  // namespace VNT
