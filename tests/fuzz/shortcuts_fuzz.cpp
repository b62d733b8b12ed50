// Shortcut tables from outside data: the first byte picks the archive form
// or the XML layout form, the rest is the data. A damaged table must be
// refused with an archive exception (or read as what it holds), never
// crash, leak or allocate beyond what the data could hold.
#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/archive/CArchiveException.h"
#include "platform/mfc/files/CMemFile.h"
#include "platform/xml/XmlDocument.h"
#include "toolkit/commandbars/keys/ShortcutManager.h"
#include "toolkit/common/persist/PropExchangeArchive.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    VNT::CSTKShortcutManager shortcuts;
    try {
        if (data[0] & 1) {
            std::vector<win::BYTE> bytes(data + 1, data + size);
            win::CMemFile file(bytes.data(), win::UINT(bytes.size()));
            win::CArchive ar(&file, win::CArchive::load);
            VNT::CSTKPropExchangeArchive px(ar);
            shortcuts.DoPropExchange(&px);
            return 0;
        }
        auto document = std::make_shared<VNT::STKXmlDocumentData>();
        if (!document->document.loadText(std::string(reinterpret_cast<const char*>(data + 1), size - 1)))
            return 0;
        VNT::CSTKPropExchangeXMLNode px(win::TRUE, &document->document.root(), "IDE", document);
        VNT::CSTKPropExchangeSection section(px.GetSection("Shortcuts"));
        shortcuts.DoPropExchange(section.get());
    } catch (win::CException* e) {
        e->Delete();
    }
    return 0;
}
