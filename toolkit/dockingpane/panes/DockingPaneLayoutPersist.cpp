/*
 * Saves a docking layout as numbered sections and rebuilds it from them. One key routine serves
 * both directions, so writer and reader agree on names, defaults and order. Links between nodes
 * travel as numbers counted from 1, with 0 for no node. Loading has three stages: keys are read
 * into plain records, the records are checked as a whole, and only then are nodes made and linked.
 * The manager runs this on a spare layout and installs it after success, so a refused file leaves
 * the live arrangement in place.
 */
#include "toolkit/dockingpane/panes/DockingPaneLayoutPersist.h"

#include "platform/mfc/archive/CArchive.h"
#include "platform/mfc/base/CException.h"
#include "toolkit/common/persist/PropExchange.h"
#include "toolkit/common/persist/PropExchangeArchive.h"
#include "toolkit/common/persist/PropExchangeXMLNode.h"
#include "toolkit/dockingpane/panes/DockingPane.h"
#include "toolkit/dockingpane/panes/DockingPaneAutoHidePanel.h"
#include "toolkit/dockingpane/panes/DockingPaneContainers.h"
#include "toolkit/dockingpane/panes/DockingPaneLayout.h"
#include "toolkit/dockingpane/panes/DockingPaneManager.h"
#include "toolkit/dockingpane/panes/DockingPaneMiniWnd.h"
#include "toolkit/dockingpane/panes/DockingPaneSplitterContainer.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace VNT {

namespace {

// Names both a node's section and the entries of a container's child list: 3 gives "Pane-3". The
// buffer has room for the prefix and any 32-bit int.
std::string persistKey(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "Pane-%d", number);
    return name;
}

// The exchange's own values of one node, as read from a file before any
// node is made.
struct PersistNode {
    // -1 stands for no type. Entry 0 of the record list is never filled and keeps it, so number 0
    // cannot pass for a node.
    int type = -1;
    win::SIZE docking{0, 0};
    // Pane.
    win::CString title;
    int id = 0;
    int iconId = -1;
    int options = 0;
    // Links to other nodes are held as numbers until persistBuild turns them into pointers; 0
    // means none.
    int dockingHolder = 0;
    int floatingHolder = 0;
    int lastHolder = 0;
    win::POINT minTrack{0, 0};
    win::POINT maxTrack{32000, 32000};
    int tabColor = -1;
    int helpId = 0;
    int tag = 0;
    // Containers: the numbers of the children in order; the selected pane.
    std::vector<int> children;
    int selected = 0;
    win::BOOL horizontal = win::FALSE;
    // Floating frame.
    win::RECT frame{0, 0, 0, 0};
    win::BOOL collapsed = win::FALSE;
    int expandedHeight = 0;
    int top = 0;
    // Auto-hide panel.
    int side = 0;
};

// Gives the number Save assigned. The list test comes before the node is read, so a link to
// something outside this layout is written as 0 rather than followed.
int persistNumber(const CSTKDockingPaneLayout* layout, const CSTKDockingPaneBase* node) {
    return node && layout->HasNode(node) ? node->m_nNumber : 0;
}

// Exchanges "Panes" and "Pane-1".. of a container. Loading bounds the
// children of all containers together by the nodes the file has (each node
// has one parent at most), so defaults cost the reader nothing.
win::BOOL persistChildren(CSTKDockingPaneLayout* layout, CSTKPropExchange* px, const CSTKDockingPaneList* children,
                          std::vector<int>& numbers, int& childBudget, bool countHasDefault) {
    int count = 0;
    if (!px->IsLoading()) {
        numbers.clear();
        for (const CSTKDockingPaneBase* child : *children)
            numbers.push_back(persistNumber(layout, child));
        count = static_cast<int>(numbers.size());
    }
    // A tab group passes false and fails without a count, while a splitter or panel with no count
    // is taken as empty.
    if (!(countHasDefault ? PX_Int(px, "Panes", count, 0) : PX_IntNoDefault(px, "Panes", count)))
        return win::FALSE;
    if (px->IsLoading()) {
        // The test comes before the list is sized, so a huge count costs no memory. In a file of 5
        // nodes, a container claiming 3 children leaves 2, and a second one claiming 3 makes the
        // load fail.
        if (count < 0 || count > childBudget)
            return win::FALSE;
        childBudget -= count;
        numbers.assign(static_cast<size_t>(count), 0);
    }
    // A missing child key reads as 0, which persistValidate refuses because 0 names no node.
    for (int i = 0; i < count; ++i)
        PX_Int(px, persistKey(i + 1).c_str(), numbers[static_cast<size_t>(i)], 0);
    return win::TRUE;
}

