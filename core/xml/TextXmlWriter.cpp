/*
 * Turns an element tree, or a run of direct calls, into XML text gathered in a fixed buffer on its
 * way to the stream's buffer. serialize enters writeElement, which lets the virtual writeValue
 * write the start tag and the value, then recurses into the children and adds the end tag. A
 * nested Output only counts up and down, so its end flushes nothing; the outermost one flushes
 * what is left.
 */
#include "core/xml/TextXmlWriter.h"

#include "core/content/ContentId.h"
#include "core/Instance.h"
#include "core/Name.h"
#include "core/reflection/StringConverter.h"
#include "core/xml/XmlElement.h"

#include <cstdio>
#include <cstring>

namespace VNT {

int TextXmlWriter::getReferent(const Instance* instance) {
    auto it = referents.find(instance);
    // An entry made for a shared instance counts only while that instance lives. One that was not
    // shared has no lifetime to test, so its address alone decides.
    if (it != referents.end() && !(it->second.shared && it->second.instance.expired()))
        return it->second.number;
    std::weak_ptr<const Instance> weak = instance->weak_from_this();
    // The weak pointer of an instance that no shared_ptr owns is expired from the start; the flag
    // tells that apart from an owner that has died since.
    const bool shared = !weak.expired();
    // This overwrites a dead instance's entry: if that one had number 0 and nextReferent is 3, the
    // new instance at its address gets 3.
    referents[instance] = Referent{nextReferent, std::move(weak), shared};
    return nextReferent++;
}

TextXmlWriter::~TextXmlWriter() { flush(); }

void TextXmlWriter::flush() {
    if (used == 0)
        return;
    std::streambuf* buffer = stream.rdbuf();
    if (!buffer || buffer->sputn(pending, static_cast<std::streamsize>(used)) != static_cast<std::streamsize>(used))
        stream.setstate(std::ios::badbit);
    // The bytes are dropped after a short write too, since put and reserve count on an empty
    // buffer after a flush.
    used = 0;
}

// Takes what does not fit the rest of the buffer. The flush comes first to keep the bytes in
// order: with 16000 of 16384 bytes used, a text of 500 sends out the 16000 and then waits in the
// buffer itself.
void TextXmlWriter::writeLong(const char* bytes, std::size_t length) {
    flush();
    if (length <= sizeof pending) {
        std::memcpy(pending, bytes, length);
        used = length;
        return;
    }
    std::streambuf* buffer = stream.rdbuf();
    if (!buffer || buffer->sputn(bytes, static_cast<std::streamsize>(length)) != static_cast<std::streamsize>(length))
        stream.setstate(std::ios::badbit);
}

void TextXmlWriter::newLine(int depth) {
    static const char line[] = "\n\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    // One write covers the line feed and the tabs, so depth 3 takes the first 4 bytes. A negative
    // depth goes the long way and gets no tabs.
    if (depth >= 0 && depth <= 16) {
        write(line, static_cast<std::size_t>(depth) + 1);
        return;
    }
    put('\n');
    indent(depth);
}

void TextXmlWriter::indent(int depth) {
    static const char tabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    // Depth 40 writes 16, 16 and then 8 tabs.
    for (; depth > 16; depth -= 16)
        write(tabs, 16);
    if (depth > 0)
        write(tabs, static_cast<std::size_t>(depth));
}

namespace {

// Writes the text to the sink (write(bytes, length)) with "<", ">", "&",
// the quotes as entities and the bytes outside printable ASCII but tab,
// line feed and carriage return as decimal references, up to the first
// zero byte.
template <class Sink>
void escapeTo(Sink& sink, std::string_view text) {
    const char* run = text.data();
    const char* const stop = run + text.size();
    const char* p = run;
    for (; p != stop; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // Plain bytes are gathered into runs and written at once.
        if (c >= 32 && c <= 126 && c != '<' && c != '>' && c != '&' && c != '"' && c != '\'')
            continue;
        if (c == 9 || c == 10 || c == 13)
            continue;
        // The run before the special byte goes out first, even if empty: "a&b" gives "a", the
        // entity, and "b" from the write after the loop.
        sink.write(run, static_cast<std::size_t>(p - run));
        run = p + 1;
        switch (c) {
        case 0: return;
        case '<': sink.write("&lt;", 4); break;
        case '>': sink.write("&gt;", 4); break;
        case '&': sink.write("&amp;", 5); break;
        case '"': sink.write("&quot;", 6); break;
        case '\'': sink.write("&apos;", 6); break;
        default: {
            // The longest reference, that of byte 255, takes 6 characters and the zero byte.
            char reference[8];
            const int n = std::snprintf(reference, sizeof reference, "&#%u;", static_cast<unsigned>(c));
            sink.write(reference, static_cast<std::size_t>(n));
        }
        }
    }
    sink.write(run, static_cast<std::size_t>(p - run));
}

struct StringSink {
    std::string& out;
    void write(const char* bytes, std::size_t length) { out.append(bytes, length); }
};

}  // namespace

struct TextXmlWriter::Sink {
    TextXmlWriter& writer;
    void write(const char* bytes, std::size_t length) { writer.write(bytes, length); }
};

void TextXmlWriter::escape(std::string_view text) {
    Output output(*this);
    Sink sink{*this};
    escapeTo(sink, text);
}

void TextXmlWriter::appendEscaped(std::string& out, std::string_view text) {
    StringSink sink{out};
    escapeTo(sink, text);
}

// Leaves the tag open for attributes. It holds no Output, so unless the caller holds one the bytes
// can stay in the buffer.
void TextXmlWriter::startChild(const Name& tag, int depth) {
    newLine(depth);
    put('<');
    write(tag.toString());
}

void TextXmlWriter::attribute(const Name& name, std::string_view text) { writeAttribute(name.toString(), text); }

void TextXmlWriter::referentAttribute(const Name& name, const Instance* instance) {
    put(' ');
    write(name.toString());
    write("=\"", 2);
    reference(instance);
    put('"');
}

void TextXmlWriter::endElement(const Name& tag) {
    write("</", 2);
    write(tag.toString());
    put('>');
}

void TextXmlWriter::endElement(const Name& tag, int depth) {
    newLine(depth);
    endElement(tag);
}

// Formats right in the buffer: reserve makes room first, and commit derives used from the end
// pointer that writeNumberText returns.
void TextXmlWriter::value(int v) { commit(writeNumberText(reserve(numberTextSize), v)); }

void TextXmlWriter::value(unsigned int v) { commit(writeNumberText(reserve(numberTextSize), v)); }

void TextXmlWriter::value(float v) { commit(writeNumberText(reserve(numberTextSize), v)); }

void TextXmlWriter::value(double v) { commit(writeNumberText(reserve(numberTextSize), v)); }

void TextXmlWriter::reference(const Instance* instance) {
    if (!instance) {
        write("null", 4);
        return;
    }
    write("VNT", 3);
    value(getReferent(instance));
}

void TextXmlWriter::serialize(XmlElement& root) {
    Output output(*this);
    writeElement(root, 0);
}

void TextXmlWriter::writeElement(XmlElement& element, int depth) {
    writeValue(element, depth);
    // A leaf's end tag follows its value directly, so no line feed or tab becomes part of the
    // value.
    if (!element.hasChildren()) {
        write("</", 2);
        write(element.getTag().toString());
        put('>');
        return;
    }
    for (XmlElement* child = element.getFirstChild(); child; child = child->getNextSibling()) {
        // The line feed comes from the parent, as writeStartTag only indents; the root therefore
        // starts without one.
        put('\n');
        writeElement(*child, depth + 1);
    }
    put('\n');
    indent(depth);
    write("</", 2);
    write(element.getTag().toString());
    put('>');
}

void TextXmlWriter::writeStartTag(XmlElement& element, int depth) {
    indent(depth);
    put('<');
    write(element.getTag().toString());
    for (XmlAttribute* a = element.getFirstAttribute(); a; a = a->getNext()) {
        std::string_view text;
        if (a->value.textOf(text))
            writeAttribute(a->value.getName().toString(), text);
        else
            writeAttribute(a->value.getName().toString(), a->value.toString(*this));
    }
}

void TextXmlWriter::writeAttribute(const std::string& name, std::string_view value) {
    put(' ');
    write(name);
    write("=\"", 2);
    escape(value);
    put('"');
}

// Stops before the end tag, which writeElement adds after any children.
void TextXmlWriter::writeValue(XmlElement& element, int depth) {
    Output output(*this);
    writeStartTag(element, depth);
    put('>');
    if (const ContentId* content = element.value.getContent()) {
        if (content->isNull()) {
            write("<null></null>", 13);
        } else {
            write("<hash>", 6);
            write(content->toString());
            write("</hash>", 7);
        }
        return;
    }
    std::string_view text;
    if (element.value.textOf(text)) {
        escape(text);
        return;
    }
    switch (element.value.getKind()) {
    case XmlNameValuePair::BOOL:
    case XmlNameValuePair::INT:
    case XmlNameValuePair::UNSIGNED_INT:
    case XmlNameValuePair::FLOAT:
    case XmlNameValuePair::DOUBLE:
        // Digits, signs, points, exponents and the letters of "true",
        // "false", "INF" and "NAN": nothing to escape.
        write(element.value.toString(*this));
        break;
    default: escape(element.value.toString(*this));
    }
}

}  // namespace VNT
