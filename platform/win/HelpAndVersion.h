// The two requests every program of the project answers the same way,
// before it opens a display, a socket or a file: "--help" prints the usage
// on standard output and "--version" prints "NAME VERSION"; both end the
// program with status 0.
#pragma once

#include <cstdio>
#include <cstring>

namespace win {

// The exit status for a command line that is only "--help" or only
// "--version" (after printing the answer), or -1 for any other command
// line, which the program reads itself.
inline int answerHelpOrVersion(int argc, char** argv, const char* name, const char* usage, const char* version) {
    if (argc != 2)
        return -1;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s %s\n", name, version);
        return 0;
    }
    return -1;
}

}  // namespace win
