// CToolTipCtrl: the framework's object for a tooltip window
// (platform/comctl/tooltip/ToolTip.h has the control's rules). Its tools
// are rectangles of a window or whole windows; a text of
// LPSTR_TEXTCALLBACK is asked of the tool's window by TTN_GETDISPINFO.
#pragma once

#include "platform/comctl/tooltip/ToolTipMessages.h"
#include "platform/mfc/window/CWnd.h"

namespace win {

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    CToolTipCtrl() = default;

    // A topmost popup owned by the parent's top-level window; `style` adds
    // TTS_* bits.
    virtual BOOL Create(CWnd* parent, DWORD style = 0);

    // A tool over `rect` of `window` (the whole window when rect is null,
    // then with TTF_IDISHWND and the window as its id); `text` may be
    // LPSTR_TEXTCALLBACK. `flags` adds TTF_* bits (TTF_SUBCLASS lets the
    // tip watch the window itself).
    BOOL AddTool(CWnd* window, const char* text, const RECT* rect = nullptr, UINT_PTR id = 0, UINT flags = 0);
    BOOL AddTool(CWnd* window, UINT textId, const RECT* rect = nullptr, UINT_PTR id = 0, UINT flags = 0);
    void DelTool(CWnd* window, UINT_PTR id = 0);
    void SetToolRect(CWnd* window, UINT_PTR id, const RECT& rect);
    void UpdateTipText(const char* text, CWnd* window, UINT_PTR id = 0);
    BOOL GetToolInfo(TOOLINFO& info, CWnd* window, UINT_PTR id = 0) const;
    BOOL HitTest(CWnd* window, CPoint point, TOOLINFO* info) const;
    int GetToolCount() const;

    void RelayEvent(MSG* msg);
    void Activate(BOOL activate);
    void Pop();
    void Update();

    // The three delays from one (initial; autopop ten times, reshow a fifth).
    void SetDelayTime(UINT delay);
    void SetDelayTime(DWORD kind, int delay);
    int GetDelayTime(DWORD kind) const;
    int SetMaxTipWidth(int width);
    int GetMaxTipWidth() const;
    void SetTipBkColor(COLORREF color);
    void SetTipTextColor(COLORREF color);
    COLORREF GetTipBkColor() const;
    COLORREF GetTipTextColor() const;
    void SetMargin(const RECT& margin);
    BOOL SetTitle(UINT icon, const char* title);

private:
    static TOOLINFO toolOf(CWnd* window, UINT_PTR id);
};

}  // namespace win
