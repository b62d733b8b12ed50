/*
 * Turns UTF-8 text into a tree of XmlNode objects and writes such a tree back as text. Loading
 * reads or takes the text, drops a leading byte order mark, and lets a Parser build a fresh
 * document node in one forward pass; that tree replaces the current one only if the whole parse
 * succeeds. Saving runs writeNode over each top-level node and joins the results in memory before
 * a file is touched. Both directions keep their own stack of nodes instead of recursing, so depth
 * of nesting costs heap memory and not call stack.
 */
#include "platform/xml/XmlDocument.h"

#include "platform/com/Utf16.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/RegularFile.h"

#include <cstdio>
#include <sstream>
#include <unordered_set>
#include <utility>

namespace win {

namespace {

// Works on single bytes: each byte from 0x80 up counts as a name character, so a multi-byte UTF-8
// name passes without being decoded. The parameter must be unsigned char, because a plain char may
// be signed and would then never reach 0x80.
bool isNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}
bool isNameChar(unsigned char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A single-use parser: `at` is the one cursor, moved only forward by every reader, and it never
// passes the end of the text. The readers return false after setting an error, except readName,
// whose callers supply the message. The text is held by reference and must outlive the parser.
class Parser {
public:
    explicit Parser(const std::string& text) : s(text) {}

    // Fills doc, which must arrive empty, since an element already in it would count as the root.
    // On failure doc keeps what was built so far, so the caller has to discard it.
    bool parse(XmlNode& doc, std::string& error) {
        // The open elements from the document node down; the last one receives new nodes. A size
        // of 1 means the cursor is outside the root element. The raw pointers stay good because
        // each node is held by its own unique_ptr, so growth of a child list does not move it.
        std::vector<XmlNode*> open{&doc};
        while (at < s.size()) {
            XmlNode* current = open.back();
            if (s[at] != '<') {
                std::string text;
                if (!readText(text, error))
                    return false;
                if (open.size() == 1) {
                    for (char c : text)
                        if (!isSpace(c))
                            return fail(error, "text outside the root element");
                    continue;  // white space between top-level nodes is not kept
                }
                current->appendChild(std::make_unique<XmlNode>(XmlNodeType::Text, "#text", std::move(text)));
                continue;
            }
            if (starts("<?")) {
                if (!readInstruction(*current, error))
                    return false;
            } else if (starts("<!--")) {
                // The search starts after the four opening characters, so "<!-->" cannot serve as
                // its own end. With "<!--a-->" at 0 the end is found at 5, and the value is the 1
                // character from 4.
                const std::size_t end = s.find("-->", at + 4);
                if (end == std::string::npos)
                    return fail(error, "unterminated comment");
                current->appendChild(
                    std::make_unique<XmlNode>(XmlNodeType::Comment, "#comment", s.substr(at + 4, end - at - 4)));
                at = end + 3;
            } else if (starts("<![CDATA[")) {
                if (open.size() == 1)
                    return fail(error, "character data outside the root element");
                const std::size_t end = s.find("]]>", at + 9);
                if (end == std::string::npos)
                    return fail(error, "unterminated character data");
                // The content is taken literally, with no references resolved. It becomes a text
                // node of its own, not merged with its neighbours: "a<![CDATA[b]]>c" gives three
                // text nodes, and a later save writes them as ordinary escaped text.
                current->appendChild(
                    std::make_unique<XmlNode>(XmlNodeType::Text, "#text", s.substr(at + 9, end - at - 9)));
                at = end + 3;
            } else if (starts("<!")) {
                // Must come after the comment and character data branches, whose openings also
                // begin with "<!".
                return fail(error, "document type declarations are not accepted");
            } else if (starts("</")) {
                at += 2;
                std::string name;
                if (!readName(name))
                    return fail(error, "bad closing tag");
                skipSpace();
                // The name must equal that of the innermost open element, so "<a><b></a>" fails at
                // "</a>" while b is still open. White space is accepted between the name and '>'.
                if (open.size() == 1 || name != current->name() || at >= s.size() || s[at] != '>')
                    return fail(error, "mismatched closing tag </" + name + ">");
                ++at;
                open.pop_back();
            } else {
                // Asked before the new element is attached; comments and instructions at the top
                // level do not count, so they may stand before or after the root.
                if (open.size() == 1 && doc.childElement("*", 0))
                    return fail(error, "a second root element");
                ++at;
                std::string name;
                if (!readName(name))
                    return fail(error, "bad element name");
                auto element = std::make_unique<XmlNode>(XmlNodeType::Element, name);
                bool empty = false;
                if (!readAttributes(*element, empty, error))
                    return false;
                // Attached before its content is read, so that children can be added through the
                // returned pointer. An element that ended in "/>" is complete here and is never
                // opened.
                XmlNode* added = current->appendChild(std::move(element));
                if (!empty) {
                    // The stack also holds the document node, so its size here equals the level of
                    // the new element: the root sees 1, level 256 still passes, and opening one at
                    // level 257 fails.
                    if (open.size() > XmlDocument::kMaxDepth)
                        return fail(error, "elements nest too deeply");
                    open.push_back(added);
                }
            }
        }
        if (open.size() != 1)
            return fail(error, "unclosed element <" + open.back()->name() + ">");
        if (!doc.childElement("*", 0))
            return fail(error, "no root element");
        return true;
    }

private:
    // Near the end of the text compare sees a shorter piece, which is unequal to the prefix, so no
    // length check is needed. It does require `at` to be no greater than the size, or compare
    // throws.
    bool starts(const char* prefix) const { return s.compare(at, std::char_traits<char>::length(prefix), prefix) == 0; }
    void skipSpace() {
        while (at < s.size() && isSpace(s[at]))
            ++at;
    }
    // Returns false in all cases, so a caller can set the message and leave in one statement.
    static bool fail(std::string& error, const std::string& why) {
        error = why;
        return false;
    }

    // Leaves both the cursor and name unchanged when no name starts here. Otherwise it takes the
    // longest run of name characters and stops on the first other one.
    bool readName(std::string& name) {
        const std::size_t start = at;
        if (at >= s.size() || !isNameStart(static_cast<unsigned char>(s[at])))
            return false;
        while (at < s.size() && isNameChar(static_cast<unsigned char>(s[at])))
            ++at;
        name = s.substr(start, at - start);
        return true;
    }

    // Appends the referenced character(s) of an entity starting at '&'.
    bool readReference(std::string& out, std::string& error) {
        // The distance limit allows at most 11 characters between '&' and ';', so a stray '&' does
        // not pull a long stretch of text into the error message. The longest plain form of the
        // highest code point, "&#x10FFFF;", has a distance of 9.
        const std::size_t end = s.find(';', at);
        if (end == std::string::npos || end - at > 12)
            return fail(error, "bad entity reference");
        const std::string ref = s.substr(at + 1, end - at - 1);
        at = end + 1;
        if (ref == "lt")
            out += '<';
        else if (ref == "gt")
            out += '>';
        else if (ref == "amp")
            out += '&';
        else if (ref == "quot")
            out += '"';
        else if (ref == "apos")
            out += '\'';
        else if (ref.size() >= 2 && ref[0] == '#') {
            // Only a lower case 'x' marks hexadecimal. For "&#x41;" ref is "#x41", digits is "41",
            // and code goes 4, then 4 * 16 + 1 = 65, which is 'A'.
            const bool hex = ref[1] == 'x';
            const std::string digits = ref.substr(hex ? 2 : 1);
            if (digits.empty())
                return fail(error, "bad character reference");
            unsigned long code = 0;
            for (char c : digits) {
                int d;
                if (c >= '0' && c <= '9')
                    d = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    d = c - 'A' + 10;
                else
                    return fail(error, "bad character reference");
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(d);
                // Checked after every digit, which keeps the product small: the largest value
                // before a rejection is 0x10FFFF * 16 + 15, which fits in 32 bits.
                if (code > 0x10FFFF)
                    return fail(error, "bad character reference");
            }
            // Zero and the surrogate range are not characters that XML text may contain, and a
            // surrogate has no valid UTF-8 form.
            if (code == 0 || (code >= 0xD800 && code <= 0xDFFF))
                return fail(error, "bad character reference");
            AppendUtf8(out, static_cast<char32_t>(code));
        } else {
            return fail(error, "unknown entity &" + ref + ";");
        }
        return true;
    }

    // Gathers plain characters and resolved references into one string, so "a&lt;b" yields a
    // single text "a<b". It stops at a literal '<' or at the end of the text; a '<' that came from
    // a reference does not stop it.
    bool readText(std::string& text, std::string& error) {
        while (at < s.size() && s[at] != '<') {
            if (s[at] == '&') {
                if (!readReference(text, error))
                    return false;
            } else {
                text += s[at++];
            }
        }
        return true;
    }

    // The XML declaration takes this path too and is kept as an ordinary instruction: `<?xml
    // version="1.0"?>` gives the target "xml" and the data `version="1.0"`. Its encoding is not
    // acted on.
    bool readInstruction(XmlNode& parent, std::string& error) {
        at += 2;
        std::string target;
        if (!readName(target))
            return fail(error, "bad processing instruction");
        const std::size_t end = s.find("?>", at);
        if (end == std::string::npos)
            return fail(error, "unterminated processing instruction");
        // Skips the white space between target and data but never passes the end mark, so "<?x ?>"
        // gets empty data. White space at the end of the data is kept.
        std::size_t dataStart = at;
        while (dataStart < end && isSpace(s[dataStart]))
            ++dataStart;
        parent.appendChild(std::make_unique<XmlNode>(XmlNodeType::ProcessingInstruction, target,
                                                     s.substr(dataStart, end - dataStart)));
        at = end + 2;
        return true;
    }

    // Reads up to and including the '>' or "/>" of an opening tag. It sets empty only for "/>", so
    // the caller must pass it in as false.
    bool readAttributes(XmlNode& element, bool& empty, std::string& error) {
        // The names read so far: a tag of many attributes is checked for a
        // repeat in time proportional to their number.
        std::unordered_set<std::string> names;
        for (;;) {
            // Remembers where the last name or value ended. If skipSpace did not move and the tag
            // does not end here, two parts touch, as in `a="1"b="2"`, and the tag is refused.
            const std::size_t before = at;
            skipSpace();
            if (at >= s.size())
                return fail(error, "unterminated tag <" + element.name() + ">");
            if (s[at] == '>') {
                ++at;
                return true;
            }
            if (starts("/>")) {
                at += 2;
                empty = true;
                return true;
            }
            if (at == before)
                return fail(error, "attributes must be separated by white space");
            std::string name;
            if (!readName(name))
                return fail(error, "bad attribute name");
            skipSpace();
            if (at >= s.size() || s[at] != '=')
                return fail(error, "attribute without a value");
            ++at;
            skipSpace();
            if (at >= s.size() || (s[at] != '"' && s[at] != '\''))
                return fail(error, "attribute value without quotes");
            const char quote = s[at++];
            std::string value;
            // Only the quote that opened the value ends it, so the other kind may appear inside
            // unescaped.
            while (at < s.size() && s[at] != quote) {
                if (s[at] == '<')
                    return fail(error, "'<' in an attribute value");
                if (s[at] == '&') {
                    // A referenced character goes straight into the value and misses the white
                    // space rule below, so "&#10;" stays a line feed while a raw line feed becomes
                    // a space.
                    if (!readReference(value, error))
                        return false;
                    continue;
                }
                // White space in a value reads as a space.
                value += (s[at] == '\t' || s[at] == '\n' || s[at] == '\r') ? ' ' : s[at];
                ++at;
            }
            if (at >= s.size())
                return fail(error, "unterminated attribute value");
            ++at;
            // This check is what allows appendAttribute to be used, which does not look for an
            // existing name itself.
            if (!names.insert(name).second)
                return fail(error, "attribute " + name + " given twice");
            element.appendAttribute(name, value);
        }
    }

    const std::string& s;
    std::size_t at = 0;
};

// The attribute flag adds escapes for the quote, line feed and tab: the parser would end the value
// at a raw quote and read raw white space as spaces. Text keeps these three as they are.
void escapeText(std::string& out, const std::string& text, bool attribute) {
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\r': out += "&#13;"; break;
        case '"': out += attribute ? "&quot;" : "\""; break;
        case '\n': out += attribute ? "&#10;" : "\n"; break;
        case '\t': out += attribute ? "&#9;" : "\t"; break;
        default: out += c;
        }
    }
}

