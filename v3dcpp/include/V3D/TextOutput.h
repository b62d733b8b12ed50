// Formatted text built in memory: symbols, quoted strings and numbers
// separated by blanks, indentation by levels, a chosen newline style and word
// wrapping at a column limit that respects double-quoted text.
#pragma once

#include "V3D/Array.h"

#include <string>

namespace V3D {

// Copies the text, writing the zero byte, tab, line feed, carriage return
// and backslash as two-character escapes.
std::string escapeString(const std::string& text);

class TextOutput {
public:
    struct Settings {
        // 0 no wrapping; 1 wrap at blanks only; 2 also break a word when the
        // line holds no blank.
        int wrapMode = 1;
        // Whether a blank inside double quotes may serve as a break.
        bool wrapInsideQuotes = false;
        int columnCount = 80;
        // Blanks per indent level.
        int indentWidth = 4;
        // 0 gives "\r\n", anything else "\n".
        int newlineStyle = 0;
        // Whether line ends inside written text become the newline text.
        bool convertNewlines = true;
    };

    explicit TextOutput(const Settings& settings);

    void setSettings(const Settings& settings);
    void pushIndent();
    void popIndent();

    void printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // Each non-empty text is written followed by one blank.
    void writeSymbols(const std::string& a, const std::string& b = "", const std::string& c = "",
                      const std::string& d = "", const std::string& e = "", const std::string& f = "");
    // The escaped text in double quotes, no blank after.
    void writeString(const std::string& text);
    // The number followed by one blank.
    void writeNumber(int n);
    void writeNewline();

    // Sets `out` to the text so far; the text stays.
    void commitString(std::string& out) const;

private:
    void indentAppend(char c);
    void convertNewlines(const std::string& in, std::string& out) const;
    void writeWrapped(const std::string& s);
    void updateIndent();

    bool startingNewLine = true;
    int currentColumn = 0;
    bool inDQuote = false;
    Array<char> data;
    Settings option;
    int indentLevel = 0;
    int indentSpaces = 0;
    const char* newline = "\r\n";
};

}  // namespace V3D
