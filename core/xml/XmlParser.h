// A parser of one document from one input stream buffer into an element
// tree.
#pragma once

#include <memory>
#include <streambuf>

namespace VNT {

class XmlElement;

class XmlParser {
public:
    explicit XmlParser(std::streambuf* buffer) : buffer(buffer) {}
    virtual ~XmlParser() = default;
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    // The root element, owned by the caller.
    virtual std::unique_ptr<XmlElement> parse() = 0;

protected:
    std::streambuf* buffer;  // not owned
};

}  // namespace VNT
