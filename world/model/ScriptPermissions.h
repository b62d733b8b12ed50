// What the identity of the calling thread may do to the tree on a script's
// behalf: the checks of a script's own changes (assigning a parent, calling
// a member), which the engine's services also apply when they remove or
// move an instance for a script later (Debris).
#pragma once

namespace VNT {

class Instance;

namespace ScriptPermissions {

// Throws std::runtime_error when the current identity may not modify the
// instance: game scripts may not change the stats service or anything
// under the GUI root or the GUI hooks root of a data model.
void checkModify(const Instance* instance);

// checkModify lets every identity through: the answer depends only on the
// instance's class and ancestry, so it holds while
// ancestryChanges() stays as it was before asking.
bool anyIdentityMayModify(const Instance* instance);

// Throws std::runtime_error "The current security context cannot change
// the parent of ..." for a data model and for a service of a data model,
// which running scripts stand on, whatever the identity.
void checkNotProtected(const Instance* instance);

// Both checks of removing the instance from its parent.
void checkRemove(const Instance* instance);

}  // namespace ScriptPermissions
}  // namespace VNT
