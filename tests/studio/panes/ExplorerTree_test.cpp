// The explorer tree on the headless screen: which instances get items and
// in which order, following the Selection both ways, label edits, the
// double click on a script, drop targets and drops, switching data models,
// and the class images.
#include "studio/panes/ExplorerSelectionTree.h"

#include "studio/frame/WrapperView.h"

#include "core/Security.h"
#include "editing/ChangeHistoryService.h"
#include "editing/Selection.h"
#include "platform/access/AccessibleNode.h"
#include "platform/comctl/treeview/TreeView.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/objects/SysColors.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Messaging.h"
#include "platform/window/PixelBuffer.h"
#include "platform/window/Painting.h"
#include "platform/window/WindowConstants.h"
#include "platform/window/Windows.h"
#include "resources/studio_resources.h"
#include "script/Script.h"
#include "studio/panes/ClassImages.h"
#include "studio/panes/ExplorerPane.h"
#include "studio/panes/ReflectionMetadata.h"
#include "studio/panes/StudioHooks.h"
#include "support/DarkWindowColors.h"
#include "support/TempFolder.h"
#include "toolkit/common/color/ColorManager.h"
#include "world/model/DataModel.h"
#include "world/model/Workspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace VNT {

namespace {

// Metadata of the tests: Workspace 0, models and parts 1, scripts 2,
// IntValue hidden (-1); everything else falls back to the hidden
// "Instance".
std::shared_ptr<Reflection::Metadata::Reflection> treeMetadata() {
    static const std::shared_ptr<Reflection::Metadata::Reflection> metadata = [] {
        testing_support::TempFolder folder;
        const std::string path = folder.path + "/ReflectionMetadata.xml";
        auto entry = [](const char* name, int order, int image) {
            return std::string("<Item class=\"ReflectionMetadataClass\"><Properties><string name=\"Name\">") + name +
                   "</string><int name=\"ExplorerOrder\">" + std::to_string(order) +
                   "</int><int name=\"ExplorerImageIndex\">" + std::to_string(image) + "</int></Properties></Item>";
        };
        std::ofstream(path, std::ios::binary)
            << "<vantor><Item class=\"ReflectionMetadataClasses\"><Properties/>" << entry("Workspace", 0, 3)
            << entry("Model", 1, 2) << entry("Part", 1, 1) << entry("Script", 2, 7) << entry("IntValue", -1, 15)
            << "</Item></vantor>";
        return ReflectionMetadata::loadFile(path);
    }();
    return metadata;
}

std::shared_ptr<Instance> treeMake(const char* className, const std::string& name, Instance* parent) {
    std::shared_ptr<Instance> made = Creatable<Instance>::create(&Name::lookup(className));
    EXPECT_NE(made, nullptr) << className;
    made->setName(name);
    made->setParent(parent);
    return made;
}

class TreeOwner : public win::CWnd {};

// The program's resources (the class images, menu 103) are the
// application's module, as at start-up.
struct TreeResources {
    TreeResources() { registerStudioResources(); }
};

struct ExplorerFixture {
    ExplorerFixture() : tree(treeMetadata()) {
        owner.CreateEx(0, win::AfxRegisterWndClass(0), "owner", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 300, 500,
                       nullptr, nullptr);
        tree.Create(win::WS_CHILD | win::WS_VISIBLE, win::RECT{0, 0, 300, 500}, &owner, 7);
        model = DataModel::create(false);
        {
            Security::Impersonator trusted(4);
            DataModel::Lock lock(model);
            history = ServiceProvider::create<ChangeHistoryService>(model.get());
            history->setEnabled(true);
            workspace = model->getWorkspace();
            house = treeMake("Model", "House", workspace);
            wall = treeMake("Part", "Wall", house.get());
            lowerWall = treeMake("Part", "wall", house.get());
            door = treeMake("Part", "Door", house.get());
            hello = treeMake("Script", "Hello", house.get());
            hidden = treeMake("IntValue", "Hidden", house.get());
            treeMake("Part", "BelowHidden", hidden.get());
            shed = treeMake("Model", "Shed", workspace);
            deep = treeMake("Part", "Deep", treeMake("Model", "Inner", shed.get()).get());
            history->setWaypoint("Base");
        }
        show(model);
        expand(shared_from(workspace));
    }
    ~ExplorerFixture() {
        tree.SetDataModel(nullptr);
        tree.Rebuild();
        if (model)
            DataModel::close(model, false);
    }

