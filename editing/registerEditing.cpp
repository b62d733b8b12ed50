/*
 * Runs registerNetwork on every call, then, once per process, registers the two editing services
 * and installs the ToolFactory instance as the factory of MouseCommand.
 */
#include "editing/registerEditing.h"

#include "editing/ChangeHistoryService.h"
#include "editing/Selection.h"
#include "editing/tools/ToolFactory.h"
#include "network/registerNetwork.h"

#include <mutex>

namespace VNT {

void registerEditing() {
    registerNetwork();
    static std::once_flag once;
    std::call_once(once, [] {
        Selection::registerClass();
        ChangeHistoryService::registerClass();
        MouseCommand::setFactory(&ToolFactory::instance());
    });
}

}  // namespace VNT
