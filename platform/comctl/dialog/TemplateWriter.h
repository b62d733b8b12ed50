// Writes dialog templates in the classic form (platform/res's layout) from
// code: for boxes the library makes itself, benchmarks, tests and demos.
#pragma once

#include "platform/window/WinTypes.h"

#include <string>
#include <vector>

namespace win {

class DialogTemplateWriter {
public:
    // The header; DS_SETFONT is added when `face` is not empty.
    DialogTemplateWriter(DWORD style, int x, int y, int cx, int cy, const std::string& title,
                         const std::string& face = "MS Shell Dlg", int points = 8);
    // A control by class name ("BUTTON", "EDIT", … or a registered class);
    // WS_CHILD is added.
    DialogTemplateWriter& control(const std::string& cls, const std::string& text, WORD id, DWORD style, int x, int y,
                                  int cx, int cy, DWORD exStyle = 0);
    const std::vector<BYTE>& bytes() const { return bytes_; }
    DWORD size() const { return static_cast<DWORD>(bytes_.size()); }

private:
    void put16(unsigned value);
    void put32(DWORD value);
    void putText(const std::string& utf8);

    std::vector<BYTE> bytes_;
    std::size_t countAt_ = 0;
    WORD count_ = 0;
};

}  // namespace win
