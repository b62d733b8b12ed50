// The bar classes the command bars make through the five process-wide
// class pointers; an application that replaces a pointer before the bars
// are made gets its own derived class (the menu bar is in MenuBar.h, the
// popup bars in PopupBar.h, the tool bar in ToolBar.h, the dock bar in
// DockBar.h).
#pragma once

#include "toolkit/commandbars/bars/CommandBar.h"
#include "toolkit/commandbars/bars/DockBar.h"
#include "toolkit/commandbars/bars/MenuBar.h"
#include "toolkit/commandbars/bars/PopupBar.h"
#include "toolkit/commandbars/bars/ToolBar.h"

namespace VNT {

// The class pointers the command bars create their bars with.
extern win::CRuntimeClass* STKToolBarClass;
extern win::CRuntimeClass* STKMenuBarClass;
extern win::CRuntimeClass* STKPopupBarClass;
extern win::CRuntimeClass* STKPopupToolBarClass;
extern win::CRuntimeClass* STKDockBarClass;

}  // namespace VNT
