/*
 * Pins down two texts made for an installed program: the D-Bus service file that starts it as a
 * server, and its manual page. Both come back as strings, so the tests compare text and write
 * nothing to disk.
 */
#include "studio/frame/AutomationServiceFile.h"
#include "studio/frame/ManualPage.h"
#include "studio/frame/ProgramUsage.h"

#include "platform/com/AutomationBus.h"

#include <gtest/gtest.h>

#include <string>

namespace VNT {
namespace {

TEST(InstallTextTest, TheServiceFileNamesTheBusAndStartsTheProgramAsAServer) {
    EXPECT_STREQ(kAutomationServiceName, win::AutomationBus::kBusName);
    // A plain path stays bare, and one with a space is put in single quotes. An apostrophe closes
    // the quotes, adds an escaped one and opens them again, so it's becomes 'it'\''s'.
    const struct {
        const char* program;
        const char* exec;
    } cases[] = {
        {"/usr/bin/vantor", "Exec=/usr/bin/vantor /Automation\n"},
        {"/opt/my games/vantor", "Exec='/opt/my games/vantor' /Automation\n"},
        {"/opt/it's/vantor", "Exec='/opt/it'\\''s/vantor' /Automation\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(automationServiceText(c.program),
                  std::string("[D-BUS Service]\nName=org.vantor.Automation\n") + c.exec);
}

TEST(InstallTextTest, TheManualPageCarriesTheUsageEscapedForTheFormatter) {
    const std::string page = manualPage("usage: vantor [-x] PLACE\n       vantor --help\n"
                                        "Opens PLACE.\n.starts with a dot\nback\\slash\n  -x    a switch\n"
                                        "        its help, wrapped\n",
                                        "1.2.3.4");
    // The word "usage:" and the indent that lines up with it are gone from the synopsis. The
    // formatter takes a line starting with a dot as a request, so \& goes before it, and \e prints
    // one backslash.
    const char* const expected[] = {
        ".TH VANTOR 1 \"\" \"vantor 1.2.3.4\"",
        ".SH SYNOPSIS\n.nf\nvantor [\\-x] PLACE\nvantor \\-\\-help\n.fi\n",
        ".SH DESCRIPTION\n.PP\nOpens PLACE.\n\\&.starts with a dot\nback\\eslash\n",
        // The switches' list keeps its columns.
        "back\\eslash\n.nf\n  \\-x    a switch\n        its help, wrapped\n.fi\n.SH FILES\n",
        ".SH FILES\n",
        ".SH EXIT STATUS\n",
    };
    for (const char* part : expected)
        EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
    // The program's own usage gives every switch of the synopsis.
    const std::string own = manualPage(programUsage(), "0");
    // Hyphens are escaped in the page, so the names are searched for in that form.
    for (const char* name : {"\\-\\-server", "\\-\\-join", "\\-Script", "/Automation", "\\-\\-play"})
        EXPECT_NE(own.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace VNT