// The keys of one node after its "Type", in exchange order.
win::BOOL persistNodeKeys(CSTKDockingPaneLayout* layout, CSTKDockingPaneBase* node, CSTKPropExchange* px,
                          PersistNode& v, int& childBudget) {
    // When loading, node is null, so every read from it below stands behind this flag. When
    // saving, the values are first taken from the node and then pass through the same calls.
    const bool loading = px->IsLoading() != win::FALSE;
    if (!loading) {
        v.docking = node->m_szDocking;
    }
    int cx = static_cast<int>(v.docking.cx);
    int cy = static_cast<int>(v.docking.cy);
    PX_Int(px, "DockingCX", cx, 0);
    PX_Int(px, "DockingCY", cy, 0);
    v.docking = win::SIZE{cx, cy};
    switch (v.type) {
    case stkDockingPaneTypePane: {
        if (!loading) {
            auto* pane = static_cast<CSTKDockingPane*>(node);
            v.title = pane->GetRawTitle();
            v.id = pane->GetID();
            v.iconId = pane->GetIconID();
            v.options = static_cast<int>(pane->GetOwnOptions());
            // A pane without a record keeps 0 for all three holders.
            if (const STK_DOCKINGPANE_INFO* info = layout->FindPaneInfo(pane)) {
                v.dockingHolder = persistNumber(layout, info->dockingHolder);
                v.floatingHolder = persistNumber(layout, info->floatingHolder);
                v.lastHolder = persistNumber(layout, info->lastHolder);
            }
            v.minTrack = pane->GetMinTrackSize();
            v.maxTrack = pane->GetMaxTrackSize();
            v.tabColor = static_cast<int>(pane->GetTabColor());
            v.helpId = pane->GetHelpID();
            v.tag = pane->GetTag();
        }
        // The title is the one key a pane cannot do without; the others fall back to their
        // defaults.
        if (!PX_StringNoDefault(px, "Title", v.title))
            return win::FALSE;
        PX_Int(px, "ID", v.id, 0);
        PX_Int(px, "IconID", v.iconId, -1);
        PX_Int(px, "Options", v.options, 0);
        PX_Int(px, "DockingHolder", v.dockingHolder, 0);
        PX_Int(px, "FloatingHolder", v.floatingHolder, 0);
        PX_Int(px, "LastHolder", v.lastHolder, 0);
        int minX = static_cast<int>(v.minTrack.x), minY = static_cast<int>(v.minTrack.y);
        int maxX = static_cast<int>(v.maxTrack.x), maxY = static_cast<int>(v.maxTrack.y);
        PX_Int(px, "MinTrackX", minX, 0);
        PX_Int(px, "MinTrackY", minY, 0);
        PX_Int(px, "MaxTrackX", maxX, 32000);
        PX_Int(px, "MaxTrackY", maxY, 32000);
        v.minTrack = win::POINT{minX, minY};
        v.maxTrack = win::POINT{maxX, maxY};
        // Sections below this schema do not carry these three keys. The same test in persistBuild
        // then leaves the new pane's own values alone.
        if (px->GetSchema() >= kSTKDockingLayoutTabColorSchema) {
            PX_Int(px, "TabColor", v.tabColor, -1);
            PX_Int(px, "HelpId", v.helpId, 0);
            PX_Int(px, "Tag", v.tag, 0);
        }
        return win::TRUE;
    }
    case stkDockingPaneTypeTabbedContainer: {
        // Casting a null node gives null, and the child list is not formed from it while loading.
        auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(node);
        if (!persistChildren(layout, px, loading ? nullptr : &group->m_children, v.children, childBudget, false))
            return win::FALSE;
        if (!loading)
            v.selected = persistNumber(layout, group->GetSelected());
        PX_Int(px, "Selected", v.selected, 0);
        return win::TRUE;
    }
    case stkDockingPaneTypeSplitterContainer: {
        auto* splitter = static_cast<CSTKDockingPaneSplitterContainer*>(node);
        if (!loading)
            v.horizontal = splitter->IsHorizontal();
        PX_Bool(px, "Horiz", v.horizontal, win::FALSE);
        return persistChildren(layout, px, loading ? nullptr : &splitter->m_children, v.children, childBudget, true);
    }
    case stkDockingPaneTypeMiniWnd: {
        auto* frame = static_cast<CSTKDockingPaneMiniWnd*>(node);
        if (!loading) {
            v.frame = frame->GetPaneWindowRect();
            v.top = persistNumber(layout, frame->GetTopContainer());
            v.collapsed = frame->IsCollapsed();
            v.expandedHeight = frame->GetExpandedHeight();
        }
        int top = static_cast<int>(v.frame.top), bottom = static_cast<int>(v.frame.bottom);
        int left = static_cast<int>(v.frame.left), right = static_cast<int>(v.frame.right);
        // The four edges have no usable default, so the first one missing ends the load.
        if (!PX_IntNoDefault(px, "WindowRectTopPos", top) || !PX_IntNoDefault(px, "WindowRectBottomPos", bottom) ||
            !PX_IntNoDefault(px, "WindowRectLeftPos", left) || !PX_IntNoDefault(px, "WindowRectRightPos", right))
            return win::FALSE;
        v.frame = win::RECT{left, top, right, bottom};
        PX_Bool(px, "Collapsed", v.collapsed, win::FALSE);
        PX_Int(px, "ExpandedHeight", v.expandedHeight, 0);
        // The key is matched by its exact text and has no default, so changing it would make files
        // already saved fail to load.
        return PX_IntNoDefault(px, "TopContaner", v.top);
    }
    // The client has no keys beyond its type and docking size.
    case stkDockingPaneTypeClientContainer: return win::TRUE;
    case stkDockingPaneTypeAutoHidePanel: {
        auto* panel = static_cast<CSTKDockingPaneAutoHidePanel*>(node);
        if (!loading)
            v.side = panel->GetSide();
        if (!PX_IntNoDefault(px, "Direction", v.side))
            return win::FALSE;
        return persistChildren(layout, px, loading ? nullptr : &panel->m_children, v.children, childBudget, true);
    }
    default: return win::FALSE;
    }
}

