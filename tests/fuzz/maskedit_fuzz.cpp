// Clipboard text other programs offer is pasted into masked edits: for any
// mask and any pasted bytes the text keeps the literal's length, literal
// positions keep their characters, and every editable position holds the
// prompt or a character its mask accepts.
#include "platform/comctl/ControlMessages.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/win/GlobalMemory.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Windows.h"
#include "toolkit/controls/maskedit/MaskEdit.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace win;
using namespace VNT;

namespace {

uitest::Screen& screen() {
    static uitest::Screen* shared = new uitest::Screen;
    return *shared;
}

CWnd& parent() {
    static CWnd* made = [] {
        auto* window = new CWnd;
        window->CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP, 0, 0, 200, 40, nullptr, nullptr);
        return window;
    }();
    return *made;
}

// Checks a position without the edit's own (virtual) rules.
class Checked : public CSTMaskEdit {
public:
    bool fits(char ch, int pos) {
        char probe = ch;
        return CheckChar(probe, pos) && probe == ch;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    screen();
    if (size < 2)
        return 0;
    // The first byte gives the mask's length (1 to 64 positions), each
    // following byte one position: a mask character, or a literal.
    static const char kMask[] = "#&09<>AHLXa?d-";
    // (An empty mask makes a plain edit, outside this target's checks.)
    const std::size_t n = std::min<std::size_t>(data[0] % 64 + 1, size - 1);
    std::string mask, literal;
    for (std::size_t i = 0; i < n; ++i) {
        const char m = kMask[data[1 + i] % (sizeof kMask - 1)];
        mask += m;
        literal += m == '-' ? '-' : '_';
    }
    const std::string pasted(reinterpret_cast<const char*>(data) + 1 + n, size - 1 - n);
    Checked edit;
    if (!edit.Create(WS_CHILD, RECT{0, 0, 190, 20}, &parent(), 1))
        std::abort();
    if (!edit.SetEditMask(mask.c_str(), literal.c_str()))
        std::abort();
    if (OpenClipboard(parent().GetSafeHwnd())) {
        EmptyClipboard();
        if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, pasted.size() + 1)) {
            std::memcpy(GlobalLock(block), pasted.c_str(), pasted.size() + 1);
            GlobalUnlock(block);
            SetClipboardData(CF_TEXT, block);
        }
        CloseClipboard();
    }
    edit.SetSel(static_cast<int>(size % (n + 1)), static_cast<int>(size % (n + 1)));
    edit.SendMessage(WM_PASTE, 0, 0);
    const std::string text = windowText(edit.GetSafeHwnd());
    if (text.size() != literal.size())
        std::abort();
    for (std::size_t i = 0; i < n; ++i) {
        if (literal[i] != '_' && text[i] != literal[i])
            std::abort();
        if (literal[i] == '_' && text[i] != '_' && !edit.fits(text[i], static_cast<int>(i)))
            std::abort();
    }
    edit.DestroyWindow();
    return 0;
}
