// A writer of element trees to one output stream.
#pragma once

namespace VNT {

class XmlElement;

class XmlWriter {
public:
    XmlWriter() = default;
    virtual ~XmlWriter() = default;
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    // Writes the whole tree.
    virtual void serialize(XmlElement& root) = 0;
    // Writes one element's start tag and value at a depth, never its
    // children or its end tag.
    virtual void writeValue(XmlElement& element, int depth) = 0;
};

}  // namespace VNT
