/*
 * Keeps the panes of a status bar in m_panes and mirrors them to the control as parts and texts.
 * Setters change the list first, then push the change through sendText or, when widths or
 * stretching change, through updateAllPanes, which replaces the parts and sends the texts again. A
 * pane's pending flag marks a text the control has not been given; the next layout or WM_PAINT
 * delivers it. Idle updates reach the panes through a small CCmdUI adapter. Create must come
 * before SetIndicators, because text widths are measured in the control's font and are 0 without a
 * window.
 */
#include "platform/mfc/window/CStatusBar.h"

#include "platform/comctl/ControlClasses.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/text/Text.h"
#include "platform/mfc/base/CCmdUI.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/res/Strings.h"
#include "platform/window/Painting.h"
#include "platform/window/SystemTables.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace win {

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {

// The frame each pane draws around its text.
constexpr int kStatusPaneFrame = 6;
constexpr DWORD kStatusBarStyles = 0x0040FFFF;  // the CBRS_ bits of a Create style
// One pane becomes one part of the control, so the control's limit on parts is also the limit on
// panes.
constexpr std::size_t kStatusMaxIndicators = kMaxStatusParts;

// The update of one pane at idle: it changes the pane through the bar.
class StatusPaneCmdUI : public CCmdUI {
public:
    explicit StatusPaneCmdUI(CStatusBar* bar) : bar_(bar) {}
    void Enable(BOOL on) override {
        // Records that the enabled state was set explicitly, which CCmdUI tracks apart from the
        // state itself.
        m_bEnableChanged = TRUE;
        const UINT style = bar_->GetPaneStyle(static_cast<int>(m_nIndex));
        // The text survives disabling: only the style bit changes, and sendText then shows an
        // empty string. Enabling brings the kept text back.
        bar_->SetPaneStyle(static_cast<int>(m_nIndex), on ? style & ~SBPS_DISABLED : style | SBPS_DISABLED);
    }
    void SetCheck(int check) override {
        const UINT style = bar_->GetPaneStyle(static_cast<int>(m_nIndex));
        bar_->SetPaneStyle(static_cast<int>(m_nIndex), check ? style | SBPS_POPOUT : style & ~SBPS_POPOUT);
    }
    void SetText(const char* text) override { bar_->SetPaneText(static_cast<int>(m_nIndex), text ? text : ""); }

private:
    // Not owned; the adapter lives on the stack of OnUpdateCmdUI, within the bar's own call.
    CStatusBar* bar_;
};

}  // namespace

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
    if (!parent || !parent->m_hWnd)
        return FALSE;
    RegisterControlClasses();
    // The style is split by the mask: CBRS_ bits stay in m_dwStyle for the control bar logic, and
    // the remaining bits, such as WS_CHILD and WS_VISIBLE, go to the window.
    m_dwStyle = style & kStatusBarStyles;
    // The frame places the bar: the control keeps where it is put.
    DWORD windowStyle = (style & ~kStatusBarStyles) | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NOMOVEY;
    if (parent->GetStyle() & WS_THICKFRAME)
        windowStyle |= SBARS_SIZEGRIP;
    return CWnd::Create(STATUSCLASSNAME, nullptr, windowStyle, RECT{0, 0, 0, 0}, parent, id);
}

// Measures in the font the control draws with, falling back to the default GUI font when
// WM_GETFONT answers null. The result is the bare text width; the frame around it is added at
// layout.
int CStatusBar::textWidth(const char* text) const {
    if (!m_hWnd || !text || !*text)
        return 0;
    HDC dc = ::win::GetDC(m_hWnd);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
    HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE extent{0, 0};
    GetTextExtentPoint32(dc, text, static_cast<int>(std::strlen(text)), &extent);
    // The old font must be back in the context before the context is released.
    SelectObject(dc, old);
    ::win::ReleaseDC(m_hWnd, dc);
    return extent.cx;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
    // The old panes go before the arguments are checked, so a refused call leaves GetCount() at 0.
    m_panes.clear();
    if (count < 0 || (count > 0 && !ids) || static_cast<std::size_t>(count) > kStatusMaxIndicators)
        return FALSE;
    CWinApp* app = AfxGetApp();
    HINSTANCE module = app ? app->m_hInstance : nullptr;
    BOOL ok = TRUE;
    for (int i = 0; i < count; ++i) {
        Pane pane;
        pane.id = ids[i];
        if (pane.id == ID_SEPARATOR) {
            // On a screen 1920 pixels wide this gives 480. Only a separator in first place also
            // stretches; later ones keep this fixed width and style 0.
            pane.width = GetSystemMetrics(SM_CXSCREEN) / 4;
            if (i == 0)
                pane.style = SBPS_NOBORDERS | SBPS_STRETCH;
        } else {
            std::string text;
            if (!loadStringText(module, pane.id, &text)) {
                ok = FALSE;
                break;
            }
            pane.text = text.c_str();
            pane.width = textWidth(text.c_str());
        }
        m_panes.push_back(pane);
    }
    // Also runs after a missing string, so the panes made before it are laid out and shown
    // although the answer is FALSE.
    updateAllPanes(true, true);
    return ok;
}

