// CToolBar: a frame's toolbar, a control bar over the toolbar control.
//
// LoadToolBar reads an RT_TOOLBAR resource (version 1, the image width and
// height, then one command id per item, 0 for a separator) and the bitmap
// of the same id whose cells are the buttons' images, left to right; a
// resource that is cut short, of another version, with an image size of 0
// or over 256 pixels, or without its bitmap is refused (FALSE) and the bar
// keeps its buttons. SetButtons makes one button per id (separators for
// 0), images numbered in order. A button's style is the control's style
// byte in the low word and its state in the high word, with TBBS_DISABLED
// standing for a state without TBSTATE_ENABLED.
//
// At idle (WM_IDLEUPDATECMDUI) every button's command is offered to the
// bar's own map, then to the frame's routing as an update: Enable,
// SetCheck (1 checked, 2 indeterminate) and SetRadio change the button;
// with disable-if-no-handler a command nobody handles is disabled.
// The buttons' WM_COMMAND goes to the bar's parent, the frame. With
// CBRS_TOOLTIPS the control shows tips whose text it asks the frame for
// (TTN_GETDISPINFO): the frame answers the part after "\n" of the
// command's string resource.
#pragma once

#include "platform/comctl/toolbar/ToolbarMessages.h"
#include "platform/mfc/window/CControlBar.h"

namespace win {

constexpr UINT TBBS_BUTTON = BTNS_BUTTON;
constexpr UINT TBBS_SEPARATOR = BTNS_SEP;
constexpr UINT TBBS_CHECKBOX = BTNS_CHECK;
constexpr UINT TBBS_GROUP = BTNS_GROUP;
constexpr UINT TBBS_CHECKGROUP = BTNS_CHECKGROUP;
constexpr UINT TBBS_DROPDOWN = BTNS_DROPDOWN;
constexpr UINT TBBS_CHECKED = static_cast<UINT>(TBSTATE_CHECKED) << 16;
constexpr UINT TBBS_PRESSED = static_cast<UINT>(TBSTATE_PRESSED) << 16;
constexpr UINT TBBS_DISABLED = static_cast<UINT>(TBSTATE_ENABLED) << 16;
constexpr UINT TBBS_INDETERMINATE = static_cast<UINT>(TBSTATE_INDETERMINATE) << 16;
constexpr UINT TBBS_HIDDEN = static_cast<UINT>(TBSTATE_HIDDEN) << 16;

// The largest image side a toolbar resource may ask for.
constexpr int kMaxToolBarImage = 256;

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar() = default;
    ~CToolBar() override;
    CToolBar(const CToolBar&) = delete;
    CToolBar& operator=(const CToolBar&) = delete;

    // The bar style is `style`'s CBRS_ bits (CBRS_TOOLTIPS gives the
    // control TBSTYLE_TOOLTIPS); `controlStyle` goes to the control.
    virtual BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
    virtual BOOL CreateEx(CWnd* parent, DWORD controlStyle = TBSTYLE_FLAT,
                          DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, UINT id = AFX_IDW_TOOLBAR);

    // From the application's resources (then the module given).
    BOOL LoadToolBar(UINT id);
    BOOL LoadToolBar(HINSTANCE module, UINT id);
    // The bar's images from a bitmap resource, cells of the image size
    // (SetSizes), in a list the bar owns; FALSE (images kept) without it.
    BOOL LoadBitmap(HINSTANCE module, UINT id);
    // Button and image sizes in pixels.
    void SetSizes(SIZE button, SIZE image);

    // Replaces the buttons; null ids make `count` separators-to-be-set
    // (SetButtonInfo). FALSE when the control refuses them.
    BOOL SetButtons(const UINT* ids, int count);
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    void GetItemRect(int index, RECT* rect) const;
    int GetCount() const;
    UINT GetButtonStyle(int index) const;
    void SetButtonStyle(int index, UINT style);
    // Out-of-range indexes read as 0 and change nothing.
    void GetButtonInfo(int index, UINT& id, UINT& style, int& image) const;
    void SetButtonInfo(int index, UINT id, UINT style, int image);

    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;

private:
    bool replaceButton(int index, const TBBUTTON& button);

    SIZE m_sizeImage{16, 15};
    HIMAGELIST m_images = nullptr;  // made by LoadBitmap, destroyed here
};

}  // namespace win
