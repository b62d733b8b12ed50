// The base of every command bar: a window that holds a controls
// collection, lays it out, draws it through its paint manager and hands
// mouse presses to its controls. It tracks (owns the keyboard through the
// thread's keyboard hook and joins the mouse manager's tracked bars) while
// a popup of it is open or the keyboard drives it, keeps one selected
// control and one control whose popup is open, updates its controls'
// command state at idle time, and takes controls dropped on it while the
// command bars are customised (docking and the tool bar's own layouts are
// in ToolBar.h and DockBar.h). Its keyboard tips are made and typed into
// through the command bars.
#pragma once

#include "platform/mfc/strings/CString.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/commandbars/hooks/HookManager.h"
#include "toolkit/common/system/Accessible.h"

#include <memory>

namespace win {
class CDC;
class CFrameWnd;
}  // namespace win

namespace VNT {

class CSTKCommandBarAnimation;
class CSTKCommandBars;
class CSTKImageManager;
class CSTKControl;
class CSTKControls;
class CSTKPaintManager;

// Bar types and positions.
enum STKBarType { stkBarTypeMenuBar = 0, stkBarTypeNormal = 1, stkBarTypePopup = 2, stkBarTypeRibbon = 3 };
enum STKBarPosition {
    stkBarTop = 0,
    stkBarBottom = 1,
    stkBarLeft = 2,
    stkBarRight = 3,
    stkBarFloating = 4,
    stkBarPopup = 5,
    stkBarListBox = 6,
    stkBarNone = 7,
};

// Navigation kinds of ProcessSpecialKey.
enum STKSpecialKey {
    stkKeyNext = 0,
    stkKeyPrev = 1,
    stkKeyCollapse = 2,
    stkKeyExpand = 3,
    stkKeyEscape = 4,
    stkKeyReturn = 5,
    stkKeyHome = 6,
    stkKeyEnd = 7,
};

// Messages to the site: a selection changed (wParam the control or 0), a
// menu bar starts tracking (wParam the bar), a key is about to be handled
// (wParam a pointer to the virtual key and key data, lParam the bar).
constexpr win::UINT STKWM_SELECTIONCHANGED = 10326;
constexpr win::UINT STKWM_TRACKINGSTARTED = 10328;
constexpr win::UINT STKWM_HOOKKEYDOWN = 10330;
// The hover timer (mouse selections open popups after it) and the delay
// after which an open menu shows every command.
constexpr win::UINT_PTR kHoverTimer = 112223;
constexpr win::UINT kHoverDelay = 300;
constexpr win::UINT_PTR kFullMenuTimer = 112224;
constexpr win::UINT kFullMenuDelay = 5000;

// State word bits.
constexpr win::DWORD kBarLayoutPending = 0x01;
constexpr win::DWORD kBarRedrawPending = 0x02;
// Bar flag: the popup tool bar drops its popups down.
constexpr win::DWORD kBarFlagShrinkLayout = 0x200000;

// How a mnemonic or any other key is heard: the system's beep, replaceable
// (tests count beeps; a program may route them to its sound player).
using STKBeepHandler = void (*)(win::UINT type);
void STKSetBeepHandler(STKBeepHandler handler);
void STKMessageBeep(win::UINT type);

class CSTKCommandBar : public win::CWnd, public CSTKHookManagerHookAble, public CSTKAccessible {
    DECLARE_DYNCREATE(CSTKCommandBar)
    DECLARE_INTERFACE_MAP()
public:
    CSTKCommandBar();
    ~CSTKCommandBar() override;

    // A visible child (or, without a parent, a pop-up) window over the rectangle.
    win::BOOL CreateBar(win::CWnd* parent, const win::RECT& rect);

