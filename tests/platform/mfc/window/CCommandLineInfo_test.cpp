// The command line in the framework's standard form: switches with a minus
// or a slash in any case, a file name that turns a new document into an
// opened one, printer arguments after /pt, and a program's own switches
// ahead of the framework's.
#include "platform/mfc/window/CCommandLineInfo.h"

#include "platform/mfc/window/CWinApp.h"
#include "platform/win/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace win;

namespace {

// Puts a program name in front, because argument 0 is the program and not a parameter, then lets a
// short-lived CWinApp feed the rest to info. {"/p", "place.vntl"} becomes the three entries
// vantor, /p and place.vntl.
void parse(const std::vector<const char*>& args, CCommandLineInfo& info) {
    std::vector<const char*> argv{"vantor"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The list has to be in place before ParseCommandLine, which is given only info and takes the
    // arguments from here.
    SetCommandLineArguments(static_cast<int>(argv.size()), argv.data());
    CWinApp app("CommandLine");
    app.ParseCommandLine(info);
}

TEST(CCommandLineInfo, StandardSwitchesAndNames) {
    struct Row {
        std::vector<const char*> args;
        int command;
        const char* file;
        BOOL embedded;
        BOOL automated;
        BOOL splash;
    };
    const Row rows[] = {
        {{}, CCommandLineInfo::FileNew, "", FALSE, FALSE, TRUE},
        {{"place.vntl"}, CCommandLineInfo::FileOpen, "place.vntl", FALSE, FALSE, TRUE},
        {{"/p", "place.vntl"}, CCommandLineInfo::FilePrint, "place.vntl", FALSE, FALSE, TRUE},
        {{"-REGSERVER"}, CCommandLineInfo::AppRegister, "", FALSE, FALSE, TRUE},
        {{"/Unregister"}, CCommandLineInfo::AppUnregister, "", FALSE, FALSE, TRUE},
        {{"-dde"}, CCommandLineInfo::FileDDE, "", FALSE, FALSE, TRUE},
        {{"/Embedding"}, CCommandLineInfo::FileNew, "", TRUE, FALSE, FALSE},
        {{"-automation", "x.vntl"}, CCommandLineInfo::FileOpen, "x.vntl", FALSE, TRUE, FALSE},
        {{"-foo", "a.vntl", "b.vntl"}, CCommandLineInfo::FileOpen, "a.vntl", FALSE, FALSE, TRUE},
    };
    for (const Row& row : rows) {
        // The first row has no arguments, so args[0] would be out of range there. The label tells
        // the rows apart when one fails.
        const std::string name = row.args.empty() ? "(none)" : row.args[0];
        // A new object for each row, since a file name or flag left by one row would show up in
        // the next.
        CCommandLineInfo info;
        parse(row.args, info);
        EXPECT_EQ(info.m_nShellCommand, row.command) << name;
        EXPECT_STREQ(info.m_strFileName.GetString(), row.file) << name;
        EXPECT_EQ(info.m_bRunEmbedded, row.embedded) << name;
        EXPECT_EQ(info.m_bRunAutomated, row.automated) << name;
        EXPECT_EQ(info.m_bShowSplash, row.splash) << name;
    }
}

TEST(CCommandLineInfo, PrintToTakesPrinterDriverAndPort) {
    CCommandLineInfo info;
    // After /pt the arguments fill file, printer, driver and port in that order. Extra is the
    // fifth, and must displace none of the four.
    parse({"/pt", "doc.vntl", "Printer", "Driver", "Port", "Extra"}, info);
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FilePrintTo);
    EXPECT_STREQ(info.m_strFileName.GetString(), "doc.vntl");
    EXPECT_STREQ(info.m_strPrinterName.GetString(), "Printer");
    EXPECT_STREQ(info.m_strDriverName.GetString(), "Driver");
    EXPECT_STREQ(info.m_strPortName.GetString(), "Port");
}

// A program's own switch taking the next argument as its value, the
// framework's handling for the rest: the value never becomes the file.
class ProgramLine : public CCommandLineInfo {
public:
    void ParseParam(const char* param, BOOL flag, BOOL last) override {
        // Tested before flag, so the argument after -script is a value even when it looks like a
        // switch.
        if (pending) {
            values.push_back(param);
            pending = false;
        } else if (flag && CString(param).CompareNoCase("Script") == 0) {
            pending = true;
        } else {
            // The base is handed last as well and finishes the line itself, hence the return ahead
            // of the ParseLast below.
            CCommandLineInfo::ParseParam(param, flag, last);
            return;
        }
        // Arguments consumed here can be the last ones. In the test below /x.lua ends the line,
        // and this call is what still turns FileNew into FileOpen for place.vntl.
        ParseLast(last);
    }
    // True between -script and the argument after it. With -script at the end of the line it stays
    // true and values gets nothing.
    bool pending = false;
    std::vector<std::string> values;
};

TEST(CCommandLineInfo, AProgramsSwitchesComeFirstAndFileNamesStay) {
    ProgramLine info;
    parse({"place.vntl", "-script", "/x.lua"}, info);
    EXPECT_EQ(info.values, std::vector<std::string>{"x.lua"}) << "the value loses its switch character";
    EXPECT_STREQ(info.m_strFileName.GetString(), "place.vntl");
    EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileOpen);
}

}  // namespace
