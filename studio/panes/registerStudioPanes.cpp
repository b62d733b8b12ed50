/*
 * Runs the panes' registration functions one after another in a fixed sequence, so a single call
 * sets up the whole studio. The function holds no state of its own.
 */
#include "studio/panes/registerStudioPanes.h"

#include "studio/panes/InsertObjectDialog.h"
#include "studio/panes/ObjectBrowser.h"
#include "studio/panes/SettingsDialog.h"
#include "studio/panes/StatsReportView.h"
#include "studio/panes/PropGridPane.h"
#include "studio/panes/ExplorerPane.h"
#include "studio/panes/ScriptEditor.h"
#include "studio/panes/StudioHooks.h"
#include "studio/panes/PaneConnections.h"

#include "studio/frame/CMainFrame.h"
#include "studio/panes/OutputView.h"
#include "studio/panes/WebToolboxPane.h"

namespace VNT {

void registerStudioPanes() {
    // Each pane adds its registration here, in the order the main frame
    // lists its panes.
    registerStatsViews();
    registerInsertPrompts();
    registerSettingsDialog();
    registerPropertiesPane();
    connectStudioPanes();
    registerExplorerPane();
    registerScriptEditor();
    // The output pane has no registration function here: its factory is given straight to the main
    // frame under id 192.
    CMainFrame::registerPaneWindow(192, createOutputPane);
    registerWebToolboxPane();
    registerObjectBrowser();
}

}  // namespace VNT
