/*
 * Writes a GtkSourceView style scheme from the document's styles and turns scheme style names back
 * into editor style numbers. sourceViewSchemeXml makes the names and looks each one up through
 * editorStyleOfSchemeStyle, so both must keep the same prefix and decimal form.
 */
#include "platform/editor/SourceViewScheme.h"

#include "platform/editor/SourceViewLanguage.h"

#include <cstdio>
#include <sstream>
#include <vector>

namespace win {
namespace editor {

namespace {

constexpr int kTextStyle = 32;

}  // namespace

int editorStyleOfSchemeStyle(const std::string& s) {
    if (s == "text")
        return kTextStyle;
    const std::string prefix = std::string(kSourceViewLanguageId) + ":style-";
    // At least one and at most three characters may follow the prefix, which also keeps the sum
    // below from overflowing.
    if (s.compare(0, prefix.size(), prefix) != 0 || s.size() == prefix.size() || s.size() > prefix.size() + 3)
        return -1;
    int number = 0;
    for (std::size_t i = prefix.size(); i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        number = number * 10 + (s[i] - '0');
    }
    // Three digits can still reach 999, so "style-300" ends here as -1.
    return number < 256 ? number : -1;
}

std::string schemeColour(std::uint32_t colour) {
    // Room for "#", six digits and the terminating zero; the masks below hold each part to two
    // digits.
    char text[8];
    // Red is in the low byte: 0x00FF8000 gives "#0080ff".
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<unsigned>(colour & 0xFF),
                  static_cast<unsigned>((colour >> 8) & 0xFF), static_cast<unsigned>((colour >> 16) & 0xFF));
    return text;
}

// The id is written unescaped, so it must hold no quotes, "&" or "<".
std::string sourceViewSchemeXml(CodeDocument& doc, const std::string& id) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<style-scheme id=\"" << id << "\" name=\"" << id << "\" version=\"1.0\">\n";
    const StyleDefinition& base = doc.style(kTextStyle);
    std::vector<std::string> names{"text"};
    for (int number : sourceViewLanguageStyles())
        names.push_back(std::string(kSourceViewLanguageId) + ":style-" + std::to_string(number));
    for (const std::string& name : names) {
        // The lookup finds a number for these names because they were built just above from "text"
        // and the language's style list.
        const StyleDefinition& s = doc.style(editorStyleOfSchemeStyle(name));
        out << "  <style name=\"" << name << "\" foreground=\"" << schemeColour(s.fore) << "\"";
        // A background equal to the text's stays unset, so the current
        // line and the selection show through.
        if (name == "text" || s.back != base.back)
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
