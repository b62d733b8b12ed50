/*
 * Builds the usage text from the switch table on first request and keeps it for the life of the
 * process. Synopsis lines, description and switch help all pass through one wrapping function,
 * which holds the column limit and the hanging indent. The synopsis and the help each walk the
 * whole table in its order and skip Hidden entries, so a new table entry shows up in both without
 * a change here.
 */
#include "studio/frame/ProgramUsage.h"

#include "studio/frame/ProgramSwitchTable.h"

#include <string>

namespace VNT {

namespace {

constexpr std::size_t kWidth = 80;
// Where the help of a switch starts in its line.
constexpr std::size_t kHelpColumn = 20;

const char kProgramText[] =
    "Opens the studio on the X display with PLACE (or an empty place), serves PLACE to players, joins the game "
    "of a server or plays PLACE alone. A switch written with one '-' may also start with '/', in any case; the "
    "others are written as shown. An argument that starts with '/' and names no switch is a place (an absolute "
    "path). SIGINT and SIGTERM close the program in order.";

// `text` cut into lines of at most kWidth columns at blanks, the first
// after `first`, the others after `indent` blanks.
std::string wrapped(const std::string& first, std::size_t indent, const std::string& text) {
    std::string out = first;
    const std::size_t lastBreak = first.rfind('\n');
    // `first` may hold a line break of its own, as the help of a long switch does, so only what
    // follows its last newline counts towards the column.
    std::size_t column = lastBreak == std::string::npos ? first.size() : first.size() - lastBreak - 1;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        // At the indent nothing stands on the line yet, so the word needs no blank. A word too
        // long for any line is put here whole rather than cut.
        const bool lineStart = column == indent;
        // The 1 is the blank before the word: at column 70 a word of 9 letters ends at 80 and
        // stays, one of 10 moves to the next line.
        if (!lineStart && column + 1 + word.size() > kWidth) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (!lineStart) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        start = end + 1;
    }
    return out + "\n";
}

std::string written(const SwitchEntry& entry) {
    std::string text = entry.name;
    // An entry without a name is written as its value alone, with no blank in front.
    if (entry.value)
        text += (text.empty() ? "" : " ") + std::string(entry.value);
    return text;
}

// One synopsis line: "vantor" and the line's switches as the table shows them.
std::string synopsisLine(SwitchLine line) {
    std::size_t count = 0;
    const SwitchEntry* table = programSwitchTable(&count);
    std::string items;
    bool alternative = false;
    for (std::size_t i = 0; i < count; ++i) {
        const SwitchEntry& entry = table[i];
        if (entry.line != line || entry.shown == SwitchShown::Hidden)
            continue;
        std::string item = written(entry);
        switch (entry.shown) {
        case SwitchShown::Needed: break;
        case SwitchShown::Optional: item = "[" + item + "]"; break;
        case SwitchShown::Repeated: item = "[" + item + "]..."; break;
        // The first alternative stands bare and later ones get the bar, so three of them read "A |
        // B | C".
        case SwitchShown::Alternative:
            if (alternative)
                item = "| " + item;
            alternative = true;
            break;
        case SwitchShown::Hidden: break;
        }
        items += (items.empty() ? "" : " ") + item;
    }
    return items;
}

std::string usageText() {
    const SwitchLine lines[] = {SwitchLine::Studio, SwitchLine::Server,  SwitchLine::Join,
                                SwitchLine::Play,   SwitchLine::Service, SwitchLine::Info};
    std::string text;
    for (SwitchLine line : lines) {
        // Both leads are 14 characters long, which lines up the synopsis lines and their
        // continuations.
        const std::string lead = text.empty() ? "usage: vantor " : "       vantor ";
        text += wrapped(lead, lead.size(), synopsisLine(line));
    }
    text += wrapped("", 0, kProgramText);
    std::size_t count = 0;
    const SwitchEntry* table = programSwitchTable(&count);
    for (std::size_t i = 0; i < count; ++i) {
        const SwitchEntry& entry = table[i];
        if (entry.shown == SwitchShown::Hidden)
            continue;
        std::string lead = "  " + written(entry);
        // At least two blanks must part switch and help: a lead of 12 characters gets 8 blanks,
        // one of 19 sends its help to the next line.
        lead += lead.size() + 2 <= kHelpColumn ? std::string(kHelpColumn - lead.size(), ' ')
                                               : "\n" + std::string(kHelpColumn, ' ');
        text += wrapped(lead, kHelpColumn, entry.help);
    }
    return text;
}

}  // namespace

const char* programUsage() {
    // The returned pointer points into this static string, so callers neither free it nor see it
    // change.
    static const std::string text = usageText();
    return text.c_str();
}

}  // namespace VNT
