#include "platform/gtk/GtkModule.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string scratchFile(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

// A module that cannot be loaded answers null with the reason, at once (a
// FIFO would hold the loader until something wrote to it); one that loads
// answers its entry point.
TEST(GtkModule, LoadsAnEntryOrSaysWhyNot) {
    const std::string text = scratchFile("not-a-module.so", "not a shared object\n");
    const std::string fifo = ::testing::TempDir() + "fifo-module.so";
    std::remove(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string file;
        const char* entry;
        bool loads;
        std::string reason;  // a part of the error text
    };
    const Case cases[] = {
        {"/nonexistent/libvantor_none.so", "vantorNoneModule", false,
         "/nonexistent/libvantor_none.so could not be read: No such file or directory"},
        {text, "vantorNoneModule", false, "not-a-module.so"},
        {fifo, "vantorNoneModule", false, fifo + " is not a module: not a regular file"},
        {::testing::TempDir(), "vantorNoneModule", false, "is not a module: not a regular file"},
        {"libm.so.6", "vantorNoneModule", false, "has no entry vantorNoneModule"},
        {"libm.so.6", "cos", true, ""},
    };
    for (const Case& c : cases) {
        std::string error;
        void* entry = win::loadModuleEntry(c.file, c.entry, &error);
        EXPECT_EQ(entry != nullptr, c.loads) << c.file << " " << c.entry << ": " << error;
        if (!c.loads)
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << ": " << error;
    }
    std::remove(text.c_str());
    std::remove(fifo.c_str());
}

// Modules are looked for beside the program's bin, then in the absolute
// folders of the run path the build gave it; an installed program, whose run
// path installing took out or made relative to it, looks beside itself alone.
TEST(GtkModule, ModulesAreLookedForBesideTheProgramAndOnItsBuildRunPath) {
    using Folders = std::vector<std::string>;
    const struct {
        const char* program;
        const char* runPath;
        Folders folders;
    } cases[] = {
        {"/opt/v/bin", "", {"/opt/v/bin/../lib/vantor"}},
        {"/opt/v/bin", "$ORIGIN/../lib/vantor", {"/opt/v/bin/../lib/vantor"}},
        {"/b/programs/vantor", "/b/modules:", {"/b/programs/vantor/../lib/vantor", "/b/modules"}},
        {"/b/tests", "/b/core:relative::/b/modules", {"/b/tests/../lib/vantor", "/b/core", "/b/modules"}},
        {"", "/b/modules", {"/b/modules"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::moduleFolders(c.program, c.runPath), c.folders) << c.program << " " << c.runPath;
}

// A program module that is not there is reported once, naming what goes
// missing and why, and every ask answers null: its users go on without it.
TEST(GtkModule, AMissingModuleIsReportedOnceAndAnswersNull) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(win::gtkModuleEntry("nonexistent", "vantorNonexistentModule", "Nothing"), nullptr);
    EXPECT_EQ(win::gtkModuleEntry("nonexistent", "vantorNonexistentModule", "Nothing"), nullptr);
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string report = "vantor: Nothing cannot be shown: libvantor_nonexistent.so is not installed\n";
    EXPECT_EQ(said, report);
}

}  // namespace
