/*
 * Builds a Win32 dialog template in memory as one growing byte buffer, and uses it to lay out a
 * prompt with a text box and a row of buttons. The constructor writes the header, then each
 * addItem appends one control and raises the count stored in that header. Everything passes
 * through append, so fields must be written in exactly the order Windows reads them.
 */
#include "V3D/DialogTemplate.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace V3D {
namespace _internal {

namespace {

// Code points of the bytes 0x80..0x9F in code page 1252; the five unassigned
// bytes map to the control characters of the same value.
const std::uint16_t cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The item count follows the two 32-bit style fields, 4 + 4 bytes in.
const int itemCountOffset = 8;

}  // namespace

// Each byte gives exactly one UTF-16 unit. Outside 0x80..0x9F the byte value is already the code
// point: 0xE9 becomes 0x00E9, while 0x85 is looked up at index 5.
std::vector<std::uint16_t> ansiToUtf16(const std::string& text) {
    std::vector<std::uint16_t> out;
    out.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, bytes from 0x80 up would otherwise be negative and miss the range
        // test.
        const unsigned char c = static_cast<unsigned char>(ch);
        out.push_back(c >= 0x80 && c <= 0x9F ? cp1252High[c - 0x80] : c);
    }
    return out;
}

DialogTemplate::DialogTemplate(const std::string& title, std::uint32_t style, std::uint32_t extendedStyle, int x, int y,
                               int width, int height, int pointSize, const std::string& faceName) {
    // Size of the fixed header: two 32-bit styles and five 16-bit fields, 8 + 10 bytes.
    reservedBytes = 18;
    buffer = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(reservedBytes)));
    if (buffer == nullptr)
        throw std::bad_alloc();
    const bool hasFont = !faceName.empty();
    // The flag tells Windows that a point size and face name follow the title, so it must be set
    // before the style is written.
    if (hasFont)
        style |= DialogStyle::setFont;
    appendU32(style);
    appendU32(extendedStyle);
    appendU16(0);  // item count
    appendU16(static_cast<std::uint16_t>(x));
    appendU16(static_cast<std::uint16_t>(y));
    appendU16(static_cast<std::uint16_t>(width));
    appendU16(static_cast<std::uint16_t>(height));
    appendU16(0);  // no menu
    appendU16(0);  // default dialog class
    appendText(title);
    if (hasFont) {
        appendU16(static_cast<std::uint16_t>(pointSize));
        appendText(faceName);
    }
}

DialogTemplate::~DialogTemplate() { std::free(buffer); }

void DialogTemplate::append(const void* bytes, int count) {
    if (used + count > reservedBytes) {
        const int grown = reservedBytes + 2 * count;
        // The result goes to a separate pointer so that buffer still owns the old memory if
        // realloc fails.
        void* moved = std::realloc(buffer, static_cast<std::size_t>(grown));
        if (moved == nullptr)
            throw std::bad_alloc();
        buffer = static_cast<std::uint8_t*>(moved);
        reservedBytes = grown;
    }
    std::memcpy(buffer + used, bytes, static_cast<std::size_t>(count));
    used += count;
}

// Low byte first, whatever the byte order of the host; appendU32 likewise writes the low half
// first.
void DialogTemplate::appendU16(std::uint16_t v) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>(v >> 8)};
    append(bytes, 2);
}

void DialogTemplate::appendU32(std::uint32_t v) {
    appendU16(static_cast<std::uint16_t>(v & 0xFFFF));
    appendU16(static_cast<std::uint16_t>(v >> 16));
}

// The closing zero is written even for empty text, which then takes a single 16-bit unit.
void DialogTemplate::appendText(const std::string& text) {
    for (std::uint16_t unit : ansiToUtf16(text))
        appendU16(unit);
    appendU16(0);
}

void DialogTemplate::alignTo4() {
    const std::uint8_t zero = 0;
    while (used % 4 != 0)
        append(&zero, 1);
}

int DialogTemplate::itemCount() const { return buffer[itemCountOffset] | (buffer[itemCountOffset + 1] << 8); }

void DialogTemplate::addItem(std::uint16_t classOrdinal, const std::string& text, std::uint32_t style,
                             std::uint32_t extendedStyle, int x, int y, int width, int height, std::uint16_t id) {
    // Windows expects each item to start on a 4-byte boundary, and the text before it can end on
    // any even offset.
    alignTo4();
    appendU32(style);
    appendU32(extendedStyle);
    appendU16(static_cast<std::uint16_t>(x));
    appendU16(static_cast<std::uint16_t>(y));
    appendU16(static_cast<std::uint16_t>(width));
    appendU16(static_cast<std::uint16_t>(height));
    appendU16(id);
    // 0xFFFF announces that the class is given as an ordinal instead of a name.
    appendU16(0xFFFF);
    appendU16(classOrdinal);
    appendText(text);
    appendU16(0);  // no creation data
    // The count is raised only after the whole item is in place, so an append that throws leaves
    // it unchanged.
    const int count = itemCount() + 1;
    buffer[itemCountOffset] = static_cast<std::uint8_t>(count & 0xFF);
    buffer[itemCountOffset + 1] = static_cast<std::uint8_t>(count >> 8);
}

// Windows multi-line edit controls break lines at CR LF, so "a\nb" becomes "a\r\nb"; an existing
// CR LF is not doubled.
std::string dialogPromptText(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && i > 0 && text[i - 1] != '\r')
            out += '\r';
        out += text[i];
    }
    return out;
}

int promptButtonWidth(int choiceCount) {
    if (choiceCount <= 0)
        return 0;
    // Each button has a gap of 2 beside it. Three choices give (278 - 6) / 3 = 90, placed at x =
    // 2, 94 and 186, so the last ends at 276 of 280.
    return (278 - 2 * choiceCount) / choiceCount;
}

std::unique_ptr<DialogTemplate> buildPromptDialog(const std::string& title, const std::vector<std::string>& choices) {
    using namespace DialogStyle;
    std::unique_ptr<DialogTemplate> out(
        new DialogTemplate(title, caption | sysMenu | center, 0, 10, 10, 280, 128, 8, "Tahoma"));
    // The text box is the first item, with id 1000; the button for choice i gets id 2000 + i,
    // which ties a pressed button to its index.
    out->addItem(editClass, "Edit", visible | tabStop | readOnly | oemConvert | multiLine, staticEdge, 2, 2, 276, 108,
                 1000);
    const int n = static_cast<int>(choices.size());
    const int w = promptButtonWidth(n);
    for (int i = 0; i < n; ++i)
        out->addItem(buttonClass, choices[i], visible | tabStop, 0, 2 + i * (w + 2), 113, w, 13,
                     static_cast<std::uint16_t>(2000 + i));
    return out;
}

}  // namespace _internal
}  // namespace V3D
