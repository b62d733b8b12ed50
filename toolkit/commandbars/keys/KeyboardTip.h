// One keyboard tip: a small tool window near a control or a bar naming the
// characters that reach it while the command bars show tips. It keeps its
// owner (a control or a bar), the caption it was made from, the text to
// type, where it is anchored and how it aligns to the anchor, and whether
// its owner is enabled (a disabled tip is chosen by nobody).
#pragma once

#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CWnd.h"

namespace VNT {

class CSTKCommandBar;
class CSTKCommandBars;
class CSTKControl;

// Alignment of a tip to its anchor.
constexpr int kTipAlignCenterHorz = 0x1;
constexpr int kTipAlignRight = 0x2;
constexpr int kTipAlignCenterVert = 0x4;
constexpr int kTipAlignBottom = 0x8;

class CSTKCommandBarKeyboardTip : public win::CWnd {
public:
    // A tip of a control (bar null) or of a bar (control null).
    CSTKCommandBarKeyboardTip(CSTKCommandBars* commandBars, CSTKControl* control, CSTKCommandBar* bar,
                              const win::CString& caption, win::POINT anchor, int align, win::BOOL enabled);
    ~CSTKCommandBarKeyboardTip() override;
    CSTKCommandBarKeyboardTip(const CSTKCommandBarKeyboardTip&) = delete;
    CSTKCommandBarKeyboardTip& operator=(const CSTKCommandBarKeyboardTip&) = delete;

    CSTKCommandBars* GetCommandBars() const { return m_pCommandBars; }
    CSTKControl* GetControl() const { return m_pControl; }
    CSTKCommandBar* GetBar() const { return m_pBar; }
    const win::CString& GetCaption() const { return m_strCaption; }
    const win::CString& GetTipText() const { return m_strTip; }
    void SetTipText(const win::CString& text) { m_strTip = text; }
    const win::CString& GetPrefix() const { return m_strPrefix; }
    void SetPrefix(const win::CString& prefix) { m_strPrefix = prefix; }
    win::POINT GetAnchor() const { return m_ptAnchor; }
    int GetAlign() const { return m_nAlign; }
    win::BOOL IsEnabled() const { return m_bEnabled; }
    win::BOOL IsTipVisible() const { return m_bVisible; }
    void SetTipVisible(win::BOOL visible) { m_bVisible = visible; }
    // The tip text came from the owner and is kept as given.
    win::BOOL IsExplicit() const { return m_bExplicit; }
    void SetExplicit(win::BOOL isExplicit) { m_bExplicit = isExplicit; }

    // Makes the tool window of the screen rectangle with the extended
    // style, owned by the owner window and hidden.
    win::BOOL CreateTip(win::CWnd* owner, const win::RECT& screen, win::DWORD exStyle = win::WS_EX_TOOLWINDOW);

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    void paint();

    CSTKCommandBars* m_pCommandBars;
    CSTKControl* m_pControl;
    CSTKCommandBar* m_pBar;
    win::CString m_strCaption;
    win::CString m_strTip;
    win::CString m_strPrefix;
    win::POINT m_ptAnchor;
    int m_nAlign;
    win::BOOL m_bEnabled;
    win::BOOL m_bVisible = win::TRUE;
    win::BOOL m_bExplicit = win::FALSE;
};

}  // namespace VNT
