/*
 * Helpers that take command-line words apart and turn values and errors into text. Bad input is
 * thrown as std::invalid_argument, which parseThenRun() turns into a message and an exit code.
 * optionValue() moves the caller's index, so a loop over the words goes on after the value.
 */
#include "ProbeArgs.h"

#include <cstdio>

namespace VNT::Probe {

const std::string& optionValue(const std::vector<std::string>& args, std::size_t& i) {
    if (i + 1 >= args.size())
        throw std::invalid_argument(args[i] + " needs a value");
    return args[++i];
}

void takePlace(const std::string& word, std::string& place) {
    if (!word.empty() && word[0] == '-')
        throw std::invalid_argument("unknown option " + word);
    if (!place.empty())
        throw std::invalid_argument("more than one place: " + word);
    place = word;
}

void parseSize(const std::string& size, const std::function<int(const std::string&, const std::string&)>& number,
               int& width, int& height) {
    // The first 'x' divides: "640x480" gives "640" and "480", while "1x2x3" hands "2x3" to number
    // as the height.
    const auto x = size.find('x');
    if (x == std::string::npos)
        throw std::invalid_argument("--size takes WxH");
    width = number(size.substr(0, x), "the width");
    height = number(size.substr(x + 1), "the height");
    // Both outputs are already written when this throws, so callers must not use them afterwards.
    if (width < 1 || height < 1 || width > 32767 || height > 32767)
        throw std::invalid_argument("--size out of range: '" + size + "'");
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (c == separator) {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last field has no separator after it. Adding it here also means there is at least one
    // part, which splitTrimmed() needs for back().
    parts.push_back(current);
    return parts;
}

std::vector<std::string> splitTrimmed(const std::string& text, char separator) {
    std::vector<std::string> parts = split(text, separator);
    // Tested before trimming: "a;" loses its empty last field, but "a; " keeps a blank one, which
    // becomes "".
    if (parts.back().empty())
        parts.pop_back();
    for (std::string& part : parts)
        part = trim(part);
    return parts;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::optional<std::int32_t> characterKey(const std::string& key) {
    // Through unsigned char, so that bytes above 127 give positive codes.
    if (key.size() == 1)
        return static_cast<unsigned char>(key[0]);
    return std::nullopt;
}

std::string formatFloat(float value, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    return text;
}

void reportError(const char* command, const std::exception& error) {
    std::cerr << "vntprobe " << command << ": " << error.what() << "\n";
}

}  // namespace VNT::Probe