void writeNode(std::string& out, const XmlNode& top) {
    // Iterative: a closing tag is pending for each element whose children
    // are being written.
    struct Step {
        const XmlNode* node;
        bool close;
    };
    // The last step pushed is written first, so work is pushed in reverse. For "<a><b/><c/></a>",
    // handling a pushes its closing tag, then c, then b; they come off as b, c and "</a>".
    std::vector<Step> pending{{&top, false}};
    while (!pending.empty()) {
        const Step step = pending.back();
        pending.pop_back();
        const XmlNode& node = *step.node;
        if (step.close) {
            out += "</" + node.name() + ">";
            continue;
        }
        switch (node.type()) {
        case XmlNodeType::Text: escapeText(out, node.value(), false); break;
        case XmlNodeType::Comment: out += "<!--" + node.value() + "-->"; break;
        case XmlNodeType::ProcessingInstruction:
            out += "<?" + node.name();
            // The separating space is written only when there is data, so an instruction without
            // any comes out as "<?x?>".
            if (!node.value().empty())
                out += " " + node.value();
            out += "?>";
            break;
        case XmlNodeType::Element:
            out += "<" + node.name();
            for (const auto& a : node.attributes()) {
                out += " " + a->name() + "=\"";
                escapeText(out, a->value(), true);
                out += "\"";
            }
            if (node.children().empty()) {
                out += "/>";
                break;
            }
            out += ">";
            // The closing tag goes on the stack before the children, so it comes off after all of
            // them and everything below them.
            pending.push_back({&node, true});
            for (auto it = node.children().rbegin(); it != node.children().rend(); ++it)
                pending.push_back({it->get(), false});
            break;
        default: break;
        }
    }
}

}  // namespace

