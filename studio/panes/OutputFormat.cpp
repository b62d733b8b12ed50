/*
 * Turns a message into one line of HTML for the output pane, and turns such HTML back into plain
 * text. formatOutputLine joins the time from outputTimeText to the message, which escapeOutputText
 * has reduced to printable ASCII. outputLineText goes the other way but folds white space, so it
 * does not always give back the exact message. The functions share no changing state.
 */
#include "studio/panes/OutputFormat.h"

#include "platform/com/Utf16.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace VNT {

namespace {

// The code point at text[i] and its length; an invalid sequence is its
// first byte alone.
std::uint32_t outputNextCodePoint(const std::string& text, std::size_t i, std::size_t* length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    *length = 1;
    int extra = 0;
    std::uint32_t cp = 0, min = 0;
    if (b < 0x80)
        return b;
    if ((b & 0xE0) == 0xC0) {
        extra = 1;
        cp = b & 0x1F;
        min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        cp = b & 0x0F;
        min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        cp = b & 0x07;
        min = 0x10000;
    } else {
        return b;
    }
    // A sequence cut off by the end of the text is invalid; the test also keeps byte() inside the
    // string.
    if (i + extra >= text.size())
        return b;
    for (int k = 1; k <= extra; ++k) {
        unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80)
            return b;
        // Each following byte adds six bits: C3 A9 starts with 3 and gives (3 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (c & 0x3F);
    }
    // min refuses overlong forms: C0 80 decodes to 0, below 0x80, so C0 comes back alone with
    // length 1.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
        return b;
    *length = std::size_t(extra) + 1;
    return cp;
}

// The character of the entity or reference `name` (between "&" and ";"),
// or false for one not known here.
bool entityCharacter(const std::string& name, std::uint32_t* cp) {
    // "nbsp" gives a plain space, so outputLineText folds it with its neighbours.
    static const struct {
        const char* name;
        std::uint32_t cp;
    } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}};
    for (const auto& e : kNamed)
        if (name == e.name) {
            *cp = e.cp;
            return true;
        }
    // Eight characters are enough for the longest reference escapeOutputText writes, "#x10FFFF".
    if (name.size() < 2 || name.size() > 8 || name[0] != '#')
        return false;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const char* digits = name.c_str() + (hex ? 2 : 1);
    char* end = nullptr;
    const unsigned long value = std::strtoul(digits, &end, hex ? 16 : 10);
    // The test of *digits refuses a bare "#x", and that of *end refuses leftovers such as the "a"
    // in "#12a".
    if (!*digits || *end || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000))
        return false;
    *cp = static_cast<std::uint32_t>(value);
    return true;
}

}  // namespace

std::string outputLineText(const std::string& html) {
    std::string shown;
    for (std::size_t i = 0; i < html.size();) {
        if (html[i] == '<') {
            const std::size_t close = html.find('>', i);
            if (close != std::string::npos) {
                i = close + 1;
                continue;
            }
        }
        std::uint32_t cp = 0;
        // An unknown name keeps only its "&" and moves on one byte, so in "a & b &lt;" the second
        // "&" is still decoded. Decoded characters go straight to shown and are never taken for
        // the start of a tag.
        const std::size_t semicolon = html[i] == '&' ? html.find(';', i) : std::string::npos;
        if (semicolon != std::string::npos && entityCharacter(html.substr(i + 1, semicolon - i - 1), &cp)) {
            win::AppendUtf8(shown, static_cast<char32_t>(cp));
            i = semicolon + 1;
            continue;
        }
        shown += html[i++];
    }
    // The newline that ends a line's time and the space after it become one space here. At most
    // one space can stand at the end, so a single pop_back is enough.
    std::string text;
    for (char c : shown) {
        const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r';
        if (!space)
            text += c;
        else if (!text.empty() && text.back() != ' ')
            text += ' ';
    }
    if (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string escapeOutputText(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        std::uint32_t cp = outputNextCodePoint(text, i, &length);
        i += length;
        if (cp == '&') {
            out += "&amp;";
        } else if (cp == '<') {
            out += "&lt;";
        } else if (cp == '>') {
            out += "&gt;";
        } else if (cp >= 32 && cp <= 126) {
            out += char(cp);
        } else {
            char buf[16];
            // The longest result, "&#x10FFFF;", has 10 characters and fits buf; a newline becomes
            // "&#x000A;".
            std::snprintf(buf, sizeof buf, cp > 0xFFFF ? "&#x%06X;" : "&#x%04X;", unsigned(cp));
            out += buf;
        }
    }
    return out;
}

std::string outputTimeText(std::int64_t secondsSince1970) {
    std::time_t t = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
    char buf[64] = {};
    // localtime_r fills local, not a buffer that threads share. %e pads a one-digit day with a
    // space, which keeps the width fixed.
    if (!localtime_r(&t, &local) || !std::strftime(buf, sizeof buf, "%a %b %e %H:%M:%S %Y\n", &local))
        return std::string();
    return buf;
}

std::string formatOutputLine(const StandardOutMessage& message) {
    const int type = static_cast<int>(message.type);
    std::string line;
    if (type != 0 && message.time != 0)
        line = outputTimeText(message.time) + " - ";
    const std::string text = escapeOutputText(message.message);
    switch (type) {
    case 0: return line + text;
    case 1: return line + "<FONT color=\"blue\">" + text + "</FONT>";
    case 2: return line + "<STRONG><FONT color=\"orange\">" + text + "</FONT>";
    case 3: return line + "<STRONG><FONT color=\"red\">" + text + "</FONT>";
    // An unknown type drops the text and leaves at most the time prefix.
    default: return line;
    }
}

}  // namespace VNT
