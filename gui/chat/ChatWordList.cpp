/*
 * Turns the word file into a set and tests messages against it. Both sides go through the same
 * lower-casing, so a match ignores case; load feeds the file to read, which makes the kind of set
 * isFiltered takes.
 */
#include "gui/chat/ChatWordList.h"

#include "core/content/ContentProvider.h"

#include <fstream>
#include <istream>
#include <locale>

namespace VNT {

namespace {

std::string lowered(const std::string& text) {
    const std::locale locale;
    std::string result = text;
    for (char& c : result)
        c = std::tolower(c, locale);
    return result;
}

std::string trimmed(const std::string& text) {
    const std::locale locale;
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && std::isspace(text[first], locale))
        ++first;
    while (last > first && std::isspace(text[last - 1], locale))
        --last;
    return text.substr(first, last - first);
}

const char separators[] = " !.?,:;><[]{}|\\/@#$%^&*()_-+=\"";

}  // namespace

std::set<std::string> ChatWordList::read(std::istream& stream) {
    std::set<std::string> words;
    std::string line;
    std::size_t total = 0;
    char c;
    bool any = false;
    while (total < maximumFileBytes && stream.get(c)) {
        ++total;
        any = true;
        if (c == '\n') {
            // Trimming also drops the carriage return of a CR LF line end.
            words.insert(trimmed(lowered(line)));
            line.clear();
            any = false;
        } else {
            line += c;
        }
    }
    // A last line without a line feed still counts, as does one broken off by the byte limit.
    if (any)
        words.insert(trimmed(lowered(line)));
    return words;
}

std::set<std::string> ChatWordList::load() {
    std::ifstream file(ContentProvider::assetFile("Fonts/diogenes.fnt"), std::ios::binary);
    if (!file)
        return {};
    return read(file);
}

// Whole pieces are compared: with "bad" listed, "so BAD!" splits into "so" and "bad" and is
// filtered, while "badge" is not. A piece is never empty, so the empty word matches nothing.
bool ChatWordList::isFiltered(const std::set<std::string>& words, const std::string& message) {
    const std::string text = lowered(message);
    std::size_t start = text.find_first_not_of(separators);
    while (start != std::string::npos) {
        const std::size_t end = text.find_first_of(separators, start);
        const std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (words.count(lowered(piece)))
            return true;
        start = end == std::string::npos ? end : text.find_first_not_of(separators, end);
    }
    return false;
}

}  // namespace VNT
