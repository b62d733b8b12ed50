/*
 * Builds a dialog template as bytes in memory. The constructor writes the header with a control
 * count of zero and remembers where that count lies; each call of control appends one item and
 * writes the new count back there, so the bytes form a whole template after every call. Numbers go
 * out low byte first through put16, and texts as zero-terminated UTF-16 through putText. The order
 * of the control calls is the order of the items.
 */
#include "platform/comctl/dialog/TemplateWriter.h"

#include "platform/res/layouts/DialogTemplate.h"
#include "platform/window/WindowConstants.h"

namespace win {

namespace {

// Gives the template's short code for a built-in class, "STATIC" at index 2 being 0x82. The match
// is case-sensitive, and 0 tells the caller to write the name out instead.
WORD classOrdinal(const std::string& cls) {
    static const char* const kNames[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
    for (WORD i = 0; i < 6; ++i)
        if (cls == kNames[i])
            return static_cast<WORD>(0x80 + i);
    return 0;
}

}  // namespace

DialogTemplateWriter::DialogTemplateWriter(DWORD style, int x, int y, int cx, int cy, const std::string& title,
                                           const std::string& face, int points) {
    // The flag must agree with the bytes: a reader expects a point size and face after the title
    // exactly when DS_SETFONT is set, so the caller's own bit is overruled.
    if (!face.empty())
        style |= DS_SETFONT;
    else
        style &= ~DS_SETFONT;
    put32(style);
    put32(0);
    countAt_ = bytes_.size();
    put16(0);
    put16(static_cast<unsigned>(x));
    put16(static_cast<unsigned>(y));
    put16(static_cast<unsigned>(cx));
    put16(static_cast<unsigned>(cy));
    put16(0);  // no menu
    put16(0);  // the dialog class
    putText(title);
    if (!face.empty()) {
        put16(static_cast<unsigned>(points));
        putText(face);
    }
}

DialogTemplateWriter& DialogTemplateWriter::control(const std::string& cls, const std::string& text, WORD id,
                                                    DWORD style, int x, int y, int cx, int cy, DWORD exStyle) {
    // Items start on a four-byte boundary. Everything is written in 16-bit units, so the gap is
    // either none or two bytes.
    while (bytes_.size() % 4)
        bytes_.push_back(0);
    put32(style | WS_CHILD);
    put32(exStyle);
    put16(static_cast<unsigned>(x));
    put16(static_cast<unsigned>(y));
    put16(static_cast<unsigned>(cx));
    put16(static_cast<unsigned>(cy));
    put16(id);
    if (const WORD ordinal = classOrdinal(cls)) {
        // 0xFFFF announces that a class code follows in place of a name.
        put16(0xFFFF);
        put16(ordinal);
    } else {
        putText(cls);
    }
    putText(text);
    put16(0);  // no creation data
    ++count_;
    bytes_[countAt_] = static_cast<BYTE>(count_);
    bytes_[countAt_ + 1] = static_cast<BYTE>(count_ >> 8);
    return *this;
}

// Keeps the low 16 bits, so a negative coordinate goes out in two's complement: -1 becomes FF FF.
void DialogTemplateWriter::put16(unsigned value) {
    bytes_.push_back(static_cast<BYTE>(value));
    bytes_.push_back(static_cast<BYTE>(value >> 8));
}

void DialogTemplateWriter::put32(DWORD value) {
    put16(value & 0xFFFF);
    put16(value >> 16);
}

void DialogTemplateWriter::putText(const std::string& utf8) {
    // Decodes UTF-8 to UTF-16 (malformed bytes become U+FFFD).
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        unsigned cp = 0xFFFD;
        std::size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 6 && i + 1 < utf8.size()) {
            // The bytes C3 A9 give (3 << 6) | 0x29 = 0xE9. A sequence cut off by the end of the
            // string matches no branch and is replaced byte by byte.
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            n = 2;
        } else if ((c >> 4) == 14 && i + 2 < utf8.size()) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
            n = 3;
        } else if ((c >> 3) == 30 && i + 3 < utf8.size()) {
            cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(utf8[i + 3]) & 0x3Fu);
            n = 4;
        }
        // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, which becomes D83D and
        // DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put16(0xD800 + (cp >> 10));
            put16(0xDC00 + (cp & 0x3FF));
        } else {
            put16(cp);
        }
        i += n;
    }
    put16(0);
}

}  // namespace win
