/*
 * Enters each function in its owner's list at construction and puts the permission check before
 * execute in call. That check returns nothing that call tests, so a refusal has to leave by
 * exception.
 */
#include "core/reflection/FunctionDescriptor.h"

#include "core/Security.h"

namespace VNT {
namespace Reflection {

FunctionDescriptor::FunctionDescriptor(const ClassDescriptor& owner, const char* name, int security)
    : MemberDescriptor(owner, name, "Function"), security(security) {
    const_cast<ClassDescriptor&>(owner).functions.declare(this);
}

void FunctionDescriptor::call(DescribedBase* object, Arguments& arguments) const {
    if (security != 0)
        Security::Context::requirePermission(security);
    execute(object, arguments);
}

double FunctionDescriptor::callDirect(DescribedBase*) const { return 0.0; }

}  // namespace Reflection
}  // namespace VNT
