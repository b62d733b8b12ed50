// The command box's history: the most recent command first, at most ten
// distinct entries. A command already listed stays where it is.
#pragma once

#include <string>
#include <vector>

namespace VNT {

class CommandHistory {
public:
    static constexpr std::size_t kLimit = 10;

    void add(const std::string& command);
    const std::vector<std::string>& entries() const { return list; }

private:
    std::vector<std::string> list;
};

}  // namespace VNT
