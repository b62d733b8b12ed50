/*
 * Runs the registration function of each control in turn, then gives the window layer two rich
 * edit library names with the callbacks that serve them. It keeps no flag of its own, so a second
 * call runs every line again and relies on each callee to tolerate the repeat.
 */
#include "platform/comctl/ControlClasses.h"

#include "platform/comctl/button/Button.h"
#include "platform/comctl/combobox/ComboBox.h"
#include "platform/comctl/dialog/Dialogs.h"
#include "platform/comctl/dialog/MessageBoxes.h"
#include "platform/comctl/edit/Edit.h"
#include "platform/comctl/edit/RichEdit.h"
#include "platform/comctl/header/Header.h"
#include "platform/comctl/listbox/ListBox.h"
#include "platform/comctl/listview/ListView.h"
#include "platform/comctl/mdi/MdiClient.h"
#include "platform/comctl/richtext/TextServices.h"
#include "platform/comctl/scrollbar/ScrollBar.h"
#include "platform/comctl/static/Static.h"
#include "platform/comctl/tooltip/ToolTip.h"
#include "platform/comctl/treeview/TreeView.h"
#include "platform/comctl/statusbar/StatusBar.h"
#include "platform/comctl/tab/TabControl.h"
#include "platform/comctl/toolbar/Toolbar.h"
#include "platform/comctl/updown/UpDown.h"
#include "platform/window/Modules.h"

namespace win {

void RegisterControlClasses() {
    registerEditClass();
    registerListBoxClass();
    registerComboBoxClass();
    registerButtonClass();
    registerStaticClass();
    registerScrollBarClass();
    registerToolTipClass();
    registerTreeViewClass();
    registerTabControlClass();
    registerUpDownClass();
    registerStatusBarClass();
    registerToolbarClass();
    registerHeaderClass();
    registerListViewClass();
    RegisterMdiClientClass();
    RegisterDialogClass();
    installDrawnMessageBoxes();
    // Both names share one registration callback, so it must cope with running once for each
    // library. Only RICHED20 also passes an entry callback, which is what answers lookups of its
    // exported functions.
    addSystemLibrary("RICHED20", &registerRichEditClasses, &richEditLibraryEntry);
    addSystemLibrary("RICHED32", &registerRichEditClasses);
}

}  // namespace win
