// Keyboard tips of the command bars: the tip windows of one bar at a time
// (its controls and, for a bar that is not a popup, the other visible
// bars), their texts, their places, and typing into them.
#include "toolkit/commandbars/bars/CommandBars.h"

#include "platform/gdi/objects/Objects.h"
#include "platform/gdi/text/Text.h"
#include "platform/mfc/window/CDC.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/controls/Control.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/hooks/MouseManager.h"
#include "toolkit/commandbars/keys/KeyboardTip.h"
#include "toolkit/commandbars/keys/KeyboardTips.h"
#include "toolkit/commandbars/keys/ShortcutManager.h"
#include "toolkit/commandbars/paint/PaintManager.h"

#include <algorithm>

namespace VNT {

// The list is swapped into a local first, so the member is already empty while the tips are
// deleted and nothing reached from a destructor can find a dying tip in it. With the bar, level
// and typed count reset, GetKeyboardTipsLevel answers 0 for every bar.
void CSTKCommandBars::HideKeyboardTips() {
    std::vector<CSTKCommandBarKeyboardTip*> tips;
    tips.swap(m_arrKeyboardTips);
    for (CSTKCommandBarKeyboardTip* tip : tips)
        delete tip;
    m_pKeyboardTipsBar = nullptr;
    m_nKeyboardTipsLevel = 0;
    m_nKeyboardTipsTyped = 0;
}

// Answers 0 for null, for a bar other than the one whose tips are up, and for a stored level below
// 1.
int CSTKCommandBars::GetKeyboardTipsLevel(const CSTKCommandBar* bar) const {
    return bar && bar == m_pKeyboardTipsBar && m_nKeyboardTipsLevel > 0 ? m_nKeyboardTipsLevel : 0;
}

CSTKCommandBarKeyboardTip* CSTKCommandBars::GetKeyboardTip(int index) const {
    return index >= 0 && index < GetKeyboardTipCount() ? m_arrKeyboardTips[static_cast<std::size_t>(index)] : nullptr;
}

// The old tips go before any check, so a call with a null bar, a bar without a window or the
// option switched off works as a plain hide.
void CSTKCommandBars::ShowKeyboardTips(CSTKCommandBar* bar, int level) {
    HideKeyboardTips();
    if (!m_options.bShowKeyboardTips || !bar || !bar->GetSafeHwnd())
        return;
    // Pending painting of the bar is done now, before the control rectangles are read and tip
    // windows are laid over it.
    win::UpdateWindow(bar->GetSafeHwnd());
    m_nKeyboardTipsLevel = level;
    m_pKeyboardTipsBar = bar;
    m_nKeyboardTipsTyped = 0;
    createKeyboardTips(bar);
    if (!m_arrKeyboardTips.empty())
        placeKeyboardTips(bar);
    // Showing is a separate pass, after every tip has its final text and place. SWP_NOACTIVATE
    // leaves the activation, and with it the keyboard, where it was.
    for (CSTKCommandBarKeyboardTip* tip : m_arrKeyboardTips)
        if (tip->IsTipVisible() && tip->GetSafeHwnd())
            win::SetWindowPos(tip->GetSafeHwnd(), nullptr, 0, 0, 0, 0,
                              win::SWP_SHOWWINDOW | win::SWP_NOACTIVATE | win::SWP_NOSIZE | win::SWP_NOMOVE |
                                  win::SWP_NOZORDER);
}

// Only fills the list, controls first and then bars; texts are settled and windows created in
// placeKeyboardTips.
void CSTKCommandBars::createKeyboardTips(CSTKCommandBar* bar) {
    for (int i = 0; i < bar->GetControlCount(); ++i) {
        CSTKControl* control = bar->GetControl(i);
        // The caption is tested before the control's own tip text is read, so a control without a
        // caption gets no tip even if it has such a text.
        if (!control->IsVisible() || control->GetCaption().IsEmpty() || (control->GetFlags() & stkFlagSkipFocus) ||
            control->GetType() == stkControlGallery)
            continue;
        const win::RECT& r = control->GetRect();
        // The anchor is in the bar's client coordinates: a control with left 40 and bottom 22
        // gives (52, 11). Alignment 0 puts the tip's top left corner there, or its top right one
        // in a right-to-left layout.
        auto* tip = new CSTKCommandBarKeyboardTip(this, control, nullptr, control->GetCaption(),
                                                  win::POINT{r.left + 12, r.bottom - 11}, 0,
                                                  control->GetEnabled() ? win::TRUE : win::FALSE);
        const win::CString text = control->GetKeyboardTip();
        if (!text.IsEmpty()) {
            tip->SetTipText(text);
            tip->SetExplicit(win::TRUE);
        }
        m_arrKeyboardTips.push_back(tip);
    }
    if (bar->IsPopupBar())
        return;
    for (CSTKCommandBar* other : m_arrBars) {
        if (other == bar || !other->IsVisible() || !other->GetSafeHwnd())
            continue;
        win::RECT r;
        other->GetWindowRect(&r);
        // This anchor comes from a window rectangle and is already in screen coordinates. The null
        // control tells placeKeyboardTips not to convert it; a bar with an empty title loses its
        // tip there.
        m_arrKeyboardTips.push_back(new CSTKCommandBarKeyboardTip(this, nullptr, other, other->GetTitle(),
                                                                  win::POINT{r.left, r.top}, 0, win::TRUE));
    }
}

void CSTKCommandBars::placeKeyboardTips(CSTKCommandBar* bar) {
    // Texts: explicit ones stay, tips without a caption go, the others get
    // their mnemonic and, where first characters collide, a second one.
    for (std::size_t n = m_arrKeyboardTips.size(); n-- > 0;) {
        CSTKCommandBarKeyboardTip* tip = m_arrKeyboardTips[n];
        // Walking from the end keeps the indices still to be visited valid after an erase.
        if (!tip->IsExplicit() && tip->GetCaption().IsEmpty()) {
            delete tip;
            m_arrKeyboardTips.erase(m_arrKeyboardTips.begin() + static_cast<std::ptrdiff_t>(n));
        }
    }
    // Entries match the tips by index, so no tip may be added or removed between here and the loop
    // that writes the texts back.
    std::vector<STKKeyboardTipText> texts;
    for (const CSTKCommandBarKeyboardTip* tip : m_arrKeyboardTips)
        texts.push_back(STKKeyboardTipText{tip->GetCaption(), tip->IsExplicit() ? tip->GetTipText() : win::CString(),
                                           tip->GetPrefix(), win::CString()});
    STKCalcKeyboardTipTexts(texts);
    for (std::size_t n = 0; n < m_arrKeyboardTips.size() && n < texts.size(); ++n)
        m_arrKeyboardTips[n]->SetTipText(texts[n].text);

    // Size, window style, translucency and face are the paint manager's.
    CSTKPaintManager* paintManager = GetPaintManager();
    win::CClientDC dc(bar);
    const bool rtl = IsLayoutRTL() != 0;
    for (CSTKCommandBarKeyboardTip* tip : m_arrKeyboardTips) {
        const win::CSize size = paintManager->GetKeyboardTipSize(&dc, tip->GetTipText());
        const int width = size.cx;
        const int height = size.cy;
        // A copy is moved, so the tip's stored anchor stays as it was created.
        win::POINT at = tip->GetAnchor();
        if (tip->GetControl())
            win::ClientToScreen(bar->GetSafeHwnd(), &at);
        // With an anchor at x 100 and a width of 20, the tip starts at 90 when centred and at 80
        // when right aligned. A right-to-left layout also gives 80, unless the tip is centred.
        const int align = tip->GetAlign();
        if (align & kTipAlignCenterHorz)
            at.x -= width / 2;
        else if ((align & kTipAlignRight) || rtl)
            at.x -= width;
        if (align & kTipAlignCenterVert)
            at.y -= height / 2;
        else if (align & kTipAlignBottom)
            at.y -= height;
        // Popup bars are topmost windows: tips go above them.
        if (tip->CreateTip(bar, win::RECT{at.x, at.y, at.x + width, at.y + height},
                           paintManager->GetKeyboardTipExStyle(tip->IsEnabled()))) {
            // Needs the window just created. A tip whose window could not be created stays in the
            // list and still answers typing.
            paintManager->PrepareKeyboardTip(tip, tip->IsEnabled());
            win::SetWindowPos(tip->GetSafeHwnd(), win::HWND_TOPMOST, 0, 0, 0, 0,
                              win::SWP_NOACTIVATE | win::SWP_NOSIZE | win::SWP_NOMOVE);
        }
    }
}

// Compares the key with the next untyped character of each tip; the first match in list order
// decides. With tips A1, A2 and B, typing A leaves A1 and A2 and a count of 1, then 2 chooses A2.
// Answers TRUE when a tip took the key, also for a disabled tip, which only beeps.
win::BOOL CSTKCommandBars::OnKeyboardTipChar(win::UINT virtualKey) {
    const int typed = m_nKeyboardTipsTyped;
    for (CSTKCommandBarKeyboardTip* tip : m_arrKeyboardTips) {
        const win::CString text = tip->GetTipText();
        if (typed >= text.GetLength() || !CSTKShortcutManager::CompareAccelKey(text[typed], virtualKey))
            continue;
        if (typed + 1 == text.GetLength()) {
            // Choosing may empty the list being walked, so neither the tip nor the loop may be
            // used afterwards.
            if (tip->IsEnabled())
                OnKeyboardTip(tip);
            else
                STKMessageBeep(0);
            return win::TRUE;
        }
        // The typed characters narrow the tips to those they begin.
        m_nKeyboardTipsTyped = typed + 1;
        // Taken from the local copy of the matched text, so that tip itself always survives the
        // narrowing. The erases below invalidate the outer loop, which is why the function returns
        // right after them.
        const std::string prefix(text.GetString(), static_cast<std::size_t>(typed + 1));
        for (std::size_t n = m_arrKeyboardTips.size(); n-- > 0;) {
            CSTKCommandBarKeyboardTip* other = m_arrKeyboardTips[n];
            // A text shorter than the prefix compares unequal and goes too.
            if (std::string(other->GetTipText().GetString()).compare(0, prefix.size(), prefix) != 0) {
                delete other;
                m_arrKeyboardTips.erase(m_arrKeyboardTips.begin() + static_cast<std::ptrdiff_t>(n));
            }
        }
        return win::TRUE;
    }
    // Pressing Shift or Ctrl alone is no wrong key, so it stays silent.
    if (virtualKey != static_cast<win::UINT>(win::VK_SHIFT) && virtualKey != static_cast<win::UINT>(win::VK_CONTROL))
        STKMessageBeep(0);
    return win::FALSE;
}

void CSTKCommandBars::OnKeyboardTip(CSTKCommandBarKeyboardTip* tip) {
    if (!tip)
        return;
    // Choosing may hide the tips (and delete this one): its owner is held.
    CSTKControl* control = tip->GetControl();
    CSTKCommandBar* bar = tip->GetBar();
    if (control) {
        control->InternalAddRef();
        control->OnUnderlineActivate();
        control->InternalRelease();
    } else if (bar) {
        bar->InternalAddRef();
        ActivateBar(bar, 0);
        bar->InternalRelease();
    }
}

// Shows tips for a popup bar only while it is the last tracked one. A bar whose tips are already
// up is left alone, since showing them again would reset the typed count and bring back the tips
// already narrowed away.
void CSTKCommandBars::OnKeyboardTipsTimer(CSTKCommandBar* bar) {
    CSTKMouseManager& mouse = CSTKMouseManager::Instance();
    if (!bar || !bar->IsPopupBar() || mouse.GetTrackedCount() == 0 || bar == m_pKeyboardTipsBar)
        return;
    if (mouse.GetTrackedAt(mouse.GetTrackedCount() - 1) == bar)
        ShowKeyboardTips(bar, 1);
}

}  // namespace VNT
