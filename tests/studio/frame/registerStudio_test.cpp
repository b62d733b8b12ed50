#include "studio/frame/registerStudio.h"

#include "core/Creatable.h"
#include "core/Instance.h"
#include "core/Name.h"

#include <gtest/gtest.h>

namespace VNT {
namespace {

TEST(registerStudio, ShellClassesAreCreatableByName) {
    // The test binary's main called registerStudio() first, as the
    // program's main does.
    for (const char* name : {"Hat", "SpecialMesh", "Model", "Script", "LocalScript", "ChangeHistoryService", "Decal",
                             "Texture", "Part", "Accoutrement", "Visit"}) {
        std::shared_ptr<Instance> made = Creatable<Instance>::create(&Name::lookup(name));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_EQ(made->getClassName().toString(), name);
    }
}

}  // namespace
}  // namespace VNT
