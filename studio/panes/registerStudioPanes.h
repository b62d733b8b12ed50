// Installs the studio panes in the program: the main frame's pane
// factories, the application's hooks that open pane windows (the script
// editor, the object browser) and the panes' reflected classes. The
// program's main calls it once, after registerStudio.
#pragma once

namespace VNT {
void registerStudioPanes();
}
