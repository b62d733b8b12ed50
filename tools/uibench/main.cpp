// Times the toolkit's data paths, so that they can be held to their budgets.
// Prints one line per case, "NAME key=value ...", each time a median.
//
//   uibench [--runs N] [--paint] [--multi] [--all-shapes [--image-set DIR]] [--navigate] [--themes] [--print] [CASE...]
//   uibench --help | --version
#include "BenchHost.h"
#include "BenchCase.h"

#include "platform/win/HelpAndVersion.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every case, in the order they run.
const uibench::Case kCases[] = {
    {"report", "populate, filter and record memory of a 100,000-record report", uibench::runReport},
    {"maskedit", "type 1,000 characters into a 64-position masked edit; a message through 8 window hooks",
     uibench::runMaskEdit},
    {"tree", "insert, expand, repaint and delete a 100,000-item tree view", uibench::runTree},
    {"tabs", "lay out and paint a strip of 500 tabs; layouts made by adding one", uibench::runTabs},
    {"grid", "fill a 1,000-item property grid in an update; a wheel step; memory of refills", uibench::runGrid},
    {"dock", "lay out a frame of 50 docking panes in 10 groups; pixels a 1-pixel resize repaints", uibench::runDock},
    {"combo", "open a 10,000-item command-bar combo list; complete a typed prefix", uibench::runCombo},
    {"bars", "paint a docked tool bar of 30 buttons in command-bar themes 0, 1, 2 and 4", uibench::runBars},
    {"mditabs", "activate one of 100 MDI children shown as tabs; frame layouts of an idle pass with no change",
     uibench::runMdiTabs},
    {"dockdrag", "one step of a docking drag over 20 groups, with the inverted frame and with the guides",
     uibench::runDockDrag},
    {"docklayout", "save a 50-pane docking layout as XML and load it back through the manager", uibench::runDockLayout},
    {"customize", "open the customise sheet over 1,000 commands in 30 categories; one drag step over a tool bar",
     uibench::runCustomize},
    {"gallery", "lay out a 5,000-item gallery; one wheel step with its repaint", uibench::runGallery},
    {"ribbon", "re-lay out an 8-group, 40-control ribbon per 1-pixel frame resize; a cached width", uibench::runRibbon},
};

// Builds the text once for both uses in main: the answer to --help and the complaint about a bad
// command line. The flags are spelled out by hand here, so a flag added to readFlag needs its
// words added here too.
std::string usage() {
    std::string text = "usage: uibench [--runs N] [--paint] [--multi] [--all-shapes [--image-set DIR]] [--navigate] "
                       "[--themes] [--print] [CASE...]\n"
                       "       uibench --help | --version\n"
                       "Times the toolkit's data paths; prints one line per case (--paint: the report's painting\n"
                       "too; --navigate: the report's Down key and a sorting header click; --all-shapes: the tabs\n"
                       "case per tab shape and an image-set lookup too, with --image-set the folder's theme image\n"
                       "set bound and its picture loads timed; --multi: the tree case times a multiple\n"
                       "selection instead; --print: the report's copying as text and printing too).\n"
                       "Cases (all by default):\n";
    // The case list comes from kCases, the same table main chooses from, so a new entry shows up
    // in the help without an edit here.
    return text + bench::caseLines(kCases);
}

// The flags of the cases' options; true when argv[i] is one (i moved past
// its value).
bool readFlag(uibench::Options& options, int argc, char** argv, int& i) {
    // Only --image-set takes a value. As the last argument it matches no branch and falls through
    // to false. With --image-set at index 3, the folder is read from index 4 and i is left at 4,
    // which the caller sees because i is a reference.
    if (std::strcmp(argv[i], "--paint") == 0)
        options.paint = true;
    else if (std::strcmp(argv[i], "--multi") == 0)
        options.multi = true;
    else if (std::strcmp(argv[i], "--all-shapes") == 0)
        options.allShapes = true;
    else if (std::strcmp(argv[i], "--image-set") == 0 && i + 1 < argc)
        options.imageSet = argv[++i];
    else if (std::strcmp(argv[i], "--navigate") == 0)
        options.navigate = true;
    else if (std::strcmp(argv[i], "--themes") == 0)
        options.themes = true;
    else if (std::strcmp(argv[i], "--print") == 0)
        options.print = true;
    else
        return false;
    return true;
}

}  // namespace

// Returns 2 for a command line it cannot use, otherwise 0 once the chosen cases have run. A case
// hands nothing back, so 0 says nothing about whether the times meet their budgets.
int main(int argc, char** argv) {
    const std::string text = usage();
    // A negative answer means that neither --help nor --version was handled and the run goes on.
    // Zero or more is the exit status to end with.
    const int answered = win::answerHelpOrVersion(argc, argv, "uibench", text.c_str(), VANTOR_VERSION);
    if (answered >= 0)
        return answered;
    uibench::Options options;
    std::vector<const uibench::Case*> chosen;
    // Binds options to readFlag, so that chooseCases can offer it arguments without knowing the
    // flags. --runs is not among readFlag's flags; its target is passed separately as
    // &options.runs.
    const auto flag = [&](int count, char** args, int& i) { return readFlag(options, count, args, i); };
    // The image-set test must come second, because options is filled during chooseCases. Testing
    // after the whole line is parsed also lets --image-set stand before or after --all-shapes;
    // without --all-shapes it is a usage error.
    if (!bench::chooseCases(argc, argv, kCases, &options.runs, flag, &chosen) ||
        (!options.imageSet.empty() && !options.allShapes)) {
        // Goes to standard error, so that standard output carries only the host line and the
        // results.
        std::fputs(text.c_str(), stderr);
        return 2;
    }
    std::printf("%s\n", bench::hostLine().c_str());
    // The pointers lead into kCases, which lives as long as the program, so nothing here is owned
    // or freed.
    for (const uibench::Case* c : chosen)
        c->run(options);
    return 0;
}
