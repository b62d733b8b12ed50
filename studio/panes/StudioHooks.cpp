/*
 * Holds one process-wide function that opens a script's editor, and calls it when set.
 */
#include "studio/panes/StudioHooks.h"

namespace VNT {

OpenScriptEditor& openScriptEditorHook() {
    static OpenScriptEditor hook;
    return hook;
}

void openScriptEditor(const std::shared_ptr<Script>& script) {
    if (script && openScriptEditorHook())
        openScriptEditorHook()(script);
}

}  // namespace VNT
