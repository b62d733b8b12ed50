// The bar classes the command bars make through the five process-wide
// class pointers; an application that replaces a pointer before the bars
// are made gets its own derived class. CYCLE-SKELETON: the tool bar, menu
// bar and dock bar keep the bar base's behaviour until their own layouts
// and docking come (the popup bars are in PopupBar.h).
#pragma once

#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/PopupBar.h"

namespace VNT {

class CSTKToolBar : public CSTKCommandBar {
    DECLARE_DYNCREATE(CSTKToolBar)
public:
    CSTKToolBar() { m_barType = stkBarTypeNormal; }
};

class CSTKMenuBar : public CSTKToolBar {
    DECLARE_DYNCREATE(CSTKMenuBar)
public:
    CSTKMenuBar() { m_barType = stkBarTypeMenuBar; }
};

class CSTKDockBar : public win::CWnd {
    DECLARE_DYNCREATE(CSTKDockBar)
};

// The class pointers the command bars create their bars with.
extern win::CRuntimeClass* STKToolBarClass;
extern win::CRuntimeClass* STKMenuBarClass;
extern win::CRuntimeClass* STKPopupBarClass;
extern win::CRuntimeClass* STKPopupToolBarClass;
extern win::CRuntimeClass* STKDockBarClass;

}  // namespace VNT
