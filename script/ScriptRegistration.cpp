#include "script/ScriptRegistration.h"

#include "script/LocalScript.h"
#include "script/Script.h"
#include "script/ScriptContext.h"

namespace VNT {

void registerScript() {
    ScriptContext::classDescriptor();
    ScriptContext::registerClass();
    Script::classDescriptor();
    Script::registerClass();
    LocalScript::classDescriptor();
    LocalScript::registerClass();
}

}  // namespace VNT
