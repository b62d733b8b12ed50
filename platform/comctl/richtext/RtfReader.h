// The text the windowless rich-text services hold, and the readers that
// make it from RTF or plain text.
//
// The RTF reader understands text (literal, \'hh in the ANSI code page,
// \uN with \ucN), paragraphs (\par, \line), tabs, \b \i \ul \ulnone
// \plain, the font table (\fonttbl, \fN, \deffN), the colour table
// (\colortbl, \redN \greenN \blueN, \cfN) and the font size (\fsN in half
// points). Destination groups it does not show (\* groups, the style
// sheet, document information, pictures, headers, footers, field
// instructions, ...) are skipped whole; other unknown control words are
// ignored; control characters other than the tab show nothing, and a lone
// UTF-16 surrogate reads as U+FFFD. Bounds: groups nested deeper than
// kRtfMaxDepth are skipped whole; the font and colour tables keep their
// first kRtfMaxTableEntries entries; text past `maxCharacters` characters
// (a paragraph break counts as one) is dropped.
#pragma once

#include "platform/comctl/richtext/TextServices.h"

#include <cstddef>
#include <string>
#include <vector>

namespace win {

constexpr int kRtfMaxDepth = 64;
constexpr std::size_t kRtfMaxTableEntries = 256;

// A stretch of text in one format. `format.dwMask` tells which fields the
// run sets itself (CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE, CFM_FACE, CFM_SIZE,
// CFM_COLOR); the rest come from the services' default format.
struct RichRun {
    CHARFORMATW format;
    std::string text;  // UTF-8, without line breaks
};

struct RichParagraph {
    std::vector<RichRun> runs;
};

struct RichDocument {
    std::vector<RichParagraph> paragraphs;  // never empty once read
    std::size_t characters = 0;             // characters kept, breaks counted
};

// Reads RTF (text that starts "{\rtf", blanks allowed before it). False,
// leaving `out` alone, for anything else.
bool readRtf(const char* data, std::size_t size, std::size_t maxCharacters, RichDocument* out);

// Reads UTF-8 text (invalid bytes read as U+FFFD); "\r\n", "\r" and "\n"
// break paragraphs.
void readPlainText(const char* data, std::size_t size, std::size_t maxCharacters, RichDocument* out);

// The text as UTF-8 with paragraphs joined by "\r\n".
std::string richDocumentText(const RichDocument& document);

}  // namespace win
