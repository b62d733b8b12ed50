// One item shown inside a command bar: a menu item, a tool-bar button, a
// popup, an edit or a combo box. A control keeps its command id, type,
// texts, icon, flags and state; it is owned by one controls collection and
// shown by one parent bar. It follows the action of its id (enabled,
// checked, visible, texts) wherever its own values are empty or set to
// follow, and executes by a notification to the bar's owner window
// followed, when nobody answered, by WM_COMMAND.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"
#include "platform/win/WinBase.h"
#include "platform/window/WinTypes.h"
#include "toolkit/common/system/Accessible.h"

#include <map>

namespace win {
class CDC;
class CWnd;
}  // namespace win

namespace VNT {

class CSTKCommandBar;
class CSTKCommandBars;
class CSTKControlAction;
class CSTKControls;
class CSTKImageManagerIcon;
class CSTKRibbonGroup;

// Control types; the numbers are stored with layouts.
enum STKControlType {
    stkControlError = 0,
    stkControlButton = 1,
    stkControlPopup = 2,
    stkControlButtonPopup = 3,
    stkControlSplitButtonPopup = 4,
    stkControlComboBox = 5,
    stkControlEdit = 6,
    stkControlCustom = 7,
    stkControlLabel = 8,
    stkControlCheckBox = 9,
    stkControlGallery = 10,
    stkControlRadioButton = 11,
};

// Button styles.
enum STKButtonStyle {
    stkButtonAutomatic = 0,
    stkButtonCaption = 1,
    stkButtonIcon = 2,
    stkButtonIconAndCaption = 3,
    stkButtonIconAndCaptionBelow = 4,
};

// Control flag bits.
enum STKControlFlags : win::DWORD {
    stkFlagRightAlign = 0x01,
    stkFlagSkipFocus = 0x02,
    stkFlagLeftPopup = 0x04,
    stkFlagManualUpdate = 0x08,
    stkFlagNoMovable = 0x10,
    stkFlagControlStretched = 0x20,
    stkFlagShowPopupBarTip = 0x40,
    stkFlagWrapRow = 0x80,
};

// Hide flag bits.
enum STKControlHideFlags : win::DWORD {
    stkHideGeneric = 0x01,
    stkHideWrap = 0x02,
    stkHideDockingPosition = 0x04,
    stkHideScroll = 0x08,
    stkHideCustomize = 0x10,
    stkHideExpand = 0x20,
    stkHideDocTemplate = 0x40,
    stkHideRibbonTab = 0x80,
};

// The site messages of controls.
constexpr win::UINT STKWM_CONTROLNOTIFY = 10338;
constexpr win::UINT STKWM_CONTROLRBUTTONUP = 10326;
// The notification code of an execution.
constexpr int STKN_EXECUTE = 100;
// The timer of the execute-on-press repetition.
constexpr win::UINT_PTR kExecuteOnPressTimer = 4269;

// The record passed with the control notification (four 32-bit fields in
// the original layout: window handle, id, code, control).
struct STKNMHDR_CONTROL {
    win::HWND hwndFrom = nullptr;
    win::UINT_PTR idFrom = 0;
    win::UINT code = 0;
    class CSTKControl* pControl = nullptr;
};

class CSTKControl : public win::CCmdTarget, public CSTKAccessible {
    DECLARE_DYNCREATE(CSTKControl)
    DECLARE_INTERFACE_MAP()
public:
    CSTKControl();
    ~CSTKControl() override;

