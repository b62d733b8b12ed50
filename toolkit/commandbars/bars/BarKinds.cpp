/*
 * Defines the five process-wide class pointers, each starting out with the runtime class of the
 * toolkit's own bar.
 */
#include "toolkit/commandbars/bars/BarKinds.h"

namespace VNT {

win::CRuntimeClass* STKToolBarClass = RUNTIME_CLASS(CSTKToolBar);
win::CRuntimeClass* STKMenuBarClass = RUNTIME_CLASS(CSTKMenuBar);
win::CRuntimeClass* STKPopupBarClass = RUNTIME_CLASS(CSTKPopupBar);
win::CRuntimeClass* STKPopupToolBarClass = RUNTIME_CLASS(CSTKPopupToolBar);
win::CRuntimeClass* STKDockBarClass = RUNTIME_CLASS(CSTKDockBar);

}  // namespace VNT
