// Writes an element tree as text: one element per line, indented by tabs,
// lines ending in a single line feed, no declaration and nothing after the
// root's end tag. Bytes outside printable ASCII are written as decimal
// character references, one per byte.
//
// A writer numbers the instances that references name, from 0 in the order
// it is first asked for them; the numbers persist across the trees one
// writer serializes.
#pragma once

#include "core/xml/XmlWriter.h"

#include <cstddef>
#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace VNT {

class Instance;
class XmlNameValuePair;

class TextXmlWriter : public XmlWriter {
public:
    explicit TextXmlWriter(std::ostream& stream) : stream(stream) {}

    void serialize(XmlElement& root) override;
    void writeValue(XmlElement& element, int depth) override;

    // The instance's referent number, handed out on first request.
    int getReferent(const Instance* instance);

    // Writes the text with "<", ">", "&", the double and the single quote as
    // entities and every byte below 32 (but tab, line feed and carriage
    // return) or above 126 as "&#%d;", up to the first zero byte.
    void escape(const std::string& text);

protected:
    // The start tag up to, not including, its final ">".
    void writeStartTag(XmlElement& element, int depth);
    void writeAttribute(const std::string& name, const std::string& value);
    void writeElement(XmlElement& element, int depth);

    // Bytes go straight to the stream's buffer, without the per-call
    // checks of formatted output; a short write marks the stream bad.
    void write(const char* bytes, std::size_t length);
    void write(const std::string& text) { write(text.data(), text.size()); }
    void put(char c);
    void indent(int depth);

    std::ostream& stream;  // not owned

private:
    struct Referent {
        int number;
        // A table keyed by address must not mistake a new instance at a
        // dead one's address for it.
        std::weak_ptr<const Instance> instance;
        bool shared;
    };
    std::map<const Instance*, Referent> referents;
    int nextReferent = 0;
};

}  // namespace VNT
