/*
 * Writes an element's content address as a null mark, an address, Base64 bytes or a hash, tried in
 * that order, and hands any other value to TextXmlWriter::writeValue. As there, the end tag is
 * left to writeElement. metContent lasts as long as the writer, so an address is fetched at most
 * once across the trees it serializes.
 */
#include "core/xml/TextXmlWriterWithEmbeddedContent.h"

#include "core/content/ContentId.h"
#include "core/content/IContentProvider.h"
#include "core/Name.h"
#include "core/xml/Base64.h"
#include "core/xml/XmlElement.h"
#include "core/xml/XmlNames.h"

#include <exception>
#include <sstream>

namespace VNT {

void TextXmlWriterWithEmbeddedContent::writeValue(XmlElement& element, int depth) {
    const ContentId* content = element.value.getContent();
    if (!content) {
        TextXmlWriter::writeValue(element, depth);
        return;
    }
    Output output(*this);
    writeStartTag(element, depth);
    const Name& mimeType = content->getMimeType();
    if (!mimeType.isNull())
        writeAttribute("mimeType", mimeType.toString());
    put('>');
    // The attribute's presence is enough, whatever its value: the element stays empty.
    if (element.findAttribute(XmlNames::get().xsiNil))
        return;
    if (content->isNull()) {
        write("<null></null>", 13);
        return;
    }
    if (content->isAsset() || content->isHttp()) {
        write("<url>", 5);
        escape(content->toString());
        write("</url>", 6);
        return;
    }
    // The address is noted before the fetch, so one that failed is not tried again; that element
    // and later ones with the address get the hash.
    if (metContent.insert(content->toString()).second) {
        // The whole content is fetched before anything is written, so a
        // failed fetch leaves no half-written element behind.
        std::ostringstream encoded;
        bool fetched = false;
        try {
            std::unique_ptr<std::istream> bytes = contentProvider.getContent(*content);
            base64Encode(*bytes, encoded);
            fetched = true;
        } catch (const std::exception&) {
        }
        if (fetched) {
            if (mimeType.isNull()) {
                write("<binary>", 8);
            } else {
                write("<binary xmime:contentType=\"", 27);
                write(mimeType.toString());
                write("\">", 2);
            }
            write(encoded.str());
            write("</binary>", 9);
            return;
        }
    }
    write("<hash>", 6);
    write(element.value.toString(*this));
    write("</hash>", 7);
}

}  // namespace VNT
