// The studio shell's tests run with every class of the program registered,
// as its start-up does, and with a fresh home, configuration (where the
// registry lives) and data folder of their own.
#include "studio/frame/registerStudio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    char pattern[] = "/tmp/vantor-studio-tests-XXXXXX";
    const char* home = mkdtemp(pattern);
    if (!home)
        throw std::runtime_error("no temporary folder");
    const std::string root = home;
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    // Every data model starts a sound system: OpenAL's silent driver, so
    // that these in-process cases, which check the program's logic, give
    // the same results with a sound device or without and play nothing.
    setenv("ALSOFT_DRIVERS", "null", 1);
    VNT::registerStudio();
    const int result = RUN_ALL_TESTS();
    std::system(("rm -rf '" + root + "'").c_str());
    return result;
}
