#include "studio/frame/registerStudio.h"

#include "Rendering/settings/registerGraphics.h"
#include "studio/frame/AuthoringSettings.h"
#include "studio/frame/AuxiliaryWindows.h"
#include "studio/frame/ColorPalette.h"
#include "editing/registerEditing.h"
#include "gui/registerGui.h"
#include "platform/mfc/base/RuntimeClassModule.h"
#include "script/ScriptRegistration.h"
#include "web/registerWeb.h"

#include <mutex>

namespace VNT {

void registerStudio() {
    registerScript();
    registerEditing();
    // The in-game GUI drawn over the game windows (the starter pack panel,
    // the backpack bar).
    registerGui();
    registerGraphics();
    // The scriptable HTML windows.
    registerWeb();
    static std::once_flag once;
    std::call_once(once, [] {
        AuthoringSettings::registerClass();
        // The frame's own bar controls, which the layout file names.
        static win::RuntimeClassModule module("app_studio");
        module.add(RUNTIME_CLASS(CPatchedControlComboBox));
        module.add(RUNTIME_CLASS(CVantorControlColorSelector));
    });
}

}  // namespace VNT
