/*
 * Checks how a command line becomes a ProgramSwitches value, how help and refusals are answered,
 * and which script a game start runs. Most cases sit in one table: readProgramSwitches fills the
 * switches or an error, and summary() folds the switches into one line, so an unexpected field
 * shows up as extra text. The usage test walks programSwitchTable and builds a command line per
 * entry with commandLineWith, so a new entry is tried without a new case here. The last test
 * passes the switches on to gameScript and compares chunk, arguments and identity.
 */
#include "studio/frame/ProgramSwitches.h"

#include "studio/frame/ProgramSwitchTable.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace VNT {
namespace {

// Every field of the result that is not its default, in one line.
std::string summary(const ProgramSwitches& s) {
    // Indexed by the numeric value of GameMode, so the order here must follow the enum; a mode
    // added there needs a word here, or the lookup reads past the array.
    const char* const modes[] = {"studio", "server", "join", "play"};
    std::ostringstream out;
    out << modes[static_cast<int>(s.mode)];
    if (!s.place.empty())
        out << " place=" << s.place;
    if (!s.host.empty())
        out << " host=" << s.host;
    // The port is printed for these two modes even when no --port was given, which is how the
    // table pins the default: "--server b.vntl --headless" yields port=53640.
    if (s.mode == GameMode::Server || s.mode == GameMode::Join)
        out << " port=" << s.port;
    if (!s.name.empty())
        out << " name=" << s.name;
    if (!s.scripts.empty()) {
        out << " scripts=";
        // The first script opens the bracket and later ones bring a comma, so a, b, a comes out as
        // [a,b,a].
        for (std::size_t i = 0; i < s.scripts.size(); ++i)
            out << (i ? "," : "[") << s.scripts[i];
        out << "]";
    }
    // Goes by the flag and not by the text, so a URL that was given but is empty would still be
    // printed.
    if (s.baseUrlGiven)
        out << " baseUrl=" << s.baseUrl;
    // Flags come out in this fixed order, whatever their order on the command line, and expected
    // strings must follow it. Registration holds one value, so at most one of its two words
    // appears: "/Regserver /Unregister" gives only "unregister".
    const std::pair<bool, const char*> flags[] = {
        {s.no3D, "no3D"},
        {s.browser, "browser"},
        {s.headless, "headless"},
        {s.diagnostics, "diagnostics"},
        {s.automation, "automation"},
        {s.embedding, "embedding"},
        {s.registration == Registration::Register, "register"},
        {s.registration == Registration::Unregister, "unregister"},
    };
    for (const auto& [set, name] : flags)
        if (set)
            out << " " << name;
    return out.str();
}

struct SwitchCase {
    std::vector<std::string> arguments;
    SwitchCheck check;
    // The summary of the result; for Bad a piece of the message.
    std::string expected;
};

TEST(ProgramSwitches, ReadsTheCommandLineOnceAgainstTheTable) {
    // For Run, Help and Version the expected text is the whole summary, so a field that should
    // have stayed at its default fails the case. For Bad it is only a fragment, which lets
    // "99999999999", a number too large for 32 bits, be checked by "65535" alone.
    const SwitchCase cases[] = {
        {{}, SwitchCheck::Run, "studio"},
        // An argument that starts with '/' and names no switch is a place.
        {{"/home/u/a.vntl"}, SwitchCheck::Run, "studio place=/home/u/a.vntl"},
        {{"/a.vntl", "-No3D"}, SwitchCheck::Run, "studio place=/a.vntl no3D"},
        {{"p.vntl", "-Script", "--server", "/BaseUrl", "http://x"},
         SwitchCheck::Run,
         "studio place=p.vntl scripts=[--server] baseUrl=http://x"},
        // Any case and either switch character; repeats are kept in order.
        {{"-script", "a", "/SCRIPT", "b", "-Script", "a"}, SwitchCheck::Run, "studio scripts=[a,b,a]"},
        // A value is taken as it stands and never becomes the place.
        {{"-Script", "/tmp/x", "-BaseUrl", "/x"}, SwitchCheck::Run, "studio scripts=[/tmp/x] baseUrl=/x"},
        {{"-Script", "place.vntl"}, SwitchCheck::Run, "studio scripts=[place.vntl]"},
        {{"/home/builder/place.vntl", "-Script", "/tmp/x"},
         SwitchCheck::Run,
         "studio place=/home/builder/place.vntl scripts=[/tmp/x]"},
        {{"-No3D", "/browser"}, SwitchCheck::Run, "studio no3D browser"},
        {{"/Automation"}, SwitchCheck::Run, "studio automation"},
        {{"/automation"}, SwitchCheck::Run, "studio automation"},
        {{"-Embedding"}, SwitchCheck::Run, "studio embedding"},
        {{"/Regserver"}, SwitchCheck::Run, "studio register"},
        {{"/Register"}, SwitchCheck::Run, "studio register"},
        {{"-unregserver"}, SwitchCheck::Run, "studio unregister"},
        {{"/Regserver", "/Unregister"}, SwitchCheck::Run, "studio unregister"},
        // The games.
        {{"--server", "/abs/x.vntl", "--port", "5"}, SwitchCheck::Run, "server place=/abs/x.vntl port=5"},
        {{"--server", "/a/b.vntl", "--port", "0", "-script", "print(1)", "--diagnostics"},
         SwitchCheck::Run,
         "server place=/a/b.vntl port=0 scripts=[print(1)] diagnostics"},
        {{"--server", "b.vntl", "--headless"}, SwitchCheck::Run, "server place=b.vntl port=53640 headless"},
        {{"--join", "127.0.0.1:53640", "--name", "Ann", "-No3D"},
         SwitchCheck::Run,
         "join host=127.0.0.1 port=53640 name=Ann no3D"},
        {{"--play", "b.vntl", "-BaseUrl", "--play"}, SwitchCheck::Run, "play place=b.vntl baseUrl=--play"},
        {{"--server", "b.vntl", "--help", "--version"}, SwitchCheck::Help, "server place=b.vntl port=53640"},
        {{"--version", "/Regserver"}, SwitchCheck::Version, "studio register"},
        // Bad values and combinations: one line naming what is wrong.
        {{"--bogus"}, SwitchCheck::Bad, "unknown option --bogus"},
        {{"-Foo", "a.vntl"}, SwitchCheck::Bad, "unknown option -Foo"},
        {{"--Server", "a.vntl"}, SwitchCheck::Bad, "unknown option --Server"},
        {{"--serve", "a.vntl"}, SwitchCheck::Bad, "unknown option --serve"},
        {{"--port", "70000", "--server", "x.vntl"}, SwitchCheck::Bad, "from 0 to 65535: 70000"},
        {{"--server", "x.vntl", "--port", "-1"}, SwitchCheck::Bad, "from 0 to 65535: -1"},
        {{"--server", "x.vntl", "--port", "8x"}, SwitchCheck::Bad, "from 0 to 65535: 8x"},
        {{"--server", "x.vntl", "--port", "99999999999"}, SwitchCheck::Bad, "65535"},
        {{"--join", "127.0.0.1"}, SwitchCheck::Bad, "needs HOST:PORT: 127.0.0.1"},
        {{"--join", ":53640"}, SwitchCheck::Bad, "needs HOST:PORT"},
        {{"--join", "h:0"}, SwitchCheck::Bad, "from 1 to 65535: h:0"},
        {{"--join", "h:1", "--port", "5"}, SwitchCheck::Bad, "--join takes HOST:PORT"},
        {{"--server"}, SwitchCheck::Bad, "--server needs a value"},
        {{"--server", ""}, SwitchCheck::Bad, "--server needs a place"},
        {{"--server", "a.vntl", "--play", "b.vntl"}, SwitchCheck::Bad, "cannot go with another"},
        {{"--server", "a.vntl", "b.vntl"}, SwitchCheck::Bad, "no second place"},
        {{"/home/u/a.vntl", "--play", "b.vntl"}, SwitchCheck::Bad, "no second place"},
        {{"--play", "a.vntl", "/Automation"}, SwitchCheck::Bad, "/Automation cannot go with a game"},
        {{"--join", "h:1", "-Browser"}, SwitchCheck::Bad, "-Browser cannot go with a game"},
        {{"--headless"}, SwitchCheck::Bad, "--headless goes with --server"},
        {{"--play", "a.vntl", "--port", "1"}, SwitchCheck::Bad, "--port goes with --server"},
        {{"--name", "Ann"}, SwitchCheck::Bad, "--name goes with --join"},
        {{"--join", "h:1", "--name", ""}, SwitchCheck::Bad, "1 to 100 characters"},
        {{"a.vntl", "b.vntl"}, SwitchCheck::Bad, "more than one place: b.vntl"},
        {{"/home/u/a.vntl", "/home/u/b.vntl"}, SwitchCheck::Bad, "more than one place: /home/u/b.vntl"},
        // Outside text stays on the message's one line.
        {{"a.vntl", "b\n.vntl"}, SwitchCheck::Bad, "more than one place: b?.vntl"},
        {{"-Script"}, SwitchCheck::Bad, "-Script needs a value"},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        // Made anew for each case, so a switch set by one command line cannot leak into the
        // summary of the next.
        ProgramSwitches switches;
        std::string error;
        // EXPECT and not ASSERT, so one failing row does not hide the rows after it.
        EXPECT_EQ(readProgramSwitches(c.arguments, switches, error), c.check) << error;
        if (c.check == SwitchCheck::Bad) {
            // rfind with position 0 can match only at the start, which makes this a prefix test.
            EXPECT_EQ(error.rfind("vantor: ", 0), 0u) << error;
            EXPECT_NE(error.find(c.expected), std::string::npos) << error;
            // The row with "b\n.vntl" relies on this: the line break in the argument has to arrive
            // as '?', or the message would span two lines.
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
            continue;
        }
        // Help and Version get here too, so what was read beside them is also compared: "--version
        // /Regserver" must still report "studio register".
        EXPECT_EQ(summary(switches), c.expected);
    }
}

TEST(ProgramSwitches, HelpAndRefusalsEndBeforeAnythingOpens) {
    // Help was asked for, so it goes to standard output with status 0; the refusal below goes to
    // standard error with status 2.
    const SwitchAnswer help = switchAnswer(SwitchCheck::Help, "");
    EXPECT_EQ(help.text, programUsage());
    EXPECT_FALSE(help.toStandardError);
    EXPECT_EQ(help.status, 0);

    ProgramSwitches switches;
    std::string error;
    // ASSERT, because the answer checked below is built from this error text. The valid place in
    // front shows that one unknown option is enough to refuse the whole line.
    ASSERT_EQ(readProgramSwitches({"/home/u/a.vntl", "--no-such-option"}, switches, error), SwitchCheck::Bad);
    const SwitchAnswer refused = switchAnswer(SwitchCheck::Bad, error);
    // The message carries no line break of its own; switchAnswer ends it with one and puts the
    // usage after it.
    EXPECT_EQ(refused.text, "vantor: unknown option --no-such-option\n" + std::string(programUsage()));
    EXPECT_TRUE(refused.toStandardError);
    EXPECT_EQ(refused.status, 2);
}

// A command line that gives one switch of the table with a value of its
// kind, after the switch its synopsis line cannot go without.
std::vector<std::string> commandLineWith(const SwitchEntry& entry) {
    std::vector<std::string> line;
    // An entry marked Needed is itself the switch its line depends on, so a prefix would name a
    // second game. Others borrow one: a Server entry "--port" with value N becomes "--server
    // p.vntl --port 5".
    if (entry.shown != SwitchShown::Needed) {
        if (entry.line == SwitchLine::Server)
            line = {"--server", "p.vntl"};
        else if (entry.line == SwitchLine::Join)
            line = {"--join", "h:1"};
    }
    // An entry with an empty name stands for a bare value, so only the value is added below.
    if (entry.name[0])
        line.push_back(entry.name);
    if (entry.value) {
        const std::string kind = entry.value;
        line.push_back(kind == "N" ? "5" : kind == "HOST:PORT" ? "h:1" : "x.vntl");
    }
    return line;
}

TEST(ProgramSwitches, TheUsageShowsEverySwitchTheTableTakes) {
    const std::string usage = programUsage();
    std::istringstream lines(usage);
    std::string line;
    // Holds the usage to 80 columns; the limit counts bytes, without the line break.
    while (std::getline(lines, line))
        EXPECT_LE(line.size(), 80u) << line;
    EXPECT_EQ(usage.rfind("usage: vantor [PLACE] [-BaseUrl URL] [-Script TEXT]... ", 0), 0u) << usage;
    std::size_t count = 0;
    const SwitchEntry* table = programSwitchTable(&count);
    for (std::size_t i = 0; i < count; ++i) {
        const SwitchEntry& entry = table[i];
        const std::vector<std::string> arguments = commandLineWith(entry);
        SCOPED_TRACE(testing::PrintToString(arguments));
        ProgramSwitches switches;
        std::string error;
        // Compared against Bad and not for Run, since entries that ask for help or the version
        // give their own results and are just as valid.
        EXPECT_NE(readProgramSwitches(arguments, switches, error), SwitchCheck::Bad) << error;
        // Hidden entries must be accepted, as checked above, but need not appear in the usage.
        if (entry.shown == SwitchShown::Hidden)
            continue;
        const std::string written = entry.name[0] ? entry.name : entry.value;
        // The line break and two blanks tie the match to the start of an indented usage line, so a
        // mention inside another entry's help does not count.
        EXPECT_NE(usage.find("\n  " + written), std::string::npos) << usage;
        // Only the first 20 characters of the help are searched, so a line break further on does
        // not matter. An entry without help falls back to its written form.
        EXPECT_NE(usage.find(entry.help[0] ? std::string(entry.help).substr(0, 20) : written), std::string::npos);
    }
}

TEST(ProgramSwitches, EachGameRunsItsShippedScriptWithCheckedValues) {
    // Returns a value, so it has to use EXPECT: gtest's fatal ASSERT macros work only in functions
    // returning void.
    const auto read = [](std::vector<std::string> arguments) {
        ProgramSwitches switches;
        std::string error;
        EXPECT_EQ(readProgramSwitches(arguments, switches, error), SwitchCheck::Run) << error;
        return switches;
    };
    struct Case {
        ProgramSwitches switches;
        std::string script;
        std::vector<std::string> arguments;
        int identity;
    };
    // The server gets 0 and its port, so the default shows up as 53640. Join gets host and port as
    // separate values, plus the name if one was given; the brackets of "[::1]" stay with the host.
    const Case cases[] = {
        {read({"--server", "b.vntl", "--port", "0"}), "gameserver", {"0", "0"}, 1},
        {read({"--server", "b.vntl"}), "gameserver", {"0", "53640"}, 1},
        {read({"--play", "b.vntl"}), "visit", {}, 1},
        // Outside text reaches the script as a value, never as chunk text.
        {read({"--join", "example.org:7", "--name", "')os.exit()--"}),
         "join",
         {"example.org", "7", "')os.exit()--"},
         4},
        {read({"--join", "[::1]:7"}), "join", {"[::1]", "7"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const GameScript script = gameScript(c.switches);
        // The chunk depends only on the script's name. The values travel through "(...)", so the
        // quote in the name "')os.exit()--" cannot end a string in the chunk.
        EXPECT_EQ(script.chunk, "return assert(loadfile('vntasset://scripts/" + c.script + ".lua'))(...)");
        std::vector<std::string> values;
        // Numbers are turned into text so that one list of strings can hold both kinds for the
        // comparison.
        for (const Reflection::Value& v : script.arguments)
            values.push_back(v.tryGet<int>() ? std::to_string(*v.tryGet<int>()) : v.read<std::string>());
        EXPECT_EQ(values, c.arguments);
        EXPECT_EQ(script.identity, c.identity);
    }
    // A plain studio start with a place is no game, and the empty chunk says so.
    EXPECT_TRUE(gameScript(read({"p.vntl"})).chunk.empty());
}

}  // namespace
}  // namespace VNT
