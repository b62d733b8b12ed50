// The language definition the editor's source view colours Lua with
// ("vantor-lua"), made from the editor's own rules (CodeDocument's Lua
// styles) and its keyword sets: each kind of text is a style named after
// the editor style number that colours it ("style-4" for numbers), so the
// style scheme (SourceViewScheme.h) maps the editor's styles one to one.
// Long comments (1), line comments (2) and "---" comments (3), numbers
// (4), keyword set 0 (5), double-quoted strings (6), single-quoted ones
// (7), long strings (8), a "#" line (9), operators (10), names (11),
// strings left open at the line's end (12) and keyword sets 1 to 7 (13 to
// 19).
#pragma once

#include "platform/editor/CodeDocument.h"

#include <string>
#include <vector>

namespace win {
namespace editor {

constexpr const char* kSourceViewLanguageId = "vantor-lua";

// The definition in the source view's language file format.
std::string sourceViewLanguageXml(const CodeDocument& doc);

// The editor style numbers the definition names, in order.
const std::vector<int>& sourceViewLanguageStyles();

}  // namespace editor
}  // namespace win
