/*
 * Checks starting a process in a given folder and building the arguments for a test launch. The
 * first test runs a real shell and waits for the file it writes; the second only compares argument
 * lists.
 */
#include "studio/frame/TestLaunch.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace VNT {
namespace {

TEST(TestLaunch, StartsTheProgramInTheFolderWithEachArgumentWhole) {
    testing_support::TempFolder temp;
    const std::string folder = temp.path + "/with blanks";
    ASSERT_EQ(std::system(("mkdir '" + folder + "'").c_str()), 0);
    // With -c, the shell takes the next argument as $0, so the path with blanks must arrive as one
    // argument. The output is written to out.tmp and then renamed, so the loop below never reads a
    // half-written out.txt.
    ASSERT_TRUE(startProcess({"/bin/sh", "-c", "pwd > out.tmp; printf '%s' \"$0\" >> out.tmp; mv out.tmp out.txt",
                              "a path/with blanks.vntl"},
                             folder));
    std::string text;
    // The process runs on its own, so the file is polled; the limit keeps a failed start from
    // hanging the test.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (text.empty() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(folder + "/out.txt");
        std::ostringstream read;
        read << in.rdbuf();
        text = read.str();
    }
    EXPECT_EQ(text, folder + "\na path/with blanks.vntl");
    // An empty list names no program, so the start must report failure.
    EXPECT_FALSE(startProcess({}, folder));
}

TEST(TestLaunch, WithoutABaseUrlTheShippedScriptsRunWithTheServicesValues) {
    struct Case {
        TestLaunch launch;
        const char* copy;
        const char* baseUrl;
        std::vector<std::string> expected;
    };
    // The copy's path comes first when there is one; StartPlayer has none and begins with -script.
    const Case cases[] = {
        {TestLaunch::PlaySolo,
         "/t/Visit.vntl",
         "",
         {"/t/Visit.vntl", "-script", "loadfile('vntasset://scripts/visit.lua')()"}},
        {TestLaunch::StartServer,
         "/t/Server.vntl",
         "",
         {"/t/Server.vntl", "-script", "loadfile('vntasset://scripts/gameserver.lua')(0, 53640)"}},
        {TestLaunch::StartPlayer, "", "", {"-script", "loadfile('vntasset://scripts/join.lua')('127.0.0.1', 53640)"}},
        // A base URL keeps the service's addresses, answering or not.
        {TestLaunch::StartServer,
         "/t/Server.vntl",
         "http://127.0.0.1:9",
         {"/t/Server.vntl", "-script", "loadfile('http://127.0.0.1:9/game/gameserver.ashx')(0, 53640)"}},
        {TestLaunch::StartPlayer,
         "",
         "http://127.0.0.1:9",
         {"-script", "loadfile('http://127.0.0.1:9/game/join.ashx?UserID=0&serverPort=53640')()"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testArguments(c.launch, c.copy, c.baseUrl), c.expected) << c.copy << " " << c.baseUrl;
}

}  // namespace
}  // namespace VNT