// Checks what a file describes before anything is built: every link names a
// node of the kind its place needs, no node has two parents, no container
// holds itself or an ancestor, the top container is a parentless splitter
// holding the one client container, panels sit on distinct sides and pane
// ids are positive and unique.
bool persistValidate(const std::vector<PersistNode>& nodes, int topNumber, int clientNumber) {
    // Entry 0 is a filler, so numbers run from 1 to count and index the list directly.
    const int count = static_cast<int>(nodes.size()) - 1;
    // Answers -1 for any number outside the list, which lets links straight from a file be tested
    // before they are used as an index.
    auto typeOf = [&](int number) { return number >= 1 && number <= count ? nodes[number].type : -1; };
    std::vector<int> parent(nodes.size(), 0);
    // Claims child for owner if its type is allowed and it has no parent yet. If nodes 2 and 3
    // both list node 4, the first call sets parent[4] to 2 and the second one fails.
    auto adopt = [&](int owner, int child, std::initializer_list<int> allowed) {
        const int type = typeOf(child);
        bool ok = false;
        for (int a : allowed)
            ok = ok || type == a;
        // The type test has to stay first: it proves that child is a valid index before parent is
        // read.
        if (!ok || parent[static_cast<size_t>(child)] != 0 || child == owner)
            return false;
        parent[static_cast<size_t>(child)] = owner;
        return true;
    };
    std::set<int> ids;
    bool sides[4] = {};
    int clients = 0;
    for (int n = 1; n <= count; ++n) {
        const PersistNode& v = nodes[static_cast<size_t>(n)];
        // Docking sizes must lie between 0 and 32000 in both directions, for nodes of every type.
        if (v.docking.cx < 0 || v.docking.cy < 0 || v.docking.cx > 32000 || v.docking.cy > 32000)
            return false;
        switch (v.type) {
        case stkDockingPaneTypePane:
            // Inserting an id that is already in the set reports false, which is how a duplicate
            // is found.
            if (v.id <= 0 || !ids.insert(v.id).second)
                return false;
            // A holder number that names no node is accepted and becomes null when built. One that
            // names a node of another type is refused, because persistBuild casts it without a
            // test.
            for (int holder : {v.dockingHolder, v.floatingHolder, v.lastHolder})
                if (typeOf(holder) != -1 && typeOf(holder) != stkDockingPaneTypeTabbedContainer)
                    return false;
            break;
        case stkDockingPaneTypeTabbedContainer:
            for (int child : v.children)
                if (!adopt(n, child, {stkDockingPaneTypePane}))
                    return false;
            break;
        case stkDockingPaneTypeSplitterContainer:
            for (int child : v.children)
                if (!adopt(n, child,
                           {stkDockingPaneTypeTabbedContainer, stkDockingPaneTypeSplitterContainer,
                            stkDockingPaneTypeClientContainer}))
                    return false;
            break;
        case stkDockingPaneTypeMiniWnd:
            // A floating frame needs a splitter of its own, so a top of 0 or one already placed
            // elsewhere is refused.
            if (!adopt(n, v.top, {stkDockingPaneTypeSplitterContainer}))
                return false;
            break;
        case stkDockingPaneTypeAutoHidePanel:
            // The range is tested before sides is indexed, and persistBuild uses the same value as
            // an index into the layout's panels.
            if (v.side < 0 || v.side > 3 || sides[v.side])
                return false;
            sides[v.side] = true;
            for (int child : v.children)
                if (!adopt(n, child, {stkDockingPaneTypeTabbedContainer}))
                    return false;
            break;
        case stkDockingPaneTypeClientContainer: ++clients; break;
        default: return false;
        }
    }
    if (typeOf(topNumber) != stkDockingPaneTypeSplitterContainer || parent[static_cast<size_t>(topNumber)] != 0)
        return false;
    if (typeOf(clientNumber) != stkDockingPaneTypeClientContainer || clients != 1)
        return false;
    // With one parent each, a walk up that takes more steps than there are
    // nodes has gone round a cycle; the depth is bounded well below that.
    for (int n = 1; n <= count; ++n) {
        // Climbs from each node to its root. With 2 and 3 as each other's parent the climb never
        // meets 0, so the step limits end it.
        int at = n;
        for (int steps = 0; parent[static_cast<size_t>(at)] != 0; ++steps) {
            if (steps > count || steps >= kSTKDockingLayoutMaxDepth)
                return false;
            at = parent[static_cast<size_t>(at)];
        }
        // The climb from the client must end at the top container. A client inside a floating
        // frame would end at the frame and is refused.
        if (n == clientNumber && at != topNumber)
            return false;
    }
    return true;
}

