// Helpers of the script host's tests: a context outside any data model and
// a capture of the standard output's messages.
#pragma once

#include "core/Creatable.h"
#include "core/registerCore.h"
#include "core/StandardOut.h"
#include "script/ScriptContext.h"
#include "script/ScriptRegistration.h"
#include "world/registerWorld.h"

#include <memory>
#include <string>
#include <vector>

namespace VNT {
namespace ScriptTest {

// Registration comes first on each call, so a test can start here without a fixture of its own.
inline std::shared_ptr<ScriptContext> newContext() {
    registerCore();
    registerWorld();
    registerScript();
    return Creatable<Instance>::createInstance<ScriptContext>();
}

// Listens for exactly as long as it lives: messages sent before construction are missed. The
// singleton is given this object's own address, so the object must stay in place until its
// destructor removes it.
class Capture : public Listener<StandardOut, StandardOutMessage> {
public:
    Capture() { StandardOut::singleton()->addListener(this); }
    ~Capture() { StandardOut::singleton()->removeListener(this); }

    void onEvent(StandardOut*, const StandardOutMessage& m) override { messages.push_back(m); }

    // Filters by type and keeps arrival order: after Output "a", another type's "b" and Output
    // "c", texts(Output) gives {"a", "c"}. Empty when nothing matches.
    std::vector<std::string> texts(MessageType type) const {
        std::vector<std::string> out;
        for (const auto& m : messages)
            if (m.type == type)
                out.push_back(m.message);
        return out;
    }
    std::vector<std::string> all() const {
        std::vector<std::string> out;
        for (const auto& m : messages)
            out.push_back(m.message);
        return out;
    }
    // Drops what was gathered so far; listening goes on.
    void clear() { messages.clear(); }

    std::vector<StandardOutMessage> messages;
};

}  // namespace ScriptTest
}  // namespace VNT
