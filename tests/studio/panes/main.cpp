// The studio panes' tests run with every class of the program registered
// and its panes installed, as its start-up does, with a fresh home,
// configuration (where the registry lives) and data folder of their own.
#include "studio/frame/registerStudio.h"
#include "studio/panes/registerStudioPanes.h"
#include "support/TempFolder.h"
#include "ProgramClasses.h"
#include "core/reflection/ClassDescriptor.h"

#include <gtest/gtest.h>

namespace VNT {

std::vector<std::string>& programClassNames() {
    static std::vector<std::string> names;
    return names;
}

}  // namespace VNT

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing_support::TempUserFolders folders;
    testing_support::ScopedEnv home("HOME", folders.root.path);
    // Every data model starts a sound system: OpenAL's silent driver, so
    // that these in-process cases, which check the program's logic, give
    // the same results with a sound device or without and play nothing.
    testing_support::ScopedEnv sound("ALSOFT_DRIVERS", "null");
    VNT::registerStudio();
    VNT::registerStudioPanes();
    for (auto it = VNT::Reflection::ClassDescriptor::allClassesBegin();
         it != VNT::Reflection::ClassDescriptor::allClassesEnd(); ++it)
        VNT::programClassNames().push_back((*it)->getName().toString());
    return RUN_ALL_TESTS();
}
