/*
 * Builds the text of a GtkSourceView language definition for Lua. The style list is written first,
 * and the contexts then refer to its entries by number, so a number used by a context must also be
 * in that list. Where several contexts match at the same place the earlier one wins, which makes
 * their order part of the rules. The keyword sets are read from the document during the call, so
 * changed sets need a new definition.
 */
#include "platform/editor/SourceViewLanguage.h"

#include <sstream>

namespace win {
namespace editor {

namespace {

// The words of a keyword set that can be keywords at all (letters, digits
// and "_", not starting with a digit); anything else in the set is left
// out rather than read as a pattern.
std::vector<std::string> usableWords(const std::string& set) {
    // The words go into the XML unescaped later, so this filter also keeps out characters such as
    // "<" and "&" that would break the file.
    std::vector<std::string> out;
    std::istringstream in(set);
    std::string word;
    while (in >> word) {
        // Reading with >> never yields an empty word, so word[0] exists.
        bool ok = !(word[0] >= '0' && word[0] <= '9');
        for (char c : word)
            ok = ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
        if (ok)
            out.push_back(word);
    }
    return out;
}

}  // namespace

const std::vector<int>& sourceViewLanguageStyles() {
    // The order here is only the order of declaration; which context wins is decided by the order
    // of the contexts in sourceViewLanguageXml.
    static const std::vector<int> styles = {kLuaComment,
                                            kLuaCommentLine,
                                            kLuaCommentDoc,
                                            kLuaNumber,
                                            kLuaWord,
                                            kLuaString,
                                            kLuaCharacter,
                                            kLuaLiteralString,
                                            kLuaPreprocessor,
                                            kLuaOperator,
                                            kLuaIdentifier,
                                            kLuaStringEol,
                                            13,
                                            14,
                                            15,
                                            16,
                                            17,
                                            18,
                                            19};
    return styles;
}

std::string sourceViewLanguageXml(const CodeDocument& doc) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<language id=\"" << kSourceViewLanguageId << "\" name=\"Lua\" version=\"2.0\">\n"
        << "  <metadata><property name=\"line-comment-start\">--</property></metadata>\n"
        << "  <styles>\n";
    for (int s : sourceViewLanguageStyles())
        out << "    <style id=\"style-" << s << "\" name=\"Style " << s << "\"/>\n";
    // The context carrying the language's own id is the one the library starts from. Inside it,
    // long comments and "---" come before "--", which would otherwise match their first two
    // characters. In the long brackets, \%{1@start} repeats the equals signs caught by the start,
    // so --[==[ ends at ]==]. A closed string is tried before an open one, and its pattern takes a
    // backslash together with the next character, so \" does not end it. For numbers, 1e-5 is one
    // match, but in 1-5 the minus is left to the operators.
    out << "  </styles>\n"
        << "  <definitions>\n"
        << "    <context id=\"" << kSourceViewLanguageId << "\" class=\"no-spell-check\">\n"
        << "      <include>\n"
        // A long bracket of any level closes only at the same level.
        << "        <context id=\"long-comment\" style-ref=\"style-1\">\n"
        << "          <start>--\\[(=*)\\[</start><end>\\]\\%{1@start}\\]</end>\n"
        << "        </context>\n"
        << "        <context id=\"doc-comment\" style-ref=\"style-3\" end-at-line-end=\"true\">"
           "<start>---</start></context>\n"
        << "        <context id=\"line-comment\" style-ref=\"style-2\" end-at-line-end=\"true\">"
           "<start>--</start></context>\n"
        << "        <context id=\"long-string\" style-ref=\"style-8\">\n"
        << "          <start>\\[(=*)\\[</start><end>\\]\\%{1@start}\\]</end>\n"
        << "        </context>\n"
        // A string closed on its line; one left open runs to the line's end.
        << "        <context id=\"string\" style-ref=\"style-6\"><match>\"(\\\\.|[^\"\\\\])*\"</match></context>\n"
        << "        <context id=\"character\" style-ref=\"style-7\"><match>'(\\\\.|[^'\\\\])*'</match></context>\n"
        << "        <context id=\"open-string\" style-ref=\"style-12\"><match>[\"'].*$</match></context>\n"
        << "        <context id=\"preprocessor\" style-ref=\"style-9\"><match>^#.*$</match></context>\n"
        // A number runs over letters, digits, dots and an exponent's sign.
        << "        <context id=\"number\" style-ref=\"style-4\">"
           "<match>(?&lt;![A-Za-z0-9_])(\\d|\\.\\d)([A-Za-z0-9_.]|(?&lt;=[eE])[+-])*</match></context>\n";
    // Keywords must come before the "name" context, whose pattern matches them too. A word in two
    // sets takes the style of the lower set.
    for (int set = 0; set < 8; ++set) {
        const std::vector<std::string> words = usableWords(doc.keywordSet(set));
        // An empty set, or one with no usable word, gets no context at all.
        if (words.empty())
            continue;
        // Set 1 gives 12 + 1 = 13 and set 7 gives 19, the last number in the style list.
        out << "        <context id=\"keywords-" << set << "\" style-ref=\"style-" << (set == 0 ? kLuaWord : 12 + set)
            << "\">\n";
        for (const std::string& w : words)
            out << "          <keyword>" << w << "</keyword>\n";
        out << "        </context>\n";
    }
    // Operators come last because "-", "." and "[" can also begin a comment, a number or a long
    // string. The characters "&", "<" and ">" are written as entities since the pattern sits
    // inside XML.
    out << "        <context id=\"name\" style-ref=\"style-11\"><match>[A-Za-z_][A-Za-z0-9_]*</match></context>\n"
        << "        <context id=\"operator\" style-ref=\"style-10\">"
           "<match>[!#$%&amp;()*+,\\-./:;&lt;=&gt;?@\\[\\\\\\]^`{|}~]</match></context>\n"
        << "      </include>\n"
        << "    </context>\n"
        << "  </definitions>\n"
        << "</language>\n";
    return out.str();
}

}  // namespace editor
}  // namespace win