    void show(const std::shared_ptr<DataModel>& shown) {
        tree.SetDataModel(shown);
        tree.Rebuild();
        settle();
    }
    // Timer steps until nothing is scheduled (bounded against a hang).
    void settle() {
        for (int i = 0; i < 1000 && tree.hasScheduledWork(); ++i)
            tree.ProcessStep();
        EXPECT_FALSE(tree.hasScheduledWork());
        screen.run();
    }
    win::HTREEITEM itemOf(const std::shared_ptr<Instance>& instance) {
        CVantorTreeCtrlNode* node = tree.findNode(instance.get());
        return node ? node->getItem() : nullptr;
    }
    void expand(const std::shared_ptr<Instance>& instance) {
        ASSERT_NE(itemOf(instance), nullptr);
        tree.Expand(itemOf(instance), win::TVE_EXPAND);
        settle();
    }
    std::vector<std::string> childLabels(win::HTREEITEM parent) {
        std::vector<std::string> labels;
        for (win::HTREEITEM item = parent == win::TVI_ROOT ? tree.GetRootItem() : tree.GetChildItem(parent); item;
             item = tree.GetNextSiblingItem(item))
            labels.push_back(std::string(tree.GetItemText(item)));
        return labels;
    }
    std::vector<std::string> selectedNames() {
        std::vector<std::string> names;
        DataModel::Lock lock(model);
        if (auto items = ServiceProvider::create<Selection>(model.get())->getItems())
            for (const auto& each : *items)
                names.push_back(each->getName());
        return names;
    }
    void select(const std::vector<std::shared_ptr<Instance>>& instances) {
        DataModel::Lock lock(model);
        Instances list(instances.begin(), instances.end());
        ServiceProvider::create<Selection>(model.get())->setSelection(list);
    }
    void click(const std::shared_ptr<Instance>& instance, bool ctrl = false) {
        win::RECT r{};
        ASSERT_TRUE(tree.GetItemRect(itemOf(instance), &r, win::TRUE));
        screen.script().advance(1000);
        if (ctrl)
            screen.script().keyDown(win::VK_CONTROL);
        screen.script().click(tree.GetSafeHwnd(), win::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        if (ctrl)
            screen.script().keyUp(win::VK_CONTROL);
        screen.run();
    }

    uitest::Screen screen;
    TreeResources resources;
    TreeOwner owner;
    CSelectionTreeCtrl tree;
    std::shared_ptr<DataModel> model;
    ChangeHistoryService* history = nullptr;
    Workspace* workspace = nullptr;
    std::shared_ptr<Instance> house, wall, lowerWall, door, hello, hidden, shed, deep;
};

}  // namespace

TEST(ExplorerTree, ShowsOnlyClassesWithAnOrderAndSortsSiblings) {
    ExplorerFixture f;
    // The data model's services: only the workspace has an order.
    EXPECT_EQ(f.childLabels(win::TVI_ROOT), std::vector<std::string>{"Workspace"});
    ASSERT_NE(f.itemOf(f.house), nullptr);
    EXPECT_EQ(f.itemOf(f.door), nullptr);  // nothing below an item nobody expanded
    f.expand(f.house);
    // Order first, then the bytes of the Names ("W" before "w"); the hidden
    // value and the part below it get no item.
    EXPECT_EQ(f.childLabels(f.itemOf(f.house)), (std::vector<std::string>{"Door", "Wall", "wall", "Hello"}));
    EXPECT_EQ(f.tree.findNode(f.hidden.get()), nullptr);

    struct Case {
        const char* className;
        const char* name;
        std::vector<std::string> expected;
    } cases[] = {
        {"Part", "Wall", {"Door", "Wall", "Wall", "wall", "Hello"}},  // a second "Wall" after the first
        {"Script", "A", {"Door", "Wall", "Wall", "wall", "A", "Hello"}},
        {"IntValue", "Shown?", {"Door", "Wall", "Wall", "wall", "A", "Hello"}},
    };
    std::shared_ptr<Instance> firstWall = f.wall;
    for (const Case& c : cases) {
        std::shared_ptr<Instance> added;
        {
            DataModel::Lock lock(f.model);
            added = treeMake(c.className, c.name, f.house.get());
        }
        f.settle();
        EXPECT_EQ(f.childLabels(f.itemOf(f.house)), c.expected) << c.className << " " << c.name;
        if (std::string(c.name) == "Wall") {
            const win::HTREEITEM first = f.tree.GetNextSiblingItem(f.tree.GetChildItem(f.itemOf(f.house)));
            EXPECT_EQ(first, f.itemOf(firstWall));
            EXPECT_EQ(f.tree.GetNextSiblingItem(first), f.itemOf(added));
        }
    }
    // A model whose only child is hidden has no expand button.
    std::shared_ptr<Instance> lonely;
    {
        DataModel::Lock lock(f.model);
        lonely = treeMake("Model", "Lonely", f.workspace);
        treeMake("IntValue", "Value", lonely.get());
    }
    f.settle();
    ASSERT_NE(f.itemOf(lonely), nullptr);
    EXPECT_FALSE(f.tree.findNode(lonely.get())->HasVisibleChildren());
    EXPECT_TRUE(f.tree.findNode(f.shed.get())->HasVisibleChildren());
}

TEST(ExplorerTree, RenamesRepaintRemovalsDeleteAndNoNodeOutlivesItsItem) {
    ExplorerFixture f;
    f.expand(f.house);
    {
        DataModel::Lock lock(f.model);
        f.door->setName("Zed");  // renamed: the label follows, the place does not
    }
    f.settle();
    EXPECT_EQ(f.childLabels(f.itemOf(f.house)), (std::vector<std::string>{"Zed", "Wall", "wall", "Hello"}));
    const std::size_t before = f.tree.nodeCount();
    {
        DataModel::Lock lock(f.model);
        f.wall->setParent(nullptr);
        // Removed and put back before the step: shown again, with a new node.
        f.lowerWall->setParent(nullptr);
        f.lowerWall->setParent(f.house.get());
    }
    f.settle();
    EXPECT_EQ(f.childLabels(f.itemOf(f.house)), (std::vector<std::string>{"Zed", "wall", "Hello"}));
    EXPECT_EQ(f.tree.nodeCount(), before - 1);
    // Removing the house deletes its whole subtree of items and nodes.
    {
        DataModel::Lock lock(f.model);
        f.house->setParent(nullptr);
    }
    f.settle();
    EXPECT_EQ(f.itemOf(f.lowerWall), nullptr);
    EXPECT_EQ(f.tree.findNode(f.house.get()), nullptr);
}

TEST(ExplorerTree, LongSiblingListsStayInOrderThroughAdditionsAndRemovals) {
    ExplorerFixture f;
    f.expand(f.house);
    // Siblings arrive in a scrambled order, models and parts (order 1)
    // mixed with scripts (order 2); some leave between the batches, so a
    // place left behind by a removed item would show up as a wrong order
    // (or a use after free).
    std::vector<std::shared_ptr<Instance>> added;
    auto addBatch = [&](int from, int count) {
        DataModel::Lock lock(f.model);
        for (int i = from; i < from + count; ++i) {
            const int scrambled = (i * 37) % 211;
            const char* className = scrambled % 5 == 0 ? "Script" : scrambled % 3 == 0 ? "Model" : "Part";
            char name[16];
            std::snprintf(name, sizeof name, "N%03d", scrambled);
            added.push_back(treeMake(className, name, f.house.get()));
        }
    };
    auto expected = [&] {
        std::vector<std::pair<int, std::string>> keys;
        DataModel::Lock lock(f.model);
        for (const auto& child : *f.house->getChildren())
            if (f.tree.isShown(*child))
                keys.emplace_back(dynamic_cast<Script*>(child.get()) ? 2 : 1, child->getName());
        std::sort(keys.begin(), keys.end());
        std::vector<std::string> labels;
        for (const auto& key : keys)
            labels.push_back(key.second);
        return labels;
    };
    addBatch(0, 120);
    f.settle();
    EXPECT_EQ(f.childLabels(f.itemOf(f.house)), expected());
    {
        DataModel::Lock lock(f.model);
        for (std::size_t i = 0; i < added.size(); i += 3)
            added[i]->setParent(nullptr);
    }
    f.settle();
    addBatch(120, 91);
    f.settle();
    const std::vector<std::string> labels = f.childLabels(f.itemOf(f.house));
    EXPECT_EQ(labels, expected());
    EXPECT_EQ(labels.size(), 4u + 211u - 40u);
}

TEST(ExplorerTree, TheUnfocusedSelectionIsPaintedHalfWayToTheHighlight) {
    ExplorerFixture f;
    f.expand(f.house);
    f.click(f.door);
    CSTKColorManager& colours = CSTKColorManager::Instance();
    const win::COLORREF savedFace = colours.m_arrCustomColor[win::COLOR_BTNFACE];
    const win::COLORREF face = colours.GetColor(win::COLOR_BTNFACE);
    const win::COLORREF highlight = colours.GetColor(win::COLOR_HIGHLIGHT);
    const win::COLORREF halfway = win::RGB((win::GetRValue(face) + win::GetRValue(highlight)) / 2,
                                           (win::GetGValue(face) + win::GetGValue(highlight)) / 2,
                                           (win::GetBValue(face) + win::GetBValue(highlight)) / 2);
    ASSERT_NE(halfway, face);
    const struct {
        const char* what;
        bool focused;
        win::COLORREF fill;
    } cases[] = {
        {"focused", true, highlight},
        {"unfocused", false, halfway},
    };
    for (const auto& c : cases) {
        win::SetFocus(c.focused ? f.tree.GetSafeHwnd() : f.owner.GetSafeHwnd());
        win::InvalidateRect(f.tree.GetSafeHwnd(), nullptr, win::TRUE);
        win::UpdateWindow(f.tree.GetSafeHwnd());
        win::RECT label{};
        ASSERT_TRUE(f.tree.GetItemRect(f.itemOf(f.door), &label, win::TRUE));
        const win::PixelBuffer pixels = uitest::Screen::snapshot(f.tree.GetSafeHwnd());
        int filled = 0;
        for (int y = label.top; y < label.bottom; ++y)
            for (int x = label.left; x < label.right; ++x)
                filled += win::colorFromPixel(pixels.pixel(x, y)) == c.fill;
        EXPECT_GT(filled, (label.right - label.left) * (label.bottom - label.top) / 3) << c.what;
        // The painting lends the face colour only while it runs.
        EXPECT_EQ(colours.m_arrCustomColor[win::COLOR_BTNFACE], savedFace) << c.what;
    }
}

TEST(ExplorerTree, FollowsTheSelectionBothWays) {
    ExplorerFixture f;
    // A selection deep below collapsed items is revealed: its ancestors
    // expand and its item is selected.
    f.select({f.deep});
    f.settle();
    ASSERT_NE(f.itemOf(f.deep), nullptr);
    EXPECT_TRUE(f.tree.IsSelected(f.itemOf(f.deep)));
    EXPECT_TRUE(f.tree.GetItemState(f.itemOf(f.shed), win::TVIS_EXPANDED) & win::TVIS_EXPANDED);

    f.expand(f.house);
    f.click(f.door);
    EXPECT_EQ(f.selectedNames(), std::vector<std::string>{"Door"});
    f.settle();
    EXPECT_FALSE(f.tree.IsSelected(f.itemOf(f.deep)));
    f.click(f.wall, true);
    EXPECT_EQ(f.selectedNames(), (std::vector<std::string>{"Door", "Wall"}));
    f.click(f.door, true);
    EXPECT_EQ(f.selectedNames(), std::vector<std::string>{"Wall"});
    // A change from elsewhere reaches the items on the next steps.
    f.select({f.hello});
    f.settle();
    EXPECT_TRUE(f.tree.IsSelected(f.itemOf(f.hello)));
    EXPECT_FALSE(f.tree.IsSelected(f.itemOf(f.wall)));
    EXPECT_EQ(f.selectedNames(), std::vector<std::string>{"Hello"});
}

// Keys that move through the tree select what they highlight, as a click
// does: the place's selection (what Properties shows, what Delete deletes)
// follows them.
TEST(ExplorerTree, CaretKeysSelectTheInstancesTheyHighlight) {
    ExplorerFixture f;
    f.expand(f.house);
    f.click(f.wall);
    ASSERT_EQ(f.selectedNames(), std::vector<std::string>{"Wall"});
    const struct {
        win::UINT key;
        const char* selected;
    } steps[] = {{win::VK_DOWN, "wall"}, {win::VK_DOWN, "Hello"}, {win::VK_UP, "wall"}, {win::VK_HOME, "Workspace"}};
    for (const auto& step : steps) {
        f.screen.script().key(step.key);
        f.screen.run();
        EXPECT_EQ(f.selectedNames(), std::vector<std::string>{step.selected}) << step.key;
    }
}

// An assistive client reads the Explorer's selection of several instances
// on the items' nodes and in their parent's selection, whether the user's
// clicks or another pane chose them; its own choice of an item selects that
// instance alone.
TEST(ExplorerTree, AssistiveClientsReadAndMakeTheSelection) {
    ExplorerFixture f;
    f.expand(f.house);
    const auto nodeOf = [&](const std::shared_ptr<Instance>& instance) {
        return a11y::AccessibleNode::ofTreeItem(f.tree.GetSafeHwnd(), f.itemOf(instance));
    };
    const auto selectedNodes = [&] {
        std::vector<std::string> names;
        for (const a11y::AccessibleNode& n : nodeOf(f.house).selectedChildren()) {
            names.push_back(n.name());
            EXPECT_TRUE(n.states().has(a11y::State::Selected)) << n.name();
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    f.click(f.door);
    f.click(f.wall, true);
    EXPECT_EQ(f.selectedNames(), (std::vector<std::string>{"Door", "Wall"}));
    EXPECT_EQ(selectedNodes(), (std::vector<std::string>{"Door", "Wall"}));
    EXPECT_FALSE(nodeOf(f.hello).states().has(a11y::State::Selected));

    ASSERT_TRUE(nodeOf(f.lowerWall).select());
    f.settle();
    EXPECT_EQ(f.selectedNames(), std::vector<std::string>{"wall"});
    EXPECT_EQ(selectedNodes(), std::vector<std::string>{"wall"});

    f.select({f.hello, f.door});
    f.settle();
    EXPECT_EQ(selectedNodes(), (std::vector<std::string>{"Door", "Hello"}));
    EXPECT_FALSE(nodeOf(f.lowerWall).states().has(a11y::State::Selected));
}

TEST(ExplorerTree, RevealingASelectionShowsEveryChildOfItsAncestors) {
    ExplorerFixture f;
    // The part inside the collapsed house, then the one inside the
    // shed's collapsed inner model: each parent shows all its shown
    // children, in order, and goes on following them.
    f.select({f.wall});
    f.settle();
    EXPECT_EQ(f.childLabels(f.itemOf(f.house)), (std::vector<std::string>{"Door", "Wall", "wall", "Hello"}));
    f.select({f.deep});
    f.settle();
    EXPECT_EQ(f.childLabels(f.itemOf(f.shed)), std::vector<std::string>{"Inner"});
    {
        DataModel::Lock lock(f.model);
        treeMake("Part", "Gate", f.house.get());
    }
    f.settle();
    EXPECT_EQ(f.childLabels(f.itemOf(f.house)), (std::vector<std::string>{"Door", "Gate", "Wall", "wall", "Hello"}));
}

TEST(ExplorerTree, ALargeSelectionIsShownInStepsBoundedByTheirBudget) {
    ExplorerFixture f;
    constexpr int kParts = 300;
    std::vector<std::shared_ptr<Instance>> parts;
    {
        DataModel::Lock lock(f.model);
        for (int i = 0; i < kParts; ++i)
            parts.push_back(treeMake("Part", "Brick" + std::to_string(i), f.workspace));
    }
    f.select(parts);
    // No budget: a step is one batch (ten items at most), so work remains.
    f.tree.setStepBudget(std::chrono::milliseconds(0));
    f.tree.ProcessStep();
    EXPECT_TRUE(f.tree.hasScheduledWork());
    // The timer's step leaving work comes back soon; one that finishes
    // goes back to the slow pace.
    win::SendMessage(f.tree.GetSafeHwnd(), win::WM_TIMER, CSelectionTreeCtrl::kTimerId, 0);
    EXPECT_TRUE(f.tree.hasScheduledWork());
    EXPECT_EQ(f.tree.timerPeriod(), CSelectionTreeCtrl::kBusyTimerPeriod);
    // A budget that outlasts the work: one step shows every part, selected.
    f.tree.setStepBudget(std::chrono::minutes(10));
    win::SendMessage(f.tree.GetSafeHwnd(), win::WM_TIMER, CSelectionTreeCtrl::kTimerId, 0);
    EXPECT_FALSE(f.tree.hasScheduledWork());
    EXPECT_EQ(f.tree.timerPeriod(), CSelectionTreeCtrl::kTimerPeriod);
    int selected = 0;
    for (const auto& part : parts)
        selected += f.itemOf(part) && f.tree.IsSelected(f.itemOf(part));
    EXPECT_EQ(selected, kParts);
    // A smaller selection: the part left out loses its mark, the rest keep it.
    f.select(std::vector<std::shared_ptr<Instance>>(parts.begin() + 1, parts.end()));
    f.tree.ProcessStep();
    EXPECT_FALSE(f.tree.IsSelected(f.itemOf(parts.front())));
    EXPECT_TRUE(f.tree.IsSelected(f.itemOf(parts.back())));
}

TEST(ExplorerTree, LabelEditsGoThroughSetNameAndStopAt32Characters) {
    struct Case {
        std::string typed;
        int endKey;
        std::string expected;
    } cases[] = {
        {"Gate", win::VK_RETURN, "Gate"},
        {"Gate", win::VK_ESCAPE, "Door"},
        {std::string(40, 'x'), win::VK_RETURN, std::string(32, 'x')},
    };
    for (const Case& c : cases) {
        ExplorerFixture f;
        f.expand(f.house);
        f.click(f.door);
        f.screen.script().key(0x71);  // F2
        f.screen.run();
        ASSERT_NE(f.tree.GetEditControl(), nullptr) << c.typed;
        f.screen.script().chars(c.typed).key(c.endKey);
        f.screen.run();
        f.settle();
        EXPECT_EQ(f.door->getName(), c.expected) << c.typed;
        EXPECT_EQ(std::string(f.tree.GetItemText(f.itemOf(f.door))), c.expected) << c.typed;
    }
}

TEST(ExplorerTree, DoubleClickOpensScriptsOnlyWithoutShiftOrCtrl) {
    ExplorerFixture f;
    f.expand(f.house);
    std::vector<std::string> opened;
    openScriptEditorHook() = [&](const std::shared_ptr<Script>& script) { opened.push_back(script->getName()); };
    auto doubleClick = [&](const std::shared_ptr<Instance>& instance, int key) {
        win::RECT r{};
        ASSERT_TRUE(f.tree.GetItemRect(f.itemOf(instance), &r, win::TRUE));
        const win::POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        f.screen.script().advance(1000);
        if (key)
            f.screen.script().keyDown(key);
        f.screen.script().click(f.tree.GetSafeHwnd(), at).click(f.tree.GetSafeHwnd(), at);
        if (key)
            f.screen.script().keyUp(key);
        f.screen.run();
    };
    doubleClick(f.hello, win::VK_CONTROL);
    doubleClick(f.hello, win::VK_SHIFT);
    doubleClick(f.door, 0);
    EXPECT_TRUE(opened.empty());
    doubleClick(f.hello, 0);
    EXPECT_EQ(opened, std::vector<std::string>{"Hello"});
    // Enter opens the selected item as a double click does.
    opened.clear();
    for (const auto& item : {f.door, f.hello}) {
        f.click(item);
        f.screen.script().key(win::VK_RETURN);
        f.screen.run();
    }
    EXPECT_EQ(opened, std::vector<std::string>{"Hello"});
    // A double click on the script already selected opens it and begins no
    // rename, however long after.
    doubleClick(f.hello, 0);
    f.screen.script().advance(2000);
    f.screen.run();
    EXPECT_EQ(opened, (std::vector<std::string>{"Hello", "Hello"}));
    EXPECT_EQ(f.tree.GetEditControl(), nullptr);
    openScriptEditorHook() = nullptr;
}

TEST(ExplorerTree, DropTargetsTakeEverySelectedInstance) {
    ExplorerFixture f;
    f.expand(f.house);
    std::shared_ptr<Instance> service;
    {
        DataModel::Lock lock(f.model);
        service = shared_from(ServiceProvider::create<ChangeHistoryService>(f.model.get()));
    }
    std::shared_ptr<Instance> workspace = shared_from(f.workspace);
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<Instance>> selection;
        std::shared_ptr<Instance> target;
        bool accepted;
    } cases[] = {
        {"a part onto the workspace", {f.door}, workspace, true},
        {"a part onto its own parent", {f.door}, f.house, false},
        {"a part onto itself", {f.door}, f.door, false},
        {"a model onto its child", {f.house}, f.wall, false},
        {"two parts onto another model", {f.door, f.wall}, f.shed, true},
        {"one of them already there", {f.door, f.deep}, f.shed, true},
        {"a model with its own part", {f.house, f.door}, f.wall, false},
        {"the workspace itself", {workspace}, f.shed, false},
        {"a service", {service}, f.shed, false},
        {"nothing selected", {}, f.door, true},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.target, nullptr) << c.what;
        for (const auto& each : c.selection)
            ASSERT_NE(each, nullptr) << c.what;
        f.select(c.selection);
        f.settle();
        win::HTREEITEM item = f.tree.FindOrCreateNode(c.target)->getItem();
        EXPECT_EQ(f.tree.CanDropOn(item), c.accepted) << c.what;
    }
}

TEST(ExplorerTree, ADropAndALabelEditAreEachOneUndoStepAndMarkTheDocument) {
    struct Case {
        const char* step;
        std::function<void(ExplorerFixture&)> edit;
        // The change as it stands (true) or undone (false).
        std::function<bool(ExplorerFixture&, bool)> shows;
    };
    const Case cases[] = {
        {"Drop",
         [](ExplorerFixture& f) {
             f.select({f.door, f.wall});
             f.settle();
             ASSERT_TRUE(f.tree.DropSelectionOn(f.itemOf(f.shed)));
         },
         [](ExplorerFixture& f, bool done) {
             Instance* parent = done ? f.shed.get() : f.house.get();
             return f.door->getParent() == parent && f.wall->getParent() == parent;
         }},
        {"Rename",
         [](ExplorerFixture& f) {
             f.click(f.door);
             f.screen.script().key(0x71);  // F2
             f.screen.run();
             ASSERT_NE(f.tree.GetEditControl(), nullptr);
             f.screen.script().chars("Gate").key(win::VK_RETURN);
             f.screen.run();
         },
         [](ExplorerFixture& f, bool done) { return f.door->getName() == (done ? "Gate" : "Door"); }},
    };
    for (const Case& c : cases) {
        ExplorerFixture f;
        f.expand(f.house);
        c.edit(f);
        f.settle();
        {
            DataModel::Lock lock(f.model);
            EXPECT_TRUE(c.shows(f, true)) << c.step;
            EXPECT_TRUE(f.model->isDirty()) << c.step;
            std::string name;
            EXPECT_TRUE(f.history->canUndo(name, 0)) << c.step;
            EXPECT_EQ(name, c.step);
            Security::Impersonator trusted(4);
            f.history->undo();
            EXPECT_TRUE(c.shows(f, false)) << c.step;
            EXPECT_TRUE(f.history->canUndo(name, 0)) << c.step;
            EXPECT_EQ(name, "Base") << c.step << ": one step undid all of it";
        }
        f.settle();
        EXPECT_NE(f.itemOf(f.door), nullptr) << c.step;
    }
}

TEST(ExplorerTree, ARefusedDropIsShownAndChangesNothing) {
    ExplorerFixture f;
    f.expand(f.house);
    // A target and a model deep enough that the second move would nest the
    // tree past its depth limit: the data model refuses it by throwing.
    std::shared_ptr<Instance> target, tower;
    {
        DataModel::Lock lock(f.model);
        Instance* at = f.workspace;
        for (int i = 0; i < MAX_TREE_DEPTH / 2; ++i)
            at = treeMake("Model", "Level", at).get();
        target = shared_from(at);
        tower = treeMake("Model", "Tower", f.workspace);
        at = tower.get();
        for (int i = 0; i < MAX_TREE_DEPTH / 2; ++i)
            at = treeMake("Model", "Floor", at).get();
        f.history->setWaypoint("Before");
        f.model->setDirty(false);
    }
    f.select({f.door, tower});
    f.settle();
    const win::HTREEITEM item = f.tree.FindOrCreateNode(target)->getItem();
    ASSERT_TRUE(f.tree.CanDropOn(item));
    f.screen.answerNextMessageBox(win::IDOK);
    EXPECT_FALSE(f.tree.DropSelectionOn(item));
    DataModel::Lock lock(f.model);
    EXPECT_EQ(f.door->getParent(), f.house.get());  // the first move was put back
    EXPECT_EQ(tower->getParent(), f.workspace);
    EXPECT_FALSE(f.model->isDirty());
    std::string name;
    EXPECT_TRUE(f.history->canUndo(name, 0));
    EXPECT_EQ(name, "Before");
}

TEST(ExplorerTree, SwitchingDataModelsRebuildsAndReleasesTheOldOne) {
    ExplorerFixture f;
    f.expand(f.house);
    std::shared_ptr<DataModel> second = DataModel::create(false);
    {
        DataModel::Lock lock(second);
        treeMake("Part", "Other", second->getWorkspace());
    }
    std::weak_ptr<DataModel> first = f.model;
    f.show(second);
    EXPECT_EQ(f.tree.findNode(f.house.get()), nullptr);
    const win::HTREEITEM top = f.tree.GetRootItem();
    ASSERT_NE(top, nullptr);
    f.tree.Expand(top, win::TVE_EXPAND);
    f.settle();
    EXPECT_EQ(f.childLabels(top), std::vector<std::string>{"Other"});
    // The tree keeps nothing of the first data model alive.
    DataModel::close(f.model, false);
    f.model.reset();
    f.house = f.wall = f.lowerWall = f.door = f.hello = f.hidden = f.shed = f.deep = nullptr;
    EXPECT_TRUE(first.expired());
    f.show(nullptr);
    EXPECT_EQ(f.tree.GetRootItem(), nullptr);
    EXPECT_EQ(f.tree.nodeCount(), 0u);
    DataModel::close(second, false);
}

// The frame names the new document right after the change: its tree is
// shown by then, not at the timer's next tick.
TEST(ExplorerTree, ADocumentChangeShowsTheNewPlaceAtOnce) {
    ExplorerFixture f;
    std::shared_ptr<DataModel> second = DataModel::create(false);
    {
        DataModel::Lock lock(second);
        treeMake("Part", "Other", second->getWorkspace());
    }
    f.tree.onActiveDocChanged(second, f.model);
    const std::vector<std::string> top = f.childLabels(win::TVI_ROOT);
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.front(), "Workspace");
    f.tree.onActiveDocChanged(nullptr, second);
    EXPECT_EQ(f.tree.GetRootItem(), nullptr);
    DataModel::close(second, false);
}

