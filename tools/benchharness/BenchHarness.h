// What the benchmark programs share: the median time of a case's body, the
// count of runs read from the command line, and a table of named cases of
// which the command line chooses some.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// The median time of `runs` calls of body, in milliseconds; `prepare` runs
// before each call, untimed.
double medianMs(int runs, const std::function<void()>& prepare, const std::function<void()>& body);
double medianMs(int runs, const std::function<void()>& body);

// The count after --runs: a whole number from 1 to max. False, with runs
// unchanged, for anything else.
bool parseRuns(const char* text, int max, int* runs);

// One case of a benchmark: a name, what it times, and the function that
// runs it and prints its one line, "NAME key=value ...".
template <class Options>
struct Case {
    const char* name;
    const char* what;
    void (*run)(const Options& options);
};

// The usage text's list of cases: "  NAME  WHAT" a line.
template <class Cases>
std::string caseLines(const Cases& cases) {
    std::string text;
    for (const auto& c : cases)
        text += std::string("  ") + c.name + "  " + c.what + "\n";
    return text;
}

// Reads the command line after the program's name: --runs N (1 to 1000)
// into *runs, the program's own flags through `flag` (given the argument
// list and the index of the argument, which it may move past the values it
// takes; true when it knew the flag), and case names. The cases named, in
// the order named, or every case when none is. False when an argument is
// none of these.
template <class Cases, class Options>
bool chooseCases(int argc, char** argv, const Cases& cases, int* runs,
                 const std::function<bool(int argc, char** argv, int& i)>& flag,
                 std::vector<const Case<Options>*>* chosen) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            if (!parseRuns(argv[++i], 1000, runs))
                return false;
            continue;
        }
        if (flag && flag(argc, argv, i))
            continue;
        const Case<Options>* found = nullptr;
        for (const Case<Options>& c : cases)
            if (!found && std::strcmp(c.name, argv[i]) == 0)
                found = &c;
        if (!found)
            return false;
        chosen->push_back(found);
    }
    if (chosen->empty())
        for (const Case<Options>& c : cases)
            chosen->push_back(&c);
    return true;
}

}  // namespace bench