    int GetType() const { return m_barType; }
    void SetType(int type) { m_barType = type; }
    int GetPosition() const { return m_barPosition; }
    // Records the position without moving the bar.
    void SetBarPosition(int position) { m_barPosition = position; }
    // Puts the bar at the position; a plain bar only records it (TRUE). Tool
    // bars dock or float there.
    virtual win::BOOL SetPosition(int position) {
        m_barPosition = position;
        return win::TRUE;
    }
    win::BOOL IsVerticalPosition() const;
    CSTKControls* GetControls() const { return m_pControls; }
    CSTKControl* GetControl(int index) const;
    int GetControlCount() const;
    // The first command bars of this bar or up the parent chain.
    CSTKCommandBars* GetCommandBars() const;
    void SetCommandBars(CSTKCommandBars* commandBars) { m_pCommandBars = commandBars; }
    win::BOOL IsCustomizeMode() const;
    // A bar that serves the customising itself (the customise sheet's
    // context menu and its palette) works as an ordinary menu while the
    // other bars are in customise mode: IsCustomizeMode answers FALSE.
    void SetServesCustomization(win::BOOL serves) { m_bServesCustomization = serves; }
    // The command bars' site, else the root's explicit site, else the root
    // window's owner or parent.
    win::CWnd* GetSite() const;
    // The window that receives the controls' notifications and commands:
    // the first explicit owner up the chain, else the site.
    win::CWnd* GetOwnerSite() const;
    void SetOwnerSite(win::CWnd* site) { m_pSite = site; }
    // The site when it is a frame window (null otherwise).
    win::CFrameWnd* GetSiteFrame() const;
    // The site frame is in context-help mode: keys go to it, and the bar's
    // non-client area answers as its client area.
    win::BOOL IsHelpMode() const;
    // The popup control that opens this bar (null for other bars).
    CSTKControl* GetControlPopup() const { return m_pControlPopup; }
    void SetControlPopup(CSTKControl* popup) { m_pControlPopup = popup; }
    // The bar of the opener (null for bars without one).
    virtual CSTKCommandBar* GetParentCommandBar() const { return nullptr; }
    // The last bar of the parent chain.
    CSTKCommandBar* GetRootParent() const;
    virtual win::BOOL IsPopupBar() const { return win::FALSE; }
    // A bar that hosts a window below a caption instead of a row of controls.
    virtual win::BOOL IsDialogBar() const { return win::FALSE; }
    // The bar's paint manager: its command bars', else the global one.
    CSTKPaintManager* GetPaintManager() const;
    // The images the bar's controls show: the bar's own when it was given
    // one (the bar holds a reference; null goes back to the shared one).
    void SetImageManager(CSTKImageManager* images);
    CSTKImageManager* GetImageManager() const;

    const win::CString& GetTitle() const { return m_strTitle; }
    void SetTitle(const win::CString& title) { m_strTitle = title; }
    win::CString TitleText() const { return m_strTitle; }
    void ChangeTitle(const win::CString& title);
    win::DWORD GetFlags() const { return m_dwFlags; }
    void SetFlags(win::DWORD flags) { m_dwFlags = flags; }
    int GetBarID() const { return m_nBarID; }
    void SetBarID(int id) { m_nBarID = id; }
    int GetMRUWidth() const { return m_nMRUWidth; }
    void SetMRUWidth(int width) { m_nMRUWidth = width; }
    win::BOOL IsMultiColumn() const { return m_bMultiColumn; }
    void SetMultiColumn(win::BOOL multi) { m_bMultiColumn = multi; }
    // Popup bars that may be resized answer a mode (none here).
    virtual int GetResizeMode() const { return 0; }
    win::BOOL IsDoubleGripper() const { return m_bDoubleGripper; }
    win::BOOL IsKeyboardCuesVisible() const { return m_bKeyboardCues; }
    void SetKeyboardCuesVisible(win::BOOL visible) { m_bKeyboardCues = visible; }
    win::BOOL ShowsCaptionBelowIcons() const { return win::TRUE; }
    win::BOOL IsCustomizable() const { return m_bCustomizable; }
    void SetCustomizable(win::BOOL customizable) { m_bCustomizable = customizable; }
    // Right to left when the window lays out or reads right to left.
    win::BOOL IsLayoutRTL() const;

    // Visibility: the window exists and shows (popups); other bars keep a flag.
    virtual win::BOOL IsVisible() const;
    virtual void SetVisible(win::BOOL visible) { m_bVisible = visible; }
    void ShowBar(win::BOOL show);
    win::BOOL IsShown() const { return IsVisible(); }
    // Ends the tracking, leaves the hooks, removes the controls and
    // destroys the window.
    virtual void DestroyBar();
    // The help id of what lies under the client point (0 for nothing).
    int HelpHitTest(win::POINT point) const;
    // A popup bar opens here for the control (FALSE in the base).
    virtual win::BOOL Popup(CSTKControl* opener, win::BOOL selectFirst);

