// The ordered controls of one command bar (or of a stand-alone list):
// makes controls by type, id and menu item (asking the site window first),
// binds them to the command bars' actions, keeps the bar's original
// controls for customisation, finds controls by id, point or keyboard
// order, and lays them out in rows or menu columns.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"
#include "platform/mfc/strings/CString.h"
#include "platform/window/WinTypes.h"

#include <vector>

namespace win {
class CDC;
}

namespace VNT {

class CSTKCommandBar;
class CSTKCommandBars;
class CSTKControl;

// Site messages sent while controls are made from menu items and ids.
constexpr win::UINT STKWM_CONTROLCREATE = 10334;
constexpr win::UINT STKWM_CONTROLCREATED = 10335;
constexpr win::UINT STKWM_POPUPBARCREATE = 10337;

// The record of 10334 and 10335.
struct STKCONTROLCREATE {
    int nId = 0;
    CSTKControl* pControl = nullptr;
    int nValue = 0;
    int nIndex = 0;
    win::HMENU hMenu = nullptr;
    CSTKCommandBar* pCommandBar = nullptr;
    win::CString strCaption;
    int controlType = 0;
    int buttonStyle = 0;
};

// The record of 10337.
struct STKPOPUPBARCREATE {
    CSTKCommandBar* pCommandBar = nullptr;
    win::BOOL bPopupBar = win::TRUE;
    win::BOOL bExpandBar = win::FALSE;
    win::BOOL bToolBar = win::FALSE;
    win::BOOL bTearOffBar = win::FALSE;
    win::CString strCaption;
    int nId = 0;
};

// Row layout mode bits.
enum STKLayoutMode : win::DWORD {
    stkLayoutStretch = 0x01,
    stkLayoutHorz = 0x02,
    stkLayoutMRUWidth = 0x04,
    stkLayoutHorzDock = 0x08,
    stkLayoutVertDock = 0x10,
    stkLayoutLengthY = 0x20,
    stkLayoutCommit = 0x40,
    stkLayoutHideWrap = 0x80,
    stkLayoutBalanced = 0x100,
};

class CSTKControls : public win::CCmdTarget {
    DECLARE_DYNCREATE(CSTKControls)
public:
    CSTKControls();
    ~CSTKControls() override;

    virtual void Remove(CSTKControl* control);
    virtual void Copy(const CSTKControls* source, win::BOOL recursive = win::FALSE);
    virtual win::BOOL ShouldSaveControl(const CSTKControl* control) const;
    virtual void OnControlAdded(CSTKControl* control);
    virtual void OnControlRemoved(CSTKControl* control);
    virtual win::BOOL IsPermanent(const CSTKControl* control) const;
    virtual void RefreshIndexes();

    CSTKCommandBars* GetCommandBars() const;
    void SetCommandBars(CSTKCommandBars* commandBars) { m_pCommandBars = commandBars; }
    CSTKCommandBar* GetParent() const { return m_parent; }
    void SetParent(CSTKCommandBar* parent);
    int GetCount() const { return static_cast<int>(m_arrControls.size()); }
    CSTKControl* GetAt(int index) const;

    // Makes a control of the type (null outside 1 to 11).
    CSTKControl* Add(int type, int id, const win::CString& parameter = win::CString(), int before = -1,
                     win::BOOL temporary = win::FALSE);
    // Appends a ready control, taking over the caller's reference.
    CSTKControl* Add(CSTKControl* control);
    // Out-of-range indexes append; takes over the caller's reference.
    CSTKControl* InsertAt(CSTKControl* control, int before);
    CSTKControl* AddMenuItem(win::HMENU menu, int position);
    CSTKControl* AddClone(const CSTKControl* control, int before = -1, win::BOOL recursive = win::FALSE);
    CSTKControl* SetupControl(CSTKControl* control, int id, const win::CString& parameter, int before,
                              win::BOOL temporary);
    void RemoveAll();
    // A popup kind becoming another popup kind only changes its type;
    // otherwise a new control of the type takes the old one's place (and a
    // copy of it). Answers the control of the new type (null for an index
    // outside the collection or a type that makes nothing).
    CSTKControl* SetControlType(CSTKControl* control, int type);
    CSTKControl* SetControlType(int index, int type);

    CSTKControl* FindControl(int type, int id, win::BOOL visible, win::BOOL recursive) const;
    CSTKControl* FindControl(int id) const { return FindControl(0, id, win::FALSE, win::FALSE); }
    CSTKControl* HitTest(win::POINT point) const;
    // The next control in keyboard order from the index (-1: none).
    int GetNext(int index, int direction = +1, win::BOOL keyboard = win::TRUE, win::BOOL skipTemporary = win::FALSE,
                win::BOOL popupMask = win::TRUE) const;
    int GetVisibleCount(win::BOOL allBits = win::TRUE) const;
    CSTKControl* GetVisibleAt(int n, win::BOOL allBits = win::TRUE) const;

    // Takes over the reference of the collection given.
    void SetOriginalControls(CSTKControls* original);
    void CreateOriginalControls();
    CSTKControls* GetOriginalControls() const { return m_pOriginalControls; }
    CSTKControls* Duplicate(win::BOOL recursive = win::FALSE) const;
    win::BOOL IsEqual(const CSTKControls* other) const;
    // TRUE without original controls or when the controls differ from them.
    win::BOOL IsChanged() const;
    win::BOOL IsOriginal() const { return m_bOriginalControls; }

    // The row layout of tool bars (mode bit 0x01 of *mode reports wraps and
    // hidden controls) and the column layout of menus.
    win::SIZE CalcLayout(win::CDC* dc, int length, win::DWORD* mode, const win::RECT& borders, int minThickness = 0);
    win::SIZE CalcPopupLayout(win::CDC* dc, int maxHeight, const win::RECT& borders);

protected:
    CSTKControl* createByType(int type, int id, const win::CString& menuText);
    void bindOrTakeId(CSTKControl* control, int id, const win::CString* caption);

    CSTKCommandBar* m_parent = nullptr;
    std::vector<CSTKControl*> m_arrControls;
    CSTKCommandBars* m_pCommandBars = nullptr;
    CSTKControls* m_pOriginalControls = nullptr;
    win::BOOL m_bOriginalControls = win::FALSE;
};

// A bar's original controls, kept for reset and IsChanged.
class CSTKOriginalControls : public CSTKControls {
    DECLARE_DYNCREATE(CSTKOriginalControls)
public:
    CSTKOriginalControls() { m_bOriginalControls = win::TRUE; }
};

}  // namespace VNT
