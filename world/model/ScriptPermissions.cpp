/*
 * Decides whether the calling identity may change an instance, from the instance's class and its
 * place in the tree. One private function names the restriction, if there is one; the checks
 * either turn it into a permission demand or report its absence, while protection from reparenting
 * is tested separately.
 */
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

// A null root contains nothing, so the answer is then false.
bool isAtOrBelow(const Instance* x, const Instance* root) { return root && (x == root || root->isAncestorOf(x)); }

// The level-1 permission that modifying the instance asks of identities
// that lack it, by its action text; null when it asks none.
const char* restriction(const Instance* x) {
    // Tested before the ancestry, so it holds for a stats service outside a data model too.
    if (&x->getDescriptor() == &Stats::StatsService::classDescriptor())
        return "modify a StatsService";
    const Instance* root = x;
    while (root->getParent())
        root = root->getParent();
    // The exact class match is what makes the static cast below valid; a tree with another kind of
    // root asks for nothing.
    if (&root->getDescriptor() != &DataModel::classDescriptor())
        return nullptr;
    auto* dataModel = static_cast<const DataModel*>(root);
    if (isAtOrBelow(x, dataModel->getGuiRoot()))
        return "GuiRoot";
    if (isAtOrBelow(x, dataModel->getGuiRootOverlay()))
        return "GuiHooks";
    return nullptr;
}

}  // namespace

void checkModify(const Instance* x) {
    Security::Context* context = Security::Context::current();
    // A sufficient identity returns early and spares the walk up the tree.
    if (context && Security::identityAllows(context->getIdentity(), 1))
        return;
    if (const char* action = restriction(x))
        Security::Context::requirePermission(1, action);
}

bool anyIdentityMayModify(const Instance* x) { return !restriction(x); }

void checkNotProtected(const Instance* x) {
    const Instance* parent = x->getParent();
    const bool dataModel = &x->getDescriptor() == &DataModel::classDescriptor();
    // Only a direct child of the data model counts; a service deeper in the tree passes.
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
