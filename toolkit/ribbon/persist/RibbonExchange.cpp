/*
 * Moves a ribbon's state between a live CSTKRibbonBar and a property exchange, with one set of
 * field lists serving both directions. Saving copies the bar into plain stored structs and writes
 * those; loading fills the same structs, checks them, and only then rebuilds the bar.
 * STKExchangeRibbon drives both and hands down through exchangeTab, exchangeGroup and
 * exchangeControlList, which draw on one shared budget of controls. The file and text functions
 * wrap it in an XML exchange and settle the schema first, because the schema number decides which
 * switches are read.
 */
#include "toolkit/ribbon/persist/RibbonExchange.h"

#include "toolkit/common/persist/PropExchangeXMLNode.h"

#include <fstream>
#include <memory>
#include <set>
#include <vector>

namespace VNT {

namespace {

// The members use BOOL and CString because the PX_ calls bind to them directly. Their initial
// values match the defaults passed in exchangeControl, so the two have to be changed together.
struct RibbonStoredControl {
    int id = 0;
    CString caption;
    int type = stkRibbonButton;
    int style = 0;
    int customStyle = -1;
    BOOL beginGroup = FALSE;
    int flags = 0;
    CString keyboardTip;
    int width = 80;
    int itemWidth = 0;
    int itemCount = 0;
};

// The group's own option and popup buttons are not among the controls; of them only the showOption
// switch is stored.
struct RibbonStoredGroup {
    int id = 0;
    int iconId = 0;
    BOOL showOption = FALSE;
    CString caption;
    BOOL grouping = FALSE;
    BOOL centering = FALSE;
    BOOL visible = TRUE;
    std::vector<RibbonStoredControl> controls;
};

struct RibbonStoredTab {
    CString caption;
    CString tooltip;
    int contextColor = 0;
    CString contextCaption;
    int id = 0;
    BOOL visible = TRUE;
    // The bar keeps one selected index, but the data keeps a flag on each tab. If loaded data
    // flags several tabs, the last one wins.
    BOOL selected = FALSE;
    std::vector<RibbonStoredGroup> groups;
};

// Always returns false, so a caller can record the reason and fail in one statement. A null error
// just drops the text.
bool ribbonFail(std::string* error, const std::string& why) {
    if (error)
        *error = why;
    return false;
}

// Only loading asks this; saving writes whatever type the control has. A type newly used in
// ribbons must be listed here too, or a ribbon saved with it is refused when loaded.
bool knownType(int type) {
    switch (type) {
    case stkRibbonButton:
    case stkRibbonPopup:
    case stkRibbonComboBox:
    case stkRibbonEdit:
    case stkRibbonLabel:
    case stkRibbonCheckBox:
    case stkRibbonGallery:
    case stkRibbonRadioButton: return true;
    default: return false;
    }
}

// Accepts -1, 0, 2, 3 and 4, so 1 is refused. The -1 is what customStyle holds by default, and
// since both style fields share this test it passes for style as well.
bool knownStyle(int style) { return style == -1 || style == 0 || (style >= 2 && style <= 4); }

// The exchange's direction decides whether these calls read or write. The last argument is the
// value for an absent entry, so a stored control without a Width loads as 80. The quoted names are
// the file format: renaming one makes existing files load the default instead.
void exchangeControl(CSTKPropExchange* px, RibbonStoredControl& c) {
    PX_Int(px, "Id", c.id, 0);
    PX_String(px, "Caption", c.caption, "");
    PX_Int(px, "Type", c.type, stkRibbonButton);
    PX_Int(px, "Style", c.style, 0);
    PX_Int(px, "CustomStyle", c.customStyle, -1);
    PX_Bool(px, "BeginGroup", c.beginGroup, FALSE);
    PX_Int(px, "Flags", c.flags, 0);
    PX_String(px, "KeyboardTip", c.keyboardTip, "");
    PX_Int(px, "Width", c.width, 80);
    PX_Int(px, "ItemWidth", c.itemWidth, 0);
    PX_Int(px, "ItemCount", c.itemCount, 0);
}

RibbonStoredControl storedOf(const CSTKRibbonControl& control) {
    RibbonStoredControl c;
    c.id = control.id;
    c.caption = control.caption.c_str();
    c.type = control.type;
    c.style = control.style;
    c.customStyle = control.customStyle;
    c.beginGroup = control.beginGroup ? TRUE : FALSE;
    // The unsigned bits pass through int because the exchange stores an int, and controlOf casts
    // them back. A top bit such as 0x80000000 is written as a negative number and returns as the
    // same bits.
    c.flags = static_cast<int>(control.flags);
    c.keyboardTip = control.keyboardTip.c_str();
    c.width = control.width;
    c.itemWidth = control.itemWidth;
    c.itemCount = control.itemCount;
    return c;
}

// Builds a fresh control for each call, so what the stored struct does not carry, such as the
// tooltip, keeps the value the constructor gives it.
STKRibbonControlPtr controlOf(const RibbonStoredControl& c) {
    auto control = std::make_shared<CSTKRibbonControl>(c.id, c.caption.GetString(), c.type);
    control->style = c.style;
    control->customStyle = c.customStyle;
    control->beginGroup = c.beginGroup != FALSE;
    control->flags = static_cast<unsigned>(c.flags);
    control->keyboardTip = c.keyboardTip.GetString();
    control->width = c.width;
    control->itemWidth = c.itemWidth;
    control->itemCount = c.itemCount;
    return control;
}

bool validControl(const RibbonStoredControl& c, std::string* error) {
    if (!knownType(c.type))
        return ribbonFail(error, "unknown control type " + std::to_string(c.type));
    if (!knownStyle(c.style) || !knownStyle(c.customStyle))
        return ribbonFail(error, "unknown control style");
    // The limits are inclusive: a width of 4096 passes and 4097 fails. Zero is accepted for all
    // three sizes.
    if (c.width < 0 || c.width > 4096 || c.itemWidth < 0 || c.itemWidth > 4096 || c.itemCount < 0 ||
        c.itemCount > 100000)
        return ribbonFail(error, "control size out of range");
    return true;
}

// A list of controls: on save the controls, on load read into `stored`.
bool exchangeControlList(CSTKPropExchange* px, std::vector<RibbonStoredControl>& stored, int* budget,
                         std::string* error) {
    std::unique_ptr<CSTKPropExchangeEnumerator> items(px->GetEnumerator("Control"));
    if (!px->IsLoading()) {
        // When saving, the number of items comes from the vector, as the exchange has none to
        // count yet; when loading, the exchange is asked instead. A position of 0 ends either
        // loop.
        std::uintptr_t position = items->GetPosition(static_cast<DWORD>(stored.size()));
        for (std::size_t i = 0; i < stored.size() && position; ++i) {
            CSTKPropExchangeSection item(items->GetNext(position));
            exchangeControl(item.get(), stored[i]);
        }
        return true;
    }
    std::uintptr_t position = items->GetPosition();
    // Checked before any item is read, so an oversized list costs nothing. This limits a single
    // list: 256 controls pass, 257 fail.
    if (items->GetCount() > static_cast<DWORD>(kRibbonMaxStoredControls))
        return ribbonFail(error, "too many controls");
    while (position) {
        // The budget is shared by all lists of one load. The separate limits alone would admit 64
        // tabs of 64 groups of 256 controls, over a million. Starting from 4096, the 4096th
        // control brings the budget to 0 and passes, and the next makes it -1 and fails.
        if (--*budget < 0)
            return ribbonFail(error, "too many controls in all");
        CSTKPropExchangeSection item(items->GetNext(position));
        RibbonStoredControl c;
        exchangeControl(item.get(), c);
        if (!validControl(c, error))
            return false;
        stored.push_back(c);
    }
    return true;
}

// The group's own fields cannot make it fail; the result is that of its control list, which when
// saving is true in every case.
bool exchangeGroup(CSTKPropExchange* px, RibbonStoredGroup& g, int* budget, std::string* error) {
    PX_Int(px, "Id", g.id, 0);
    PX_Int(px, "IconId", g.iconId, 0);
    PX_Bool(px, "ShowOptionButton", g.showOption, FALSE);
    PX_String(px, "Caption", g.caption, "");
    PX_Bool(px, "ControlsGrouping", g.grouping, FALSE);
    PX_Bool(px, "ControlsCentering", g.centering, FALSE);
    PX_Bool(px, "Visible", g.visible, TRUE);
    CSTKPropExchangeSection controls(px->GetSection("Controls"));
    return exchangeControlList(controls.get(), g.controls, budget, error);
}

bool exchangeTab(CSTKPropExchange* px, RibbonStoredTab& t, int* budget, std::string* error) {
    PX_String(px, "Caption", t.caption, "");
    PX_String(px, "ToolTip", t.tooltip, "");
    PX_Int(px, "ContextColor", t.contextColor, 0);
    PX_String(px, "ContextCaption", t.contextCaption, "");
    PX_Int(px, "Id", t.id, 0);
    PX_Bool(px, "Visible", t.visible, TRUE);
    PX_Bool(px, "Selected", t.selected, FALSE);
    // Tested before the groups are opened, so a tab with a bad colour is refused without reading
    // what lies under it. Saving skips the test and writes the colour as it is.
    if (px->IsLoading() && (t.contextColor < 0 || t.contextColor > kRibbonContextColorMax))
        return ribbonFail(error, "context colour out of range");
    CSTKPropExchangeSection groupsSection(px->GetSection("Groups"));
    std::unique_ptr<CSTKPropExchangeEnumerator> items(groupsSection->GetEnumerator("Group"));
    if (!px->IsLoading()) {
        std::uintptr_t position = items->GetPosition(static_cast<DWORD>(t.groups.size()));
        for (std::size_t i = 0; i < t.groups.size() && position; ++i) {
            CSTKPropExchangeSection item(items->GetNext(position));
            // The result can be dropped here because exchangeGroup returns true whenever the
            // exchange is saving.
            exchangeGroup(item.get(), t.groups[i], budget, error);
        }
        return true;
    }
    std::uintptr_t position = items->GetPosition();
    if (items->GetCount() > static_cast<DWORD>(kRibbonMaxStoredGroups))
        return ribbonFail(error, "too many groups");
    while (position) {
        CSTKPropExchangeSection item(items->GetNext(position));
        RibbonStoredGroup g;
        if (!exchangeGroup(item.get(), g, budget, error))
            return false;
        t.groups.push_back(std::move(g));
    }
    return true;
}

// Tab id 0 may repeat, while any other tab id, negative ones included, must occur once. Group ids
// are compared across all tabs, but only when above 0. Tabs 0, 0, 5 pass and 5, 5 fail; two groups
// with id 7 fail even in different tabs.
bool uniqueIds(const std::vector<RibbonStoredTab>& tabs, std::string* error) {
    std::set<int> tabIds;
    std::set<int> groupIds;
    for (const RibbonStoredTab& tab : tabs) {
        if (tab.id != 0 && !tabIds.insert(tab.id).second)
            return ribbonFail(error, "tab id " + std::to_string(tab.id) + " twice");
        for (const RibbonStoredGroup& group : tab.groups)
            if (group.id > 0 && !groupIds.insert(group.id).second)
                return ribbonFail(error, "group id " + std::to_string(group.id) + " twice");
    }
    return true;
}

}  // namespace

bool STKExchangeRibbon(CSTKPropExchange* px, CSTKRibbonBar* bar, std::string* error) {
    const bool loading = px->IsLoading() != FALSE;
    const int schema = loading ? px->GetSchema() : kSTKDefaultSchema;
    // The three switches start from the bar's current values. One that the schema is too old to
    // hold therefore keeps the bar's value and is written back unchanged at the end.
    BOOL below = bar->IsQuickAccessBelow() ? TRUE : FALSE;
    BOOL minimized = bar->IsMinimized() ? TRUE : FALSE;
    BOOL customizable = bar->customizable ? TRUE : FALSE;
    PX_Bool(px, "ShowQuickAccessBelow", below, FALSE);
    // With schema 20, for example, Minimized is read but Customizable is not, so the bar's own
    // customizable value decides below whether tabs are read at all.
    if (schema >= kRibbonSchemaMinimized)
        PX_Bool(px, "Minimized", minimized, FALSE);
    if (schema >= kRibbonSchemaCustomizable)
        PX_Bool(px, "Customizable", customizable, FALSE);

    // One budget covers the controls of all tabs and the quick-access list, which is read last and
    // gets what the tabs left over.
    int budget = kRibbonMaxStoredTotal;
    BOOL hasSystemButton = bar->GetSystemButton() ? TRUE : FALSE;
    CString systemCaption = bar->GetSystemButton() ? bar->GetSystemButton()->caption.c_str() : "";
    std::vector<RibbonStoredTab> tabs;
    if (!loading) {
        for (int i = 0; i < bar->GetTabCount(); ++i) {
            const CSTKRibbonTab& tab = *bar->GetTab(i);
            RibbonStoredTab t;
            t.caption = tab.caption.c_str();
            t.tooltip = tab.tooltip.c_str();
            t.contextColor = tab.contextColor;
            t.contextCaption = tab.GetContextCaption().c_str();
            t.id = tab.id;
            t.visible = tab.visible ? TRUE : FALSE;
            // The bar's selected index becomes a flag on the matching tab, and loading turns it
            // back into an index.
            t.selected = i == bar->GetSelectedIndex() ? TRUE : FALSE;
            for (const auto& group : tab.Groups().Items()) {
                RibbonStoredGroup g;
                g.id = group->id;
                g.iconId = group->iconId;
                g.showOption = group->showOptionButton ? TRUE : FALSE;
                g.caption = group->caption.c_str();
                g.grouping = group->controlsGrouping ? TRUE : FALSE;
                g.centering = group->controlsCentering ? TRUE : FALSE;
                g.visible = group->visible ? TRUE : FALSE;
                for (const auto& control : group->GetControls())
                    if (!control->temporary)
                        g.controls.push_back(storedOf(*control));
                t.groups.push_back(std::move(g));
            }
            tabs.push_back(std::move(t));
        }
    }
    // When loading, this is the value just read where the schema has it, not the bar's setting, so
    // the data itself says whether it brings tabs.
    if (customizable) {
        {
            CSTKPropExchangeSection section(px->GetSection("SystemButton"));
            // The default is TRUE, so loaded data without this entry counts as having a system
            // button. The caption is exchanged only when there is one.
            PX_Bool(section.get(), "SystemButton", hasSystemButton, TRUE);
            if (hasSystemButton)
                PX_String(section.get(), "Caption", systemCaption, "");
        }
        CSTKPropExchangeSection tabsSection(px->GetSection("Tabs"));
        std::unique_ptr<CSTKPropExchangeEnumerator> items(tabsSection->GetEnumerator("Tab"));
        if (!loading) {
            std::uintptr_t position = items->GetPosition(static_cast<DWORD>(tabs.size()));
            for (std::size_t i = 0; i < tabs.size() && position; ++i) {
                CSTKPropExchangeSection item(items->GetNext(position));
                exchangeTab(item.get(), tabs[i], &budget, error);
            }
        } else {
            std::uintptr_t position = items->GetPosition();
            if (items->GetCount() > static_cast<DWORD>(kRibbonMaxStoredTabs))
                return ribbonFail(error, "too many tabs");
            while (position) {
                CSTKPropExchangeSection item(items->GetNext(position));
                RibbonStoredTab t;
                if (!exchangeTab(item.get(), t, &budget, error))
                    return false;
                tabs.push_back(std::move(t));
            }
            // Has to wait until all tabs are read, because a group id may clash with one in a
            // later tab.
            if (!uniqueIds(tabs, error))
                return false;
        }
    }
    std::vector<RibbonStoredControl> quick;
    if (!loading)
        for (const auto& control : bar->GetQuickAccessControls())
            quick.push_back(storedOf(*control));
    {
        CSTKPropExchangeSection section(px->GetSection("QuickAccessControls"));
        if (!exchangeControlList(section.get(), quick, &budget, error))
            return false;
    }
    if (!loading)
        return true;

    // Everything read and checked: replace the ribbon's state.
    if (customizable) {
        bar->RemoveAllTabs();
        // The selection is applied only after all tabs exist and have their visible state. Without
        // a flagged tab it stays -1 and SetSelectedTab is not called.
        int selected = -1;
        for (const RibbonStoredTab& t : tabs) {
            CSTKRibbonTab* tab = bar->AddTab(t.id, t.caption.GetString());
            tab->tooltip = t.tooltip.GetString();
            tab->contextColor = t.contextColor;
            tab->SetContextCaption(t.contextCaption.GetString());
            tab->visible = t.visible != FALSE;
            // AddTab appends, so the tab just added has the last index.
            if (t.selected)
                selected = bar->GetTabCount() - 1;
            for (const RibbonStoredGroup& g : t.groups) {
                CSTKRibbonGroup* group = tab->AddGroup(g.id, g.caption.GetString());
                group->iconId = g.iconId;
                group->showOptionButton = g.showOption != FALSE;
                group->controlsGrouping = g.grouping != FALSE;
                group->controlsCentering = g.centering != FALSE;
                group->visible = g.visible != FALSE;
                for (const RibbonStoredControl& c : g.controls)
                    group->Add(controlOf(c));
            }
        }
        if (hasSystemButton)
            bar->AddSystemButton(systemCaption.GetString());
        if (selected >= 0)
            bar->SetSelectedTab(selected);
    }
    // Runs until the list is empty, so each RemoveFromQuickAccess call must shorten it.
    while (!bar->GetQuickAccessControls().empty())
        bar->RemoveFromQuickAccess(bar->GetQuickAccessControls().back().get());
    // The bar's duplicate setting is lifted while the stored list goes in, so that it does not
    // stand in the way of a list holding a control twice, and is put back straight after.
    const bool duplicates = bar->allowQuickAccessDuplicates;
    bar->allowQuickAccessDuplicates = true;
    for (const RibbonStoredControl& c : quick)
        bar->AddToQuickAccess(*controlOf(c));
    bar->allowQuickAccessDuplicates = duplicates;
    bar->customizable = customizable != FALSE;
    bar->SetQuickAccessBelow(below != FALSE);
    bar->SetMinimized(minimized != FALSE);
    bar->Invalidate();
    return true;
}

// FALSE opens the exchange for saving, with no existing node to read from. No reason is reported,
// only success or failure.
bool STKSaveRibbonFile(CSTKRibbonBar* bar, const char* path) {
    CSTKPropExchangeXMLNode px(FALSE, nullptr, "Ribbon");
    px.ExchangeSchema();
    if (!STKExchangeRibbon(&px, bar))
        return false;
    // SaveToFile returns 0 for success.
    return px.SaveToFile(path, TRUE) == 0;
}

bool STKLoadRibbonFile(CSTKRibbonBar* bar, const char* path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return ribbonFail(error, "cannot be read");
    std::string text;
    char chunk[65536];
    // The last block is usually short: read then fails although gcount is above 0, and its bytes
    // still count. A file of 100000 bytes comes as 65536 and then 34464, and the third try yields
    // 0 and ends the loop.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
        // Checked after each block, so the text exceeds the limit by at most one block before
        // loading stops. A file of exactly 16 MiB passes.
        if (text.size() > kRibbonMaxFileBytes)
            return ribbonFail(error, "too large for a ribbon file");
    }
    return STKLoadRibbonText(bar, text, error);
}

bool STKLoadRibbonText(CSTKRibbonBar* bar, const std::string& text, std::string* error) {
    auto document = std::make_shared<STKXmlDocumentData>();
    if (!document->document.loadText(text))
        return ribbonFail(error, "not a ribbon file");
    // The exchange is given a pointer to the root node inside the document, and the shared pointer
    // along with it to keep that document alive.
    CSTKPropExchangeXMLNode px(TRUE, &document->document.root(), "Ribbon", document);
    if (!px.PrepareExchange())
        return ribbonFail(error, "not a ribbon file");
    // Must come before STKExchangeRibbon, which asks the exchange for its schema right away.
    px.ExchangeSchema();
    return STKExchangeRibbon(&px, bar, error);
}

}  // namespace VNT
