// Feeds each input to the chat word-list reader as a whole file, then filters
// a message with the words read, and the input itself as a message with a
// small list. Nothing may crash. Built and run by tools/fuzz.
#include "gui/chat/ChatWordList.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    const auto words = VNT::ChatWordList::read(in);
    VNT::ChatWordList::isFiltered(words, "Hello, there: how are you?");
    VNT::ChatWordList::isFiltered({"zork", ""}, text);
    return 0;
}
