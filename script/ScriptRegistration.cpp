#include "script/ScriptRegistration.h"

#include "script/ScriptContext.h"

namespace VNT {

void registerScript() {
    ScriptContext::classDescriptor();
    ScriptContext::registerClass();
}

}  // namespace VNT
