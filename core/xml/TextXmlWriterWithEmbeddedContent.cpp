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
    writeStartTag(element, depth);
    const Name& mimeType = content->getMimeType();
    if (!mimeType.isNull())
        writeAttribute("mimeType", mimeType.toString());
    stream << '>';
    if (element.findAttribute(XmlNames::get().xsiNil))
        return;
    if (content->isNull()) {
        stream << "<null></null>";
        return;
    }
    if (content->isAsset() || content->isHttp()) {
        stream << "<url>";
        escape(content->toString());
        stream << "</url>";
        return;
    }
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
            if (mimeType.isNull())
                stream << "<binary>";
            else
                stream << "<binary xmime:contentType=\"" << mimeType.toString() << "\">";
            stream << encoded.str() << "</binary>";
            return;
        }
    }
    stream << "<hash>" << element.value.toString(*this) << "</hash>";
}

}  // namespace VNT