    // Texts. GetCaption: the custom caption, else the own caption, else
    // the action's.
    virtual void SetCaption(const win::CString& caption);
    virtual win::CString GetCaption() const;
    void SetCustomCaption(const win::CString& caption);
    win::CString GetCustomCaption() const { return m_strCustomCaption; }
    void SetShortcutText(const win::CString& text) { m_strShortcutText = text; }
    // The own shortcut text, else the action's, else the automatic one.
    win::CString GetShortcutText() const;
    win::CString GetShortcutTextAuto() const { return m_strShortcutTextAuto; }
    void SetShortcutTextAuto(const win::CString& text) { m_strShortcutTextAuto = text; }
    void SetTooltip(const win::CString& text) { m_strTooltipText = text; }
    win::CString GetTooltip() const;
    void SetDescription(const win::CString& text) { m_strDescriptionText = text; }
    win::CString GetDescription() const;
    void SetParameter(const win::CString& text) { m_strParameter = text; }
    win::CString GetParameter() const { return m_strParameter; }
    void SetKeyboardTip(const win::CString& text) { m_strKeyboardTip = text; }
    win::CString GetKeyboardTip() const;
    void SetCategory(const win::CString& text) { m_strCategory = text; }
    win::CString GetCategory() const;
    // Splits at line feeds: description, tooltip, caption, keyboard tip.
    void SetPrompt(const win::CString& prompt);

    // The id; a new id takes its string resource as the prompt.
    virtual void SetID(int id);
    int GetID() const { return m_nId; }
    void SetIconId(int id) { m_nIconId = id; }
    // The custom icon, else the own icon id, else the action's, else the id.
    int GetIconId() const;
    void SetCustomIcon(int id) { m_nCustomIconId = id; }
    int GetCustomIcon() const { return m_nCustomIconId; }
    int GetHelpId() const;
    void SetHelpId(int id) { m_nHelpId = id; }
    // The icon of the control at a width (0: the bar's).
    virtual CSTKImageManagerIcon* GetImage(int width = 0) const;

    int GetType() const { return m_controlType; }
    void SetType(int type) { m_controlType = type; }
    void SetStyle(int style) { m_buttonStyle = style; }
    // The custom style, else the own style, else the fallback style.
    int GetStyle() const;
    void SetCustomStyle(int style) { m_buttonCustomStyle = style; }
    // -1 when the user gave no style.
    int GetCustomStyle() const { return m_buttonCustomStyle; }

    win::DWORD GetFlags() const { return m_dwFlags; }
    void SetFlags(win::DWORD flags) { m_dwFlags = flags; }
    win::DWORD GetHideFlags() const { return m_dwHideFlags; }
    // TRUE when the flag was set before.
    virtual win::BOOL SetHideFlag(win::DWORD flag, win::BOOL hide);
    virtual void SetHideFlags(win::DWORD flags) { m_dwHideFlags = flags; }
    // Visible when no hide bit is left outside the ignored ones and the
    // action (if any) is visible.
    win::BOOL IsVisible(win::DWORD ignore = 0) const;
    void SetVisible(win::BOOL visible) { SetHideFlag(stkHideGeneric, !visible); }

    // 1, 0, or -1 to follow the action.
    virtual void SetEnabled(int enabled);
    // The enabled state after the action; every bound control counts as
    // enabled while the command bars are in customise mode.
    virtual int GetEnabled() const;
    void SetChecked(int checked);
    int GetChecked() const;
    win::BOOL GetBeginGroup() const { return m_bBeginGroup; }
    void SetBeginGroup(win::BOOL begin) { m_bBeginGroup = begin; }
    win::BOOL GetWrap() const { return m_bWrap; }
    void SetWrap(win::BOOL wrap) { m_bWrap = wrap; }
    win::BOOL IsTemporary() const { return m_bTemporary; }
    void SetTemporary(win::BOOL temporary) { m_bTemporary = temporary; }
    // The document templates (resource ids) the control shows with, and
    // those it hides with; empty lists leave it to the other one.
    std::map<win::UINT, int>& GetDocTemplatesAssigned() { return m_mapDocTemplatesAssigned; }
    std::map<win::UINT, int>& GetDocTemplatesExcluded() { return m_mapDocTemplatesExcluded; }
    win::BOOL IsItemDefault() const { return m_bDefaultItem; }
    void SetItemDefault(win::BOOL item) { m_bDefaultItem = item; }
    win::BOOL IsRarelyUsed() const { return m_bExpanded; }
    void SetRarelyUsed(win::BOOL rare);
    win::BOOL GetCloseSubMenuOnClick() const { return m_bCloseSubMenuOnClick; }
    void SetCloseSubMenuOnClick(win::BOOL close) { m_bCloseSubMenuOnClick = close; }
    int GetExecuteOnPressInterval() const { return m_nExecuteOnPressInterval; }
    void SetExecuteOnPressInterval(int interval) { m_nExecuteOnPressInterval = interval; }