// Builds the checked nodes into layout (emptied by the caller).
bool persistBuild(CSTKDockingPaneLayout* layout, const std::vector<PersistNode>& nodes, int topNumber, int clientNumber,
                  int schema) {
    // The first loop makes all nodes and the second links them, because a link may name a node
    // with a higher number. On failure the nodes made so far remain with the layout, which the
    // caller then discards or frees.
    CSTKDockingPaneManager* manager = layout->GetManager();
    win::CWnd* site = manager->GetSite();
    std::vector<CSTKDockingPaneBase*> made(nodes.size(), nullptr);
    for (size_t n = 1; n < nodes.size(); ++n) {
        made[n] = manager->OnCreatePane(nodes[n].type, layout);
        if (!made[n])
            return false;
        made[n]->m_nNumber = static_cast<int>(n);
        made[n]->m_szDocking = nodes[n].docking;
        made[n]->m_pDockingSite = site;
    }
    // Turns a number into a node, or null when it names none. The casts on its result below rely
    // on the type checks in persistValidate.
    auto at = [&](int number) {
        return number >= 1 && number < static_cast<int>(made.size()) ? made[static_cast<size_t>(number)] : nullptr;
    };
    for (size_t n = 1; n < nodes.size(); ++n) {
        const PersistNode& v = nodes[n];
        switch (v.type) {
        case stkDockingPaneTypePane: {
            auto* pane = static_cast<CSTKDockingPane*>(made[n]);
            pane->m_strTitle = v.title;
            pane->m_nID = v.id;
            pane->m_nIconID = v.iconId;
            pane->m_dwOptions = static_cast<win::DWORD>(v.options);
            pane->m_ptMinTrackSize = v.minTrack;
            pane->m_ptMaxTrackSize = v.maxTrack;
            if (schema >= kSTKDockingLayoutTabColorSchema) {
                pane->m_clrItemTab = static_cast<win::COLORREF>(v.tabColor);
                pane->m_nHelpID = v.helpId;
                pane->m_nTag = v.tag;
            }
            // Records are added in number order. Save numbers panes in record order, so the order
            // of the pane list survives saving and loading.
            STK_DOCKINGPANE_INFO info;
            info.pane = pane;
            info.floatingHolder = static_cast<CSTKDockingPaneTabbedContainer*>(at(v.floatingHolder));
            info.dockingHolder = static_cast<CSTKDockingPaneTabbedContainer*>(at(v.dockingHolder));
            info.lastHolder = static_cast<CSTKDockingPaneTabbedContainer*>(at(v.lastHolder));
            layout->m_lstPanes.push_back(info);
            break;
        }
        case stkDockingPaneTypeTabbedContainer: {
            auto* group = static_cast<CSTKDockingPaneTabbedContainer*>(made[n]);
            for (int child : v.children)
                group->AddPane(static_cast<CSTKDockingPane*>(at(child)), win::TRUE);
            // Selection waits until the group has all its panes. The number is looked for among
            // the group's own children, since persistValidate does not check it; a number that
            // matches none selects nothing here.
            for (int child : v.children)
                if (child == v.selected)
                    group->SelectPane(static_cast<CSTKDockingPane*>(at(child)), win::FALSE, win::TRUE);
            break;
        }
        case stkDockingPaneTypeSplitterContainer: {
            auto* splitter = static_cast<CSTKDockingPaneSplitterContainer*>(made[n]);
            splitter->SetHorizontal(v.horizontal);
            for (int child : v.children)
                splitter->InsertPane(at(child), nullptr, win::TRUE);
            break;
        }
        case stkDockingPaneTypeMiniWnd: {
            auto* frame = static_cast<CSTKDockingPaneMiniWnd*>(made[n]);
            frame->m_rcWindow = v.frame;
            // The roll-up mode; a height outside the frame's range means
            // none was kept.
            frame->SetCollapsed(v.collapsed);
            if (v.expandedHeight > 0 && v.expandedHeight <= 32000)
                frame->SetExpandedHeight(v.expandedHeight);
            auto* top = static_cast<CSTKDockingPaneSplitterContainer*>(at(v.top));
            // Both directions are linked by hand: the frame points to its splitter and the
            // splitter to the frame. The pointer is not null, as persistValidate requires a top.
            frame->m_pTopContainer = top;
            top->SetParentContainer(frame);
            top->OnParentContainerChanged(frame);
            break;
        }
        case stkDockingPaneTypeAutoHidePanel: {
            auto* panel = static_cast<CSTKDockingPaneAutoHidePanel*>(made[n]);
            panel->SetSide(v.side);
            for (int child : v.children) {
                // The child list and the parent pointer are set together; GetPaneDirection depends
                // on the parent to find the panel.
                panel->m_children.push_back(at(child));
                at(child)->SetParentContainer(panel);
            }
            layout->m_wndPanels[v.side] = panel;
            break;
        }
        default: break;
        }
    }
    // These two are set last. Load has cleared them through Free, so a build that stopped earlier
    // leaves a layout that IsValid refuses.
    layout->m_pTopContainer = static_cast<CSTKDockingPaneSplitterContainer*>(at(topNumber));
    layout->m_pClient = at(clientNumber);
    return true;
}

