// Layout files from outside: the first byte picks the XML layout file or
// the archive form of the command bars, the rest is the data. A damaged
// layout must fail whole (the bars stay as the program made them), never
// crash, leak or allocate beyond what the data could describe.
#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/files/CMemFile.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Windows.h"
#include "platform/window/WindowConstants.h"
#include "toolkit/commandbars/bars/BarKinds.h"
#include "toolkit/commandbars/bars/CommandBars.h"
#include "toolkit/commandbars/controls/Controls.h"
#include "toolkit/commandbars/paint/PaintManager.h"
#include "toolkit/commandbars/persist/CommandBarsExchange.h"
#include "toolkit/commandbars/persist/LayoutFile.h"
#include "toolkit/commandbars/registerToolkitCommandBars.h"
#include "toolkit/common/persist/PropExchangeArchive.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/common/registerToolkitCommon.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Loads each input as a command bar layout into a newly built site with two tool bars, through
// either an archive over a memory file or a parsed XML document. The screen and the registrations
// are made once and shared by all runs, while the site and its bars live for one run, so one
// input's layout does not carry into the next.
void ignoreLine(const char*) {}

// The static initialiser runs on the first call only, and the screen is never deleted, so it
// outlives every Frame.
uitest::Screen& screen() {
    static uitest::Screen* shared = [] {
        auto* made = new uitest::Screen;
        VNT::CSTKPaintManager::Instance();
        VNT::registerToolkitCommon();
        VNT::registerToolkitCommandBars();
        VNT::STKSetLayoutLogHandler(ignoreLine);
        return made;
    }();
    return *shared;
}

// A site with docking bars as a program makes them.
struct Frame {
    // The destructor's body destroys the window while both members still exist; after it bars goes
    // before site, whose address it was given.
    win::CWnd site;
    VNT::CSTKCommandBars bars;

    Frame() {
        const char* cls = win::AfxRegisterWndClass(0, nullptr);
        site.CreateEx(0, cls, "site", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr);
        bars.SetSite(&site);
        bars.EnableDocking();
        const win::UINT standard[] = {100, 101, 0, 102};
        const win::UINT edit[] = {200, 201};
        for (int id : {11, 12}) {
            VNT::CSTKToolBar* bar = bars.AddToolBar(id == 11 ? "Standard" : "Edit", id);
            // The array decays to a pointer here, so the count must match by hand: four entries
            // for bar 11, the 0 included, and two for bar 12.
            bar->SetButtons(id == 11 ? standard : edit, id == 11 ? 4 : 2);
            bar->GetControls()->CreateOriginalControls();
            bar->SetBuiltIn(win::TRUE);
        }
    }
    ~Frame() { site.DestroyWindow(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    screen();
    Frame frame;
    // The lowest bit decides: 0x03 takes the archive, 0x02 the XML.
    if (data[0] & 1) {
        // The file works on this copy's memory, so the vector is declared first and destroyed
        // last. A one-byte input gives an empty file.
        std::vector<win::BYTE> bytes(data + 1, data + size);
        win::CMemFile file(bytes.data(), static_cast<win::UINT>(bytes.size()));
        win::CArchive ar(&file, win::CArchive::load);
        VNT::CSTKPropExchangeArchive px(ar);
        VNT::STK_COMMANDBARS_EXCHANGE_OPTIONS options;
        options.bSerializeControls = win::TRUE;
        options.bSerializeOptions = win::TRUE;
        options.bLoadSilent = win::TRUE;
        VNT::STKCommandBarsDoPropExchange(&frame.bars, &px, &options);
        return 0;
    }
    auto document = std::make_shared<VNT::STKXmlDocumentData>();
    if (!document->document.loadText(std::string(reinterpret_cast<const char*>(data + 1), size - 1)))
        return 0;
    // The exchange gets a pointer to the root inside the document, along with the shared pointer
    // that owns it.
    VNT::CSTKPropExchangeXMLNode root(win::TRUE, &document->document.root(), "IDE", document);
    if (root.PrepareExchange())
        VNT::STKExchangeLayout(&frame.bars, &root);
    return 0;
}