    int GetSelected() const { return m_bSelected; }
    int GetPressed() const { return m_bPressed; }
    void SetPressed(int pressed) { m_bPressed = pressed; }
    virtual win::BOOL GetPopuped() const { return win::FALSE; }

    const win::RECT& GetRect() const { return m_rcControl; }
    virtual void SetRect(const win::RECT& rect) { m_rcControl = rect; }
    const win::RECT& GetRowRect() const { return m_rcRow; }
    void SetRowRect(const win::RECT& rect) { m_rcRow = rect; }
    int GetWidth() const { return m_nWidth; }
    void SetWidth(int width) { m_nWidth = width; }
    int GetHeight() const { return m_nHeight; }
    void SetHeight(int height) { m_nHeight = height; }
    win::SIZE GetIconSize() const { return m_szIcon; }
    void SetIconSize(win::SIZE size) { m_szIcon = size; }
    // The icon size: the control's own, else the bar's.
    win::SIZE GetIconSizeOrBar() const;
    // The bar's button size (23 x 22 without a bar).
    win::SIZE GetButtonSize() const;

    int GetIndex() const { return m_nIndex; }
    void SetIndex(int index) { m_nIndex = index; }
    CSTKControls* GetControls() const { return m_pControls; }
    void SetControls(CSTKControls* controls) { m_pControls = controls; }
    CSTKCommandBar* GetParent() const { return m_pParent; }
    virtual void SetParent(CSTKCommandBar* parent) { m_pParent = parent; }
    CSTKCommandBars* GetCommandBars() const;
    // The popup bar the control opens (none for plain controls).
    virtual CSTKCommandBar* GetCommandBar() const { return nullptr; }
    // The ribbon group the control belongs to (none outside ribbon groups).
    // A copy made for another bar belongs to no group until a ribbon
    // places it in one.
    CSTKRibbonGroup* GetRibbonGroup() const { return m_pRibbonGroup; }
    void SetRibbonGroup(CSTKRibbonGroup* group) { m_pRibbonGroup = group; }

    CSTKControlAction* GetAction() const { return m_pAction; }
    // Binds (or with null unbinds); the position the control had in the
    // action's list, 0 for a new entry.
    int SetAction(CSTKControlAction* action);
    // Called by the action around a change of one of its properties.
    virtual void OnActionChanging(int property);
    virtual void OnActionChanged(int property);

    // Visible caption by style and type.
    virtual win::BOOL IsCaptionVisible() const;
    // Equal for the persisted properties that show.
    virtual win::BOOL Compare(const CSTKControl* other) const;
    virtual void Copy(const CSTKControl* source, win::BOOL recursive = win::FALSE);
    // The narrowest width the user may give the control (0: not resizable).
    virtual int GetCustomizeMinWidth() const { return 0; }
    // Whether customisation may resize the control by dragging its edges.
    virtual win::BOOL IsCustomizeResizeAllow() const { return win::FALSE; }
    virtual void OnThemeChanged() {}
    virtual void OnRemoved();
    virtual void OnCalcDynamicSize(win::DWORD mode) { static_cast<void>(mode); }
    // Size of the control through its bar's paint manager (drawing it
    // when draw is TRUE).
    virtual win::SIZE GetSize(win::CDC* dc);
    virtual void Draw(win::CDC* dc);

