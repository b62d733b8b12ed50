#include "world/registerWorld.h"

#include "core/Instance.h"
#include "core/reflection/ClassDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "world/parts/PartInstance.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace VNT;
using namespace VNT::Reflection;

namespace {

// The test binary's start-up registered the world already: further calls,
// from several threads at once, add nothing, and the classes made by name
// include the older alias of "Model".
TEST(registerWorld, LaterCallsChangeNothing) {
    const ClassDescriptor& part = PartInstance::classDescriptor();
    const std::size_t classes = ClassDescriptor::allClassesEnd() - ClassDescriptor::allClassesBegin();
    const std::size_t properties = part.properties.size();
    const std::size_t all = MemberDescriptorContainer<PropertyDescriptor>::allDescriptors().size();

    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] { registerWorld(); });
    for (std::thread& t : threads)
        t.join();

    EXPECT_EQ(classes, static_cast<std::size_t>(ClassDescriptor::allClassesEnd() - ClassDescriptor::allClassesBegin()));
    EXPECT_EQ(properties, part.properties.size());
    EXPECT_EQ(all, MemberDescriptorContainer<PropertyDescriptor>::allDescriptors().size());
    for (const char* name : {"Part", "Model", "PhysicalCharacter", "SpecialMesh", "Decal", "Texture", "Team"})
        EXPECT_TRUE(Creatable<Instance>::create(&Name::lookup(name))) << name;
}

}  // namespace