    win::SIZE GetIconSize() const;
    void SetIconSize(win::SIZE size) { m_szIcons = size; }
    win::SIZE GetLargeIconSize() const;
    // The button size: the set one, else the icon size plus 7 by 6 (at
    // least the control height high).
    win::SIZE GetButtonSize() const;
    void SetButtonSize(win::SIZE size) { m_szButtons = size; }

    // Tracking: 0 idle, 1 by the keyboard, 2 a popup is open.
    int GetTrackingMode() const { return m_nTrackingMode; }
    virtual win::BOOL SetTrackingMode(int mode, win::BOOL selectFirst = win::TRUE, win::BOOL keyboard = win::FALSE);
    // Selection: the hot or keyboard-selected control (-1). How: 0 the
    // mouse, 1 the keyboard, 2 and 3 keyboard moves forward and back.
    int GetSelected() const { return m_nSelected; }
    virtual win::BOOL SetSelected(int index, int how = 0);
    int GetPopuped() const { return m_nPopuped; }
    // Opens the control's popup (closing the open one); -1 closes.
    virtual win::BOOL SetPopuped(int index, win::BOOL keyboard = win::FALSE);
    virtual void OnControlSelected(CSTKControl* control, int selected);
    virtual void OnControlsChanged();
    virtual void OnTrackLost();
    virtual void OnHotLost();
    win::BOOL IsKeyboardSelected() const { return m_bKeyboardSelect; }
    win::BOOL GetHoverSelection() const { return m_bHoverSelection; }
    void SetHoverSelection(win::BOOL hover) { m_bHoverSelection = hover; }
    win::BOOL GetAnimateNextPopup() const { return m_bAnimateNext; }
    void SetAnimateNextPopup(win::BOOL animate) { m_bAnimateNext = animate; }
    int GetTrackingLock() const { return m_nLockTracking; }
    void SetTrackingLock(int count) { m_nLockTracking = count; }
    win::BOOL GetIgnoreTrackingLock() const { return m_bIgnoreLockTracking; }
    void SetIgnoreTrackingLock(win::BOOL ignore) { m_bIgnoreLockTracking = ignore; }
    // The flags of a popup tracked for TrackPopupMenu: the right button
    // tracks, no command-UI update, tracked over another popup.
    void SetTrackFlags(win::BOOL rightButton, win::BOOL noNotify, win::BOOL recurse);
    win::BOOL IsNoNotify() const { return m_bNoNotify; }
    // Where an executed control's id goes instead of its command (null:
    // commands are sent).
    int* GetReturnCommandSlot() const { return m_pReturnCmd; }
    void SetReturnCommandSlot(int* slot) { m_pReturnCmd = slot; }
    int GetPressedIndex() const { return m_nPressedIndex; }
    void SetPressedIndex(int index) { m_nPressedIndex = index; }

    // Keys while tracking: 0 not handled, 1 handled, 2 for the focus window.
    virtual int OnHookKeyDown(win::UINT key, win::LPARAM keyData);
    virtual win::BOOL ProcessSpecialKey(int kind);
    // The mnemonic search from after the selection; ambiguous when two
    // explicit (or two implicit) mnemonics match.
    int FindAccel(win::UINT key, win::BOOL* ambiguous) const;
    int OnHookMessage(win::HWND hwnd, win::UINT message, win::WPARAM& wParam, win::LPARAM& lParam,
                      win::LRESULT& result) override;
    // A screen point inside the bar: 1, outside: 0.
    virtual int IsPointInBar(win::POINT screen) const;
    // Makes the control visible (scrolling popups).
    virtual void EnsureVisible(CSTKControl* control) { static_cast<void>(control); }

    // Fills the bar from the menu's items (separators start groups).
    virtual win::BOOL LoadMenu(win::HMENU menu, win::BOOL removeAll = win::TRUE);

