/*
 * Keeps one context pointer per thread and checks its identity against permission levels. An
 * Impersonator installs a context of its own and remembers the one before it, so nested scopes
 * unwind in reverse order. requirePermission judges by whatever is installed at the moment of the
 * call.
 */
#include "core/Security.h"

#include <stdexcept>
#include <string>

namespace VNT {
namespace Security {

namespace {

// The thread's current context; a context still installed when its thread
// ends is deleted then.
struct Slot {
    Context* context = nullptr;
    ~Slot() { delete context; }
};

thread_local Slot slot;

}  // namespace

bool identityAllows(int identity, int level) {
    switch (identity) {
    case 0:
    case 2: return level == 0;
    case 1:
    case 3: return level == 0 || level == 1;
    case 4:
    case 5: return true;
    // A higher identity is no superset: 6 is refused level 1, which 1 is allowed.
    case 6: return level == 0 || level == 3;
    default: return false;
    }
}

Context* Context::current() { return slot.context; }

void Context::install(Context* context) { slot.context = context; }

void Context::requirePermission(int level, const char* action) {
    const Context* context = current();
    if (context && identityAllows(context->identity, level))
        return;
    if (action)
        throw std::runtime_error(std::string("The current security context cannot ") + action);
    throw std::runtime_error("The current security context cannot perform the requested operation");
}

Impersonator::Impersonator(int identity) : own(new Context(identity)), kept(Context::current()) {
    Context::install(own);
}

Impersonator::~Impersonator() {
    // Put back before the delete, so that current() does not return the deleted context.
    if (Context::current() == own)
        Context::install(kept);
    delete own;
}

}  // namespace Security
}  // namespace VNT
