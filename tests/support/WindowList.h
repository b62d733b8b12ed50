// The windows `vntui windows` lists, one line each:
// "0xHWND CLASS "TEXT" id=N rect=L,T,R,B style=... exstyle=... parent=0xHWND".
#pragma once

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

struct ListedWindow {
    std::string hwnd, cls, text, parent;
    unsigned long id = 0;
    int rect[4] = {};
};

// The listed windows in their order; lines of another shape are skipped.
inline std::vector<ListedWindow> parseWindowList(const std::string& listing) {
    std::vector<ListedWindow> found;
    std::istringstream lines(listing);
    const std::regex line(
        R"re((0x[0-9a-f]+) (\S+) "([^"]*)" id=(\d+) rect=(-?\d+),(-?\d+),(-?\d+),(-?\d+) .* parent=(0x[0-9a-f]+))re");
    for (std::string text; std::getline(lines, text);) {
        std::smatch m;
        if (std::regex_match(text, m, line))
            found.push_back(ListedWindow{m[1],
                                         m[2],
                                         m[3],
                                         m[9],
                                         std::stoul(m[4]),
                                         {std::stoi(m[5]), std::stoi(m[6]), std::stoi(m[7]), std::stoi(m[8])}});
    }
    return found;
}

}  // namespace testing_support
