/*
 * Checks how program switches turn into the framework's command line fields. The table test sends
 * arguments through readProgramSwitches and builds a CVantorCommandLineInfo from the result, while
 * other switches are set directly. The last test listens to StandardOut during construction,
 * because the constructor itself writes the command line there.
 */
#include "studio/frame/CVantorCommandLineInfo.h"

#include "studio/frame/ProgramSwitches.h"
#include "core/StandardOut.h"
#include "platform/win/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VNT {
namespace {

struct Framework {
    std::string file;
    int shell;
    bool embedded;
    bool automated;
    bool splash;
};

TEST(CVantorCommandLineInfo, GivesTheStudioItsSwitchesInTheFrameworksForm) {
    using L = win::CCommandLineInfo;
    struct Case {
        std::vector<std::string> arguments;
        Framework expected;
    };
    // The shell command follows from the switches: "--server /abs/x.vntl --port 5" names a place
    // and gives FileOpen, while "--join h:1" names none and gives FileNew. Automation and
    // embedding also turn the splash off.
    const Case cases[] = {
        {{}, {"", L::FileNew, false, false, true}},
        {{"place.vntl", "-Script", "x"}, {"place.vntl", L::FileOpen, false, false, true}},
        {{"/home/builder/place.vntl"}, {"/home/builder/place.vntl", L::FileOpen, false, false, true}},
        // A game's place is the document the studio opens.
        {{"--server", "/abs/x.vntl", "--port", "5"}, {"/abs/x.vntl", L::FileOpen, false, false, true}},
        {{"--join", "h:1"}, {"", L::FileNew, false, false, true}},
        {{"/Automation"}, {"", L::FileNew, false, true, false}},
        {{"-embedding"}, {"", L::FileNew, true, false, false}},
        // Registration wins over a place, whatever the order.
        {{"/Regserver", "place.vntl"}, {"place.vntl", L::AppRegister, false, false, true}},
        {{"place.vntl", "-unregserver"}, {"place.vntl", L::AppUnregister, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        ProgramSwitches switches;
        std::string error;
        // Arguments that are refused end the test here, with the reader's error as the message,
        // before the fields are compared.
        ASSERT_NE(readProgramSwitches(c.arguments, switches, error), SwitchCheck::Bad) << error;
        const CVantorCommandLineInfo info(switches);
        EXPECT_EQ(std::string(info.m_strFileName), c.expected.file);
        EXPECT_EQ(static_cast<int>(info.m_nShellCommand), c.expected.shell);
        EXPECT_EQ(static_cast<bool>(info.m_bRunEmbedded), c.expected.embedded);
        EXPECT_EQ(static_cast<bool>(info.m_bRunAutomated), c.expected.automated);
        EXPECT_EQ(static_cast<bool>(info.m_bShowSplash), c.expected.splash);
        // Compared with the parsed switches, not the table; the row with "-Script x" is the one
        // that passes a script.
        EXPECT_EQ(info.scripts(), switches.scripts);
    }
    ProgramSwitches studio;
    studio.no3D = true;
    studio.browser = true;
    const CVantorCommandLineInfo info(studio);
    EXPECT_TRUE(info.no3D());
    EXPECT_TRUE(info.browser());
}

struct Lines : Listener<StandardOut, StandardOutMessage> {
    std::vector<std::string> info;
    void onEvent(StandardOut*, const StandardOutMessage& m) override {
        if (m.type == MessageType::Info)
            info.push_back(m.message);
    }
};

TEST(CVantorCommandLineInfo, WritesTheWholeCommandLineOnlyWhenThereIsOne) {
    Lines lines;
    // The listener is a local object, so it is removed again below before it goes out of scope.
    StandardOut::singleton()->addListener(&lines);
    // Left at its defaults, so the expected text can only come from the arguments set for the
    // process.
    const ProgramSwitches switches;
    const char* withArguments[] = {"vantor", "--server", "place.vntl", "-Script", "print('a b')"};
    // The count includes the program name and has to match the array.
    win::SetCommandLineArguments(5, withArguments);
    { CVantorCommandLineInfo info(switches); }
    const char* alone[] = {"vantor"};
    win::SetCommandLineArguments(1, alone);
    { CVantorCommandLineInfo info(switches); }
    StandardOut::singleton()->removeListener(&lines);
    // One entry for two constructions: the program name alone writes nothing. Arguments are joined
    // by single spaces without quotes, even the script that contains a space.
    EXPECT_EQ(lines.info, (std::vector<std::string>{"vantor --server place.vntl -Script print('a b')"}));
}

}  // namespace
}  // namespace VNT
