#include "world/model/ScriptPermissions.h"

#include "core/Instance.h"
#include "core/Security.h"
#include "core/Service.h"
#include "core/stats/StatsService.h"
#include "world/model/DataModel.h"

#include <stdexcept>

namespace VNT {
namespace ScriptPermissions {

namespace {

bool isAtOrBelow(const Instance* x, const Instance* root) { return root && (x == root || root->isAncestorOf(x)); }

}  // namespace

void checkModify(const Instance* x) {
    Security::Context* context = Security::Context::current();
    if (context && Security::identityAllows(context->getIdentity(), 1))
        return;
    if (&x->getDescriptor() == &Stats::StatsService::classDescriptor())
        Security::Context::requirePermission(1, "modify a StatsService");
    const Instance* root = x;
    while (root->getParent())
        root = root->getParent();
    if (&root->getDescriptor() != &DataModel::classDescriptor())
        return;
    auto* dataModel = static_cast<const DataModel*>(root);
    if (isAtOrBelow(x, dataModel->getGuiRoot()))
        Security::Context::requirePermission(1, "GuiRoot");
    if (isAtOrBelow(x, dataModel->getGuiRootOverlay()))
        Security::Context::requirePermission(1, "GuiHooks");
}

void checkNotProtected(const Instance* x) {
    const Instance* parent = x->getParent();
    const bool dataModel = &x->getDescriptor() == &DataModel::classDescriptor();
    const bool service = parent && &parent->getDescriptor() == &DataModel::classDescriptor() &&
                         dynamic_cast<const Service*>(x) != nullptr;
    if (dataModel || service)
        throw std::runtime_error("The current security context cannot change the parent of " + x->getName());
}

void checkRemove(const Instance* x) {
    checkModify(x);
    checkNotProtected(x);
}

}  // namespace ScriptPermissions
}  // namespace VNT
