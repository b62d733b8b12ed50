#pragma once
// The pieces of command-line reading the vntprobe families share: option
// values, the one positional place, WxH sizes, text split into fields,
// one-character keys, floats as text, and the parse-then-run frame with its
// usage text and exit codes.

#include <cstdint>
#include <exception>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace VNT::Probe {

// The value after the option at args[i], moving i onto it; throws
// "OPTION needs a value" when the option ends the line.
const std::string& optionValue(const std::vector<std::string>& args, std::size_t& i);

// A word that is no known option: an unknown option when it starts with
// '-', else the place, of which there is only one.
void takePlace(const std::string& word, std::string& place);

// "WxH" into width and height, each 1..32767, read by `number` (given the
// text and "the width" or "the height").
void parseSize(const std::string& size, const std::function<int(const std::string&, const std::string&)>& number,
               int& width, int& height);

// The fields between separators, as they stand: "a;;b;" is "a", "", "b", "".
std::vector<std::string> split(const std::string& text, char separator);

// The fields between separators without their outer blanks; a separator at
// the end closes the last field rather than opening an empty one, and no
// text has no fields.
std::vector<std::string> splitTrimmed(const std::string& text, char separator);

// The text without leading and trailing spaces and tabs.
std::string trim(const std::string& text);

// The key code of a one-character key name, none for any other name.
std::optional<std::int32_t> characterKey(const std::string& key);

// The float as "%.*g" prints it with the given significant digits.
std::string formatFloat(float value, int digits);

// Writes "vntprobe COMMAND: MESSAGE" to the error stream.
void reportError(const char* command, const std::exception& error);

// Parses, then runs. A parse error prints its message and the usage and
// answers 2; an error while running prints its message and answers 1, or
// `badValueCode` when it is a bad value of the command line found only
// then (std::invalid_argument).
template <class Parse, class Run>
int parseThenRun(const char* command, const char* usage, int badValueCode, Parse parse, Run run) {
    decltype(parse()) options;
    try {
        options = parse();
    } catch (const std::exception& e) {
        reportError(command, e);
        std::cerr << "usage: vntprobe " << usage << "\n";
        return 2;
    }
    try {
        return run(options);
    } catch (const std::invalid_argument& e) {
        reportError(command, e);
        return badValueCode;
    } catch (const std::exception& e) {
        reportError(command, e);
        return 1;
    }
}

}  // namespace VNT::Probe
