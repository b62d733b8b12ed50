/*
 * Presents windows, controls and accessible objects as one tree of nodes, read from the live
 * system whenever it is asked. A node holds a kind, the handle or object behind it, and a path
 * such as w1a2_0_3: a window handle in hex, then a child index for each level. children() creates
 * nodes and their paths, and the lookups by path, window or tree item descend through it. Other
 * queries choose their source by kind. An index is only a position, so a path may lead elsewhere
 * once siblings come or go.
 */
#include "platform/access/AccessibleNode.h"

#include "platform/access/ListBoxItems.h"
#include "platform/access/Oleacc.h"
#include "platform/access/TabItems.h"
#include "platform/access/WindowClasses.h"
#include "platform/com/Bstr.h"
#include "platform/comctl/treeview/TreeViewMessages.h"
#include "platform/window/Input.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace a11y {

using namespace win;

namespace {

// Bounds on what a path may ask and what one node lists.
constexpr std::size_t kLongestPath = 512;
constexpr int kDeepestPath = 64;
constexpr long kMostChildren = 10000;
constexpr int kLongestText = 65536;

// The string is never deleted, so it stays valid for code that runs while other statics are being
// destroyed.
std::string& applicationName() {
    static std::string* name = new std::string;
    return *name;
}

// Takes over the BSTR and frees it whatever hr says; SysFreeString accepts null. Anything but S_OK
// with a text gives an empty string.
std::string textOf(HRESULT hr, BSTR text) {
    std::string result = hr == S_OK && text ? Utf8FromBstr(text) : std::string();
    SysFreeString(text);
    return result;
}

std::string textOfWindow(HWND hwnd) {
    const int length = GetWindowTextLength(hwnd);
    if (length <= 0)
        return std::string();
    // One byte more for the terminator: a length of 5 needs 6. The string is cut afterwards to
    // what was copied, since the text may change between the two calls.
    std::string text(static_cast<std::size_t>(length < kLongestText ? length : kLongestText) + 1, '\0');
    const int got = GetWindowText(hwnd, &text[0], static_cast<int>(text.size()));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

std::string nameOfWindow(HWND hwnd) { return withoutMnemonics(textOfWindow(hwnd)); }

std::string hexOf(HWND hwnd) {
    // Room for the w, 16 hex digits and the terminator, 18 bytes at the longest. The digits are
    // lower case, the only form fromPath reads.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "w%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(hwnd)));
    return buffer;
}

// A shown top-level window of the program that shows a client something: a
// window with no text, no child window and no object of its own (a menu's
// drop shadow) is decoration and stays out of the tree.
bool isTopLevelOfOurs(HWND hwnd) {
    if (!IsWindow(hwnd) || GetAncestor(hwnd, GA_PARENT) != GetDesktopWindow() || !IsWindowVisible(hwnd))
        return false;
    if (GetWindowTextLength(hwnd) > 0 || GetWindow(hwnd, GW_CHILD))
        return true;
    IAccessible* object = accessibleObjectOfWindow(hwnd, OBJID_CLIENT);
    if (object)
        object->Release();
    return object != nullptr;
}

HTREEITEM nextItem(HWND tree, WPARAM relation, HTREEITEM item) {
    return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
}

// A path's steps after the window: false for anything but "_<digits>"
// repeated, each below the bound of children.
bool parseSteps(const char* p, std::vector<long>* steps) {
    while (*p) {
        // Once the underscore is consumed, *p is the next character, and the end of the string
        // fails the digit test. So _2_15 gives 2 and 15, while a lone _ is refused.
        if (*p++ != '_' || !(*p >= '0' && *p <= '9') || static_cast<int>(steps->size()) >= kDeepestPath)
            return false;
        long value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + (*p++ - '0');
            // Tested after each digit, so a long run of digits is refused before value can
            // overflow.
            if (value >= kMostChildren)
                return false;
        }
        steps->push_back(value);
    }
    return true;
}

}  // namespace

ObjectRef::ObjectRef(const ObjectRef& other) : object_(other.object_) {
    if (object_)
        object_->AddRef();
}

ObjectRef& ObjectRef::operator=(const ObjectRef& other) {
    // The new object gains a reference before the old one loses its own; otherwise a
    // self-assignment could drop the last reference and end the object.
    if (other.object_)
        other.object_->AddRef();
    if (object_)
        object_->Release();
    object_ = other.object_;
    return *this;
}

ObjectRef::~ObjectRef() {
    if (object_)
        object_->Release();
}

VARIANT AccessibleNode::childId(long id) {
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = static_cast<LONG>(id);
    return v;
}

