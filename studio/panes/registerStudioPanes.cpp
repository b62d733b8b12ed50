#include "studio/registerStudioPanes.h"

#include "studio/InsertObjectDialog.h"
#include "studio/ObjectBrowser.h"
#include "studio/SettingsDialog.h"
#include "studio/StatsReportView.h"
#include "studio/PropGridPane.h"
#include "studio/ExplorerPane.h"
#include "studio/ScriptEditor.h"
#include "studio/StudioHooks.h"
#include "studio/PaneConnections.h"

#include "app/studio/CMainFrame.h"
#include "studio/OutputView.h"
#include "studio/WebToolboxPane.h"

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
    CMainFrame::registerPaneWindow(192, createOutputPane);
    registerWebToolboxPane();
    registerObjectBrowser();
}

} // namespace VNT