XmlDocument::XmlDocument() : document(std::make_unique<XmlNode>(XmlNodeType::Document, "#document")) {}

std::unique_ptr<XmlNode> XmlDocument::createElement(const std::string& name) const {
    return std::make_unique<XmlNode>(XmlNodeType::Element, name);
}

std::unique_ptr<XmlNode> XmlDocument::createText(const std::string& text) const {
    return std::make_unique<XmlNode>(XmlNodeType::Text, "#text", text);
}

std::unique_ptr<XmlNode> XmlDocument::createProcessingInstruction(const std::string& target,
                                                                  const std::string& data) const {
    return std::make_unique<XmlNode>(XmlNodeType::ProcessingInstruction, target, data);
}

bool XmlDocument::isValidName(const std::string& name) {
    if (name.empty() || !isNameStart(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name)
        if (!isNameChar(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// On success error is left untouched, so callers must test the result and not the message. Success
// also destroys the previous tree, so node pointers obtained earlier must not be used afterwards.
bool XmlDocument::loadText(const std::string& text, std::string* error) {
    std::string why;
    if (text.size() > kMaxText) {
        if (error)
            *error = "document larger than 64 MiB";
        return false;
    }
    std::size_t start = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        start = 3;  // a UTF-8 byte order mark
    // The parser refers to this copy, so it has to stay in scope until parse returns.
    const std::string body = text.substr(start);
    auto fresh = std::make_unique<XmlNode>(XmlNodeType::Document, "#document");
    Parser parser(body);
    if (!parser.parse(*fresh, why)) {
        if (error)
            *error = why;
        return false;
    }
    document = std::move(fresh);
    return true;
}

// Failures to get at the file and failures to parse it share the one error string; parse messages
// do not name the path.
bool XmlDocument::load(const std::string& path, std::string* error) {
    // Anything but a regular file at the path is not opened for reading (a
    // FIFO is never waited on).
    std::string text;
    const win::RegularFileRead read = win::ReadRegularFile(path, kMaxText, &text);
    if (read == win::RegularFileRead::Missing || read == win::RegularFileRead::NotRegular) {
        if (error)
            *error = "cannot open " + path;
        return false;
    }
    if (read != win::RegularFileRead::Read) {
        if (error)
            *error = "cannot read " + path;
        return false;
    }
    return loadText(text, error);
}

std::string XmlDocument::saveText() const {
    std::string out;
    for (const auto& node : document->children()) {
        writeNode(out, *node);
        // These line ends do not come back as nodes on loading, because the parser drops white
        // space between top-level nodes. Nothing is added inside an element, where it would become
        // text.
        out += "\r\n";
    }
    return out;
}

// The whole text is built first and handed over in one piece.
bool XmlDocument::save(const std::string& path, std::string* error) const {
    return WriteFileAtomically(path, saveText(), error);
}

}  // namespace win
