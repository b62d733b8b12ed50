// The interface through which the script host hands a script to the
// instance that owns it; the workspace holds game scripts back until the
// game runs.
#pragma once

namespace VNT {

class Instance;
class IScriptContext;

class IScriptOwner {
public:
    // The owner of the script (this or null).
    virtual IScriptOwner* owns(Instance* script) = 0;
    virtual void runScript(Instance* script, IScriptContext* context) = 0;
    virtual void removeScript(Instance* script) = 0;

protected:
    ~IScriptOwner() = default;
};

}  // namespace VNT
