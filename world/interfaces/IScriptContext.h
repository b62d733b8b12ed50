// What the world asks of a game's script context (scripting host): reset
// its scripts, and start a script that the workspace held back.
#pragma once

namespace VNT {

class Instance;

class IScriptContext {
public:
    // Stops the running scripts and releases their state.
    virtual void reset() = 0;
    virtual void startScript(Instance* script) = 0;

protected:
    ~IScriptContext() = default;
};

}  // namespace VNT
