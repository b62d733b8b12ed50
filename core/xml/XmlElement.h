// The in-memory tree of every XML document the system reads or writes. It is
// not a general DOM: tags and attribute names are interned Names, compared by
// identity, and every element and attribute carries one typed value instead
// of mixed content. An element owns its attributes, its children and its
// value; deleting the root frees the whole document. Children and attributes
// keep the order in which they were added.
//
// A parsed document keeps its nodes in an arena that its root owns: such
// nodes are never deleted one by one, and leave the tree only when it is
// destroyed or through removeChildrenIf.
#pragma once

#include "core/xml/XmlArena.h"
#include "core/xml/XmlNameValuePair.h"

#include <memory>
#include <new>
#include <string>

namespace VNT {

class XmlAttribute {
public:
    explicit XmlAttribute(const Name& name) : value(name) {}

    XmlAttribute* getNext() const { return next; }

private:
    friend class XmlElement;
    friend class TextXmlParser;
    XmlAttribute* next = nullptr;
    bool inArena = false;

public:
    XmlNameValuePair value;
};

class XmlElement {
public:
    explicit XmlElement(const Name& tag) : value(tag) {}
    XmlElement(const Name& tag, const std::string& text);
    XmlElement(const Name& tag, const std::shared_ptr<Instance>& reference);
    ~XmlElement();
    XmlElement(const XmlElement&) = delete;
    XmlElement& operator=(const XmlElement&) = delete;

    const Name& getTag() const { return value.getName(); }

    // Appends a new empty child with the tag and returns it.
    XmlElement* addChild(const Name& tag);
    // Appends an element that the caller built; the tree takes it over.
    XmlElement* addChild(std::unique_ptr<XmlElement> child);

    XmlAttribute* addAttribute(const Name& name, const std::string& text);
    XmlAttribute* addAttribute(const Name& name, const char* text);
    XmlAttribute* addAttribute(const Name& name, const Name& value);
    XmlAttribute* addAttribute(const Name& name, int value);
    XmlAttribute* addAttribute(const Name& name, const std::shared_ptr<Instance>& reference);

    // The first child with the tag, or null.
    XmlElement* findFirstChildByTag(const Name& tag) const;
    // The next sibling after child with child's tag, or null; with the
    // previous operation it walks all children of one tag in order.
    XmlElement* nextSiblingWithSameTag(const XmlElement* child) const;
    // The first attribute with the name, or null.
    XmlAttribute* findAttribute(const Name& name) const;
    // The element has an attribute "xsi:nil" that reads as the bool true.
    bool isXsiNil() const;

    // Removes and frees, in one pass, every child for which doomed(child)
    // answers true; the others keep their order.
    template <class Doomed>
    void removeChildrenIf(Doomed doomed) {
        // The list is rebuilt only from the first doomed child on.
        XmlElement* kept = nullptr;
        XmlElement* first = firstChild;
        for (; first && !doomed(*first); first = first->nextSibling)
            kept = first;
        if (!first)
            return;
        lastChild = kept;
        if (kept)
            kept->nextSibling = nullptr;
        else
            firstChild = nullptr;
        XmlElement* child = first->nextSibling;
        first->nextSibling = nullptr;
        destroy(first);
        while (child) {
            XmlElement* next = child->nextSibling;
            child->nextSibling = nullptr;
            if (doomed(*child))
                destroy(child);
            else
                appendChild(child);
            child = next;
        }
    }

    // A parsed document's root whose text held no item of a settings class
    // when it was read; false for every other element, and once children
    // are added to the root.
    bool isWithoutSettingsItems() const { return withoutSettingsItems; }

    // For a loader of a parsed document, called on the document's root: the
    // "Item" children of parent that stand before item (read already) are
    // destroyed and their memory goes back to the system as the document's
    // arena blocks empty; the other children keep their order. Nothing on
    // a tree that was not parsed.
    void releaseItemsBefore(XmlElement& parent, const XmlElement* item);
    // The memory blocks a parsed document's root still holds (0 for any
    // other element).
    std::size_t arenaBlocksHeld() const;

    XmlElement* getFirstChild() const { return firstChild; }
    XmlElement* getNextSibling() const { return nextSibling; }
    XmlAttribute* getFirstAttribute() const { return firstAttribute; }
    bool hasChildren() const { return firstChild != nullptr; }

private:
    friend class TextXmlParser;

    // Nodes of a parsed document, made in its arena; a text value is kept
    // in the node's own allocation.
    static XmlElement* create(XmlArena& arena, const Name& tag) {
        XmlElement* e = new (arena.allocate(sizeof(XmlElement), alignof(XmlElement))) XmlElement(tag);
        e->inArena = true;
        return e;
    }
    static XmlElement* create(XmlArena& arena, const Name& tag, const char* text, std::size_t length);
    // The same with a text that outlives the node where it stands, viewed
    // instead of copied.
    static XmlElement* createViewing(XmlArena& arena, const Name& tag, const char* text, std::size_t length) {
        XmlElement* e = create(arena, tag);
        e->value.setArenaText(text, length);
        return e;
    }
    // `end` is where the element's next attribute goes (at first
    // &firstAttribute), moved on past the new one: a parser adds a tag's
    // attributes in their order without walking the list for each.
    XmlAttribute* addAttributeViewing(XmlArena& arena, XmlAttribute**& end, const Name& name, const char* text,
                                      std::size_t length);
    XmlAttribute* addAttribute(XmlArena& arena, XmlAttribute**& end, const Name& name, const char* text,
                               std::size_t length);
    XmlAttribute* addAttribute(XmlArena& arena, XmlAttribute**& end, const Name& name, const Name& value);
    // Destroys a parsed node's subtree and gives its nodes back to the arena.
    static void releaseSubtree(XmlElement* element, XmlArena& arena);
    // The root of a parsed document takes over the document's arena.
    void ownArena(std::unique_ptr<XmlArena> documentArena);
    // Frees a node of either kind.
    static void destroy(XmlElement* element);
    static void destroy(XmlAttribute* attribute);

    XmlElement* appendChild(XmlElement* e) {
        withoutSettingsItems = false;
        e->nextSibling = nullptr;
        if (lastChild)
            lastChild->nextSibling = e;
        else
            firstChild = e;
        lastChild = e;
        return e;
    }
    XmlAttribute* linkAttribute(XmlAttribute* attribute);
    static XmlAttribute* linkAt(XmlAttribute**& end, XmlAttribute* attribute);
    XmlAttribute* appendAttribute(const Name& name);
    // Takes the children out of the list, for a destruction that does not
    // recurse.
    XmlElement* releaseChildren();

    // Declared first, so destroyed last: the nodes of the tree live in it.
    std::unique_ptr<XmlArena> arena;
    XmlElement* nextSibling = nullptr;
    XmlElement* firstChild = nullptr;
    XmlElement* lastChild = nullptr;

public:
    // The element's tag and its value: the text between its tags, or a typed
    // value set by a writer.
    XmlNameValuePair value;

private:
    XmlAttribute* firstAttribute = nullptr;
    bool inArena = false;
    bool withoutSettingsItems = false;
};

}  // namespace VNT
