// A control that opens a command bar of its own: a menu title, a submenu
// item, a drop-down button (the whole control opens) or a split button (a
// command part that executes and a drop-down part that opens).
#pragma once

#include "toolkit/commandbars/controls/Control.h"

namespace VNT {

// Enabled values of a split button beyond 0 and 1.
constexpr int kSplitDropDownDisabled = 3;
constexpr int kSplitCommandDisabled = 4;

class CSTKControlPopup : public CSTKControl {
    DECLARE_DYNCREATE(CSTKControlPopup)
public:
    CSTKControlPopup() { m_controlType = stkControlPopup; }
    ~CSTKControlPopup() override;

    CSTKCommandBar* GetCommandBar() const override { return m_pCommandBar; }
    // Takes over a reference of the bar (null: none).
    void SetCommandBar(CSTKCommandBar* bar);
    win::BOOL GetPopuped() const override { return m_bPopup; }
    void SetPopuped(win::BOOL popuped) { m_bPopup = popuped; }
    void Copy(const CSTKControl* source, win::BOOL recursive) override;

    // Opens or closes the bar; FALSE without one, without a parent window,
    // or for a split button whose drop-down part is disabled.
    win::BOOL OnSetPopup(win::BOOL popup) override;
    void OnClick(win::BOOL keyboard = win::FALSE, win::POINT point = win::POINT{0, 0}) override;
    win::BOOL OnLButtonUp(win::POINT point) override;
    // Runs the default item of the bar (opening it first).
    win::BOOL OnLButtonDblClk(win::POINT point) override;
    void OnMouseMove(win::POINT point) override;
    void OnMouseHover() override;
    win::BOOL OnSetSelected(int selected) override;
    void OnUnderlineActivate() override;
    // Opens under the drag, except when the dragged menu leads here (or
    // here leads to it): a menu is never dropped into itself.
    void OnCustomizeDragOver(CSTKControl* dragged, win::POINT point) override;
    // Expands the open bar to show every command.
    void ExpandCommandBar();
    // The rectangle (the bar's client coordinates) the opened bar leaves
    // free: the paint manager's adjustment of the control's own.
    virtual void AdjustExcludeRect(win::RECT& rect, win::BOOL vertical);
    win::BOOL GetShadow() const { return m_bShadow; }
    void SetShadow(win::BOOL shadow) { m_bShadow = shadow; }

private:
    // The enabled value without the split values (0 or 1).
    bool isEnabled() const { return GetEnabled() != 0; }
    bool parentIsPopupType() const;
    // The click's opening or closing of the popup (before a customisation
    // drag in customise mode).
    void openOnClick(win::BOOL keyboard, win::POINT point, bool customize);

    CSTKCommandBar* m_pCommandBar = nullptr;
    win::BOOL m_bPopup = win::FALSE;
    win::BOOL m_bShadow = win::TRUE;
};

}  // namespace VNT
