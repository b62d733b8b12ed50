// A window that hosts command bars (the site): the frame, or any other
// window class the template is put over. Every message the window
// pre-translates and every message it receives goes to its command bars as
// well: keys become mnemonics, cues and accelerators there, and the
// command bars follow colour, setting and activation changes. Before the
// command bars are made the window works as the plain base class.
#pragma once

#include "platform/window/WinTypes.h"
#include "toolkit/commandbars/bars/CommandBars.h"

namespace VNT {

// A key message (WM_KEYDOWN to WM_UNICHAR) other than Tab, Return or
// Escape while a toolkit edit has the focus, or a key that edits text while
// another text box has it (AfxIsTextBoxKey): the key belongs to the edit,
// so no accelerator may take it.
win::BOOL STKIsKeyForFocusedEdit(const win::MSG* msg);

template <class Base>
class CSTKCommandBarsSiteBase : public Base {
public:
    CSTKCommandBarsSiteBase() = default;
    // The command bars go before the window class's own teardown; the
    // pointer is cleared first so that nothing the release sends reaches
    // them again.
    ~CSTKCommandBarsSiteBase() override {
        CSTKCommandBars* bars = m_pCommandBars;
        m_pCommandBars = nullptr;
        if (bars)
            bars->InternalRelease();
    }
    CSTKCommandBarsSiteBase(const CSTKCommandBarsSiteBase&) = delete;
    CSTKCommandBarsSiteBase& operator=(const CSTKCommandBarsSiteBase&) = delete;

    // A key for a focused toolkit edit is left alone; then the base class
    // translates (its accelerators); then the command bars.
    win::BOOL PreTranslateMessage(win::MSG* msg) override {
        if (STKIsKeyForFocusedEdit(msg))
            return win::FALSE;
        if (Base::PreTranslateMessage(msg))
            return win::TRUE;
        return m_pCommandBars ? m_pCommandBars->PreTranslateFrameMessage(msg) : win::FALSE;
    }

    // Null until the window's owner makes them.
    CSTKCommandBars* GetCommandBars() const { return m_pCommandBars; }

protected:
    // The command bars see the message first; TRUE from them consumes it.
    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override {
        if (m_pCommandBars && m_pCommandBars->OnFrameWndMsg(message, wParam, lParam, result))
            return win::TRUE;
        return Base::OnWndMsg(message, wParam, lParam, result);
    }

    // A counted reference: the window's owner stores the command bars it
    // made (with their one reference) here.
    CSTKCommandBars* m_pCommandBars = nullptr;
};

}  // namespace VNT