void AccessibleNode::setApplicationName(const std::string& name) { applicationName() = name; }

AccessibleNode AccessibleNode::application() {
    AccessibleNode node;
    node.kind_ = Kind::Application;
    node.path_ = "root";
    return node;
}

// Turns w1a2_0_3 into handle 0x1a2 and the steps 0 and 3, then takes child 0 of that window and
// child 3 of the result. Malformed text, a window that does not qualify or a step past the last
// child gives a node of kind None.
AccessibleNode AccessibleNode::fromPath(const std::string& path) {
    if (path == "root")
        return application();
    if (path.size() > kLongestPath || path.size() < 2 || path[0] != 'w')
        return AccessibleNode();
    std::size_t at = 1;
    std::uintptr_t handle = 0;
    // At most 16 digits are read; a further one is left for parseSteps, which refuses it. The last
    // test is needed because strchr also matches the terminating zero of the string it searches.
    while (at < path.size() && at <= 16 && std::strchr("0123456789abcdef", path[at]) && path[at]) {
        const char c = path[at++];
        handle = handle * 16 + static_cast<std::uintptr_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    std::vector<long> steps;
    if (at == 1 || !parseSteps(path.c_str() + at, &steps))
        return AccessibleNode();
    const HWND hwnd = reinterpret_cast<HWND>(handle);
    if (!isTopLevelOfOurs(hwnd))
        return AccessibleNode();
    // The path is written anew from the handle, so w00ff becomes wff and equals the path
    // children() gives.
    AccessibleNode node = application().windowNode(hwnd, hexOf(hwnd));
    for (long step : steps) {
        node = node.child(step);
        if (node.kind_ == Kind::None)
            break;
    }
    return node;
}

// Collects the ancestors from the top-level window down, then looks for each among the children of
// the one before, so the node gets the same path as a walk from the top. A hidden window in the
// chain is not listed, and the result is then None.
AccessibleNode AccessibleNode::ofWindow(HWND hwnd) {
    std::vector<HWND> chain;
    for (HWND w = hwnd; w && w != GetDesktopWindow() && chain.size() < kDeepestPath; w = GetAncestor(w, GA_PARENT))
        chain.insert(chain.begin(), w);
    if (chain.empty() || !isTopLevelOfOurs(chain.front()))
        return AccessibleNode();
    AccessibleNode node = application().windowNode(chain.front(), hexOf(chain.front()));
    for (std::size_t i = 1; i < chain.size(); ++i) {
        AccessibleNode next;
        // Items and child objects carry the handle of the window that holds them, so only a node
        // standing for a window itself may match.
        for (const AccessibleNode& c : node.children())
            if (c.hwnd_ == chain[i] && (c.kind_ == Kind::Window || c.windowObject_)) {
                next = c;
                break;
            }
        if (next.kind_ == Kind::None)
            return next;
        node = next;
    }
    return node;
}

AccessibleNode AccessibleNode::ofTreeItem(HWND tree, void* item) {
    // The item's steps from the tree down: its index among its siblings at
    // each level.
    std::vector<long> steps;
    for (auto at = static_cast<HTREEITEM>(item); at && static_cast<int>(steps.size()) < kDeepestPath;) {
        const HTREEITEM parent = nextItem(tree, TVGN_PARENT, at);
        long index = 0;
        // Root items have no parent and are listed from TVGN_ROOT. The second child of the third
        // root ends up with the steps 2 and 1.
        HTREEITEM sibling = parent ? nextItem(tree, TVGN_CHILD, parent) : nextItem(tree, TVGN_ROOT, nullptr);
        for (; sibling && sibling != at && index < kMostChildren; sibling = nextItem(tree, TVGN_NEXT, sibling))
            ++index;
        if (sibling != at)
            return AccessibleNode();
        steps.insert(steps.begin(), index);
        at = parent;
    }
    AccessibleNode node = ofWindow(tree);
    // The steps count tree items, which children() lists only for a tree of kind Window; one with
    // an accessible object of its own numbers its children by that object.
    if (node.kind_ != Kind::Window || steps.empty())
        return AccessibleNode();
    for (long step : steps) {
        node = node.child(step);
        if (node.kind_ != Kind::TreeItem)
            return AccessibleNode();
    }
    return node;
}

// Builds the whole list of children to take one, so following a path costs one listing for each
// step.
AccessibleNode AccessibleNode::child(long index) const {
    const std::vector<AccessibleNode> all = children();
    return index >= 0 && index < static_cast<long>(all.size()) ? all[static_cast<std::size_t>(index)]
                                                               : AccessibleNode();
}

// A window with an accessible object is asked through that object, and windowObject_ marks the
// node as the window itself, not a part of it. Other windows are asked through their handle.
AccessibleNode AccessibleNode::windowNode(HWND hwnd, const std::string& path) const {
    AccessibleNode node;
    node.path_ = path;
    node.hwnd_ = hwnd;
    if (IAccessible* object = accessibleObjectOfWindow(hwnd, OBJID_CLIENT)) {
        node.kind_ = Kind::Object;
        node.object_ = ObjectRef(object);
        node.windowObject_ = true;
    } else {
        node.kind_ = Kind::Window;
    }
    return node;
}

std::vector<AccessibleNode> AccessibleNode::windowChildren(HWND parent) const {
    std::vector<AccessibleNode> found;
    std::size_t next = 0;
    // Only visible windows use up a number: with the second of three hidden, the others are _0 and
    // _1.
    for (HWND w = GetWindow(parent, GW_CHILD); w && next < kMostChildren; w = GetWindow(w, GW_HWNDNEXT))
        if (IsWindowVisible(w))
            found.push_back(windowNode(w, path_ + "_" + std::to_string(next++)));
    return found;
}

std::vector<AccessibleNode> AccessibleNode::children() const {
    std::vector<AccessibleNode> found;
    switch (kind_) {
    case Kind::None: break;
    case Kind::Application:
        // Top-level windows are named by handle, not by position, so their paths survive a change
        // in the stacking order.
        for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w && found.size() < kMostChildren;
             w = GetWindow(w, GW_HWNDNEXT))
            if (isTopLevelOfOurs(w))
                found.push_back(windowNode(w, hexOf(w)));
        break;
    case Kind::ListItem:
    case Kind::PageTab: break;
    case Kind::Window: {
        const WindowKind kind = answerOfWindow(hwnd_).kind;
        if (kind == WindowKind::List || kind == WindowKind::Tabs) {
            const long count = kind == WindowKind::List ? listItemCount(hwnd_) : tabItemCount(hwnd_);
            for (long i = 0; i < count && i < kMostChildren; ++i) {
                AccessibleNode node;
                node.kind_ = kind == WindowKind::List ? Kind::ListItem : Kind::PageTab;
                node.hwnd_ = hwnd_;
                node.child_ = i;
                node.path_ = path_ + "_" + std::to_string(i);
                found.push_back(node);
            }
            break;
        }
        // A tree goes on to the item loop below, where the window starts at the first root and an
        // item at its first child.
        if (kind != WindowKind::Tree)
            return windowChildren(hwnd_);
        [[fallthrough]];
    }
    case Kind::TreeItem: {
        HTREEITEM item = kind_ == Kind::Window ? nextItem(hwnd_, TVGN_ROOT, nullptr)
                                               : nextItem(hwnd_, TVGN_CHILD, static_cast<HTREEITEM>(item_));
        for (; item && found.size() < kMostChildren; item = nextItem(hwnd_, TVGN_NEXT, item)) {
            AccessibleNode node;
            node.kind_ = Kind::TreeItem;
            node.hwnd_ = hwnd_;
            node.item_ = item;
            node.path_ = path_ + "_" + std::to_string(found.size());
            found.push_back(node);
        }
        break;
    }
    case Kind::Object: {
        long count = 0;
        // A node with a child id is a simple element of its object and lists nothing. Child ids
        // start at 1, so id 1 becomes step _0.
        if (child_ == CHILDID_SELF && object_.get()->get_accChildCount(&count) == S_OK)
            for (long i = 1; i <= count && i < kMostChildren; ++i) {
                AccessibleNode node;
                node.kind_ = Kind::Object;
                node.hwnd_ = hwnd_;
                node.path_ = path_ + "_" + std::to_string(found.size());
                IUnknown* face = nullptr;
                void* object = nullptr;
                // A child with an interface of its own is held directly. Any other is a simple
                // element, reached through this node's object and its id. The pointer from
                // get_accChild is released either way, as the query brings its own reference.
                if (object_.get()->get_accChild(childId(i), &face) == S_OK && face &&
                    face->QueryInterface(IID_IAccessible, &object) == S_OK && object) {
                    node.object_ = ObjectRef(static_cast<IAccessible*>(object));
                } else {
                    node.object_ = object_;
                    node.child_ = i;
                }
                if (face)
                    face->Release();
                found.push_back(node);
            }
        if (windowObject_) {
            const std::vector<AccessibleNode> windows = windowChildren(hwnd_);
            // Child windows follow the object's own children and are renumbered: after three of
            // those, the first window is _3. The numbers from windowChildren start at 0 and would
            // repeat steps already given out.
            for (AccessibleNode w : windows) {
                w.path_ = path_ + "_" + std::to_string(found.size());
                found.push_back(w);
            }
        }
        break;
    }
    }
    return found;
}

