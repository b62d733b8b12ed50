// Icon sets from outside data: the first byte picks the binary clipboard
// form or the XML layout form, the rest is the data. Damaged records must
// fail their icon or the paste, never crash, leak or allocate beyond what
// the data could hold.
#include "platform/mfc/archive/CArchiveException.h"
#include "platform/xml/XmlDocument.h"
#include "toolkit/common/images/ImageManager.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    VNT::CSTKImageManager manager;
    if (data[0] & 1) {
        manager.PasteIconsFromData(data + 1, size - 1);
        return 0;
    }
    auto document = std::make_shared<VNT::STKXmlDocumentData>();
    if (!document->document.loadText(std::string(reinterpret_cast<const char*>(data + 1), size - 1)))
        return 0;
    VNT::CSTKPropExchangeXMLNode px(win::TRUE, &document->document.root(), "IDE", document);
    try {
        VNT::CSTKPropExchangeSection section(px.GetSection("Images"));
        manager.DoPropExchange(section.get());
    } catch (win::CException* e) {
        e->Delete();
    }
    return 0;
}
