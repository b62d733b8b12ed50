#include "gui/prompt/CChatPrompt.h"

#include "platform/gdi/GdiTypes.h"
#include "platform/comctl/ControlMessages.h"
#include "platform/gdi/objects/Objects.h"
#include "platform/window/Input.h"
#include "platform/window/Windows.h"

#include <vector>

namespace VNT {

using namespace win;

IMPLEMENT_DYNAMIC(CChatPrompt, CEditView)

BEGIN_MESSAGE_MAP(CChatPrompt, CEditView)
    ON_WM_CREATE()
    ON_WM_CHAR()
    ON_WM_SETFOCUS()
    ON_MESSAGE(CChatPrompt::takeFocusMessage, OnTakeFocus)
END_MESSAGE_MAP()

namespace {

constexpr UINT enterKey = 13;
constexpr UINT escapeKey = 27;

}  // namespace

// The slash-key item runs inside the game's input dispatch, under the game's
// lock: it only posts a message, and the window work happens later here.
CChatPrompt::CChatPrompt()
    : session([this] {
          if (m_hWnd)
              PostMessage(takeFocusMessage);
      }) {}

CChatPrompt::~CChatPrompt() = default;

BOOL CChatPrompt::PreCreateWindow(CREATESTRUCT& cs) {
    const BOOL made = CEditView::PreCreateWindow(cs);
    // One line that wraps and scrolls only up and down; usable once a game
    // with players is attached.
    cs.style &= ~static_cast<LONG>(WS_HSCROLL | WS_VSCROLL | ES_AUTOHSCROLL);
    cs.style |= static_cast<LONG>(WS_DISABLED);
    return made;
}

int CChatPrompt::OnCreate(LPCREATESTRUCT cs) {
    if (Default() == -1)
        return -1;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    SetWindowText(ChatSession::hint);
    return 0;
}

std::string CChatPrompt::text() const {
    const int length = GetWindowTextLength(m_hWnd);
    if (length <= 0)
        return std::string();
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    const int read = GetWindowText(m_hWnd, buffer.data(), length + 1);
    return std::string(buffer.data(), static_cast<std::size_t>(read > 0 ? read : 0));
}

void CChatPrompt::returnFocus() {
    if (view)
        SetFocus(view);
}

void CChatPrompt::OnChar(UINT ch, UINT repeat, UINT flags) {
    if (ch == enterKey) {
        // A line that cannot go (no local player, refused) stays for another try.
        if (session.send(text()))
            SetWindowText(ChatSession::hint);
        returnFocus();
    } else if (ch == escapeKey) {
        SetWindowText(ChatSession::hint);
        returnFocus();
    } else {
        Default();
    }
}

void CChatPrompt::OnSetFocus(CWnd*) {
    if (text() == ChatSession::hint)
        SetWindowText("");
    Default();
}

LRESULT CChatPrompt::OnTakeFocus(WPARAM, LPARAM) {
    SetFocus(m_hWnd);
    return 0;
}

void CChatPrompt::setDataModel(const std::shared_ptr<DataModel>& game, HWND viewWindow) {
    session.setDataModel(game);
    view = viewWindow;
    if (m_hWnd)
        EnableWindow(m_hWnd, session.canSend());
}

}  // namespace VNT