// Copies of panes leave the tab colour and help id behind: they go between
// the spare layout's panes and the live ones of the same id, to the live
// panes after a load, from them before a save.
void persistCopyColours(CSTKDockingPaneLayout* spare, CSTKDockingPaneManager* manager, bool toLive) {
    for (const STK_DOCKINGPANE_INFO& info : spare->GetPaneList()) {
        // Panes are paired by id, and one the manager does not know is passed over.
        CSTKDockingPane* live = info.pane ? manager->FindPane(info.pane->GetID()) : nullptr;
        if (!live)
            continue;
        CSTKDockingPane* from = toLive ? info.pane : live;
        CSTKDockingPane* to = toLive ? live : info.pane;
        to->SetTabColor(from->GetTabColor());
        to->SetHelpID(from->GetHelpID());
    }
}

}  // namespace

// The section decides the direction. Saving answers TRUE whenever there is a section, while
// loading passes on the result of Load.
win::BOOL CSTKDockingPaneLayout::DoPropExchange(CSTKPropExchange* section) {
    if (!section)
        return win::FALSE;
    if (section->IsLoading())
        return Load(section);
    Save(section);
    return win::TRUE;
}

void CSTKDockingPaneLayout::Serialize(win::CArchive& ar) {
    // Wrapping the archive sends it through the same keys as an XML file, so there is one format
    // to maintain.
    CSTKPropExchangeArchive px(ar);
    DoPropExchange(&px);
}

