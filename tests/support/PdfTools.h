// The PDF command-line tools the printing tests read their output with
// (pdfinfo, pdftotext): whether they are installed, and what they answer.
#pragma once

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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

// A word of a page and its box in points, as `pdftotext -bbox` reads them
// (y grows down the page).
struct PdfWord {
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    double height() const { return yMax - yMin; }
};

inline std::vector<PdfWord> pdfWords(const std::string& file, int page) {
    const std::string html = commandOutput("pdftotext -bbox -f " + std::to_string(page) + " -l " +
                                           std::to_string(page) + " '" + file + "' - 2>/dev/null");
    const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        words.push_back(PdfWord{m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
    }
    return words;
}

}  // namespace testing_support