TEST(ExplorerTree, ClassImagesHoldTheStripAndIgnoreIndicesPastIt) {
    uitest::Screen screen;
    TreeResources resources;
    CClassImages images;
    EXPECT_EQ(images.GetImageCount(), 45);
    const win::HDC dc = win::CreateCompatibleDC(nullptr);
    EXPECT_FALSE(win::ImageList_Draw(images.GetSafeHandle(), 45, dc, 0, 0, 0));
    EXPECT_TRUE(win::ImageList_Draw(images.GetSafeHandle(), 44, dc, 0, 0, 0));
    win::DeleteDC(dc);
}

namespace {

int luminanceOf(win::COLORREF c) {
    return (win::GetRValue(c) * 299 + win::GetGValue(c) * 587 + win::GetBValue(c) * 114) / 1000;
}

// The width and height of the pixels of a class icon that cover what is
// below them: drawn on black and on white they come out the same.
win::SIZE opaqueExtent(win::HIMAGELIST images, int index) {
    const win::HDC dc = win::CreateCompatibleDC(nullptr);
    const win::HDC screenDc = win::GetDC(nullptr);
    const win::HBITMAP bitmap =
        win::CreateCompatibleBitmap(screenDc, 2 * CClassImages::kIconSize, CClassImages::kIconSize);
    win::ReleaseDC(nullptr, screenDc);
    const win::HGDIOBJ was = win::SelectObject(dc, bitmap);
    const win::RECT black{0, 0, CClassImages::kIconSize, CClassImages::kIconSize};
    const win::RECT white{CClassImages::kIconSize, 0, 2 * CClassImages::kIconSize, CClassImages::kIconSize};
    win::FillRect(dc, &black, static_cast<win::HBRUSH>(win::GetStockObject(win::BLACK_BRUSH)));
    win::FillRect(dc, &white, static_cast<win::HBRUSH>(win::GetStockObject(win::WHITE_BRUSH)));
    win::ImageList_Draw(images, index, dc, 0, 0, win::ILD_TRANSPARENT);
    win::ImageList_Draw(images, index, dc, CClassImages::kIconSize, 0, win::ILD_TRANSPARENT);
    int left = CClassImages::kIconSize, top = left, right = -1, bottom = -1;
    for (int y = 0; y < CClassImages::kIconSize; ++y)
        for (int x = 0; x < CClassImages::kIconSize; ++x)
            if (win::GetPixel(dc, x, y) == win::GetPixel(dc, x + CClassImages::kIconSize, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    win::SelectObject(dc, was);
    win::DeleteObject(bitmap);
    win::DeleteDC(dc);
    return win::SIZE{right - left + 1, bottom - top + 1};
}

}  // namespace

// Under a dark theme the icons' dark outlines would melt into the window
// colour: the tree's icons carry a light halo there, and stand out from the
// background as far as the icons reach, outline included. The theme turns
// dark and back while the tree is shown.
TEST(ExplorerTree, ClassIconOutlinesStandOutOnADarkWindowColour) {
    ExplorerFixture f;
    f.expand(f.house);
    const auto repaint = [&] {
        win::InvalidateRect(f.tree.GetSafeHwnd(), nullptr, win::TRUE);
        win::UpdateWindow(f.tree.GetSafeHwnd());
    };
    EXPECT_FALSE(f.tree.classImages().haloed());
    {
        testing_support::DarkWindowColors dark;
        repaint();
        EXPECT_TRUE(f.tree.classImages().haloed());
        repaint();  // the new list's own painting
        const win::PixelBuffer pixels = uitest::Screen::snapshot(f.tree.GetSafeHwnd());
        const int background = luminanceOf(win::GetSysColor(win::COLOR_WINDOW));
        const CClassImages plain(false);
        struct Case {
            std::shared_ptr<Instance> item;
            int image;
        } cases[] = {{f.door, 1}, {f.house, 2}, {f.hello, 7}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.item->getName());
            win::RECT label{};
            ASSERT_TRUE(f.tree.GetItemRect(f.itemOf(c.item), &label, win::TRUE));
            // What stands out from the window colour left of the label (the
            // icon's place, past the expanding button).
            int left = label.left, top = label.bottom, right = -1, bottom = -1;
            for (int y = label.top; y < label.bottom; ++y)
                for (int x = std::max(0, int(label.left) - CClassImages::kIconSize - 4); x < label.left; ++x)
                    if (std::abs(luminanceOf(win::colorFromPixel(pixels.pixel(x, y))) - background) >= 48) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            const win::SIZE icon = opaqueExtent(plain.GetSafeHandle(), c.image);
            EXPECT_GE(right - left + 1, icon.cx);
            EXPECT_GE(bottom - top + 1, icon.cy);
        }
    }
    repaint();
    EXPECT_FALSE(f.tree.classImages().haloed());
}

TEST(ExplorerTree, HalosLightOnlyClearPixelsBesideDarkOutlinesInTheirOwnIcon) {
    // Two icons of 3 x 3: a dark pixel at the first's right edge, a light
    // one in the middle of the second.
    constexpr std::uint32_t kDark = 0xFF282828, kLight = 0xFFE0E0E0;
    std::uint32_t pixels[3 * 6] = {};
    pixels[1 * 6 + 2] = kDark;
    pixels[1 * 6 + 4] = kLight;
    haloDarkOutlines(pixels, 6, 3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const std::uint32_t p = pixels[y * 6 + x];
            if (x == 2 && y == 1)
                EXPECT_EQ(p, kDark);
            else if (x == 4 && y == 1)
                EXPECT_EQ(p, kLight);
            else if (x == 1 || (x == 2 && y != 1))
                EXPECT_GE(luminanceOf(win::RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)), 160u) << std::hex << p;
            else
                EXPECT_EQ(p, 0u) << std::hex << p;  // the other icon, or too far
        }
}