int CStatusBar::CommandToIndex(UINT id) const {
    for (std::size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == id)
            return static_cast<int>(i);
    return -1;
}

UINT CStatusBar::GetItemID(int index) const {
    // The 0 for a bad index equals ID_SEPARATOR, so a caller cannot tell it from a message pane
    // without checking GetCount().
    return index >= 0 && index < GetCount() ? m_panes[static_cast<std::size_t>(index)].id : 0;
}

void CStatusBar::GetItemRect(int index, RECT* rect) const {
    if (!rect)
        return;
    *rect = RECT{};
    if (index < 0 || index >= GetCount() || !m_hWnd)
        return;
    SendMessage(SB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(rect));
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
    id = 0;
    style = 0;
    width = 0;
    if (index < 0 || index >= GetCount())
        return;
    const Pane& pane = m_panes[static_cast<std::size_t>(index)];
    id = pane.id;
    style = pane.style;
    width = pane.width;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
    if (index < 0 || index >= GetCount())
        return;
    Pane& pane = m_panes[static_cast<std::size_t>(index)];
    // The XOR leaves the stretch bit set only when the old and new styles differ in it. Other
    // style bits do not affect the part widths.
    const bool relayout = pane.width != width || ((pane.style ^ style) & SBPS_STRETCH);
    pane.id = id;
    pane.width = std::max(width, 0);
    if (relayout) {
        // The style has to be stored before the layout, which reads the stretch bit from the pane.
        // SetPaneStyle below then finds nothing to change and returns early.
        pane.style = style;
        updateAllPanes(true, false);
    }
    SetPaneStyle(index, style);
    pane.pending = true;
    sendText(index);
}

UINT CStatusBar::GetPaneStyle(int index) const {
    return index >= 0 && index < GetCount() ? m_panes[static_cast<std::size_t>(index)].style : 0;
}

void CStatusBar::SetPaneStyle(int index, UINT style) {
    if (index < 0 || index >= GetCount())
        return;
    Pane& pane = m_panes[static_cast<std::size_t>(index)];
    // An unchanged style costs no message, which matters because idle updates pass through here
    // repeatedly.
    if (pane.style == style)
        return;
    const bool relayout = (pane.style ^ style) & SBPS_STRETCH;
    pane.style = style;
    if (relayout)
        updateAllPanes(true, false);
    // sendText clears the flag only when there is a window, so a change made before that stays
    // marked for later.
    pane.pending = true;
    sendText(index);
}

CString CStatusBar::GetPaneText(int index) const {
    return index >= 0 && index < GetCount() ? m_panes[static_cast<std::size_t>(index)].text : CString();
}

BOOL CStatusBar::SetPaneText(int index, const char* text, BOOL update) {
    if (index < 0 || index >= GetCount())
        return FALSE;
    Pane& pane = m_panes[static_cast<std::size_t>(index)];
    const char* value = text ? text : "";
    // An equal text is skipped only if the control already has it; a pending one goes on, so a
    // call with update set can deliver what an earlier call without it stored.
    if (!pane.pending && pane.text == value)
        return TRUE;
    pane.text = value;
    pane.pending = true;
    if (update)
        sendText(index);
    return TRUE;
}

void CStatusBar::sendText(int index) {
    Pane& pane = m_panes[static_cast<std::size_t>(index)];
    if (!m_hWnd)
        return;
    // A disabled pane shows nothing; the low word of the style is the
    // control's kind of part.
    const char* shown = (pane.style & SBPS_DISABLED) ? "" : pane.text.GetString();
    // The part index takes the low byte and the drawing bits the next one. SBPS_DISABLED and
    // SBPS_STRETCH lie above the low word, so the mask keeps them from the control.
    SendMessage(SB_SETTEXT, static_cast<WPARAM>(index) | (pane.style & 0xFF00), reinterpret_cast<LPARAM>(shown));
    pane.pending = false;
}

