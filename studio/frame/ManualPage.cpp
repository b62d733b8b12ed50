/*
 * Converts usage text into man macros in a single pass over its lines. The leading synopsis lines
 * are printed unfilled; the first line that does not fit their pattern opens the description, and
 * there is no way back. From then on two flags track whether a paragraph is open and whether
 * filling is off, so macros are written only on a change. The fixed sections on files and exit
 * status close the page.
 */
#include "studio/frame/ManualPage.h"

#include <sstream>

namespace VNT {

namespace {

// A line of text as the formatter prints it: backslashes and minus signs
// escaped, a leading dot or quote kept from reading as a request.
std::string manEscaped(const std::string& line) {
    std::string out;
    for (char c : line) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // Testing the escaped text is enough, since neither character is changed above. "\&" prints
    // nothing but moves the dot off the line's start, so ".rc" becomes "\&.rc".
    if (!out.empty() && (out[0] == '.' || out[0] == '\''))
        out = "\\&" + out;
    return out;
}

// Written to the page as it stands, without manEscaped(), so text in these two constants must
// carry its own escapes.
const char kManualFiles[] =
    ".SH FILES\n"
    ".TP\n"
    ".I AppSettings.xml\n"
    "The program's settings (BaseUrl, ContentFolder, SilentCrashReport): read from the folder of the "
    "executable when it is there, else from the installed data folder\n"
    ".IR PREFIX /share/vantor.\n"
    "A relative ContentFolder is taken from the folder the file was found in.\n"
    ".TP\n"
    ".I ReflectionMetadata.xml\n"
    "The studio's class and member descriptions, found by the same rule.\n"
    ".TP\n"
    ".IR $XDG_DATA_HOME /Vantor/logs\n"
    "The logs of each run (by default under\n"
    ".IR ~/.local/share ).\n"
    ".TP\n"
    ".IR $XDG_CONFIG_HOME /Vantor/registry.reg\n"
    "The user's settings, window layout and recent files (by default under\n"
    ".IR ~/.config ).\n";

const char kManualExit[] =
    ".SH EXIT STATUS\n"
    "0 after an orderly close; 1 when start\\-up fails (a place that does not open, a script that fails, a "
    "settings error); 2 for a bad command line.\n";

}  // namespace

std::string manualPage(const std::string& usage, const std::string& version) {
    std::ostringstream page;
    page << ".TH VANTOR 1 \"\" \"vantor " << manEscaped(version) << "\" \"User Commands\"\n"
         << ".SH NAME\nvantor \\- the Vantor studio, game server and game player\n.SH SYNOPSIS\n.nf\n";
    std::istringstream lines(usage);
    std::string line;
    bool synopsis = true;
    bool paragraphOpen = false;
    // The lines of the switches' list (indented) keep their columns.
    bool unfilled = false;
    while (std::getline(lines, line)) {
        // The prefix and the indent tested below are both seven characters, so cutting seven
        // aligns the continuation lines with the first.
        if (synopsis && line.rfind("usage: ", 0) == 0) {
            page << manEscaped(line.substr(7)) << "\n";
            continue;
        }
        if (synopsis && line.rfind("       ", 0) == 0) {
            page << manEscaped(line.substr(7)) << "\n";
            continue;
        }
        // An empty line also lands here and ends the synopsis; later lines with the same indent
        // count as part of the description.
        if (synopsis) {
            synopsis = false;
            page << ".fi\n.SH DESCRIPTION\n";
        }
        if (line.empty()) {
            paragraphOpen = false;
            continue;
        }
        const bool indented = line[0] == ' ';
        // Compared with the current mode so that a run of indented lines gets one .nf before it
        // and one .fi after it.
        if (indented != unfilled) {
            page << (indented ? ".nf\n" : ".fi\n");
            unfilled = indented;
        }
        if (!paragraphOpen) {
            page << ".PP\n";
            paragraphOpen = true;
        }
        page << manEscaped(line) << "\n";
    }
    // Filling is still off if the text held nothing but synopsis lines or ended in an indented
    // one; without .fi the sections below would print unfilled.
    if (synopsis || unfilled)
        page << ".fi\n";
    page << kManualFiles << kManualExit;
    return page.str();
}

}  // namespace VNT