TEST(ExplorerTree, ThePanesViewHoldsTheTreeAndHandsItTheFocus) {
    uitest::Screen screen;
    TreeResources resources;
    TreeOwner owner;
    owner.CreateEx(0, win::AfxRegisterWndClass(0), "owner", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 300, 500, nullptr,
                   nullptr);
    const win::HWND pane = createExplorerPane(&owner);
    ASSERT_NE(pane, nullptr);
    auto* view = dynamic_cast<CWrapperView*>(win::CWnd::FromHandlePermanent(pane));
    ASSERT_NE(view, nullptr) << "the pane's window is the wrapper view";
    CSelectionTreeCtrl* tree = explorerTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(&view->wrapped(), static_cast<win::CWnd*>(tree));
    EXPECT_EQ(win::GetParent(tree->GetSafeHwnd()), pane);
    // The tree fills the view as the pane sizes it.
    win::MoveWindow(pane, 0, 0, 250, 300, win::TRUE);
    win::RECT client{}, treeRect{};
    win::GetClientRect(pane, &client);
    win::GetWindowRect(tree->GetSafeHwnd(), &treeRect);
    EXPECT_EQ(treeRect.right - treeRect.left, client.right);
    EXPECT_EQ(treeRect.bottom - treeRect.top, client.bottom);
    // Showing the pane focuses its window; the keys go to the tree.
    win::SetFocus(pane);
    EXPECT_EQ(win::GetFocus(), tree->GetSafeHwnd());
    std::vector<std::string> lines;
    std::string error;
    EXPECT_TRUE(describeExplorerTree(&lines, &error)) << error;
    // Gone with its window.
    win::DestroyWindow(pane);
    EXPECT_EQ(explorerTree(), nullptr);
    EXPECT_FALSE(describeExplorerTree(&lines, &error));
    owner.DestroyWindow();
}

}  // namespace VNT
