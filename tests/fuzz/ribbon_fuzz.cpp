// Saved ribbons from outside: the data is the text of a ribbon file. A
// damaged file must fail whole (the ribbon keeps its tabs and quick-access
// toolbar), never crash, leak or allocate beyond what it could describe;
// a file that loads leaves a ribbon within its bounds that lays out, takes
// keyboard tips and saves again.
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/ribbon/persist/RibbonExchange.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    VNT::CSTKRibbonBar bar;
    VNT::CSTKRibbonTab* tab = bar.AddTab(1, "Mine");
    tab->AddGroup(1, "Group")->Add(10, "Command");
    bar.AddToQuickAccess(VNT::CSTKRibbonControl(20, "Save"));
    std::string error;
    const bool loaded = VNT::STKLoadRibbonText(&bar, std::string(reinterpret_cast<const char*>(data), size), &error);
    if (!loaded &&
        (bar.GetTabCount() != 1 || bar.GetTab(0)->caption != "Mine" || bar.GetQuickAccessControls().size() != 1))
        std::abort();
    if (bar.GetTabCount() > VNT::kRibbonMaxStoredTabs)
        std::abort();
    for (int i = 0; i < bar.GetTabCount(); ++i) {
        const VNT::CSTKRibbonTab& t = *bar.GetTab(i);
        if (t.contextColor < 0 || t.contextColor > VNT::kRibbonContextColorMax ||
            t.Groups().Items().size() > static_cast<std::size_t>(VNT::kRibbonMaxStoredGroups))
            std::abort();
    }
    for (int width : {900, 300, 120}) {
        bar.CalcHeight(width);
        bar.OnAltKey(0x12);
        bar.CreateKeyboardTips(2);
        bar.EndTracking();
    }
    VNT::CSTKPropExchangeXMLNode out(win::FALSE, nullptr, "Ribbon");
    VNT::STKExchangeRibbon(&out, &bar);
    return 0;
}
