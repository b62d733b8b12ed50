// The tip windows the toolkit draws itself (context styles 2 to 6): a
// popup that understands the tooltip messages, keeps its own tools, times
// its appearance (500 ms before a first tip, at once within 200 ms of the
// previous one) and paints itself; subclasses change the background or the
// content. Fonts, colours, margins, maximum width and tip styles come from
// the context.
#pragma once

#include "platform/mfc/collections/CArray.h"
#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/common/tips/RichRender.h"
#include "toolkit/common/tips/ToolInfo.h"

namespace win {
class CDC;
}

namespace VNT {

class CSTKToolTipContext;
class CSTKImageManagerIcon;

class CSTKToolTipContextToolTip : public win::CWnd {
public:
    struct TOOLITEM {
        win::CString text;
        bool textNeeded = false;
        win::UINT flags = 0;
        win::LPARAM param = 0;
        win::HWND hwnd = nullptr;
        win::UINT_PTR id = 0;
        win::RECT rect{};
        win::RECT exclude{};
    };
    // A tool named by its window and id; none: window null, id -1.
    struct ToolRef {
        win::HWND hwnd = nullptr;
        win::UINT_PTR id = static_cast<win::UINT_PTR>(-1);
        bool none() const { return hwnd == nullptr && id == static_cast<win::UINT_PTR>(-1); }
        bool operator==(const ToolRef& o) const { return hwnd == o.hwnd && id == o.id; }
        bool operator!=(const ToolRef& o) const { return !(*this == o); }
    };

    explicit CSTKToolTipContextToolTip(CSTKToolTipContext* context);
    ~CSTKToolTipContextToolTip() override;

    // A popup with the styles | 3, owned by `owner`.
    win::BOOL Create(win::CWnd* owner, win::DWORD styles);

    virtual win::SIZE CalcTipSize(TOOLITEM* tool);
    virtual void DrawTipContent(win::CDC* dc, TOOLITEM* tool, const win::RECT& client);
    virtual void DrawTipBackground(win::CDC* dc, const win::RECT& client);
    virtual void OnTipShown(win::BOOL /*shown*/) {}

    const ToolRef& GetCurrentTool() const { return m_current; }
    bool IsShowing() const { return !m_current.none(); }
    int GetToolCount() const { return static_cast<int>(m_arrTools.GetSize()); }
    const win::CString& GetTitle() const { return m_strTitle; }
    // The text a tool shows (mnemonics removed unless the no-prefix style).
    win::CString GetToolText(TOOLITEM* tool);
    win::CString GetCurrentText() { return GetToolText(FindTool(m_current)); }

    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

    CSTKToolTipContext* m_pContext;
    int m_nInitialDelay = 500;
    int m_nReshowDelay = 200;

protected:
    void RelayEvent(const win::MSG& msg);
    void OnDelayTimer();
    void ShowTool(const ToolRef& tool);
    void HideTip();
    TOOLITEM* FindTool(const ToolRef& tool) const;
    ToolRef ToolFromPoint(win::POINT screen) const;
    win::HWND WindowFromPoint(win::POINT screen) const;
    // Forgets tools whose window is gone, hiding a tip shown for one.
    void DropDeadTools();
    void DeleteAllTools();
    void KillTimerOf();
    void OnPaint();
    // The tool-tip messages, one handler each.
    win::BOOL OnAddTool(const STKToolInfo* info);
    void OnDelTool(const STKToolInfo* info);
    void OnUpdateTipText(const STKToolInfo* info);
    void OnSetDelayTime(win::WPARAM which, win::LPARAM delay);
    void OnRelayEvent(const win::MSG* msg);
    win::LRESULT OnWindowFromPoint(const win::POINT* screen) const;
    void OnActivateTips(bool active);
    void OnDestroyTip();
    static win::LRESULT MouseHook(int code, win::WPARAM wParam, win::LPARAM lParam);
    void InstallHook();
    void RemoveHook();

    win::CArray<TOOLITEM*, TOOLITEM*> m_arrTools;
    win::BOOL m_bActive = win::FALSE;
    ToolRef m_current;
    ToolRef m_suppressed;
    ToolRef m_pending;
    win::UINT_PTR m_nTimer = 0;
    win::DWORD m_dwLastChange = 0;
    bool m_bChanged = false;
    win::CString m_strTitle;
    CSTKImageManagerIcon* m_pImage = nullptr;
};

// Luna look: a warm gradient under the Luna system themes.
class CSTKLunaToolTip : public CSTKToolTipContextToolTip {
public:
    using CSTKToolTipContextToolTip::CSTKToolTipContextToolTip;
    void DrawTipBackground(win::CDC* dc, const win::RECT& client) override;
};

// The Office 2007 look: a light-to-dark blue gradient with a grey border.
class CSTKOffice2007ToolTip : public CSTKToolTipContextToolTip {
public:
    using CSTKToolTipContextToolTip::CSTKToolTipContextToolTip;
    void DrawTipBackground(win::CDC* dc, const win::RECT& client) override;
};

// Rich text through the windowless renderer, in the context's font and
// text colour. Without text services the renderer measures (0, 0) and the
// tip never shows.
class CSTKRichEditToolTip : public CSTKToolTipContextToolTip {
public:
    using CSTKToolTipContextToolTip::CSTKToolTipContextToolTip;
    win::SIZE CalcTipSize(TOOLITEM* tool) override;
    void DrawTipContent(win::CDC* dc, TOOLITEM* tool, const win::RECT& client) override;

    CSTKRichRender m_richRender;
};

// HTML content needs a browser control, which this system has none of: its
// tips measure (0, 0) and never show.
class CSTKHtmlToolTip : public CSTKToolTipContextToolTip {
public:
    using CSTKToolTipContextToolTip::CSTKToolTipContextToolTip;
    win::SIZE CalcTipSize(TOOLITEM*) override { return win::SIZE{0, 0}; }
};

}  // namespace VNT
