// What an assistive program may do to a node: its actions (an object's
// default action, a button's click, a tree item's selection and
// expansion, a list item's selection), selecting it, focusing it, and
// reading the text it shows.
#include "platform/access/AccessibleNode.h"

#include "platform/access/ListBoxItems.h"
#include "platform/access/TabItems.h"
#include "platform/access/WindowClasses.h"
#include "platform/com/Bstr.h"
#include "platform/comctl/button/ButtonMessages.h"
#include "platform/comctl/treeview/TreeViewMessages.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <algorithm>
#include <cctype>

namespace a11y {

using namespace win;

namespace {

// The same bound goes to textOfEditor() and caps caretOffset(), so a caret further on is reported
// at 1,048,576, the end of the longest text valueText() asks for.
constexpr std::size_t kLongestEditText = 1 << 20;

// The order of the test matters: cChildren is read only when the tree answered the message, so an
// item the tree does not know counts as one without children.
bool hasChildItems(HWND tree, void* item) {
    TVITEM it;
    it.mask = TVIF_CHILDREN | TVIF_HANDLE;
    it.hItem = static_cast<HTREEITEM>(item);
    return SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)) && it.cChildren != 0;
}

}  // namespace

// The position of a name in this list is the index runAction() takes: for a tree item 0 is
// "activate" and 1 is "expand or contract". A change here needs the same change there.
std::vector<std::string> AccessibleNode::actions() const {
    switch (kind_) {
    case Kind::Object: {
        // Starts as null because SysFreeString below runs whether or not the call succeeded, and
        // it accepts null.
        BSTR text = nullptr;
        const HRESULT hr = object_.get()->get_accDefaultAction(childId(), &text);
        std::string action = hr == S_OK && text ? Utf8FromBstr(text) : std::string();
        SysFreeString(text);
        // Bytes of UTF-8 text above 0x7F may be negative as plain char, which std::tolower does
        // not accept; hence the cast to unsigned char first.
        for (char& c : action)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return action.empty() ? std::vector<std::string>() : std::vector<std::string>{action};
    }
    case Kind::Window:
        return answerOfWindow(hwnd_).kind == WindowKind::Button ? std::vector<std::string>{"click"}
                                                                : std::vector<std::string>();
    case Kind::TreeItem:
        return hasChildItems(hwnd_, item_) ? std::vector<std::string>{"activate", "expand or contract"}
                                           : std::vector<std::string>{"activate"};
    case Kind::ListItem: return {"select"};
    case Kind::PageTab: return {"activate"};
    case Kind::None:
    case Kind::Application: break;
    }
    return {};
}

std::string AccessibleNode::keyBinding() const {
    if (kind_ != Kind::Object)
        return std::string();
    BSTR text = nullptr;
    const HRESULT hr = object_.get()->get_accKeyboardShortcut(childId(), &text);
    // A call that succeeds with no text counts as no shortcut, and then the two separators are
    // left off as well.
    const std::string shortcut = hr == S_OK && text ? Utf8FromBstr(text) : std::string();
    SysFreeString(text);
    return shortcut.empty() ? shortcut : ";;" + shortcut;
}

bool AccessibleNode::runAction(int index) const {
    // The list is asked for afresh, so index 1 on a tree item that has no children by now is
    // refused before TVM_EXPAND is sent.
    if (index < 0 || index >= static_cast<int>(actions().size()))
        return false;
    switch (kind_) {
    case Kind::Object: return object_.get()->accDoDefaultAction(childId()) == S_OK;
    // SendMessage returns only once the click has been handled, so a modal window opened by the
    // click holds this call until it closes.
    case Kind::Window: SendMessage(hwnd_, BM_CLICK, 0, 0); return true;
    case Kind::TreeItem:
        if (index == 0)
            return select();
        return SendMessage(hwnd_, TVM_EXPAND, TVE_TOGGLE, reinterpret_cast<LPARAM>(item_)) != 0;
    case Kind::ListItem:
    case Kind::PageTab: return select();
    case Kind::None:
    case Kind::Application: break;
    }
    return false;
}

std::string AccessibleNode::valueText(bool* has) const {
    *has = false;
    if (kind_ == Kind::Object) {
        BSTR text = nullptr;
        // Only S_OK counts as showing a value; S_OK with a null string is a value that is empty,
        // not a missing one.
        const HRESULT hr = object_.get()->get_accValue(childId(), &text);
        *has = hr == S_OK;
        std::string value = *has && text ? Utf8FromBstr(text) : std::string();
        SysFreeString(text);
        return value;
    }
    if (!isText())
        return std::string();
    *has = true;
    return textOfEditor(hwnd_, answerOfWindow(hwnd_).kind, kLongestEditText);
}

bool AccessibleNode::isText() const {
    if (kind_ != Kind::Window)
        return false;
    const WindowKind kind = answerOfWindow(hwnd_).kind;
    return kind == WindowKind::Edit || kind == WindowKind::CodeEdit;
}

int AccessibleNode::caretOffset() const {
    if (!isText())
        return -1;
    return static_cast<int>(std::min<std::size_t>(caretOfEditor(hwnd_, answerOfWindow(hwnd_).kind), kLongestEditText));
}

bool AccessibleNode::select() const {
    switch (kind_) {
    case Kind::Object: {
        // Both flags go in one call, so an object takes the focus along with the selection;
        // grabFocus() relies on this for objects inside a window.
        constexpr long kTakeFocusAndSelection = 0x1 | 0x2;
        return object_.get()->accSelect(kTakeFocusAndSelection, childId()) == S_OK;
    }
    case Kind::TreeItem: return SendMessage(hwnd_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item_)) != 0;
    case Kind::ListItem: return selectListItem(hwnd_, child_);
    case Kind::PageTab: return selectTabItem(hwnd_, child_);
    case Kind::Window:
    case Kind::None:
    case Kind::Application: break;
    }
    return false;
}

bool AccessibleNode::grabFocus() const {
    // SetFocus returns the window that had the focus before, which is null when none had it. A
    // null result is therefore checked against GetFocus() before it counts as a failure.
    if (kind_ == Kind::Window || windowObject_)
        return SetFocus(hwnd_) != nullptr || GetFocus() == hwnd_;
    if (kind_ == Kind::TreeItem || kind_ == Kind::ListItem || kind_ == Kind::PageTab) {
        // The control takes the focus and the item becomes its selection; only the selection
        // decides the result.
        SetFocus(hwnd_);
        return select();
    }
    return kind_ == Kind::Object && select();
}

}  // namespace a11y
