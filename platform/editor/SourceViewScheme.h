// The style scheme of the editor's source view, made from the styles its
// caller set: each style of the language definition (SourceViewLanguage.h,
// named after an editor style number) takes that editor style's colours
// and weight; the text itself takes the default style (32), whose font
// family and size the view's text uses.
#pragma once

#include "platform/editor/CodeDocument.h"

#include <cstdint>
#include <string>

namespace win {
namespace editor {

// The scheme as the style-scheme file format writes it, with this id.
std::string sourceViewSchemeXml(CodeDocument& doc, const std::string& id);

// The editor style number that a scheme style takes, or -1 when the
// scheme style is not made from one.
int editorStyleOfSchemeStyle(const std::string& schemeStyle);

// "#RRGGBB" of a 0x00BBGGRR colour.
std::string schemeColour(std::uint32_t colour);

}  // namespace editor
}  // namespace win
