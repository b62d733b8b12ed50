#include "platform/gtk/GtkModule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::string scratchFile(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

// A module that cannot be loaded answers null with the loader's reason;
// one that loads answers its entry point.
TEST(GtkModule, LoadsAnEntryOrSaysWhyNot) {
    const std::string text = scratchFile("not-a-module.so", "not a shared object\n");
    struct Case {
        std::string file;
        const char* entry;
        bool loads;
        std::string reason;  // a part of the error text
    };
    const Case cases[] = {
        {"/nonexistent/libvantor_none.so", "vantorNoneModule", false, "libvantor_none.so"},
        {text, "vantorNoneModule", false, "not-a-module.so"},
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