    // Lays the controls out in a row layout of the length with the mode,
    // and sizes the window to the result when it exists.
    win::SIZE CalcLayout(int length, win::DWORD mode);
    virtual void OnRecalcLayout() {}
    void RedrawControl(CSTKControl* control);
    // Redraws the rectangle (null: the bar); under the redraw lock only
    // the redraw-pending bit is set.
    virtual void Redraw(const win::RECT* rect = nullptr, win::BOOL animate = win::TRUE);
    // Cross-fades of the bar's changed parts (on while this or the paint
    // manager's switch for every bar is set); redraws the bar.
    void EnableAnimation(win::BOOL enable);
    // Paints through the cached picture even with animation off.
    void EnableCachedPaint(win::BOOL enable);
    CSTKCommandBarAnimation* GetAnimation() const { return m_pAnimation.get(); }
    void RedrawAll();
    virtual void DelayLayout() { m_dwState |= kBarRedrawPending; }
    win::DWORD GetState() const { return m_dwState; }
    void LockRedraw() { ++m_nLockRedraw; }
    // Lowers the redraw lock; at zero a held-back redraw happens when asked.
    void UnlockRedraw(win::BOOL redrawPending = win::TRUE);
    int GetRedrawLock() const { return m_nLockRedraw; }
    // The idle update: document-template visibility, command UI, then the
    // pending redraw and layout.
    virtual void OnIdleUpdateCmdUI();
    // Hides (hide flag 0x40) every control whose document-template lists
    // leave out the command bars' active template; nothing while no
    // template is active.
    void UpdateDocTemplateControls();
    void UpdateCommandUI();
    // Asks the command's update handler for the state of the control at
    // the index (enabled, checked, text), as the idle update does for each.
    void UpdateControlCommandUI(int index);
    // Gives every visible own control with an id the shortcut manager's
    // text for it as its automatic shortcut text, when the command bars
    // ask for it.
    virtual void UpdateShortcuts();
    void SetStatusText(const win::CString& text);

    virtual void DrawCommandBar(win::CDC* dc, const win::RECT& clip);
    // The control under the point as a tool: its tooltip (else its caption
    // without mnemonics), its description as the extended form's
    // description, and its rectangle, below which the tip opens.
    win::INT_PTR OnToolHitTest(win::CPoint point, void* toolInfo) const override;

    // Customisation drag and drop (client coordinates; the answer is the
    // effect, -1 when nobody set one). A drop on the dragged control's own
    // far half after more than 4 pixels starts a group there, on its near
    // half ends it, and answers effect 5 (the drag source keeps it).
    virtual int OnCustomizeDragEnter(CSTKControl* dragged, win::POINT point, int effect);
    virtual void OnCustomizeDragLeave();
    virtual int OnCustomizeDragOver(CSTKControl* dragged, win::POINT point, int effect);
    virtual int OnCustomizeDrop(CSTKControl* dragged, int effect, win::POINT point, win::POINT start);
    int CustomizeDragEnter(CSTKControl* c, win::POINT p, int e) { return OnCustomizeDragEnter(c, p, e); }
    int CustomizeDragOver(CSTKControl* c, win::POINT p, int e) { return OnCustomizeDragOver(c, p, e); }
    void CustomizeDragLeave() { OnCustomizeDragLeave(); }
    int CustomizeDrop(CSTKControl* c, int e, win::POINT p, win::POINT s) { return OnCustomizeDrop(c, e, p, s); }
    const win::RECT& GetDropIndicator() const { return m_rcMarker; }
    // Inverts the I-beam of the drop indicator (drawn twice it is gone).
    void DrawDropIndicator(win::CDC* dc) const;

    // The mouse selection (client coordinates); the mouse manager forwards
    // moves over other windows here while the bar tracks.
    virtual void OnMouseMove(win::POINT point);

