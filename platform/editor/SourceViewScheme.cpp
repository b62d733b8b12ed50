#include "platform/editor/SourceViewScheme.h"

#include <cstdio>
#include <sstream>

namespace win {
namespace editor {

namespace {

// The scheme styles made from editor styles, in the order written.
const char* const kSchemeStyles[] = {
    "text",        "def:comment",  "lua:comment",  "def:string",  "lua:string", "lua:escape", "def:special-char",
    "def:keyword", "lua:keyword",  "lua:label",    "lua:reserved", "lua:boolean", "lua:nil-value", "lua:function",
    "def:number",  "def:operator", "def:preprocessor",
};

bool inKeywordSet(CodeDocument& doc, int set, const std::string& word) {
    const std::string padded = " " + doc.keywordSet(set) + " ";
    return padded.find(" " + word + " ") != std::string::npos;
}

}  // namespace

int editorStyleOfSchemeStyle(CodeDocument& doc, const std::string& s) {
    if (s == "text")
        return 32;
    if (s == "def:comment" || s == "lua:comment")
        return kLuaCommentLine;
    if (s == "def:string" || s == "lua:string" || s == "lua:escape" || s == "def:special-char")
        return kLuaString;
    if (s == "def:keyword" || s == "lua:keyword" || s == "lua:label" || s == "lua:reserved")
        return kLuaWord;
    if (s == "lua:boolean")
        return inKeywordSet(doc, 0, "true") || inKeywordSet(doc, 0, "false") ? kLuaWord : kLuaIdentifier;
    if (s == "lua:nil-value")
        return inKeywordSet(doc, 0, "nil") ? kLuaWord : kLuaIdentifier;
    // The language's library functions are the second keyword set's
    // colour when the caller gave one; plain names otherwise.
    if (s == "lua:function")
        return doc.keywordSet(1).empty() ? kLuaIdentifier : 13;
    if (s == "def:number")
        return kLuaNumber;
    if (s == "def:operator")
        return kLuaOperator;
    if (s == "def:preprocessor")
        return kLuaPreprocessor;
    return -1;
}

std::string schemeColour(std::uint32_t colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<unsigned>(colour & 0xFF),
                  static_cast<unsigned>((colour >> 8) & 0xFF), static_cast<unsigned>((colour >> 16) & 0xFF));
    return text;
}

std::string sourceViewSchemeXml(CodeDocument& doc, const std::string& id) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<style-scheme id=\"" << id << "\" name=\"" << id << "\" version=\"1.0\">\n";
    const StyleDefinition& base = doc.style(32);
    for (const char* name : kSchemeStyles) {
        const StyleDefinition& s = doc.style(editorStyleOfSchemeStyle(doc, name));
        out << "  <style name=\"" << name << "\" foreground=\"" << schemeColour(s.fore) << "\"";
        // A background equal to the text's stays unset, so the current
        // line and the selection show through.
        if (std::string(name) == "text" || s.back != base.back)
            out << " background=\"" << schemeColour(s.back) << "\"";
        out << " bold=\"" << (s.bold ? "true" : "false") << "\"/>\n";
    }
    // The margins and the selection as the editor has always drawn them.
    out << "  <style name=\"line-numbers\" foreground=\"#606060\" background=\"#f0f0f0\"/>\n"
        << "  <style name=\"selection\" background=\"#c0c0c0\"/>\n"
        << "  <style name=\"selection-unfocused\" background=\"#c0c0c0\"/>\n"
        << "</style-scheme>\n";
    return out.str();
}

}  // namespace editor
}  // namespace win
