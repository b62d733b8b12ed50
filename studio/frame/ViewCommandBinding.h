// The studio view's command ids and the verbs they reach: the camera group
// is bound only to verbs the workspace has when the table is built; the
// others by name, whether or not such a verb exists. A command bound to a
// name is handled by the verb of that name (its item enabled and ticked
// from the verb), and swallowed when no such verb exists.
#pragma once

#include "platform/mfc/base/CCmdTarget.h"

#include <map>
#include <string>

namespace win {
class CCmdUI;
}

namespace VNT {

class IDataState;
class Name;
class VerbContainer;

using CommandBindings = std::map<unsigned, const Name*>;

// The sixteen bindings of the view for the workspace's verb container.
CommandBindings bindViewCommands(const VerbContainer* workspaceVerbs);

enum class CommandRoute {
    NotBound,  // absent or bound to the empty name: the framework goes on
    Handled,
};

// Routes a command (code CN_COMMAND) or an update (CN_UPDATE_COMMAND_UI,
// with its CCmdUI) to the bound verb found through `verbs`. A verb's
// failure is handed to `failed` with its text; the command counts as
// handled.
CommandRoute routeCommand(const CommandBindings& bindings, const VerbContainer* verbs, IDataState* dataState,
                          unsigned id, int code, win::CCmdUI* ui, std::string* failed);

}  // namespace VNT
