/*
 * Registers the script context and both script classes once per process, after the world
 * registration.
 */
#include "script/ScriptRegistration.h"

#include "script/LocalScript.h"
#include "script/Script.h"
#include "script/ScriptContext.h"
#include "world/registerWorld.h"

#include <mutex>

namespace VNT {

void registerScript() {
    registerWorld();
    static std::once_flag once;
    // Concurrent callers wait here until the first finishes; if it throws, the next call runs the
    // registrations again.
    std::call_once(once, [] {
        ScriptContext::registerClass();
        Script::registerClass();
        LocalScript::registerClass();
    });
}

}  // namespace VNT
