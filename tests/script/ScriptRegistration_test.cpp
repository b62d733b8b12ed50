#include "script/ScriptRegistration.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/registerCore.h"
#include "script/FunctionRef.h"
#include "script/ScriptContext.h"
#include "world/registerWorld.h"

#include <gtest/gtest.h>

using namespace VNT;

// The reflected surface of the script context: its class, made by name
// under its own name, and its members with their types and bits.
TEST(ScriptRegistration, ScriptContextClassAndMembers) {
    registerCore();
    registerWorld();
    registerScript();
    const Reflection::ClassDescriptor& cls = ScriptContext::classDescriptor();
    EXPECT_EQ(cls.name.toString(), "ScriptContext");
    ASSERT_NE(cls.getBase(), nullptr);
    EXPECT_EQ(cls.getBase()->name.toString(), "Instance");

    std::shared_ptr<Instance> made = Creatable<Instance>::create(&Name::lookup("ScriptContext"));
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<ScriptContext*>(made.get()), nullptr);
    EXPECT_EQ(made->getName(), "Script Context");

    auto it = cls.properties.findDescriptor("ScriptsDisabled");
    ASSERT_NE(it, cls.properties.end());
    const Reflection::PropertyDescriptor& disabled = **it;
    EXPECT_EQ(&disabled.getType(), &Reflection::Type::singleton<bool>());
    EXPECT_EQ(disabled.category.toString(), "State");
    EXPECT_TRUE(disabled.isPublic());
    EXPECT_FALSE(disabled.isStreaming());

    // Set through the property, the change reaches the context.
    disabled.setValue(made.get(), Reflection::Value(true));
    EXPECT_TRUE(static_cast<ScriptContext*>(made.get())->getScriptsDisabled());

    EXPECT_EQ(Reflection::Type::singleton<Lua::FunctionRef>().name.toString(), "Function");
}
