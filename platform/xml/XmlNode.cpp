/*
 * Builds, searches and edits the node tree that the parser fills and the saver walks. Each node
 * owns its children and attributes through unique_ptr and points back to its parent with a plain
 * pointer. Insertions of children go through insertBefore and removals of single ones through
 * removeChild, which keep the owner and the parent pointer in step. Pointers handed out are
 * borrowed and last only as long as the node stays alive in the tree or with whoever took it out.
 */
#include "platform/xml/XmlNode.h"

#include <algorithm>
#include <utility>

namespace win {

XmlNode::XmlNode(XmlNodeType type, std::string name, std::string value)
    : nodeType(type), nodeName(std::move(name)), nodeValue(std::move(value)) {}

XmlNode* XmlNode::firstChildElement(const std::string& name) const { return childElement(name, 0); }

// Only matching elements use up the index; text, comments and other names are passed over. In
// "<r>x<a/><b/><a/></r>", name "a" with index 1 gives the last child, and "*" with index 1 gives
// b.
XmlNode* XmlNode::childElement(const std::string& name, std::size_t index) const {
    for (const auto& child : childNodes) {
        if (child->nodeType != XmlNodeType::Element || (name != "*" && child->nodeName != name))
            continue;
        if (index == 0)
            return child.get();
        --index;
    }
    return nullptr;
}

XmlNode* XmlNode::attribute(const std::string& name) const {
    for (const auto& a : attributeNodes)
        if (a->nodeName == name)
            return a.get();
    return nullptr;
}

// An existing attribute keeps its place in the order and its node, so earlier pointers to it
// remain good.
XmlNode* XmlNode::setAttribute(const std::string& name, const std::string& value) {
    XmlNode* existing = attribute(name);
    if (existing) {
        existing->nodeValue = value;
        return existing;
    }
    return appendAttribute(name, value);
}

XmlNode* XmlNode::appendAttribute(const std::string& name, const std::string& value) {
    attributeNodes.push_back(std::make_unique<XmlNode>(XmlNodeType::Attribute, name, value));
    attributeNodes.back()->parentNode = this;
    return attributeNodes.back().get();
}

XmlNode* XmlNode::appendChild(std::unique_ptr<XmlNode> child) { return insertBefore(std::move(child), nullptr); }

// Returns null for a null child, a document or attribute node, or a `before` that is not a direct
// child here. The child was passed by value, so after a refusal it is destroyed and not handed
// back.
XmlNode* XmlNode::insertBefore(std::unique_ptr<XmlNode> child, XmlNode* before) {
    if (!child || child->nodeType == XmlNodeType::Document || child->nodeType == XmlNodeType::Attribute)
        return nullptr;
    auto at = childNodes.end();
    if (before) {
        at = std::find_if(childNodes.begin(), childNodes.end(), [&](const auto& c) { return c.get() == before; });
        if (at == childNodes.end())
            return nullptr;
    }
    // Set before the move, since child is null once the list has taken it. Insertion shifts only
    // the unique_ptrs, so pointers to sibling nodes stay good.
    child->parentNode = this;
    return childNodes.insert(at, std::move(child))->get();
}

std::unique_ptr<XmlNode> XmlNode::removeChild(XmlNode* child) {
    auto at = std::find_if(childNodes.begin(), childNodes.end(), [&](const auto& c) { return c.get() == child; });
    if (at == childNodes.end())
        return nullptr;
    // Ownership is taken out before the slot is erased, as erasing a slot that still owned the
    // node would destroy it.
    std::unique_ptr<XmlNode> taken = std::move(*at);
    childNodes.erase(at);
    taken->parentNode = nullptr;
    return taken;
}

void XmlNode::appendText(std::string& out) const {
    // Iterative walk: documents nest deeply only as far as the parser let
    // them, but a built tree has no such bound.
    std::vector<const XmlNode*> pending{this};
    while (!pending.empty()) {
        const XmlNode* node = pending.back();
        pending.pop_back();
        if (node->nodeType == XmlNodeType::Text) {
            out += node->nodeValue;
            continue;
        }
        // Comments and instructions add nothing to the joined text, although text() called on one
        // of them directly gives its own value.
        if (node->nodeType != XmlNodeType::Element && node->nodeType != XmlNodeType::Document)
            continue;
        // Pushed in reverse so that the first child comes off first: "<a>x<b>y</b>z</a>" gives
        // "xyz".
        for (auto it = node->childNodes.rbegin(); it != node->childNodes.rend(); ++it)
            pending.push_back(it->get());
    }
}

std::string XmlNode::text() const {
    if (nodeType != XmlNodeType::Element && nodeType != XmlNodeType::Document)
        return nodeValue;
    std::string out;
    appendText(out);
    return out;
}

void XmlNode::setText(const std::string& text) {
    if (nodeType != XmlNodeType::Element) {
        nodeValue = text;
        return;
    }
    // Destroys the whole subtree, so pointers to former children become invalid. The attributes of
    // the element are kept.
    childNodes.clear();
    if (!text.empty())
        appendChild(std::make_unique<XmlNode>(XmlNodeType::Text, "#text", text));
}

}  // namespace win