    // Sends the notification with the code: 10338 first; when unanswered
    // the owner window's command map as a notify. Answers the result.
    win::LRESULT NotifySite(win::UINT code) { return NotifySite(nullptr, code); }
    win::LRESULT NotifySite(win::CWnd* site, win::UINT code);
    // Sends a record that starts with the control's header (its id and the
    // control are filled in); the code is the record's.
    win::LRESULT NotifySiteRecord(win::CWnd* site, STKNMHDR_CONTROL& record);
    // The execution notification, then WM_COMMAND when nobody answered.
    void SendCommand(win::BOOL byNotify = win::TRUE);
    // The same to the given window (nothing without one).
    void SendCommandTo(win::CWnd* site, win::BOOL byNotify = win::TRUE);
    virtual void OnExecute();
    // The mouse press: buttons outside popups run the press loop.
    virtual void OnClick(win::BOOL keyboard = win::FALSE, win::POINT point = win::POINT{0, 0});
    // The press-and-track loop over the rectangle (empty: the control's).
    virtual void TrackPress(win::RECT rect = win::RECT{0, 0, 0, 0});
    virtual win::BOOL OnSetSelected(int selected);
    // Opens (TRUE) or closes the control's popup; FALSE when it has none.
    virtual win::BOOL OnSetPopup(win::BOOL popup) {
        static_cast<void>(popup);
        return win::FALSE;
    }
    // The mouse rested on the selected control: plain controls close the
    // bar's open popup.
    virtual void OnMouseHover();
    virtual void OnMouseMove(win::POINT point) { static_cast<void>(point); }
    // A key while the bar tracks and the control has the focus (0: the bar
    // handles it).
    virtual int OnHookKeyDown(win::UINT key, win::LPARAM keyData) {
        static_cast<void>(key);
        static_cast<void>(keyData);
        return 0;
    }
    virtual win::BOOL IsFocused() const { return win::FALSE; }
    // A wheel turn while the bar tracks and the control has the focus
    // (delta as WM_MOUSEWHEEL gives it); TRUE when the control took it.
    virtual win::BOOL OnHookMouseWheel(int delta) {
        static_cast<void>(delta);
        return win::FALSE;
    }
    // The control's mnemonic was typed: it executes.
    virtual void OnUnderlineActivate();
    virtual win::BOOL OnLButtonUp(win::POINT point) {
        static_cast<void>(point);
        return win::FALSE;
    }
    virtual win::BOOL OnLButtonDblClk(win::POINT point) {
        static_cast<void>(point);
        return win::FALSE;
    }
    // The control's own tool under the point (client coordinates of its
    // bar) filled into the tool record; -1 leaves the tip to the bar.
    virtual win::INT_PTR OnToolHitTest(win::POINT point, void* toolInfo) const {
        static_cast<void>(point);
        static_cast<void>(toolInfo);
        return -1;
    }
    win::BOOL IsCustomizeMovable() const { return (m_dwFlags & stkFlagNoMovable) == 0; }
    // Customise mode: the control becomes the customise selection and is
    // dragged from the point; moved away or dropped off every bar, it
    // leaves this bar (its group start passing to the next control).
    virtual void OnCustomizeMouseDown(win::POINT point);
    // The point (in the bar) lies on an edge a customise resize takes:
    // inside the control, within 3 pixels of its left edge or 2 of its
    // right one.
    win::BOOL IsCustomizeResizeEdge(win::POINT point) const;
    // Resizes the control by dragging the edge under the point, showing a
    // frame on the desktop; Escape cancels. TRUE when the width changed.
    win::BOOL OnCustomizeResize(win::POINT point);
    // A control is dragged over this one in customise mode.
    virtual void OnCustomizeDragOver(CSTKControl* dragged, win::POINT point) {
        static_cast<void>(dragged);
        static_cast<void>(point);
    }
    void SetSelectedState(int selected) { m_bSelected = selected; }
    // Asks the parent bar to redraw the control.
    void RedrawParent(win::BOOL animate = win::TRUE);
    void DelayLayoutParent();

