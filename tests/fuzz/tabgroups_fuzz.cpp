// Saved MDI tab groups from outside: an XML section read back into a tab
// client with groups over three open documents. Damaged data must leave the
// groups sound (every open document keeps one tab), never crash, leak or
// allocate beyond the bounds on groups and tabs.
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CMDIChildWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Messaging.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/commandbars/frame/MDIFrameWnd.h"
#include "toolkit/commandbars/registerToolkitCommandBars.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/common/registerToolkitCommon.h"
#include "toolkit/dockingpane/mditabs/TabClientWnd.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

uitest::Screen& screen() {
    static uitest::Screen* shared = [] {
        auto* made = new uitest::Screen;
        VNT::registerToolkitCommon();
        VNT::registerToolkitCommandBars();
        return made;
    }();
    return *shared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    screen();
    auto document = std::make_shared<VNT::STKXmlDocumentData>();
    if (!document->document.loadText(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    auto* frame = new VNT::CSTKMDIFrameWnd;  // deleted with its window
    frame->Create(nullptr, "Frame", win::WS_POPUP | win::WS_VISIBLE, win::RECT{0, 0, 640, 480});
    VNT::CSTKTabClientWnd client;
    client.Attach(frame, win::TRUE);
    for (const char* title : {"Doc1", "Doc2", "Doc3"}) {
        auto* child = new win::CMDIChildWnd;  // deleted with its window
        child->Create(nullptr, title, win::WS_CHILD | win::WS_VISIBLE | win::WS_OVERLAPPEDWINDOW,
                      win::CFrameWnd::rectDefault, frame);
    }
    uitest::Screen::pump();
    VNT::CSTKPropExchangeXMLNode root(win::TRUE, &document->document.root(), "Groups", document);
    if (root.PrepareExchange())
        client.DoPropExchange(&root);
    uitest::Screen::pump();
    int tabs = 0;
    for (int g = 0; g < client.GetWorkspaceCount(); ++g)
        tabs += client.GetWorkspace(g)->GetItemCount();
    if (tabs != 3)
        std::abort();
    client.Detach();
    frame->DestroyWindow();
    return 0;
}
