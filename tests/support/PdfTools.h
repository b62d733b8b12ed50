// The PDF command-line tools the printing tests read their output with
// (pdfinfo, pdftotext): whether they are installed, and what they answer.
#pragma once

#include <cstdio>
#include <regex>
#include <string>

namespace testing_support {

// The standard output of a shell command line.
inline std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::size_t n = fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

inline bool havePdfTools() { return !commandOutput("command -v pdfinfo && command -v pdftotext").empty(); }

// The page count pdfinfo reads, -1 when it reads none.
inline int pdfPageCount(const std::string& file) {
    std::smatch m;
    const std::string info = commandOutput("pdfinfo '" + file + "' 2>/dev/null");
    return std::regex_search(info, m, std::regex("Pages: +([0-9]+)")) ? std::stoi(m[1]) : -1;
}

// The text of pages first..last.
inline std::string pdfText(const std::string& file, int first, int last) {
    return commandOutput("pdftotext -f " + std::to_string(first) + " -l " + std::to_string(last) + " '" + file + "' -");
}

}  // namespace testing_support
