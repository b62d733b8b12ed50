// The chat word list: words that hide a free-text chat message from other
// players. Read from "Fonts/diogenes.fnt" in the asset folder, one word per
// line, lower-cased and trimmed.
#pragma once

#include <iosfwd>
#include <set>
#include <string>

namespace VNT {

class ChatWordList {
public:
    // The list is outside data: reading stops at this many bytes.
    static constexpr std::size_t maximumFileBytes = 1 << 20;

    // Every line (ending at a line feed) lower-cased and trimmed; an empty
    // line gives the empty word.
    static std::set<std::string> read(std::istream& stream);
    // The file of the asset folder; an empty set when it cannot be opened.
    static std::set<std::string> load();

    // Whether a piece of the lower-cased message, split at the separators
    // (runs of them count as one), is a listed word.
    static bool isFiltered(const std::set<std::string>& words, const std::string& message);
};

}  // namespace VNT
