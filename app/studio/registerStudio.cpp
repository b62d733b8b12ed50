#include "app/studio/registerStudio.h"

#include "app/registerApp.h"
#include "app/studio/AuthoringSettings.h"
#include "editing/registerEditing.h"
#include "gui/registerGui.h"
#include "script/ScriptRegistration.h"

#include <mutex>

namespace VNT {

void registerStudio() {
    registerScript();
    registerEditing();
    // The in-game GUI drawn over the game windows (the starter pack panel,
    // the backpack bar).
    registerGui();
    registerApp();
    static std::once_flag once;
    std::call_once(once, [] { AuthoringSettings::registerClass(); });
}

}  // namespace VNT
