// The XML document: parsing from text or a file (white space kept as text
// nodes), making nodes, and saving as UTF-8.
//
// Saved text, byte for byte: nodes at the document level follow one another
// each ended by CR LF; a processing instruction is "<?target data?>"; an
// element without children is "<name a="v"/>", one with children
// "<name a="v">...</name>", attributes in their order, each after one space,
// always in double quotes; a comment is "<!--text-->". Text escapes '&',
// '<' and '>' (and a carriage return as "&#13;"); attribute values escape
// '&', '<', '>', '"' and write tab, line feed and carriage return as
// character references, so they read back as they were.
//
// The parser is bounded: at most 64 MiB of text and 256 levels of nesting;
// document type declarations are refused, and so are entities other than the
// five predefined ones and character references. A load that fails leaves
// the document as it was.
#pragma once

#include "platform/xml/XmlNode.h"

#include <cstddef>
#include <memory>
#include <string>

namespace win {

class XmlDocument {
public:
    static constexpr std::size_t kMaxText = 64u << 20;
    static constexpr std::size_t kMaxDepth = 256;

    XmlDocument();

    // The document node: its children are the top-level nodes.
    XmlNode& root() { return *document; }
    const XmlNode& root() const { return *document; }
    // The first top-level node ("/node()"), or null.
    XmlNode* firstNode() const { return document->firstChild(); }
    // The first top-level element, or null.
    XmlNode* documentElement() const { return document->childElement("*", 0); }

    std::unique_ptr<XmlNode> createElement(const std::string& name) const;
    std::unique_ptr<XmlNode> createText(const std::string& text) const;
    std::unique_ptr<XmlNode> createProcessingInstruction(const std::string& target, const std::string& data) const;

    bool loadText(const std::string& text, std::string* error = nullptr);
    bool load(const std::string& path, std::string* error = nullptr);
    std::string saveText() const;
    // Replaces the file atomically.
    bool save(const std::string& path, std::string* error = nullptr) const;

    // True for a name the parser accepts and the saver may write.
    static bool isValidName(const std::string& name);

private:
    std::unique_ptr<XmlNode> document;
};

}  // namespace win
