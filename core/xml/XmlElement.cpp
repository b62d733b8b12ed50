/*
 * Builds, links, searches and frees the nodes of an XML tree, which lie either on the heap or in
 * an XmlArena. The inArena flag set at creation decides later whether a node gets a bare
 * destructor call or delete. Children and attributes are singly linked lists, and names are
 * matched by address, so equal names have to be the same Name object. An element given an arena by
 * ownArena keeps it until its destructor has taken the tree apart, while releaseItemsBefore gives
 * parts back earlier.
 */
#include "core/xml/XmlElement.h"

#include "core/Name.h"
#include "core/xml/XmlArena.h"
#include "core/xml/XmlNames.h"

#include <cstring>
#include <new>
#include <vector>

namespace VNT {

XmlElement::XmlElement(const Name& tag, const std::string& text) : value(tag) { value.setValue(text); }

XmlElement::XmlElement(const Name& tag, const std::shared_ptr<Instance>& reference) : value(tag) {
    value.setValue(reference);
}

namespace {

// Room for a node of type T with a text of length bytes (and a zero byte)
// right after it; the text's place through chars.
template <class T>
void* nodeWithText(XmlArena& arena, const char* text, std::size_t length, char*& chars) {
    // Node and text share one allocation, so releasing the node's address gives back both; a text
    // of 5 bytes takes sizeof(T) + 6.
    char* memory = static_cast<char*>(arena.allocate(sizeof(T) + length + 1, alignof(T)));
    chars = memory + sizeof(T);
    // A length of 0 may come with a null text, which memcpy must not get.
    if (length > 0)
        std::memcpy(chars, text, length);
    chars[length] = '\0';
    return memory;
}

}  // namespace

XmlElement* XmlElement::create(XmlArena& arena, const Name& tag, const char* text, std::size_t length) {
    char* chars;
    XmlElement* e = new (nodeWithText<XmlElement>(arena, text, length, chars)) XmlElement(tag);
    e->inArena = true;
    e->value.setArenaText(chars, length);
    return e;
}

// On entry, end is the address of the list's last link, still empty. It moves on to the new node's
// own link, so a run of additions needs no walk.
XmlAttribute* XmlElement::linkAt(XmlAttribute**& end, XmlAttribute* a) {
    *end = a;
    end = &a->next;
    return a;
}

XmlAttribute* XmlElement::addAttributeViewing(XmlArena& arena, XmlAttribute**& end, const Name& name, const char* text,
                                              std::size_t length) {
    XmlAttribute* a = new (arena.allocate(sizeof(XmlAttribute), alignof(XmlAttribute))) XmlAttribute(name);
    a->inArena = true;
    // Passes the caller's own bytes, not a copy placed behind the node as addAttribute does.
    a->value.setArenaText(text, length);
    return linkAt(end, a);
}

XmlAttribute* XmlElement::addAttribute(XmlArena& arena, XmlAttribute**& end, const Name& name, const char* text,
                                       std::size_t length) {
    char* chars;
    XmlAttribute* a = new (nodeWithText<XmlAttribute>(arena, text, length, chars)) XmlAttribute(name);
    a->inArena = true;
    a->value.setArenaText(chars, length);
    return linkAt(end, a);
}

XmlAttribute* XmlElement::addAttribute(XmlArena& arena, XmlAttribute**& end, const Name& name, const Name& value) {
    XmlAttribute* a = new (arena.allocate(sizeof(XmlAttribute), alignof(XmlAttribute))) XmlAttribute(name);
    a->inArena = true;
    a->value.setValue(value);
    return linkAt(end, a);
}

void XmlElement::ownArena(std::unique_ptr<XmlArena> documentArena) { arena = std::move(documentArena); }

void XmlElement::destroy(XmlElement* element) {
    if (element->inArena)
        element->~XmlElement();
    else
        delete element;
}

void XmlElement::destroy(XmlAttribute* attribute) {
    if (attribute->inArena)
        attribute->~XmlAttribute();
    else
        delete attribute;
}

// The arena member goes only after this body, so arena nodes still have their memory while they
// are destroyed.
XmlElement::~XmlElement() {
    for (XmlAttribute* a = firstAttribute; a;) {
        XmlAttribute* next = a->next;
        destroy(a);
        a = next;
    }
    // Documents from files may nest deeply: the subtree is freed from an
    // explicit list instead of by recursion.
    std::vector<XmlElement*> pending;
    for (XmlElement* c = releaseChildren(); c; c = c->nextSibling)
        pending.push_back(c);
    while (!pending.empty()) {
        XmlElement* e = pending.back();
        pending.pop_back();
        // With its children taken off first, e's own destructor finds none and goes no deeper, so
        // a chain of 10000 elements needs no deep stack.
        for (XmlElement* c = e->releaseChildren(); c; c = c->nextSibling)
            pending.push_back(c);
        destroy(e);
    }
}

// The element must be out of its parent's list already, and arena must be the one its arena nodes
// were made in.
void XmlElement::releaseSubtree(XmlElement* element, XmlArena& arena) {
    std::vector<XmlElement*> pending{element};
    while (!pending.empty()) {
        XmlElement* e = pending.back();
        pending.pop_back();
        for (XmlAttribute* a = e->firstAttribute; a;) {
            XmlAttribute* next = a->next;
            if (a->inArena) {
                // The destructor runs first because release may free the whole block with the node
                // in it.
                a->~XmlAttribute();
                arena.release(a);
            } else {
                delete a;
            }
            a = next;
        }
        // Otherwise the destructor below would walk attributes that are gone.
        e->firstAttribute = nullptr;
        for (XmlElement* c = e->releaseChildren(); c; c = c->nextSibling)
            pending.push_back(c);
        if (e->inArena) {
            e->~XmlElement();
            arena.release(e);
        } else {
            delete e;
        }
    }
}

std::size_t XmlElement::arenaBlocksHeld() const { return arena ? arena->heldBlocks() : 0; }

void XmlElement::releaseItemsBefore(XmlElement& parent, const XmlElement* item) {
    if (!arena)
        return;
    const Name& itemTag = XmlNames::get().item;
    // The last child left in the list. With the children item, other, item and then the given one,
    // "other" becomes kept and ends up linked straight to the given one.
    XmlElement* kept = nullptr;
    for (XmlElement* c = parent.firstChild; c && c != item;) {
        XmlElement* next = c->nextSibling;
        if (&c->getTag() != &itemTag) {
            kept = c;
        } else {
            (kept ? kept->nextSibling : parent.firstChild) = next;
            // Happens when item is null or not among the children; lastChild becomes null if none
            // was kept.
            if (parent.lastChild == c)
                parent.lastChild = kept;
            c->nextSibling = nullptr;
            releaseSubtree(c, *arena);
        }
        c = next;
    }
}

// The nodes stay chained through nextSibling, and the caller now has to free them.
XmlElement* XmlElement::releaseChildren() {
    XmlElement* first = firstChild;
    firstChild = lastChild = nullptr;
    return first;
}

XmlElement* XmlElement::addChild(const Name& tag) { return addChild(std::make_unique<XmlElement>(tag)); }

XmlElement* XmlElement::addChild(std::unique_ptr<XmlElement> child) { return appendChild(child.release()); }

XmlAttribute* XmlElement::appendAttribute(const Name& name) { return linkAttribute(new XmlAttribute(name)); }

// Duplicate names are not looked for; findAttribute then returns the first one in the list.
XmlAttribute* XmlElement::linkAttribute(XmlAttribute* a) {
    // An element has a handful of attributes at most: the end is found by
    // walking, which spares every element a pointer.
    XmlAttribute** link = &firstAttribute;
    while (*link)
        link = &(*link)->next;
    *link = a;
    return a;
}

XmlAttribute* XmlElement::addAttribute(const Name& name, const std::string& text) {
    XmlAttribute* a = appendAttribute(name);
    a->value.setValue(text);
    return a;
}

XmlAttribute* XmlElement::addAttribute(const Name& name, const char* text) {
    // A null text counts as empty, since std::string must not be built from a null pointer.
    return addAttribute(name, std::string(text ? text : ""));
}

XmlAttribute* XmlElement::addAttribute(const Name& name, const Name& value) {
    XmlAttribute* a = appendAttribute(name);
    a->value.setValue(value);
    return a;
}

XmlAttribute* XmlElement::addAttribute(const Name& name, int value) {
    XmlAttribute* a = appendAttribute(name);
    a->value.setValue(value);
    return a;
}

XmlAttribute* XmlElement::addAttribute(const Name& name, const std::shared_ptr<Instance>& reference) {
    XmlAttribute* a = appendAttribute(name);
    a->value.setValue(reference);
    return a;
}

XmlElement* XmlElement::findFirstChildByTag(const Name& tag) const {
    for (XmlElement* c = firstChild; c; c = c->nextSibling)
        if (&c->getTag() == &tag)
            return c;
    return nullptr;
}

// Starts after child, which must not be null, and does not read this element's own list.
XmlElement* XmlElement::nextSiblingWithSameTag(const XmlElement* child) const {
    for (XmlElement* c = child->nextSibling; c; c = c->nextSibling)
        if (&c->getTag() == &child->getTag())
            return c;
    return nullptr;
}

XmlAttribute* XmlElement::findAttribute(const Name& name) const {
    for (XmlAttribute* a = firstAttribute; a; a = a->next)
        if (&a->value.getName() == &name)
            return a;
    return nullptr;
}

bool XmlElement::isXsiNil() const {
    XmlAttribute* a = findAttribute(XmlNames::get().xsiNil);
    bool nil = false;
    // False if the attribute is absent, cannot be read as a bool, or reads as false.
    return a && a->value.getValue(nil) && nil;
}

}  // namespace VNT