// With rects set, computes the right edge of each part and sends them together; with texts set,
// sends the pending texts. A layout turns texts on itself, since new parts need their texts again.
void CStatusBar::updateAllPanes(bool rects, bool texts) {
    if (!m_hWnd || m_panes.empty())
        return;
    if (rects) {
        int borders[3] = {0, 0, 0};
        SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
        RECT client;
        GetClientRect(&client);
        int inside = client.right - client.left;
        // The size grip takes room at the right end, except while the parent is maximized.
        if ((GetStyle() & SBARS_SIZEGRIP) && GetParent() && !::win::IsZoomed(GetParent()->m_hWnd))
            inside -= 2 * GetSystemMetrics(SM_CXBORDER) + borders[0] + GetSystemMetrics(SM_CXVSCROLL);
        const int gap = borders[2];
        // The loop below takes off one gap per pane, but n panes have only n - 1 gaps between
        // them; the extra gap added here evens that out.
        int free = inside + gap;
        int stretchers = 0;
        for (const Pane& pane : m_panes) {
            free -= pane.width + gap + kStatusPaneFrame;
            if (pane.style & SBPS_STRETCH)
                ++stretchers;
        }
        std::vector<int> rights(m_panes.size());
        int x = borders[0];
        for (std::size_t i = 0; i < m_panes.size(); ++i) {
            int right = x + m_panes[i].width + kStatusPaneFrame;
            // With inside 600, gap 2, left border 0 and widths 100 (stretching), 40 and 40, free
            // is 602 - 108 - 48 - 48 = 398, and the right edges are 504, 552 and 600. When free is
            // zero or negative nothing stretches and the panes keep their own widths.
            if ((m_panes[i].style & SBPS_STRETCH) && free > 0 && stretchers > 0) {
                // Dividing what is left by the stretchers left loses no pixel to rounding: 101
                // over two panes gives 50, then 51.
                const int share = free / stretchers;
                right += share;
                free -= share;
                --stretchers;
            }
            rights[i] = right;
            x = right + gap;
        }
        // The last part always reaches the bar's right end.
        rights.back() = -1;
        SendMessage(SB_SETPARTS, static_cast<WPARAM>(rights.size()), reinterpret_cast<LPARAM>(rights.data()));
        // The parts were replaced: every text is sent again.
        for (Pane& pane : m_panes)
            pane.pending = true;
        texts = true;
    }
    if (texts)
        for (std::size_t i = 0; i < m_panes.size(); ++i)
            if (m_panes[i].pending)
                sendText(static_cast<int>(i));
}

CSize CStatusBar::CalcFixedLayout(BOOL, BOOL) {
    int height = 20;
    if (m_hWnd) {
        int borders[3] = {0, 0, 0};
        SendMessage(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
        HDC dc = ::win::GetDC(m_hWnd);
        HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
        HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        SelectObject(dc, old);
        ::win::ReleaseDC(m_hWnd, dc);
        // A font height of 13 with a vertical border of 2 gives 13 + 4 + 4 = 21; smaller results
        // are raised to 20, which is also the height without a window.
        height = std::max<int>(height, tm.tmHeight + 4 + 2 * borders[1]);
    }
    return CSize(32767, height);
}

// Offers each pane to the bar's own message map first and to the target only if that did not
// handle it. The caller's disable flag is ignored: DoUpdate gets FALSE, so a missing handler never
// blanks a pane.
void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL) {
    StatusPaneCmdUI state(this);
    state.m_nIndexMax = static_cast<UINT>(m_panes.size());
    for (std::size_t i = 0; i < m_panes.size(); ++i) {
        // A handler may change the panes: stop at their new end.
        if (i >= m_panes.size())
            break;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nID = m_panes[i].id;
        if (CWnd::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr))
            continue;
        // A pane without a handler stays enabled.
        state.DoUpdate(target, FALSE);
    }
}

BOOL CStatusBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
    case WM_SETTEXT: {
        const int index = CommandToIndex(ID_SEPARATOR);
        *result = index >= 0 && SetPaneText(index, reinterpret_cast<const char*>(lParam)) ? 0 : -1;
        return TRUE;
    }
    case WM_GETTEXT: {
        // Without a pane of id 0 the index is -1, and GetPaneText turns that into an empty text.
        const int index = CommandToIndex(ID_SEPARATOR);
        char* out = reinterpret_cast<char*>(lParam);
        if (!out || wParam == 0) {
            *result = 0;
            return TRUE;
        }
        const CString text = GetPaneText(index);
        // wParam counts the terminator too: a buffer of 5 receives 4 characters of a longer text
        // and the closing zero, and the answer is 4.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(text.GetLength()), wParam - 1);
        std::memcpy(out, text.GetString(), n);
        out[n] = '\0';
        *result = static_cast<LRESULT>(n);
        return TRUE;
    }
    case WM_GETTEXTLENGTH: *result = GetPaneText(CommandToIndex(ID_SEPARATOR)).GetLength(); return TRUE;
    case WM_SIZE: {
        // The control must process the new size before the parts are computed, because the layout
        // reads the client rectangle and borders back from it. DefWindowProc stands in when the
        // base class did not handle the message.
        const BOOL handled = CControlBar::OnWndMsg(message, wParam, lParam, result);
        if (!handled)
            *result = DefWindowProc(message, wParam, lParam);
        updateAllPanes(true, false);
        return TRUE;
    }
    // Delivers texts stored without an immediate update before the control paints, then lets the
    // normal handling go on.
    case WM_PAINT: updateAllPanes(false, true); break;
    default: break;
    }
    return CControlBar::OnWndMsg(message, wParam, lParam, result);
}

}  // namespace win
