// LDraw fixtures of the import's tests, written by the test: red 2x4
// bricks in rows of 40, two layers stacked, so that each upper brick snaps
// onto the one below.
#pragma once

#include <fstream>
#include <string>

namespace VNT {
namespace test {

inline std::string writeLDrawBricks(const std::string& folder, int count) {
    const std::string path = folder + "/bricks.ldr";
    std::ofstream out(path);
    out << "0 Bricks\n";
    for (int i = 0; i < count; ++i) {
        const int layer = i % 2, column = (i / 2) % 40, row = i / 80;
        out << "1 4 " << column * 80 << ' ' << -24 * layer << ' ' << row * 40 << " 1 0 0 0 1 0 0 0 1 3001.dat\n";
    }
    return path;
}

}  // namespace test
}  // namespace VNT
