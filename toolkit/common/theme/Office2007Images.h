// The theme image set: named pictures and a small INI text of colours
// that the Office 2007 looks draw from. One collection per process binds
// a text and answers colour lookups by section and key; pictures are
// looked up by logical name and cached. This system ships no image set:
// nothing is bound, IsValid answers FALSE, every colour -1, every picture
// NULL, and each user draws its own fallback look.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <string>

namespace VNT {

// The INI text's limits: a longer text, line or key list is cut there.
constexpr size_t STK_IMAGESET_MAX_TEXT = 64 * 1024;
constexpr size_t STK_IMAGESET_MAX_LINE = 256;
constexpr size_t STK_IMAGESET_MAX_KEYS = 4096;

// The value of `key` in the first section named `section` of an INI text,
// upper-cased, or an empty text. Lines end at CR, CR LF or LF, the last
// line too; leading blanks are skipped; ';' starts a comment; a section
// header is '[' to the line's last character, which must be ']'.
std::string STKImageSetIniValue(const char* begin, const char* end, const char* section, const char* key);
// "R G B" read as three C integers (decimal, 0x hex or 0 octal), each cut
// to 8 bits, missing ones 0; an empty value gives -1.
win::COLORREF STKImageSetParseColor(const std::string& value);

// The rectangle of part `index` of `count` equal parts stacked top to
// bottom in a picture of `width` x `height`; empty for a part outside.
win::RECT STKImageSetPartRect(int width, int height, int index, int count);

// The destination border widths of a fixed-border (nine-part) drawing of
// a source of `sourceW` x `sourceH` with `margins` into `destW` x `destH`.
// A destination of the source's size has no borders (drawn as one part).
win::RECT STKImageSetNinePartBorders(int sourceW, int sourceH, const win::RECT& margins, int destW, int destH);

class CSTKOffice2007Images {
public:
    static CSTKOffice2007Images& Instance();

    // Binds an INI text (copied, cut at STK_IMAGESET_MAX_TEXT); an empty
    // text unbinds. The cache of pictures is emptied.
    void SetIniText(const std::string& text);
    win::BOOL IsValid() const { return m_bValid; }
    std::string GetIniValue(const char* section, const char* key) const;
    win::COLORREF GetImageColor(const char* section, const char* key) const;

private:
    CSTKOffice2007Images() = default;
    std::string m_text;
    win::BOOL m_bValid = win::FALSE;
};

}  // namespace VNT
