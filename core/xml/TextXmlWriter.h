// Writes an element tree as text: one element per line, indented by tabs,
// lines ending in a single line feed, no declaration and nothing after the
// root's end tag. Bytes outside printable ASCII are written as decimal
// character references, one per byte.
//
// A writer numbers the instances that references name, from 0 in the order
// it is first asked for them; the numbers persist across the trees one
// writer serializes.
//
// Documents can also be written without a tree, element by element: the
// calls below give the same bytes that serialize gives for the tree they
// describe (a saved place is written that way).
#pragma once

#include "core/xml/XmlWriter.h"

#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace VNT {

class Instance;
class Name;
class XmlNameValuePair;

class TextXmlWriter : public XmlWriter {
public:
    explicit TextXmlWriter(std::ostream& stream) : stream(stream) {}
    ~TextXmlWriter() override;

    void serialize(XmlElement& root) override;
    void writeValue(XmlElement& element, int depth) override;

    // The instance's referent number, handed out on first request.
    int getReferent(const Instance* instance);

    // Writes the text with "<", ">", "&", the double and the single quote as
    // entities and every byte below 32 (but tab, line feed and carriage
    // return) or above 126 as "&#%d;", up to the first zero byte.
    void escape(std::string_view text);
    // The same escaped text appended to a string.
    static void appendEscaped(std::string& out, std::string_view text);

    // Held by every public entry that writes: the bytes reach the stream
    // when the outermost one ends, so callers that look at the stream
    // between calls see everything written so far. A caller that writes a
    // document element by element holds one over the whole document.
    class Output {
    public:
        explicit Output(TextXmlWriter& writer) : writer(writer) { ++writer.openOutputs; }
        ~Output() {
            if (--writer.openOutputs == 0)
                writer.flush();
        }
        Output(const Output&) = delete;
        Output& operator=(const Output&) = delete;

    private:
        TextXmlWriter& writer;
    };

    // Element by element. A child element starts on a new line at its depth
    // ("\n", tabs, "<tag"); its attributes follow, then ">" (endStartTag),
    // its value, and either "</tag>" (endElement(tag)) or, after children,
    // a new line at its depth and "</tag>" (endElement(tag, depth)).
    void startChild(const Name& tag, int depth);
    // A new line at the depth, then markup made beforehand (a start tag with
    // its attributes escaped, an end tag), written as it is.
    void startChild(std::string_view markup, int depth) {
        newLine(depth);
        write(markup);
    }
    void markup(std::string_view text) { write(text); }
    void endStartTag() { put('>'); }
    // An attribute with an escaped text.
    void attribute(const Name& name, std::string_view text);
    // An attribute naming the instance's referent ("VNT" and its number).
    void referentAttribute(const Name& name, const Instance* instance);
    void endElement(const Name& tag);
    void endElement(const Name& tag, int depth);
    // Values, in the text their typed element values have.
    void value(bool v) { v ? write("true", 4) : write("false", 5); }
    void value(int v);
    void value(unsigned int v);
    void value(float v);
    void value(double v);
    // A reference: the instance's referent, or "null" for none.
    void reference(const Instance* instance);
    // A complete element built as a tree, written as a child at the depth.
    void child(XmlElement& element, int depth) {
        put('\n');
        writeElement(element, depth);
    }

protected:
    // The start tag up to, not including, its final ">".
    void writeStartTag(XmlElement& element, int depth);
    void writeAttribute(const std::string& name, std::string_view value);
    void writeElement(XmlElement& element, int depth);

    // Bytes gather in the writer's own buffer and go to the stream's
    // buffer in large pieces: when it fills, and when the outermost public
    // call returns (see Output). A short write marks the stream bad.
    void write(const char* bytes, std::size_t length) {
        if (length <= static_cast<std::size_t>(sizeof pending - used)) {
            std::memcpy(pending + used, bytes, length);
            used += length;
        } else {
            writeLong(bytes, length);
        }
    }
    void write(const std::string& text) { write(text.data(), text.size()); }
    void write(std::string_view text) { write(text.data(), text.size()); }
    // Room for n bytes (at most the buffer's size) at the end of the
    // pending bytes; commit(end) takes those written up to end.
    char* reserve(std::size_t n) {
        if (sizeof pending - used < n)
            flush();
        return pending + used;
    }
    void commit(const char* end) { used = static_cast<std::size_t>(end - pending); }
    void put(char c) {
        if (used == sizeof pending)
            flush();
        pending[used++] = c;
    }
    void indent(int depth);
    // A line feed, then the indentation of the depth.
    void newLine(int depth);
    // Hands the gathered bytes to the stream.
    void flush();

    std::ostream& stream;  // not owned

private:
    struct Sink;
    struct Referent {
        int number;
        // A table keyed by address must not mistake a new instance at a
        // dead one's address for it.
        std::weak_ptr<const Instance> instance;
        bool shared;
    };
    void writeLong(const char* bytes, std::size_t length);

    std::unordered_map<const Instance*, Referent> referents;
    int nextReferent = 0;
    int openOutputs = 0;
    std::size_t used = 0;
    char pending[16 * 1024];
};

}  // namespace VNT
