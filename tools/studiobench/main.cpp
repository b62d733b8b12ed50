// Times the studio panes on large places, so that they can be held to
// their budgets. Prints one line per case, "NAME key=value ...".
//
//   studiobench [--runs N] [CASE...]
//   studiobench --help | --version
#include "BenchHost.h"
#include "StudioBenchCase.h"

#include "studio/frame/registerStudio.h"
#include "platform/win/HelpAndVersion.h"
#include "studio/panes/registerStudioPanes.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every case, in the order they run.
const std::vector<studiobench::Case>& cases() {
    // Built on the first call and kept until the program ends, so main can hold pointers to its
    // entries. The name and the description also feed the help text, and the third value is the
    // function that main calls.
    static const std::vector<studiobench::Case> all = {
        {"stats-pane", "the statistics report on a running place of 10,000 parts: UI time per refresh",
         studiobench::runStatsCase},
        {"propgrid-select", "2,000 selected parts until the Properties grid shows them",
         studiobench::runPropGridSelect},
        {"propgrid-script", "UI time per second of a script changing 500 shown parts each step",
         studiobench::runPropGridScript},
        {"explorer", "the explorer tree: first show, timer steps while parts arrive, heap per node",
         studiobench::runExplorerCase},
        {"script-editor", "a 20,000-line script opened and committed; a 5 MB LDraw file converted",
         studiobench::runScriptEditorCase},
        {"output", "10,000 prints in a second into the output pane", studiobench::runOutputCase},
        {"object-browser", "opening the object browser with every class and enum: time to the first complete paint",
         studiobench::runObjectBrowserCase},
    };
    return all;
}

std::string usage() {
    std::string text = "usage: studiobench [--runs N] [CASE...]\n"
                       "       studiobench --help | --version\n"
                       "Times the studio panes on large places; prints one line per case.\n"
                       "Cases (all by default):\n";
    // The case list comes from the table itself, so a new entry shows up in the help without a
    // change here.
    return text + bench::caseLines(cases());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string text = usage();
    // A result of zero or more means that help or the version was asked for, and becomes the exit
    // status. A negative one means that the run goes on.
    const int answered = win::answerHelpOrVersion(argc, argv, "studiobench", text.c_str(), VANTOR_VERSION);
    if (answered >= 0)
        return answered;
    studiobench::Options options;
    std::vector<const studiobench::Case*> chosen;
    // The chosen entries are pointers into the table of cases(), not copies. A command line that
    // cannot be used prints the usage to stderr and ends with status 2, before anything is
    // registered.
    if (!bench::chooseCases(argc, argv, cases(), &options.runs, nullptr, &chosen)) {
        std::fputs(text.c_str(), stderr);
        return 2;
    }
    std::printf("%s\n", bench::hostLine().c_str());
    // Registration happens once for the process, ahead of the first case, since the cases create
    // instances by class name and open panes.
    VNT::registerStudio();
    VNT::registerStudioPanes();
    for (const studiobench::Case* c : chosen)
        c->run(options);
    return 0;
}
