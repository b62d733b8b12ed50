// Calls between studio panes that must not know each other: the explorer
// and the property grid open a script's editor through this hook, which
// the script editor fills when it is registered. Until then it is empty
// and opening an editor does nothing.
#pragma once

#include <functional>
#include <memory>

namespace VNT {
class Script;

using OpenScriptEditor = std::function<void(const std::shared_ptr<Script>& script)>;

// The hook itself (empty until the script editor registers).
OpenScriptEditor& openScriptEditorHook();
// Calls the hook when it is set; a null script is ignored.
void openScriptEditor(const std::shared_ptr<Script>& script);
}  // namespace VNT
