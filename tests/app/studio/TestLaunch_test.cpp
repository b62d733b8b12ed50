/*
 * Runs a shell command through startProcess and polls for the file it leaves, to see which folder
 * and arguments the child got.
 */
#include "app/studio/TestLaunch.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace VNT {
namespace {

TEST(TestLaunch, StartsTheProgramInTheFolderWithEachArgumentWhole) {
    testing_support::TempFolder temp;
    const std::string folder = temp.path + "/with blanks";
    ASSERT_EQ(std::system(("mkdir '" + folder + "'").c_str()), 0);
    // The shell takes the last argument as $0, so a split at its blank would show. Renaming
    // out.tmp at the end keeps the loop below from reading a half-written out.txt.
    ASSERT_TRUE(startProcess({"/bin/sh", "-c", "pwd > out.tmp; printf '%s' \"$0\" >> out.tmp; mv out.tmp out.txt",
                              "a path/with blanks.vntl"},
                             folder));
    std::string text;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (text.empty() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(folder + "/out.txt");
        std::ostringstream read;
        read << in.rdbuf();
        text = read.str();
    }
    EXPECT_EQ(text, folder + "\na path/with blanks.vntl");
    EXPECT_FALSE(startProcess({}, folder));
}

}  // namespace
}  // namespace VNT
