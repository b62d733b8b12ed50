#include "Rendering/scenegraph/EngineLogFile.h"

#include "support/TempFolder.h"

#include <OgreLogManager.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Two threads log at once, as the library's work-queue threads and the
// drawing thread do at the engine's start: every line is in the file once,
// whole, with its time stamp.
TEST(EngineLogFile, LinesLoggedFromTwoThreadsAtOnceAreEachWrittenOnceAndWhole) {
    testing_support::TempFolder home;
    const std::string path = home.path + "/engine.log";
    const int lines = 20000;
    {
        std::unique_ptr<Ogre::LogManager> manager(Ogre::openEngineLog(path));
        std::thread worker([&] {
            for (int i = 0; i < lines; ++i)
                Ogre::LogManager::getSingleton().logMessage("worker " + std::to_string(i));
        });
        for (int i = 0; i < lines; ++i)
            Ogre::LogManager::getSingleton().logMessage("drawing " + std::to_string(i));
        worker.join();
    }
    std::ifstream in(path);
    std::map<std::string, int> seen;
    const std::regex shape("[0-9]{2}:[0-9]{2}:[0-9]{2}: ((worker|drawing) [0-9]+)");
    std::string line;
    int torn = 0;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_match(line, m, shape))
            ++seen[m[1]];
        else if (++torn <= 3)
            ADD_FAILURE() << "torn line: " << line;
    }
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(seen.size(), std::size_t(2 * lines));
    int twice = 0;
    for (const auto& [text, count] : seen)
        twice += count != 1;
    EXPECT_EQ(twice, 0);
}

}  // namespace
