#include "toolkit/common/registerToolkitCommon.h"

#include "platform/window/Clipboard.h"
#include "resources/toolkit_resources.h"
#include "toolkit/common/images/ImageManager.h"

namespace VNT {

void registerToolkitCommon() {
    registerToolkitResources();
    // Icon sets travel on the clipboard under this format.
    STKIconClipboardFormat = win::RegisterClipboardFormat(kSTKIconClipboardFormatName);
}

}  // namespace VNT
