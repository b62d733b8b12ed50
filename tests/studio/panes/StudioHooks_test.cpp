// The hook that opens a script's editor: empty until set, null scripts
// never reach it.
#include "studio/panes/StudioHooks.h"

#include "script/Script.h"

#include <gtest/gtest.h>

namespace VNT {

TEST(StudioHooks, OpensOnlyRealScriptsAndOnlyOnceSet) {
    const auto script = Creatable<Instance>::createInstance<Script>();
    openScriptEditor(script);  // no hook yet: nothing happens
    int opened = 0;
    openScriptEditorHook() = [&](const std::shared_ptr<Script>& s) {
        EXPECT_EQ(s, script);
        ++opened;
    };
    openScriptEditor(nullptr);
    openScriptEditor(script);
    openScriptEditorHook() = nullptr;
    EXPECT_EQ(opened, 1);
}

}  // namespace VNT
