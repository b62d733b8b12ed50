// One thing an assistive program can point at, and its place in the tree:
// the application, a window (answered by the object the window hands out
// for its client area, or by what its class says), one of the objects or
// simple children such an object answers, or an item of a tree view or of
// a list box, or a tab of a tab control.
// Nodes hold nothing between calls but a reference to an object: each call
// on the bus finds its node again from the path, so a path that names
// something gone finds nothing.
//
// A path is "root" for the application, "w<hex>" for a top-level window
// (its handle) and then "_<index>" for each step to a child, in the order
// children() lists them. Everything in a path comes from outside: its
// length, depth and numbers are bounded.
#pragma once

#include "platform/access/AtspiNumbers.h"
#include "platform/com/Accessibility.h"
#include "platform/window/WinTypes.h"

#include <string>
#include <vector>

namespace a11y {

// A counted reference to an object.
class ObjectRef {
public:
    ObjectRef() = default;
    // Takes over a reference the caller holds.
    explicit ObjectRef(win::IAccessible* taken) : object_(taken) {}
    ObjectRef(const ObjectRef& other);
    ObjectRef& operator=(const ObjectRef& other);
    ~ObjectRef();
    win::IAccessible* get() const { return object_; }

private:
    win::IAccessible* object_ = nullptr;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

class AccessibleNode {
public:
    enum class Kind { None, Application, Window, Object, TreeItem, ListItem, PageTab };

    // The application node; its name is the program's, set once by the
    // bridge.
    static AccessibleNode application();
    static void setApplicationName(const std::string& name);
    // The node a path names; Kind::None when it names nothing.
    static AccessibleNode fromPath(const std::string& path);
    // The node of a window inside the tree (Kind::None when the window is
    // hidden or not ours).
    static AccessibleNode ofWindow(win::HWND hwnd);
    // The node of a tree view's item (Kind::None when the tree has no
    // node or no such item).
    static AccessibleNode ofTreeItem(win::HWND tree, void* item);

    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }
    // The path of the parent ("" for the application).
    std::string parentPath() const;
    int indexInParent() const;

    std::vector<AccessibleNode> children() const;
    // The children whose state is selected, in their order (what the
    // selection interface lists).
    std::vector<AccessibleNode> selectedChildren() const;
    std::string name() const;
    std::string description() const;
    Role role() const;
    StateSet states() const;
    // Screen coordinates; empty when the node has no place.
    Rect extents() const;
    // The deepest node under the screen point, or Kind::None.
    AccessibleNode childAtPoint(int x, int y) const;

    // The node's actions by name ("click"); running one happens later, on
    // the loop, as a user's click would (the reply comes first).
    std::vector<std::string> actions() const;
    // The keys that run the node's first action, as the bus gives them:
    // "mnemonic;path;shortcut", here ";;Ctrl+N" for a command with that
    // shortcut; empty for none.
    std::string keyBinding() const;
    bool runAction(int index) const;

    // A value the node shows as text (an edit's text, a grid item's value);
    // `has` false when it shows none.
    std::string valueText(bool* has) const;
    // Whether the node edits text (the text interface applies), and where
    // its caret is: a byte offset into valueText (-1 for none).
    bool isText() const;
    int caretOffset() const;

    // Selecting a child as the user does; false when the node cannot.
    bool select() const;
    bool grabFocus() const;

private:
    // The child id of the node's object as the object's calls take it.
    static win::VARIANT childId(long id);
    win::VARIANT childId() const { return childId(child_); }
    AccessibleNode child(long index) const;
    std::vector<AccessibleNode> windowChildren(win::HWND parent) const;
    AccessibleNode windowNode(win::HWND hwnd, const std::string& path) const;
    bool shown() const;
    long systemState() const;

    Kind kind_ = Kind::None;
    std::string path_;
    win::HWND hwnd_ = nullptr;
    ObjectRef object_;
    // The child id of the object's simple child, or a list item's or a
    // tab's index.
    long child_ = 0;
    // The object is the one the window answered: the window's child
    // windows follow its own children.
    bool windowObject_ = false;
    void* item_ = nullptr;
};

}  // namespace a11y
