// The text of one line of the output pane: the message escaped for the
// page, with its time and its type's colour.
#pragma once

#include "core/StandardOut.h"

#include <cstdint>
#include <string>

namespace VNT {

// At most this many lines stay on the page, and this many messages wait.
constexpr std::size_t kOutputLinesKept = 250;

// The text (UTF-8) made safe as HTML: "&", "<" and ">" become entities,
// every character outside 32..126 a character reference "&#x%04X;"
// ("&#x%06X;" past U+FFFF). A byte that is not part of valid UTF-8 stands
// for the character of its own value, so nothing is lost. Quotes stay.
std::string escapeOutputText(const std::string& text);

// The run-time library's text of a time in local time: weekday, month,
// day, hours:minutes:seconds and year, 24 characters and a newline.
std::string outputTimeText(std::int64_t secondsSince1970);

// The line's inner HTML: the time and " - " for types 1..3 with a time,
// then the escaped text coloured by type (empty for an unknown type).
std::string formatOutputLine(const StandardOutMessage& message);

// The text a line's inner HTML shows, as assistive programs read it: the
// tags dropped, the entities and character references (decimal or hex)
// made characters again (UTF-8; an unknown or broken one stays as
// written), and runs of white space one space, none at the ends.
std::string outputLineText(const std::string& html);

}  // namespace VNT
