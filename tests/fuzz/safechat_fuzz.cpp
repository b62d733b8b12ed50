// Feeds each input to the safe-chat phrase reader as a whole file, then asks
// the tree read for a few codes. A file that cannot be read must fail with
// std::runtime_error; nothing may crash, and the reader must stay within
// its size and depth limits. Built and run by tools/fuzz.
#include "gui/chat/SafeChatTree.h"

#include <boost/lexical_cast.hpp>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        VNT::SafeChatTree tree;
        tree.install(VNT::SafeChatTree::read(in));
        for (const char* index : {"0", "1", "2"})
            tree.phrase({"sc", index, "0"});
    } catch (const std::runtime_error&) {
    }
    return 0;
}
