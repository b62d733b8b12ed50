// The re-indentation pass over a saved layout file: every tag starts a
// line, indented by one tab per level of nesting; a closing tag that
// directly follows text stays on the text's line. Runs of line breaks and
// tabs before tags are dropped, so formatting twice changes nothing.
#include "toolkit/common/persist/PropExchangeXMLNode.h"

#include "platform/win/AtomicFile.h"

#include <fstream>
#include <iterator>

namespace VNT {

namespace {

bool isBreakOrTab(char c) { return c == '\r' || c == '\n' || c == '\t'; }

void newLine(std::string& out, int level) {
    out += "\r\n";
    for (int i = 0; i < level; ++i)
        out += '\t';
}

}  // namespace

std::string CSTKPropExchangeXMLNode::FormatText(const std::string& text) {
    if (text.size() < 3)
        return text;
    std::size_t end = text.size();
    if (text[end - 2] == '\r')
        end -= 2;  // the final line break is written again at the end
    std::string out;
    out.reserve(end + end / 4);
    int level = 1;
    std::size_t run = 0;
    std::size_t pending = 0;
    for (std::size_t i = 2; i < end; ++i) {
        const char c = text[i];
        const char p = text[i - 1];
        if (c == '>' && (p == '/' || p == '?')) {
            --level;
        } else if (c == '<' && i + 1 < end && text[i + 1] == '/') {
            --level;
            if (i >= run + 1 && text[i - run - 1] == '>') {
                out.append(text, pending, i - run - pending);
                newLine(out, level);
                pending = i;
            }
        } else if (c == '<') {
            out.append(text, pending, i - run - pending);
            newLine(out, level);
            ++level;
            pending = i;
        }
        run = isBreakOrTab(c) ? run + 1 : 0;
    }
    out.append(text, pending, end - pending);
    out += "\r\n";
    return out;
}

bool CSTKPropExchangeXMLNode::FormatFile(const char* fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    in.close();
    if (text.size() < 3)
        return true;
    return win::WriteFileAtomically(fileName, FormatText(text));
}

}  // namespace VNT
