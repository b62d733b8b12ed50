// An in-memory dialog template in the standard Win32 layout, and the layout
// of the default prompt dialog built with it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace V3D {
namespace _internal {

// Window and control styles the prompt dialog uses (their Win32 values).
namespace DialogStyle {
const std::uint32_t caption = 0x00C00000u;     // WS_CAPTION
const std::uint32_t sysMenu = 0x00080000u;     // WS_SYSMENU
const std::uint32_t visible = 0x10000000u;     // WS_VISIBLE
const std::uint32_t tabStop = 0x00010000u;     // WS_TABSTOP
const std::uint32_t center = 0x0800u;          // DS_CENTER
const std::uint32_t setFont = 0x0040u;         // DS_SETFONT
const std::uint32_t readOnly = 0x0800u;        // ES_READONLY
const std::uint32_t oemConvert = 0x0400u;      // ES_OEMCONVERT
const std::uint32_t multiLine = 0x0004u;       // ES_MULTILINE
const std::uint32_t staticEdge = 0x00020000u;  // WS_EX_STATICEDGE
const std::uint16_t buttonClass = 0x0080u;
const std::uint16_t editClass = 0x0081u;
}  // namespace DialogStyle

// The bytes of a dialog template: an 18-byte header (style, extended style,
// item count, x, y, width, height), no menu, the default class, the title
// and, with a font, its point size and face; then the items, each on a
// 4-byte boundary. Multi-byte values are little-endian; texts are UTF-16
// converted from the ANSI code page (1252).
class DialogTemplate {
public:
    // An empty face name means no font (DS_SETFONT is then not added).
    DialogTemplate(const std::string& title, std::uint32_t style, std::uint32_t extendedStyle, int x, int y, int width,
                   int height, int pointSize = 0, const std::string& faceName = std::string());
    virtual ~DialogTemplate();
    DialogTemplate(const DialogTemplate&) = delete;
    DialogTemplate& operator=(const DialogTemplate&) = delete;

    // Appends a control of a predefined class (an ordinal such as
    // DialogStyle::buttonClass) and raises the header's item count.
    void addItem(std::uint16_t classOrdinal, const std::string& text, std::uint32_t style, std::uint32_t extendedStyle,
                 int x, int y, int width, int height, std::uint16_t id);

    const std::uint8_t* data() const { return buffer; }
    int size() const { return used; }
    int reserved() const { return reservedBytes; }
    int itemCount() const;

private:
    void append(const void* bytes, int count);
    void appendU16(std::uint16_t v);
    void appendU32(std::uint32_t v);
    void appendText(const std::string& text);
    void alignTo4();
    void appendFixedPart(std::uint32_t style, std::uint32_t extendedStyle, int x, int y, int width, int height);

    std::uint8_t* buffer = nullptr;
    int used = 0;
    int reservedBytes = 0;
};

// One text in the ANSI code page (1252) as UTF-16 code units, without a
// terminator.
std::vector<std::uint16_t> ansiToUtf16(const std::string& text);

// The prompt text as the dialog's edit control shows it: every line feed
// that is neither the first character nor preceded by a carriage return
// gets one in front of it.
std::string dialogPromptText(const std::string& text);

// Width in dialog units of each of n buttons side by side.
int promptButtonWidth(int choiceCount);

// The modal prompt dialog: 280 x 128 units at (10, 10), "Tahoma" 8 points,
// a read-only edit (identifier 1000) over one row of buttons whose
// identifiers are 2000 + the choice index.
std::unique_ptr<DialogTemplate> buildPromptDialog(const std::string& title, const std::vector<std::string>& choices);

}  // namespace _internal
}  // namespace V3D
