// A node of the small XML document model: the document itself, elements,
// attributes, text (character data and CDATA sections), comments and
// processing instructions. Text is UTF-8 throughout. A node owns its
// attributes and children; a node made by the document and not yet inserted
// is owned by whoever holds its unique_ptr.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace win {

enum class XmlNodeType { Document, Element, Attribute, Text, Comment, ProcessingInstruction };

class XmlNode {
public:
    XmlNode(XmlNodeType type, std::string name, std::string value = std::string());
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    XmlNodeType type() const { return nodeType; }
    // Element and attribute names, the target of a processing instruction;
    // "#document", "#text" and "#comment" for the others.
    const std::string& name() const { return nodeName; }
    XmlNode* parent() const { return parentNode; }

    const std::vector<std::unique_ptr<XmlNode>>& children() const { return childNodes; }
    const std::vector<std::unique_ptr<XmlNode>>& attributes() const { return attributeNodes; }

    // The first child node of any kind, or null.
    XmlNode* firstChild() const { return childNodes.empty() ? nullptr : childNodes.front().get(); }
    // The first child element of that name, or null.
    XmlNode* firstChildElement(const std::string& name) const;
    // The index-th child element (counting from 0) of that name, or of any
    // name when the name is "*"; null when there are fewer.
    XmlNode* childElement(const std::string& name, std::size_t index) const;
    // The attribute of that name, or null.
    XmlNode* attribute(const std::string& name) const;
    // Sets (or adds at the end) the attribute of that name; answers it.
    XmlNode* setAttribute(const std::string& name, const std::string& value);
    // Adds at the end an attribute of a name the element has not (a reader
    // that checked its names), without looking for it; answers it.
    XmlNode* appendAttribute(const std::string& name, const std::string& value);

    // Appends a child (any node but a document or attribute) and answers it.
    XmlNode* appendChild(std::unique_ptr<XmlNode> child);
    // Inserts before `before` (a child of this node; null appends).
    XmlNode* insertBefore(std::unique_ptr<XmlNode> child, XmlNode* before);
    // Takes a child out with everything below it; null when it is not one.
    std::unique_ptr<XmlNode> removeChild(XmlNode* child);

    // The text: for an element or the document every text below it joined
    // in order; for the others their own value.
    std::string text() const;
    // For an element: replaces its children by one text node (none for an
    // empty text). For the others: sets the value.
    void setText(const std::string& text);
    // Own value of a text, comment, attribute or instruction (its data).
    const std::string& value() const { return nodeValue; }

private:
    void appendText(std::string& out) const;

    XmlNodeType nodeType;
    std::string nodeName;
    std::string nodeValue;
    XmlNode* parentNode = nullptr;
    std::vector<std::unique_ptr<XmlNode>> childNodes;
    std::vector<std::unique_ptr<XmlNode>> attributeNodes;
};

}  // namespace win
