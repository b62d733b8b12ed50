// Docking layout files from outside: the first byte picks the XML form or
// the archive form, the rest is the data. A damaged file must fail whole
// (the live layout stays as the program made it), never crash, leak, loop or
// allocate beyond the node bound, and a file that loads must leave a
// layout that lays out and saves again.
#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/files/CMemFile.h"
#include "platform/mfc/window/AfxMessages.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "toolkit/common/drawing/WindowClass.h"
#include "toolkit/common/persist/PropExchangeArchive.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

uitest::Screen& screen() {
    static uitest::Screen* shared = [] {
        auto* made = new uitest::Screen;
        VNT::STKRegisterWindowClass(nullptr, "DockFuzzSite", 0);
        return made;
    }();
    return *shared;
}

// A site that lays its manager out on every size change.
class Site : public win::CWnd {
public:
    win::BOOL OnWndMsg(win::UINT message, win::WPARAM wParam, win::LPARAM lParam, win::LRESULT* result) override {
        if (message == win::WM_SIZE) {
            RepositionBars(0, 0xFFFF, win::AFX_IDW_PANE_FIRST);
            *result = 0;
            return win::TRUE;
        }
        return CWnd::OnWndMsg(message, wParam, lParam, result);
    }
};

struct Frame {
    Site site;
    VNT::CSTKDockingPaneManager manager;
    Frame() {
        site.CreateEx(0, "DockFuzzSite", "dock", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr);
        manager.InstallDockingPanes(&site);
        manager.CreatePane(1, win::RECT{0, 0, 200, 120}, VNT::stkDockLeft);
    }
    ~Frame() {
        manager.DestroyAll();
        site.DestroyWindow();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    screen();
    Frame frame;
    win::BOOL loaded = win::FALSE;
    if (data[0] & 1) {
        std::vector<win::BYTE> bytes(data + 1, data + size);
        win::CMemFile file(bytes.data(), static_cast<win::UINT>(bytes.size()));
        win::CArchive ar(&file, win::CArchive::load);
        VNT::CSTKPropExchangeArchive px(ar);
        loaded = frame.manager.DoPropExchange(&px);
    } else {
        auto document = std::make_shared<VNT::STKXmlDocumentData>();
        if (!document->document.loadText(std::string(reinterpret_cast<const char*>(data + 1), size - 1)))
            return 0;
        VNT::CSTKPropExchangeXMLNode px(win::TRUE, &document->document.root(), "DockingPane", document);
        loaded = frame.manager.DoPropExchange(&px);
    }
    if (!loaded) {
        // The live layout is the one the frame made.
        if (!frame.manager.FindPane(1) || frame.manager.GetPaneList().size() != 1)
            std::abort();
        return 0;
    }
    uitest::Screen::pump();
    frame.site.RepositionBars(0, 0xFFFF, win::AFX_IDW_PANE_FIRST);
    uitest::Screen::pump();
    VNT::CSTKPropExchangeXMLNode out(win::FALSE, nullptr, "DockingPane");
    frame.manager.DoPropExchange(&out);
    return 0;
}
