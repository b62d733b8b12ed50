// A dockable tool pane: the leaf of a docking arrangement. The application
// creates it by id through the manager and gives it a window of its own
// (Attach), usually when the manager asks for one (notification code 1).
// Its parent is always a tab group; a pane without parent is closed.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"
#include "toolkit/dockingpane/panes/DockingPaneBase.h"

namespace win {
class CDocument;
struct CCreateContext;
struct CRuntimeClass;
}  // namespace win

namespace VNT {

class CSTKImageManagerIcon;
class CSTKDockingPaneTabbedContainer;

// Option bits of a pane (its own OR the manager's defaults).
enum STKDockingPaneOptions : win::DWORD {
    stkPaneNoCloseable = 0x01,
    stkPaneNoHideable = 0x02,
    stkPaneNoFloatable = 0x04,
    stkPaneNoCaption = 0x08,
    stkPaneHasMenuButton = 0x10,
    stkPaneNoDockable = 0x20,
};

// Enabled bits: the window is enabled; user actions are allowed.
enum STKDockingPaneEnabled : win::DWORD {
    stkPaneEnableClient = 0x01,
    stkPaneEnableActions = 0x02,
};

// The message a pane sends its window for a tab colour (non-zero answers).
constexpr win::UINT STK_WM_GETTABCOLOR = 10425;
// The first of the eight automatic tab colour codes.
constexpr win::COLORREF STK_TABCOLOR_AUTOMATIC = 0x1000000;

class CSTKDockingPane : public win::CCmdTarget, public CSTKDockingPaneBase {
public:
    explicit CSTKDockingPane(CSTKDockingPaneLayout* layout);
    ~CSTKDockingPane() override;

    virtual void SetFocus();
    virtual win::CString GetTitle() const;
    virtual win::CString GetShortTitle() const;
    virtual CSTKImageManagerIcon* GetIcon(int width = 16) const;
    virtual win::COLORREF GetItemColor() const;
    virtual void Copy(const CSTKDockingPane* source);

    void GetMinMaxInfo(win::MINMAXINFO* info) const override;
    win::CWnd* GetDockingSite() const override;
    win::BOOL IsAutoHidden() const override;
    void OnSizeParent(win::CWnd* site, win::RECT rect, win::AFX_SIZEPARENTPARAMS* params) override;
    void SetParentContainer(CSTKDockingPaneBase* parent) override;
    CSTKDockingPaneBase* Clone(CSTKDockingPaneLayout* layout, CSTKDockingPaneMap* map, win::DWORD flags) override;
    void DeletePane() override { InternalRelease(); }

    // The id; a string resource of that id becomes the title.
    void SetID(int id);
    int GetID() const { return m_nID; }
    // Sets the rectangle and the docking size to its size.
    void SetWindowRect(int left, int top, int right, int bottom);
    void Attach(win::CWnd* wnd);
    void Attach(win::HWND wnd);
    // Makes a child frame of parent holding a view of viewClass (on
    // document) and attaches the frame; answers the view, NULL when there
    // is nothing to make or the view was not made.
    win::CWnd* AttachView(win::CWnd* parent, win::CRuntimeClass* viewClass, win::CDocument* document = nullptr,
                          win::CCreateContext* context = nullptr);
    void Detach();
    // Showing first asks the site for a window (code 1).
    void ShowWindow(win::BOOL show);
    void Close();
    void Select();

    win::BOOL IsValid() const { return m_hwndChild != nullptr; }
    win::BOOL IsFocus() const;
    win::BOOL IsClosed() const { return m_pParentContainer == nullptr; }
    win::BOOL IsSelected() const;
    win::BOOL IsFloating() const;
    win::DWORD GetOptions() const;
    win::DWORD GetEnabled() const { return m_dwEnabled; }
    void SetEnabled(win::DWORD enabled);
    win::HWND GetHwnd() const { return m_hwndChild; }

    void SetTitle(const char* title) { m_strTitle = title; }
    const win::CString& GetRawTitle() const { return m_strTitle; }
    void SetOptions(win::DWORD options) { m_dwOptions = options; }
    win::DWORD GetOwnOptions() const { return m_dwOptions; }
    void SetIconID(int id) { m_nIconID = id; }
    int GetIconID() const { return m_nIconID; }
    void SetTabColor(win::COLORREF color) { m_clrItemTab = color; }
    win::COLORREF GetTabColor() const { return m_clrItemTab; }
    void SetHelpID(int id) { m_nHelpID = id; }
    int GetHelpID() const { return m_nHelpID; }
    void SetTag(int tag) { m_nTag = tag; }
    int GetTag() const { return m_nTag; }
    void SetMinTrackSize(win::POINT size) { m_ptMinTrackSize = size; }
    win::POINT GetMinTrackSize() const { return m_ptMinTrackSize; }
    void SetMaxTrackSize(win::POINT size) { m_ptMaxTrackSize = size; }
    win::POINT GetMaxTrackSize() const { return m_ptMaxTrackSize; }

    win::HWND m_hwndChild = nullptr;
    int m_nID = 0;
    int m_nIconID = -1;
    win::CString m_strTitle;
    win::DWORD m_dwOptions = 0;
    int m_nTag = 0;
    win::POINT m_ptMinTrackSize{0, 0};
    win::POINT m_ptMaxTrackSize{32000, 32000};
    win::COLORREF m_clrItemTab = static_cast<win::COLORREF>(-1);
    int m_nHelpID = 0;
    win::DWORD m_dwEnabled = stkPaneEnableClient | stkPaneEnableActions;

private:
    // The window the pane's window lives in: the parent's, else the site.
    win::HWND containerWindow() const;
};

}  // namespace VNT
