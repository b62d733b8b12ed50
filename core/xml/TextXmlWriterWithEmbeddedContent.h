// The writer used when a model must travel with its images, meshes and
// sounds: the first time it meets the address of content kept in the local
// content cache, it writes the content's bytes into the document in Base64.
// Asset and web addresses are written as addresses.
#pragma once

#include "core/xml/TextXmlWriter.h"

#include <set>
#include <string>

namespace VNT {

class IContentProvider;

class TextXmlWriterWithEmbeddedContent : public TextXmlWriter {
public:
    TextXmlWriterWithEmbeddedContent(IContentProvider& contentProvider, std::ostream& stream)
        : TextXmlWriter(stream), contentProvider(contentProvider) {}

    void writeValue(XmlElement& element, int depth) override;

private:
    IContentProvider& contentProvider;
    std::set<std::string> metContent;  // address texts met by this writer
};

}  // namespace VNT
