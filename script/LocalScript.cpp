/*
 * Registers the class through its descriptor and creator, and names new instances.
 */
#include "script/LocalScript.h"

namespace VNT {

const char sLocalScript[] = "LocalScript";

void LocalScript::registerClass() {
    classDescriptor();
    creator();
}

LocalScript::LocalScript() { setName("LocalScript"); }

}  // namespace VNT
