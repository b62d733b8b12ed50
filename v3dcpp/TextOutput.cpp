/*
 * Builds indented, optionally wrapped text in memory. Formatted output passes through printf,
 * which converts newlines if asked and hands the text to writeWrapped; that and writeNewline add
 * characters through indentAppend. indentAppend keeps the column, the line start and the
 * open-quote state, and the wrapping code relies on these three matching the buffer, so text it
 * removes must be undone there as well.
 */
#include "V3D/TextOutput.h"

#include "V3D/System.h"

#include <algorithm>
#include <cstdarg>

namespace V3D {

std::string escapeString(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\0': out += "\\0"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        default: out += c; break;
        }
    }
    return out;
}

TextOutput::TextOutput(const Settings& settings) { setSettings(settings); }

void TextOutput::setSettings(const Settings& settings) {
    option = settings;
    updateIndent();
    newline = option.newlineStyle == 0 ? "\r\n" : "\n";
}

void TextOutput::updateIndent() {
    // Level 30 with width 4 would be 120 spaces; with 80 columns it is held at 79, leaving room
    // for one character. A negative level gives 0.
    indentSpaces = std::max(0, std::min(indentLevel * option.indentWidth, option.columnCount - 1));
}

void TextOutput::pushIndent() {
    ++indentLevel;
    updateIndent();
}

void TextOutput::popIndent() {
    // The level itself may fall below zero, so a later push only cancels the extra pop.
    --indentLevel;
    updateIndent();
}

void TextOutput::indentAppend(char c) {
    // Indentation waits for the first character of a line, so a popIndent after a newline still
    // affects that line.
    if (startingNewLine) {
        for (int i = 0; i < indentSpaces; ++i)
            data.append(' ');
        startingNewLine = false;
        currentColumn = indentSpaces;
    }
    data.append(c);
    if (c != '\r')
        ++currentColumn;
    if (c == '"')
        inDQuote = !inDQuote;
    startingNewLine = c == '\n';
    if (startingNewLine)
        currentColumn = 0;
}

void TextOutput::convertNewlines(const std::string& in, std::string& out) const {
    out.clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\n') {
            out += newline;
        } else if (in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n') {
            out += newline;
            ++i;
        } else {
            out += in[i];
        }
    }
}

void TextOutput::writeWrapped(const std::string& s) {
    const int length = static_cast<int>(s.size());
    if (option.wrapMode == 0 || currentColumn + length <= option.columnCount) {
        for (char c : s)
            indentAppend(c);
        return;
    }

    const int limit = option.columnCount - indentSpaces;
    for (int i = 0; i < length; ++i) {
        indentAppend(s[i]);
        // Keeps the pair together, so that no break can fall between its two characters.
        if (s[i] == '\r' && i + 1 < length && s[i + 1] == '\n')
            indentAppend(s[++i]);
        // A line may reach the limit; only a character past it breaks.
        if (currentColumn <= limit)
            continue;

        // Look back along the current line for a blank to break at, skipping
        // blanks inside double quotes unless those may break. Every quote
        // passed, the last character included, flips whether a blank may
        // break.
        bool breakAllowed = option.wrapInsideQuotes || !inDQuote;
        // Limits the search to the text after the indentation, so it does not reach back into the
        // previous line.
        const int span = currentColumn - indentSpaces;
        int j = data.size() - 1;
        int steps = 0;
        bool found = false;
        while (steps < span && j >= 0) {
            if (breakAllowed && data[j] == ' ') {
                found = true;
                break;
            }
            if (data[j] == '"' && !option.wrapInsideQuotes)
                breakAllowed = !breakAllowed;
            --j;
            ++steps;
        }

        if (!found) {
            // Mode 2 cuts inside a word; in other modes the word runs on past the limit.
            if (option.wrapMode == 2) {
                // Move the character that crossed the limit to a new line.
                if (data[data.size() - 1] == '"')
                    inDQuote = !inDQuote;
                // A removed quote has just been flipped back, because indentAppend flips the state
                // again when it writes the character anew.
                data.resize(data.size() - 1, false);
                writeNewline();
                indentAppend(s[i]);
            }
            continue;
        }

        // Drop the run of blanks before the break; when the span runs out in
        // it, the blank reached stays.
        int e = j;
        while (e >= 0 && data[e] == ' ' && steps < span) {
            --e;
            ++steps;
        }
        const int last = data.size() - 1;
        // The crossing character is itself the blank, so nothing moves down, and the blanks that
        // follow it are dropped too.
        if (j == last) {
            data.resize(e + 1, false);
            writeNewline();
            while (i + 1 < length && s[i + 1] == ' ')
                ++i;
        } else {
            // Copied before the resize cuts it off. With 10 columns and no indentation, "hello
            // worlds" crosses at the 'd': "world" is taken, "hello" stays, and "world" is written
            // on the new line, where the 's' joins it.
            const std::string taken(data.getCArray() + j + 1, static_cast<std::size_t>(last - j));
            for (char c : taken)
                if (c == '"')
                    inDQuote = !inDQuote;
            data.resize(e + 1, false);
            writeNewline();
            for (char c : taken)
                indentAppend(c);
        }
    }
}

void TextOutput::printf(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const std::string text = vformatAndEnd(fmt, args);
    // Conversion precedes wrapping, so the columns are counted on the line ends that are really
    // written.
    if (option.convertNewlines) {
        std::string converted;
        convertNewlines(text, converted);
        writeWrapped(converted);
    } else {
        writeWrapped(text);
    }
}

void TextOutput::writeSymbols(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                              const std::string& e, const std::string& f) {
    for (const std::string* symbol : {&a, &b, &c, &d, &e, &f})
        if (!symbol->empty())
            printf("%s ", symbol->c_str());
}

// Escaping keeps line breaks in the text from splitting the output line, and the surrounding
// quotes tell the wrapping code not to break inside unless the settings allow it.
void TextOutput::writeString(const std::string& text) { printf("\"%s\"", escapeString(text).c_str()); }

void TextOutput::writeNumber(int n) { printf("%d ", n); }

void TextOutput::writeNewline() {
    for (const char* c = newline; *c != '\0'; ++c)
        indentAppend(*c);
}

void TextOutput::commitString(std::string& out) const {
    // The array pointer can be null, which assign must not be given, so an empty literal stands in
    // for it.
    out.assign(data.getCArray() == nullptr ? "" : data.getCArray(), static_cast<std::size_t>(data.size()));
}

}  // namespace V3D