std::vector<AccessibleNode> AccessibleNode::selectedChildren() const {
    std::vector<AccessibleNode> chosen;
    for (const AccessibleNode& c : children())
        if (c.states().has(State::Selected))
            chosen.push_back(c);
    return chosen;
}

// Cuts off the last step: w1a2_0_3 gives w1a2_0. A path without steps is a top-level window, whose
// parent is root.
std::string AccessibleNode::parentPath() const {
    if (kind_ == Kind::Application || kind_ == Kind::None)
        return std::string();
    const std::size_t cut = path_.rfind('_');
    return cut == std::string::npos ? std::string("root") : path_.substr(0, cut);
}

int AccessibleNode::indexInParent() const {
    const std::size_t cut = path_.rfind('_');
    if (kind_ == Kind::Application || kind_ == Kind::None)
        return -1;
    if (cut != std::string::npos)
        return std::stoi(path_.substr(cut + 1));
    // A top-level path holds no index, so the position is looked up in a fresh listing; -1 means
    // the window is no longer in it.
    const std::vector<AccessibleNode> tops = application().children();
    for (std::size_t i = 0; i < tops.size(); ++i)
        if (tops[i].path_ == path_)
            return static_cast<int>(i);
    return -1;
}

std::string AccessibleNode::name() const {
    switch (kind_) {
    case Kind::None: return std::string();
    case Kind::Application: return applicationName();
    case Kind::Window: return isText() ? std::string() : nameOfWindow(hwnd_);
    case Kind::ListItem: return listItemText(hwnd_, child_);
    case Kind::PageTab: return tabItemText(hwnd_, child_);
    case Kind::TreeItem: {
        char buffer[260] = {};
        TVITEM item;
        item.mask = TVIF_TEXT | TVIF_HANDLE;
        item.hItem = static_cast<HTREEITEM>(item_);
        item.pszText = buffer;
        item.cchTextMax = static_cast<int>(sizeof buffer);
        SendMessage(hwnd_, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
        return std::string(buffer, strnlen(buffer, sizeof buffer));
    }
    case Kind::Object: {
        BSTR text = nullptr;
        const HRESULT hr = object_.get()->get_accName(childId(), &text);
        std::string result = textOf(hr, text);
        // A window's object without a name falls back on the window text. A part of an object does
        // not, as that text belongs to the whole window.
        return result.empty() && windowObject_ ? nameOfWindow(hwnd_) : result;
    }
    }
    return std::string();
}

std::string AccessibleNode::description() const {
    if (kind_ != Kind::Object)
        return std::string();
    BSTR text = nullptr;
    const HRESULT hr = object_.get()->get_accDescription(childId(), &text);
    return textOf(hr, text);
}

// Zero, meaning no flags, stands for a failed call and for nodes without an object, so callers can
// test bits directly.
long AccessibleNode::systemState() const {
    VARIANT v{};
    if (kind_ == Kind::Object && object_.get()->get_accState(childId(), &v) == S_OK && v.vt == VT_I4)
        return v.lVal;
    return 0;
}

Role AccessibleNode::role() const {
    switch (kind_) {
    case Kind::None: return Role::Invalid;
    case Kind::Application: return Role::Application;
    case Kind::Window: return answerOfWindow(hwnd_).role;
    case Kind::TreeItem: return Role::TreeItem;
    case Kind::ListItem: return Role::ListItem;
    case Kind::PageTab: return Role::PageTab;
    case Kind::Object: {
        VARIANT v{};
        if (object_.get()->get_accRole(childId(), &v) == S_OK && v.vt == VT_I4)
            return roleOfSystemRole(v.lVal, (systemState() & STATE_SYSTEM_HASPOPUP) != 0);
        return windowObject_ ? answerOfWindow(hwnd_).role : Role::Unknown;
    }
    }
    return Role::Invalid;
}

bool AccessibleNode::shown() const { return hwnd_ && IsWindowVisible(hwnd_); }

StateSet AccessibleNode::states() const {
    switch (kind_) {
    case Kind::None: return StateSet();
    case Kind::Application: return StateSet();
    case Kind::Window: return statesOfWindow(hwnd_, answerOfWindow(hwnd_).kind);
    case Kind::ListItem: return listItemStates(hwnd_, child_);
    case Kind::PageTab: return tabItemStates(hwnd_, child_);
    case Kind::TreeItem: {
        TVITEM item;
        item.mask = TVIF_STATE | TVIF_CHILDREN | TVIF_HANDLE;
        item.hItem = static_cast<HTREEITEM>(item_);
        item.stateMask = TVIS_SELECTED | TVIS_EXPANDED;
        SendMessage(hwnd_, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
        // The flags are gathered as system state bits, so tree items go through the same
        // translation as accessible objects.
        long bits = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
        if (item.state & TVIS_SELECTED)
            bits |= STATE_SYSTEM_SELECTED;
        // The focus is the caret's: in a tree of several selected items
        // only one has it.
        if (GetFocus() == hwnd_ && nextItem(hwnd_, TVGN_CARET, nullptr) == item.hItem)
            bits |= STATE_SYSTEM_FOCUSED;
        if (item.cChildren != 0)
            bits |= (item.state & TVIS_EXPANDED) ? STATE_SYSTEM_EXPANDED : STATE_SYSTEM_COLLAPSED;
        if (!IsWindowEnabled(hwnd_))
            bits |= STATE_SYSTEM_UNAVAILABLE;
        // The tree gives no rectangle for an item under a collapsed parent. The width test then
        // makes the item count as not shown, though the tree itself is visible.
        const Rect place = extents();
        return statesOfSystemState(bits, shown() && place.width > 0);
    }
    case Kind::Object: {
        StateSet set = statesOfSystemState(systemState(), shown());
        const Role own = role();
        // System states have a bit for checked but none for being checkable, so the role decides.
        if (own == Role::CheckBox || own == Role::RadioButton)
            set.add(State::Checkable);
        if (windowObject_ && !IsWindowEnabled(hwnd_)) {
            set.remove(State::Enabled);
            set.remove(State::Sensitive);
        }
        return set;
    }
    }
    return StateSet();
}

Rect AccessibleNode::extents() const {
    Rect r;
    RECT rect{0, 0, 0, 0};
    switch (kind_) {
    case Kind::None:
    case Kind::Application: return r;
    case Kind::Window:
        if (!GetWindowRect(hwnd_, &rect))
            return r;
        break;
    case Kind::ListItem:
        if (!listItemRect(hwnd_, child_, &rect))
            return r;
        break;
    case Kind::PageTab:
        if (!tabItemRect(hwnd_, child_, &rect))
            return r;
        break;
    case Kind::TreeItem: {
        HTREEITEM item = static_cast<HTREEITEM>(item_);
        // TVM_GETITEMRECT expects the item handle in the first bytes of the RECT it fills. FALSE
        // asks for the whole line rather than the text alone.
        std::memcpy(static_cast<void*>(&rect), &item, sizeof item);
        if (!SendMessage(hwnd_, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&rect)))
            return r;
        // The answer is in client coordinates. Moving the corner and adding the old width and
        // height keeps the size: 10,20 to 110,36 with the client area at 300,200 becomes 310,220
        // to 410,236.
        POINT corner{rect.left, rect.top};
        ClientToScreen(hwnd_, &corner);
        rect = RECT{corner.x, corner.y, corner.x + rect.right - rect.left, corner.y + rect.bottom - rect.top};
        break;
    }
    case Kind::Object: {
        long left = 0, top = 0, width = 0, height = 0;
        // accLocation already gives a width and height, so its result skips the conversion at the
        // end. If it fails, a window's object falls back on the window rectangle, while a part
        // gets the default Rect.
        if (object_.get()->accLocation(&left, &top, &width, &height, childId()) != S_OK) {
            if (!windowObject_ || !GetWindowRect(hwnd_, &rect))
                return r;
            break;
        }
        r = Rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(width), static_cast<int>(height)};
        return r;
    }
    }
    return Rect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// Goes down level by level into the first showing child that contains the point, and returns the
// deepest hit. If no child contains it, the result is None, not this node.
AccessibleNode AccessibleNode::childAtPoint(int x, int y) const {
    AccessibleNode found;
    const AccessibleNode* at = this;
    AccessibleNode step;
    for (int depth = 0; depth < kDeepestPath; ++depth) {
        AccessibleNode hit;
        for (const AccessibleNode& c : at->children())
            if (c.states().has(State::Showing) && c.extents().contains(x, y)) {
                hit = c;
                break;
            }
        if (hit.kind_ == Kind::None)
            break;
        found = hit;
        // hit ends with this pass of the loop, so at must point to a copy that outlives it.
        step = hit;
        at = &step;
    }
    return found;
}

}  // namespace a11y
