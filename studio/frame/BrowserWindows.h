// The studio's web windows: the start page as a document window, the
// browser mode's frame (the player's start page without a menu) and the
// help popup, with the hooks the web views need from the shell.
#pragma once

#include "platform/mfc/window/CFrameWnd.h"

namespace VNT {

// The web views take the shell's base URL.
void installBrowserHooks();

// The studio's start page (base URL + "/IDE/Start.aspx") in a new document
// window; false when it cannot be made.
bool openStartPage();

// The browser mode's main window: a frame without a menu whose client is
// the player's start page (base URL + "/Start.aspx").
class CBrowserFrameWnd : public win::CFrameWnd {
    DECLARE_DYNCREATE(CBrowserFrameWnd)
};
// Makes and shows the browser frame; null when it cannot be made.
CBrowserFrameWnd* openBrowserFrame();

// The help pages (base URL + "/Game/Help.aspx") in a popup over the frame.
void openHelpPopup(win::CWnd* frame);

}  // namespace VNT
