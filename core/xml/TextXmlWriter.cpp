#include "core/xml/TextXmlWriter.h"

#include "core/content/ContentId.h"
#include "core/Instance.h"
#include "core/xml/XmlElement.h"

#include <cstdio>

namespace VNT {

int TextXmlWriter::getReferent(const Instance* instance) {
    auto it = referents.find(instance);
    if (it != referents.end() && !(it->second.shared && it->second.instance.expired()))
        return it->second.number;
    std::weak_ptr<const Instance> weak = instance->weak_from_this();
    const bool shared = !weak.expired();
    referents[instance] = Referent{nextReferent, std::move(weak), shared};
    return nextReferent++;
}

void TextXmlWriter::escape(const std::string& text) {
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == 0)
            return;
        switch (c) {
        case '<':
            stream << "&lt;";
            break;
        case '>':
            stream << "&gt;";
            break;
        case '&':
            stream << "&amp;";
            break;
        case '"':
            stream << "&quot;";
            break;
        case '\'':
            stream << "&apos;";
            break;
        default:
            if ((c < 32 && c != 9 && c != 10 && c != 13) || c > 126)
                stream << "&#" << static_cast<unsigned>(c) << ';';
            else
                stream.put(ch);
        }
    }
}

void TextXmlWriter::serialize(XmlElement& root) { writeElement(root, 0); }

void TextXmlWriter::writeElement(XmlElement& element, int depth) {
    writeValue(element, depth);
    if (!element.hasChildren()) {
        stream << "</" << element.getTag().toString() << '>';
        return;
    }
    for (XmlElement* child = element.getFirstChild(); child; child = child->getNextSibling()) {
        stream.put('\n');
        writeElement(*child, depth + 1);
    }
    stream.put('\n');
    for (int i = 0; i < depth; ++i)
        stream.put('\t');
    stream << "</" << element.getTag().toString() << '>';
}

void TextXmlWriter::writeStartTag(XmlElement& element, int depth) {
    for (int i = 0; i < depth; ++i)
        stream.put('\t');
    stream << '<' << element.getTag().toString();
    for (XmlAttribute* a = element.getFirstAttribute(); a; a = a->getNext())
        writeAttribute(a->value.getName().toString(), a->value.toString(*this));
}

void TextXmlWriter::writeAttribute(const std::string& name, const std::string& value) {
    stream << ' ' << name << "=\"";
    escape(value);
    stream << '"';
}

void TextXmlWriter::writeValue(XmlElement& element, int depth) {
    writeStartTag(element, depth);
    stream << '>';
    if (const ContentId* content = element.value.getContent()) {
        if (content->isNull())
            stream << "<null></null>";
        else
            stream << "<hash>" << content->toString() << "</hash>";
        return;
    }
    escape(element.value.toString(*this));
}

}  // namespace VNT
