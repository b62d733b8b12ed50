/*
 * Checks that registerCore() can be called again, and from several threads, once start-up has
 * registered the library. It notes how many classes exist and how many members Instance has, runs
 * the call on four threads, and compares the same counts after they have finished.
 */
#include "core/registerCore.h"

#include "core/Instance.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace VNT;
using namespace VNT::Reflection;

namespace {

// The test binary's start-up registered the library already: further calls,
// from several threads at once, add nothing.
TEST(registerCore, LaterCallsChangeNothing) {
    const ClassDescriptor& instance = Instance::classDescriptor();
    const std::size_t classes = ClassDescriptor::allClassesEnd() - ClassDescriptor::allClassesBegin();
    const std::size_t properties = instance.properties.size();
    const std::size_t signals = instance.signals.size();
    const std::size_t functions = instance.functions.size();
    // Equal counts would also hold if nothing had been registered, so the test stops here unless
    // Instance already has properties.
    ASSERT_GT(properties, 0u);

    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] { registerCore(); });
    // The counts are read only after the joins; destroying a thread that is still joinable would
    // also end the process.
    for (std::thread& t : threads)
        t.join();

    EXPECT_EQ(classes, static_cast<std::size_t>(ClassDescriptor::allClassesEnd() - ClassDescriptor::allClassesBegin()));
    EXPECT_EQ(properties, instance.properties.size());
    EXPECT_EQ(signals, instance.signals.size());
    EXPECT_EQ(functions, instance.functions.size());
    EXPECT_NE(nullptr, Instance::nameDescriptor);
    EXPECT_NE(nullptr, Instance::parentDescriptor);
    EXPECT_TRUE(Creatable<Instance>::create(&Name::lookup("ObjectValue")));
}

}  // namespace
