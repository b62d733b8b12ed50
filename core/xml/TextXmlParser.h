// Reads the small subset of XML that the system's own files use: one root
// element; elements with attributes and a text body or child elements; the
// entities lt, gt, amp, quot, apos and nbsp and decimal character
// references; and the special form of content addresses, which may carry
// the content itself in Base64. Everything is byte-oriented: no character
// set is decoded. Tag and attribute names are looked up among the declared
// Names and never declared here: text that no Name has reads as the empty
// Name.
#pragma once

#include "core/xml/XmlParser.h"

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace VNT {

class Name;

class TextXmlParser : public XmlParser {
public:
    explicit TextXmlParser(std::streambuf* buffer);
    ~TextXmlParser() override;

    // Reads one document; every failure is a std::runtime_error and nothing
    // of the tree reaches the caller. Bytes after the root's end tag are not
    // read. Embedded Base64 content goes to the content cache once the whole
    // document has been read, never for a document that fails.
    std::unique_ptr<XmlElement> parse() override;

private:
    std::string readFirstTag();
    std::string readTag();
    std::string readText();
    void skipWhitespace();
    // Reads the rest of the tag after its "<".
    void readTagBody(std::string& tag);
    // Handles one tag; returns the root once its end tag has been read.
    std::unique_ptr<XmlElement> handleTag(const std::string& tag);
    void openElement(const std::string& tag);
    void readContent(XmlElement& element);

    std::deque<XmlElement*> stack;  // open elements
    // Elements opened with no open parent; the first is the root.
    std::vector<std::unique_ptr<XmlElement>> topElements;
    std::unique_ptr<XmlElement> parseDocument();

    // Short forms of the digests of embedded content, to their digests.
    std::map<std::string, std::string> hashes;
    // Embedded content read so far, by its digest text, with its mime type:
    // stored when the document is complete.
    std::map<std::string, std::pair<std::string, const Name*>> embedded;
};

}  // namespace VNT
