#include "studio/frame/CVantorCommandLineInfo.h"

#include "studio/frame/BaseUrl.h"
#include "core/StandardOut.h"
#include "platform/mfc/window/CWinApp.h"
#include "platform/win/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VNT {
namespace {

struct Parsed {
    std::string file;
    int shell;
    std::vector<std::string> scripts;
    std::string baseUrl;
    bool no3D;
    bool browser;
};

// Parses the arguments (after the program name) as start-up does.
Parsed parse(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv{"vantor"};
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());
    win::SetCommandLineArguments(static_cast<int>(argv.size()), argv.data());
    win::CWinApp app("Vantor");
    CVantorCommandLineInfo info;
    app.ParseCommandLine(info);
    return Parsed{std::string(info.m_strFileName),
                  static_cast<int>(info.m_nShellCommand),
                  info.scripts(),
                  baseUrl(),
                  info.no3D(),
                  info.browser()};
}

TEST(CVantorCommandLineInfo, SwitchesAndTheirValues) {
    using L = win::CCommandLineInfo;
    struct Case {
        std::vector<std::string> arguments;
        Parsed expected;
    };
    const Case cases[] = {
        // A Script switch last adds nothing; a BaseUrl switch last keeps the URL.
        {{"-Script"}, {"", L::FileNew, {}, "before", false, false}},
        {{"-BaseUrl"}, {"", L::FileNew, {}, "before", false, false}},
        // The value loses its first character as a switch would: one letter.
        {{"-BaseUrl", "/x"}, {"", L::FileNew, {}, "x", false, false}},
        {{"-BaseUrl", "http://127.0.0.1:8080"}, {"", L::FileNew, {}, "http://127.0.0.1:8080", false, false}},
        // Any case and either switch character; repeats are kept.
        {{"-script", "a", "/SCRIPT", "b", "-Script", "a"}, {"", L::FileNew, {"a", "b", "a"}, "before", false, false}},
        // A value taken by a pending switch never becomes the file name.
        {{"-Script", "place.vntl"}, {"", L::FileNew, {"place.vntl"}, "before", false, false}},
        {{"-BaseUrl", "place.vntl"}, {"", L::FileNew, {}, "place.vntl", false, false}},
        // A file name before a Script switch still opens.
        {{"place.vntl", "-Script", "x"}, {"place.vntl", L::FileOpen, {"x"}, "before", false, false}},
        {{"-No3D", "/browser"}, {"", L::FileNew, {}, "before", true, true}},
        // An absolute path is a file name; as a switch's value it keeps the
        // rule above.
        {{"/home/builder/place.vntl", "-Script", "/tmp/x"},
         {"/home/builder/place.vntl", L::FileOpen, {"tmp/x"}, "before", false, false}},
        // The framework's switches still reach it; unknown ones change nothing.
        {{"-foo"}, {"", L::FileNew, {}, "before", false, false}},
        {{"/Regserver"}, {"", L::AppRegister, {}, "before", false, false}},
        {{"-unregserver"}, {"", L::AppUnregister, {}, "before", false, false}},
    };
    for (const Case& c : cases) {
        setBaseUrl("before");
        const Parsed p = parse(c.arguments);
        const std::string label = testing::PrintToString(c.arguments);
        EXPECT_EQ(p.file, c.expected.file) << label;
        EXPECT_EQ(p.shell, c.expected.shell) << label;
        EXPECT_EQ(p.scripts, c.expected.scripts) << label;
        EXPECT_EQ(p.baseUrl, c.expected.baseUrl) << label;
        EXPECT_EQ(p.no3D, c.expected.no3D) << label;
        EXPECT_EQ(p.browser, c.expected.browser) << label;
    }
    setBaseUrl("");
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
    StandardOut::singleton()->addListener(&lines);
    const char* withArguments[] = {"vantor", "place.vntl", "-Script", "print('a b')"};
    win::SetCommandLineArguments(4, withArguments);
    { CVantorCommandLineInfo info; }
    const char* alone[] = {"vantor"};
    win::SetCommandLineArguments(1, alone);
    { CVantorCommandLineInfo info; }
    StandardOut::singleton()->removeListener(&lines);
    EXPECT_EQ(lines.info, (std::vector<std::string>{"vantor place.vntl -Script print('a b')"}));
}

}  // namespace
}  // namespace VNT