    // The caption without mnemonics and without the shortcut it may show
    // after a tab: the control's name for accessibility clients.
    win::CString GetAccessibleCaption() const;
    // The shortcut text, else the one the caption shows after a tab: the
    // control's keyboard shortcut for accessibility clients.
    win::CString GetAccessibleShortcut() const;
    // Tells accessibility clients that the control's enabled or checked
    // state changed.
    void NotifyStateChanged();
    // A control of a closed menu has the state its update handler gave when
    // the menu last showed: accessibility clients, who read closed menus
    // too, get the handler's answer of now (the idle update asks only
    // shown bars).
    void UpdateIfClosed();
    // Accessibility: child 0 is the control itself, child 1 the popup bar
    // it opens; other child ids answer E_INVALIDARG.
    win::HRESULT get_accParent(win::IUnknown** parent) override;
    win::HRESULT get_accChildCount(long* count) override;
    win::HRESULT get_accChild(win::VARIANT child, win::IUnknown** object) override;
    // GetAccessibleCaption, else the tooltip.
    win::HRESULT get_accName(win::VARIANT child, win::BSTR* name) override;
    win::HRESULT get_accDescription(win::VARIANT child, win::BSTR* description) override;
    // GetAccessibleShortcut.
    win::HRESULT get_accKeyboardShortcut(win::VARIANT child, win::BSTR* shortcut) override;
    win::HRESULT get_accRole(win::VARIANT child, win::VARIANT* role) override;
    win::HRESULT get_accState(win::VARIANT child, win::VARIANT* state) override;
    win::HRESULT get_accDefaultAction(win::VARIANT child, win::BSTR* action) override;
    // The parent bar tracks by the keyboard with this control selected.
    win::HRESULT accSelect(long flags, win::VARIANT child) override;
    // Screen coordinates; S_FALSE and an empty rectangle for a hidden
    // control or one whose bar has no window.
    win::HRESULT accLocation(long* left, long* top, long* width, long* height, win::VARIANT child) override;
    // A screen point inside the control answers the control, else VT_EMPTY
    // and S_FALSE.
    win::HRESULT accHitTest(long x, long y, win::VARIANT* child) override;
    // A keyboard click.
    win::HRESULT accDoDefaultAction(win::VARIANT child) override;
    win::CCmdTarget* GetAccessibleOwner() override { return this; }

    win::UINT_PTR m_nTag = 0;

protected:
    int m_nIndex = 0;
    int m_nId = 0;
    int m_nIconId = 0;
    int m_nHelpId = 0;
    int m_nCustomIconId = 0;
    win::BOOL m_bWrap = win::FALSE;
    win::BOOL m_bBeginGroup = win::FALSE;
    int m_bEnabled = 1;
    int m_bChecked = 0;
    int m_bSelected = 0;
    int m_bPressed = 0;
    win::BOOL m_bTemporary = win::FALSE;
    win::RECT m_rcRow{0, 0, 0, 0};
    win::RECT m_rcControl{0, 0, 0, 0};
    win::DWORD m_dwHideFlags = 0;
    win::DWORD m_dwFlags = 0;
    win::CString m_strCaption;
    win::CString m_strCustomCaption;
    win::CString m_strShortcutText;
    win::CString m_strShortcutTextAuto;
    win::CString m_strTooltipText;
    win::CString m_strDescriptionText;
    win::CString m_strParameter;
    win::CString m_strKeyboardTip;
    CSTKControls* m_pControls = nullptr;
    int m_controlType = 0;
    CSTKCommandBar* m_pParent = nullptr;
    win::BOOL m_bExpanded = win::FALSE;
    win::CString m_strCategory;
    win::BOOL m_bDefaultItem = win::FALSE;
    std::map<win::UINT, int> m_mapDocTemplatesAssigned;
    std::map<win::UINT, int> m_mapDocTemplatesExcluded;
    int m_buttonStyle = 0;
    int m_buttonCustomStyle = -1;
    int m_buttonFallbackStyle = 0;
    win::BOOL m_bCloseSubMenuOnClick = win::TRUE;
    CSTKControlAction* m_pAction = nullptr;
    CSTKRibbonGroup* m_pRibbonGroup = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nExecuteOnPressInterval = 0;
    win::SIZE m_szIcon{0, 0};

    friend class CSTKControlAction;
};

}  // namespace VNT