void CSTKDockingPaneLayout::Save(CSTKPropExchange* section) {
    if (!section || section->IsLoading())
        return;
    // Clears what the section held before. Otherwise sections of an earlier, larger layout could
    // remain beside the new ones.
    section->EmptySection();
    // Pruning comes before numbering so that dropped nodes get no number. It changes this layout,
    // which is why the manager saves from a spare copy.
    Normalize();
    // Panes first (pane-list order), then every other node (node-list order).
    CSTKDockingPaneList order;
    for (const STK_DOCKINGPANE_INFO& info : m_lstPanes)
        if (info.pane && HasNode(info.pane) && std::find(order.begin(), order.end(), info.pane) == order.end())
            order.push_back(info.pane);
    // Marks where the panes end, so the next loop skips just those. With the node list [client,
    // splitter, pane, group] and one record for the pane, the order becomes pane, client,
    // splitter, group, numbered 1 to 4.
    const size_t recorded = order.size();
    for (CSTKDockingPaneBase* node : m_lstStack)
        if (std::find(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(recorded), node) ==
            order.begin() + static_cast<std::ptrdiff_t>(recorded))
            order.push_back(node);
    for (CSTKDockingPaneBase* node : m_lstStack)
        node->m_nNumber = 0;
    // All numbers must be set before any node is written, because a container may refer to nodes
    // that come later.
    for (size_t i = 0; i < order.size(); ++i)
        order[i]->m_nNumber = static_cast<int>(i + 1);
    int childBudget = static_cast<int>(order.size());

    CSTKPropExchangeSection summary(section->GetSection("Summary"));
    // The count covers all nodes, not just the panes, and Load uses it as the highest number.
    int panes = childBudget;
    int schema = section->GetSchema();
    PX_Int(summary.get(), "Panes", panes, 0);
    PX_Int(summary.get(), "Schema", schema, kSTKDefaultSchema);
    // The types are written in a pass of their own, as Load reads them. An archive gives values
    // back in the order they were written, so the two functions have to keep the same sequence.
    for (CSTKDockingPaneBase* node : order) {
        CSTKPropExchangeSection nodeSection(section->GetSection(persistKey(node->m_nNumber).c_str()));
        int type = node->GetType();
        PX_Int(nodeSection.get(), "Type", type, -1);
    }
    for (CSTKDockingPaneBase* node : order) {
        CSTKPropExchangeSection nodeSection(section->GetSection(persistKey(node->m_nNumber).c_str()));
        PersistNode values;
        values.type = node->GetType();
        persistNodeKeys(this, node, nodeSection.get(), values, childBudget);
    }
    // These go into the summary last, matching the point where Load asks for them.
    int top = persistNumber(this, m_pTopContainer);
    int client = persistNumber(this, m_pClient);
    PX_Int(summary.get(), "TopContainer", top, 0);
    PX_Int(summary.get(), "Client", client, 0);
}