    // Accessibility: child 0 is the bar, children 1 to n its controls;
    // other child ids answer E_INVALIDARG.
    win::HRESULT get_accParent(win::IUnknown** parent) override;
    win::HRESULT get_accChildCount(long* count) override;
    win::HRESULT get_accChild(win::VARIANT child, win::IUnknown** object) override;
    win::HRESULT get_accName(win::VARIANT child, win::BSTR* name) override;
    win::HRESULT get_accRole(win::VARIANT child, win::VARIANT* role) override;
    win::HRESULT get_accState(win::VARIANT child, win::VARIANT* state) override;
    // Screen coordinates: the window rectangle, or the child's rectangle
    // offset by the window's top-left corner.
    win::HRESULT accLocation(long* left, long* top, long* width, long* height, win::VARIANT child) override;
    // The control under the screen point, else the bar.
    win::HRESULT accHitTest(long x, long y, win::VARIANT* child) override;
    win::CCmdTarget* GetAccessibleOwner() override { return this; }
    // The object WM_GETOBJECT answers for the object id: the control of
    // that id (1 to 0xFFFFFE), the bar for the client and menu ids; null
    // leaves the message to the default handling.
    CSTKAccessible* GetAccessibleObject(long objectId);

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    virtual void OnTimer(win::UINT_PTR id);
    void OnMouseLeave();
    void OnLButtonDown(win::POINT point);
    // Customise mode: a right press on a movable control selects it for
    // customisation (TRUE); otherwise FALSE.
    win::BOOL OnRButtonDown(win::POINT point);
    // The messages of WindowProc that take more than a line; FALSE leaves
    // the message to the window's default handling.
    void OnPaintBar();
    win::BOOL OnControlButtonUp(win::POINT point, bool doubleClick);
    win::BOOL OnRButtonUp(win::POINT point);
    win::LRESULT OnHelpNcHitTest(win::POINT screen);
    void OnHelpNcLButtonDown(win::POINT screen);
    win::BOOL OnGetObject(win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result);
    // An Alt-press on a tool bar's control moves it without the customise
    // mode (TRUE when it did).
    win::BOOL quickCustomize(CSTKControl* control, win::POINT point);
    // The drop place: index (-1 none), far half, indicator.
    void FindDropIndex(win::POINT point, int* index, win::BOOL* farHalf, win::RECT* indicator) const;
    win::BOOL IsHorizontalKeys() const;
    // The navigation kind of a key while tracking; -1 for the other keys.
    int NavigationKindOf(win::UINT key) const;
    // A key that navigates nothing: Space opens a menu bar's system menu,
    // otherwise the key is a keyboard tip's letter or a mnemonic; a key
    // that is neither beeps.
    void OnLetterKey(win::UINT key);
    // The arrow across rows of a popup tool bar or a floating bar: the
    // control of the next (or previous) row nearest below the selection.
    void SelectInNeighbourRow(int direction);
    win::BOOL OnEscapeKey();
    void OnReturnKey();
    void hideCaret();
    void showCaret();

    int m_barType = stkBarTypeNormal;
    int m_barPosition = stkBarNone;
    CSTKControls* m_pControls;
    CSTKCommandBars* m_pCommandBars = nullptr;
    win::CWnd* m_pSite = nullptr;
    win::CString m_strTitle;
    win::DWORD m_dwFlags = 0;
    win::DWORD m_dwState = 0;
    int m_nBarID = 0;
    int m_nMRUWidth = 32767;
    win::BOOL m_bServesCustomization = win::FALSE;
    win::BOOL m_bMultiColumn = win::FALSE;
    win::BOOL m_bDoubleGripper = win::FALSE;
    win::BOOL m_bKeyboardCues = win::FALSE;
    win::BOOL m_bVisible = win::TRUE;
    win::BOOL m_bCustomizable = win::TRUE;
    win::BOOL m_bIgnoreLockTracking = win::FALSE;
    win::BOOL m_bHoverSelection = win::TRUE;
    win::BOOL m_bHideCaret = win::TRUE;
    win::HWND m_hwndCaret = nullptr;
    win::SIZE m_szIcons{0, 0};
    win::SIZE m_szButtons{0, 0};
    int m_nSelected = -1;
    int m_nPopuped = -1;
    int m_nTrackingMode = 0;
    int m_nPressedIndex = -1;
    int m_nLockTracking = 0;
    int m_nLockRedraw = 0;
    win::BOOL m_bKeyboardSelect = win::FALSE;
    win::BOOL m_bAnimateNext = win::FALSE;
    win::BOOL m_bRightButtonTracking = win::FALSE;
    win::BOOL m_bNoNotify = win::FALSE;
    win::BOOL m_bRecurse = win::FALSE;
    int* m_pReturnCmd = nullptr;
    win::RECT m_rcMarker{0, 0, 0, 0};
    win::BOOL m_bVerticalMarker = win::FALSE;
    CSTKControl* m_pControlPopup = nullptr;
    std::unique_ptr<CSTKCommandBarAnimation> m_pAnimation;
    CSTKImageManager* m_pImageManager = nullptr;
};

}  // namespace VNT
