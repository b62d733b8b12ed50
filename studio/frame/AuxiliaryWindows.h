// Small classes the main frame and the document templates plug together:
// the command bars with the frame's torn-off colour bar, the command box
// that compares by its list too, and the document of windows without a file.
#pragma once

#include "platform/mfc/window/CDocument.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/ControlComboBox.h"

namespace win {
class CCmdUI;
}

namespace VNT {

// The frame's command bars: the palette torn off as the "Color" bar
// (id 1005) gets its own bar flags.
class MySTKCommandBars : public CSTKCommandBars {
public:
    static constexpr int kColorBarId = 1005;
    CSTKToolBar* AddToolBar(const win::CString& title, int id, win::BOOL tearOff = win::FALSE) override;
};

// The "Command >" box: two boxes are equal only when their lists hold as
// many items too, so a layout with another history is seen as changed.
class CPatchedControlComboBox : public CSTKControlComboBox {
    DECLARE_DYNCREATE(CPatchedControlComboBox)
public:
    win::BOOL Compare(const CSTKControl* other) const override;
};

// The document of windows without a file (the object browser, scripts,
// the browser): never modified, never asks to save; Save, Save As and
// Publish are disabled while it is active.
class CNullDoc : public win::CDocument {
    DECLARE_DYNCREATE(CNullDoc)
public:
    win::BOOL IsModified() const override { return win::FALSE; }
    win::BOOL SaveModified() override { return win::TRUE; }

protected:
    void OnUpdateDisabled(win::CCmdUI* ui);
    DECLARE_MESSAGE_MAP()
};

}  // namespace VNT