win::BOOL CSTKDockingPaneLayout::Load(CSTKPropExchange* section) {
    if (!section || !section->IsLoading() || !section->PrepareExchange() || !m_pManager)
        return win::FALSE;
    // From here on the former content is gone, so a load that fails leaves this layout empty or
    // partly built.
    Free();
    std::vector<PersistNode> nodes;
    int top = 0;
    int client = 0;
    int schema = section->GetSchema();
    try {
        CSTKPropExchangeSection summary(section->GetSection("Summary"));
        int count = 0;
        // Read to keep in step with what Save wrote; the schema that counts below comes from the
        // sections themselves.
        int summarySchema = kSTKDefaultSchema;
        PX_Int(summary.get(), "Panes", count, 0);
        PX_Int(summary.get(), "Schema", summarySchema, kSTKDefaultSchema);
        // The smallest layout has two nodes, the top container and the client. The upper limit is
        // tested before the list is sized from the count.
        if (count <= 1 || count > kSTKDockingLayoutMaxNodes)
            return win::FALSE;
        // One entry more than count, so that node n sits at index n.
        nodes.resize(static_cast<size_t>(count) + 1);
        for (int n = 1; n <= count; ++n) {
            CSTKPropExchangeSection nodeSection(section->GetSection(persistKey(n).c_str()));
            int type = -1;
            PX_Int(nodeSection.get(), "Type", type, -1);
            // Relies on the pane type being the lowest value and the auto-hide panel the highest;
            // a type added outside that range would be refused.
            if (type < stkDockingPaneTypePane || type > stkDockingPaneTypeAutoHidePanel)
                return win::FALSE;
            nodes[static_cast<size_t>(n)].type = type;
        }
        // Each node has one parent at most, so all child lists together cannot rightly hold more
        // entries than there are nodes.
        int childBudget = count;
        for (int n = 1; n <= count; ++n) {
            CSTKPropExchangeSection nodeSection(section->GetSection(persistKey(n).c_str()));
            schema = nodeSection->GetSchema();
            if (!persistNodeKeys(this, nullptr, nodeSection.get(), nodes[static_cast<size_t>(n)], childBudget))
                return win::FALSE;
        }
        if (!PX_IntNoDefault(summary.get(), "TopContainer", top) || !PX_IntNoDefault(summary.get(), "Client", client))
            return win::FALSE;
    } catch (win::CException* e) {
        // Framework exceptions are caught by pointer and have to be freed with Delete. A read
        // error thus becomes a plain FALSE, with no node made yet.
        e->Delete();
        return win::FALSE;
    }
    // Nothing has been built at this point, so a refused file leaves the layout empty.
    if (!persistValidate(nodes, top, client))
        return win::FALSE;
    return persistBuild(this, nodes, top, client, schema) ? win::TRUE : win::FALSE;
}

win::BOOL CSTKDockingPaneManager::DoPropExchange(CSTKPropExchange* section) {
    if (!section || !m_pLayout)
        return win::FALSE;
    CSTKDockingPaneLayout* spare = CreateLayout();
    if (!spare)
        return win::FALSE;
    win::BOOL ok = win::TRUE;
    if (section->IsLoading()) {
        // IsValid runs only after a successful load and makes sure the top container and client
        // are there before the layout goes live.
        ok = spare->DoPropExchange(section) && spare->IsValid();
        if (ok) {
            SetLayout(spare);
            // Comes after SetLayout, so that FindPane looks among the panes of the arrangement
            // just installed.
            persistCopyColours(spare, this, true);
            RedrawPanes();
        }
    } else {
        // The live arrangement is copied into the spare and saved from there, so the pruning and
        // numbering in Save do not touch the live nodes.
        GetLayout(spare);
        persistCopyColours(spare, this, false);
        spare->DoPropExchange(section);
    }
    // Gives up the reference held since CreateLayout, on success and failure alike.
    spare->InternalRelease();
    return ok;
}

win::BOOL STKSaveDockingLayoutFile(CSTKDockingPaneManager* manager, const char* path) {
    if (!manager || !path || !*path)
        return win::FALSE;
    CSTKPropExchangeXMLNode px(win::FALSE, nullptr, "DockingPane");
    if (!manager->DoPropExchange(&px))
        return win::FALSE;
    // A negative result means the file was not written; zero and above count as success.
    return px.SaveToFile(path, win::TRUE) >= 0 ? win::TRUE : win::FALSE;
}

win::BOOL STKLoadDockingLayoutFile(CSTKDockingPaneManager* manager, const char* path) {
    if (!manager || !path || !*path)
        return win::FALSE;
    CSTKPropExchangeXMLNode px(win::TRUE, nullptr, "DockingPane");
    // The file is read before the manager is involved, so one that cannot be read leaves the
    // current arrangement as it was.
    if (!px.LoadFromFile(path))
        return win::FALSE;
    return manager->DoPropExchange(&px);
}

}  // namespace VNT
