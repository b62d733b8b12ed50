// The style scheme of the editor's source view, made from the styles its
// caller set: each style of the scheme (the Lua language definition's and
// the view's own) takes the colours and weight of the editor style that
// colours the same kind of text. The text's font family and size come from
// the default style (32).
#pragma once

#include "platform/editor/CodeDocument.h"

#include <string>

namespace win {
namespace editor {

// The scheme as the style-scheme file format writes it, with this id.
std::string sourceViewSchemeXml(CodeDocument& doc, const std::string& id);

// The editor style number that a scheme style takes, or -1 when the
// scheme style is not made from one (keyword set 0 decides whether the
// language's constants nil, true and false count as keywords).
int editorStyleOfSchemeStyle(CodeDocument& doc, const std::string& schemeStyle);

// "#RRGGBB" of a 0x00BBGGRR colour.
std::string schemeColour(std::uint32_t colour);

}  // namespace editor
}  // namespace win
