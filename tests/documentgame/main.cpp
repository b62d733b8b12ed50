// The workspace tests run with the reflected classes of the libraries below
// the workspace registered (the selection and the undo history among them),
// as the program's start-up does.
#include "editing/registerEditing.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Every data model starts a sound system: OpenAL's silent driver, so
    // that these in-process cases, which check the program's logic, give
    // the same results with a sound device or without and play nothing.
    setenv("ALSOFT_DRIVERS", "null", 1);
    VNT::registerEditing();
    return RUN_ALL_TESTS();
}
