// The report control's tests: stored records name their classes, which
// must be registered before any test runs.
#include "toolkit/reportcontrol/registerToolkitReportControl.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    VNT::registerToolkitReportControl();
    return RUN_ALL_TESTS();
}
