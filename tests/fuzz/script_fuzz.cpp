// Feeds each input to a game script (identity 2) of a data model's script
// context, with a short timeout and a small memory limit: the first byte
// picks whether the rest runs as Lua source text or goes, as raw bytes, to
// loadstring (and the function it gives, if any, runs under pcall). Any
// text may fail to compile, fail to run or be stopped by the timeout, but
// nothing may crash, leak past the limits or hang. Built and run by
// tools/fuzz.
#include "core/registerCore.h"
#include "core/StandardOut.h"
#include "script/LuaApi.h"
#include "script/ScriptContext.h"
#include "script/ScriptRegistration.h"
#include "world/model/DataModel.h"
#include "world/model/RunService.h"
#include "world/registerWorld.h"

#include "fuzz/FuzzFolders.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

struct Harness {
    std::shared_ptr<VNT::DataModel> game;
    VNT::ScriptContext* scripts = nullptr;
    int runs = 0;

    Harness() {
        VNT::registerCore();
        VNT::registerWorld();
        VNT::registerScript();
        game = VNT::DataModel::create(false);
        VNT::DataModel::Lock lock(game);
        scripts = game->ServiceProvider::create<VNT::ScriptContext>();
        scripts->setMemoryLimit(64 << 20);
        scripts->setTimeout(0.05);
    }

    void feed(const std::uint8_t* data, std::size_t size) {
        VNT::DataModel::Lock lock(game);
        // Re-arms the timeout and resumes what earlier inputs left waiting.
        scripts->onHeartbeat(VNT::Heartbeat{1.0f, 0.1f});
        const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        try {
            if (data[0] & 1) {
                scripts->openState();
                lua_State* L = scripts->getState();
                lua_pushlstring(L, text.data(), text.size());
                lua_setglobal(L, "fuzzInput");
                scripts->execute(2, "local f = loadstring(fuzzInput) if f then pcall(f) end", "Fuzz");
            } else {
                scripts->execute(2, text, "Fuzz");
            }
        } catch (const std::runtime_error&) {
        }
        // A fresh state now and then, so that what inputs keep does not
        // pile up.
        if (++runs % 200 == 0)
            scripts->closeState();
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::userFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness* harness = new Harness;
    if (size < 1 || size > 1 << 16)
        return 0;
    harness->feed(data, size);
    return 0;
}
