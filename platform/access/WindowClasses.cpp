/*
 * Classifies a window by its class name and style, then reads its states, text and caret by
 * sending it messages. answerOfWindow comes first: the kind it returns is passed to the other
 * functions, which use it to choose between the edit messages, the code editor's messages and no
 * message. Nothing is cached, so each answer reflects the window at the time of the call.
 */
#include "platform/access/WindowClasses.h"

#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/edit/EditMessages.h"
#include "platform/editor/EditorMessages.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <strings.h>

namespace a11y {

using namespace win;

namespace {

struct ClassEntry {
    const char* name;
    WindowKind kind;
    Role role;
};

// Class names are compared without case, as the window core does.
const ClassEntry kClasses[] = {
    {"Button", WindowKind::Button, Role::PushButton},
    {"Edit", WindowKind::Edit, Role::Text},
    {"RichEdit20A", WindowKind::Edit, Role::Text},
    {"RICHEDIT", WindowKind::Edit, Role::Text},
    {"VantorCodeEdit", WindowKind::CodeEdit, Role::Text},
    {"Static", WindowKind::Label, Role::Label},
    {"ListBox", WindowKind::List, Role::List},
    {"ComboBox", WindowKind::Plain, Role::ComboBox},
    {"SysTreeView32", WindowKind::Tree, Role::Tree},
    {"SysTabControl32", WindowKind::Tabs, Role::PageTabList},
    {"msctls_statusbar32", WindowKind::Plain, Role::StatusBar},
    {"ScrollBar", WindowKind::Plain, Role::ScrollBar},
    {"tooltips_class32", WindowKind::Plain, Role::ToolTip},
    {"#32770", WindowKind::Dialog, Role::Dialog},
};

Role buttonRole(DWORD style) {
    switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    // A push-like check box counts as a push button, so statesOfWindow leaves out Checkable but
    // still reports the check state it reads.
    case BS_AUTO3STATE: return (style & BS_PUSHLIKE) ? Role::PushButton : Role::CheckBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return Role::RadioButton;
    case BS_GROUPBOX: return Role::Grouping;
    default: return Role::PushButton;
    }
}

bool focusable(WindowKind kind) {
    return kind == WindowKind::Button || kind == WindowKind::Edit || kind == WindowKind::CodeEdit ||
           kind == WindowKind::List || kind == WindowKind::Tree || kind == WindowKind::Tabs;
}

}  // namespace

WindowAnswer answerOfWindow(HWND hwnd) {
    char name[64] = {};
    GetClassName(hwnd, name, static_cast<int>(sizeof name));
    const DWORD style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
    for (const ClassEntry& e : kClasses)
        if (strcasecmp(e.name, name) == 0) {
            // A group box shares the Button class but becomes Plain, which keeps it from being
            // reported as focusable or asked for a check state.
            if (e.kind == WindowKind::Button)
                return {(style & BS_TYPEMASK) == BS_GROUPBOX ? WindowKind::Plain : e.kind, buttonRole(style)};
            return {e.kind, e.role};
        }
    // No table entry matched, so the style decides. WS_CAPTION is made of two bits, one of them
    // the plain border, so the whole value is compared: a window with only a border is a Window,
    // not a Frame.
    if (!(style & WS_CHILD))
        return (style & WS_CAPTION) == WS_CAPTION ? WindowAnswer{WindowKind::Frame, Role::Frame}
                                                  : WindowAnswer{WindowKind::Plain, Role::Window};
    return {WindowKind::Plain, Role::Panel};
}

StateSet statesOfWindow(HWND hwnd, WindowKind kind) {
    StateSet set;
    if (IsWindowVisible(hwnd)) {
        set.add(State::Visible);
        set.add(State::Showing);
    }
    if (IsWindowEnabled(hwnd)) {
        set.add(State::Enabled);
        set.add(State::Sensitive);
    }
    if (focusable(kind))
        set.add(State::Focusable);
    if (GetFocus() == hwnd)
        set.add(State::Focused);
    if ((kind == WindowKind::Frame || kind == WindowKind::Dialog) && GetActiveWindow() == hwnd)
        set.add(State::Active);
    // The style bits below mean different things for each class, so they are read only under a
    // check of the kind.
    const DWORD style = static_cast<DWORD>(GetWindowLongPtr(hwnd, GWL_STYLE));
    if (kind == WindowKind::Button) {
        const Role role = buttonRole(style);
        if (role == Role::CheckBox || role == Role::RadioButton)
            set.add(State::Checkable);
        const LRESULT check = SendMessage(hwnd, BM_GETCHECK, 0, 0);
        if (check == BST_CHECKED)
            set.add(State::Checked);
        else if (check == BST_INDETERMINATE)
            set.add(State::Indeterminate);
    }
    if (kind == WindowKind::Edit) {
        if (style & ES_READONLY)
            set.add(State::ReadOnly);
        else
            set.add(State::Editable);
        set.add((style & ES_MULTILINE) ? State::MultiLine : State::SingleLine);
    }
    if (kind == WindowKind::CodeEdit) {
        set.add(SendMessage(hwnd, CE_GETREADONLY, 0, 0) ? State::ReadOnly : State::Editable);
        set.add(State::MultiLine);
    }
    return set;
}

// An '&' is skipped and the character after it is copied unread: "Save && E&xit" gives "Save &
// Exit". An '&' at the very end has nothing to mark and is kept.
std::string withoutMnemonics(const std::string& text) {
    std::string name;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        name += text[i];
    }
    return name;
}

std::string textOfEditor(HWND hwnd, WindowKind kind, std::size_t most) {
    const bool code = kind == WindowKind::CodeEdit;
    const LRESULT length = SendMessage(hwnd, code ? CE_GETTEXTLENGTH : WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0 || (kind != WindowKind::Edit && !code))
        return std::string();
    // One byte more than the text is for the terminator: length 10 with most 4 makes a buffer of
    // 5, of which at most 4 bytes are returned. Taking the minimum before adding 1 keeps a huge
    // `most` from wrapping to 0.
    std::string text(std::min(static_cast<std::size_t>(length), most) + 1, '\0');
    const LRESULT got = code ? SendMessage(hwnd, CE_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]))
                             : SendMessage(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    // The control's answer is bounded by the buffer, and a result of 0 or less gives an empty
    // text.
    text.resize(got > 0 ? std::min(static_cast<std::size_t>(got), text.size() - 1) : 0);
    return text;
}

// An edit answers with the end of its selection, which equals the start when nothing is selected.
// Other kinds are sent no message and give 0.
std::size_t caretOfEditor(HWND hwnd, WindowKind kind) {
    if (kind == WindowKind::CodeEdit)
        return static_cast<std::size_t>(SendMessage(hwnd, CE_GETCURRENTPOS, 0, 0));
    DWORD start = 0, end = 0;
    if (kind == WindowKind::Edit)
        SendMessage(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return end;
}

}  // namespace a11y
