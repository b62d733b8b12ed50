#include "toolkit/commandbars/bars/BarKinds.h"

namespace VNT {

IMPLEMENT_DYNCREATE(CSTKToolBar, CSTKCommandBar)
IMPLEMENT_DYNCREATE(CSTKMenuBar, CSTKToolBar)
using win::CWnd;
IMPLEMENT_DYNCREATE(CSTKDockBar, CWnd)

win::CRuntimeClass* STKToolBarClass = RUNTIME_CLASS(CSTKToolBar);
win::CRuntimeClass* STKMenuBarClass = RUNTIME_CLASS(CSTKMenuBar);
win::CRuntimeClass* STKPopupBarClass = RUNTIME_CLASS(CSTKPopupBar);
win::CRuntimeClass* STKPopupToolBarClass = RUNTIME_CLASS(CSTKPopupToolBar);
win::CRuntimeClass* STKDockBarClass = RUNTIME_CLASS(CSTKDockBar);

}  // namespace VNT
