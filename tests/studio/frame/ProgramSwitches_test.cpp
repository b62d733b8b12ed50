#include "studio/frame/ProgramSwitches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VNT {
namespace {

struct SwitchCase {
    std::vector<std::string> arguments;
    SwitchCheck check;
    GameMode mode;
    // For Run: what the studio's command line gets; for Bad: a piece of the message.
    std::vector<std::string> studio;
    std::string error;
};

TEST(ProgramSwitches, ReadsTheGameSwitchesBesideTheStudiosOwn) {
    const SwitchCase cases[] = {
        {{"p.vntl", "-Script", "--server", "/BaseUrl", "http://x"},
         SwitchCheck::Run,
         GameMode::Studio,
         {"p.vntl", "-Script", "--server", "/BaseUrl", "http://x"},
         ""},
        {{"--server", "/a/b.vntl", "--port", "0", "-script", "print(1)", "--diagnostics"},
         SwitchCheck::Run,
         GameMode::Server,
         {"/a/b.vntl", "-script", "print(1)", "--diagnostics"},
         ""},
        {{"--join", "127.0.0.1:53640", "--name", "Ann", "-No3D"}, SwitchCheck::Run, GameMode::Join, {"-No3D"}, ""},
        {{"--play", "b.vntl", "-BaseUrl", "--play"},
         SwitchCheck::Run,
         GameMode::Play,
         {"b.vntl", "-BaseUrl", "--play"},
         ""},
        {{"--server", "b.vntl", "--help", "--version"}, SwitchCheck::Help, GameMode::Server, {"b.vntl"}, ""},
        {{"--version", "/Regserver"}, SwitchCheck::Version, GameMode::Studio, {"/Regserver"}, ""},
        // Bad values and combinations: one line naming what is wrong.
        {{"--port", "70000", "--server", "x.vntl"}, SwitchCheck::Bad, GameMode::Studio, {}, "from 0 to 65535: 70000"},
        {{"--server", "x.vntl", "--port", "-1"}, SwitchCheck::Bad, GameMode::Server, {}, "from 0 to 65535: -1"},
        {{"--server", "x.vntl", "--port", "8x"}, SwitchCheck::Bad, GameMode::Server, {}, "from 0 to 65535: 8x"},
        {{"--server", "x.vntl", "--port", "99999999999"}, SwitchCheck::Bad, GameMode::Server, {}, "65535"},
        {{"--join", "127.0.0.1"}, SwitchCheck::Bad, GameMode::Join, {}, "needs HOST:PORT: 127.0.0.1"},
        {{"--join", ":53640"}, SwitchCheck::Bad, GameMode::Join, {}, "needs HOST:PORT"},
        {{"--join", "h:0"}, SwitchCheck::Bad, GameMode::Join, {}, "from 1 to 65535: h:0"},
        {{"--join", "h:1", "--port", "5"}, SwitchCheck::Bad, GameMode::Join, {}, "--join takes HOST:PORT"},
        {{"--server"}, SwitchCheck::Bad, GameMode::Studio, {}, "--server needs a value"},
        {{"--server", "a.vntl", "--play", "b.vntl"}, SwitchCheck::Bad, GameMode::Server, {}, "cannot go with another"},
        {{"--server", "a.vntl", "b.vntl"}, SwitchCheck::Bad, GameMode::Server, {}, "no second place"},
        {{"--play", "a.vntl", "/Automation"},
         SwitchCheck::Bad,
         GameMode::Play,
         {},
         "/Automation cannot go with a game"},
        {{"--headless"}, SwitchCheck::Bad, GameMode::Studio, {}, "--headless goes with --server"},
        {{"--play", "a.vntl", "--port", "1"}, SwitchCheck::Bad, GameMode::Play, {}, "--port goes with --server"},
        {{"--name", "Ann"}, SwitchCheck::Bad, GameMode::Studio, {}, "--name goes with --join"},
        {{"--join", "h:1", "--name", ""}, SwitchCheck::Bad, GameMode::Join, {}, "1 to 100 characters"},
        {{"--serve", "a.vntl"}, SwitchCheck::Bad, GameMode::Studio, {}, "unknown option --serve"},
        {{"a.vntl", "b.vntl"}, SwitchCheck::Bad, GameMode::Studio, {}, "more than one place: b.vntl"},
        // Outside text stays on the message's one line.
        {{"a.vntl", "b\n.vntl"}, SwitchCheck::Bad, GameMode::Studio, {}, "more than one place: b?.vntl"},
        {{"-Script"}, SwitchCheck::Bad, GameMode::Studio, {}, "-Script needs a value"},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        ProgramSwitches switches;
        std::string error;
        EXPECT_EQ(readProgramSwitches(c.arguments, switches, error), c.check) << error;
        if (c.check == SwitchCheck::Bad) {
            EXPECT_EQ(error.rfind("vantor: ", 0), 0u) << error;
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(switches.mode, c.mode);
        EXPECT_EQ(switches.studioArguments, c.studio);
    }
}

TEST(ProgramSwitches, EachGameRunsItsShippedScriptWithCheckedValues) {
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
        EXPECT_EQ(script.chunk, "return assert(loadfile('vntasset://scripts/" + c.script + ".lua'))(...)");
        std::vector<std::string> values;
        for (const Reflection::Value& v : script.arguments)
            values.push_back(v.tryGet<int>() ? std::to_string(*v.tryGet<int>()) : v.read<std::string>());
        EXPECT_EQ(values, c.arguments);
        EXPECT_EQ(script.identity, c.identity);
    }
    EXPECT_TRUE(gameScript(read({"p.vntl"})).chunk.empty());
}

}  // namespace
}  // namespace VNT
