// The property grid over a game's selection: which rows and categories
// show and in what order, the value texts per type, the multi-selection
// rule, edits with their waypoint, the all-or-none write, dropped commits
// and the coalesced updates.
#include "PropGridFixture.h"

#include "core/reflection/PropertyDescriptor.h"
#include "platform/window/Input.h"
#include "platform/window/WindowConstants.h"
#include "toolkit/propertygrid/inplace/PropertyGridInplace.h"
#include "world/lighting/Lighting.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <thread>

namespace VNT {

// Probe classes: a base whose "Count" setter can refuse per instance and
// whose "Order" category has captions differing in case, and a derived
// class with a category of its own.
extern const char sPropGridProbe[];
// Registers two probe classes and then compares what the grid shows with what the instances hold.
// setText, getText and getValue reach properties through their descriptors, under the model's lock
// and past the grid, so they prepare a case and check its result independently of the rows. The
// usual path is to fill a Game, select in a Pane, commit or change a value, pump, and look at row
// texts, waypoints and the modified flag. Registration happens once per process, so the probe
// classes stay for later tests.
const char sPropGridProbe[] = "PropGridProbe";
class PropGridProbe : public DescribedCreatable<PropGridProbe, Instance, sPropGridProbe> {
public:
    static void registerClass() {
        // The static's initializer runs a single time however many tests call this, so no property
        // is registered twice.
        static bool done = [] {
            classDescriptor();
            // The descriptor's address is kept because setCount needs it to announce a change.
            countProp =
                &Reflection::property<PropGridProbe>("Count", "Zeta", &PropGridProbe::getCount,
                                                     &PropGridProbe::setCount, Reflection::PropertyFlags::Standard);
            // Registered as b, B, a, which is neither the expected order nor its reverse, so a
            // sorted result must come from the grid.
            Reflection::property<PropGridProbe>("b", "Order", &PropGridProbe::b, Reflection::PropertyFlags::Standard);
            Reflection::property<PropGridProbe>("B", "Order", &PropGridProbe::B, Reflection::PropertyFlags::Standard);
            Reflection::property<PropGridProbe>("a", "Order", &PropGridProbe::a, Reflection::PropertyFlags::Standard);
            // Not flagged for editors: no row.
            Reflection::property<PropGridProbe>("Hidden", "Order", &PropGridProbe::a,
                                                Reflection::PropertyFlags::Streamed);
            return true;
        }();
        (void)done;
    }
    int getCount() const { return count; }
    void setCount(int value) {
        // Thrown before count is touched, so a refusing instance keeps its value. It comes ahead
        // of the equality test, so even the present value is refused.
        if (refuse)
            throw std::runtime_error("Count refused");
        // Setting the same value raises no change, so it gives a listener nothing to update for.
        if (value == count)
            return;
        count = value;
        raisePropertyChanged(countProp);
    }
    // Null until registerClass has run, so setCount relies on that having happened.
    static const Reflection::PropertyDescriptor* countProp;
    bool refuse = false;
    int count = 0;
    float a = 0, b = 0, B = 0;
};
const Reflection::PropertyDescriptor* PropGridProbe::countProp = nullptr;

// Declared extern first because a const array at namespace scope would otherwise have internal
// linkage; it serves as a template argument of the class below.
extern const char sPropGridProbeChild[];
const char sPropGridProbeChild[] = "PropGridProbeChild";
class PropGridProbeChild : public DescribedCreatable<PropGridProbeChild, PropGridProbe, sPropGridProbeChild> {
public:
    static void registerClass() {
        static bool done = [] {
            // The base comes first, so its properties exist by the time the derived class adds its
            // own.
            PropGridProbe::registerClass();
            classDescriptor();
            Reflection::property<PropGridProbeChild>("Beta", "Alpha", &PropGridProbeChild::beta,
                                                     Reflection::PropertyFlags::Standard);
            return true;
        }();
        (void)done;
    }
    int beta = 0;
};

namespace propgridtest {
namespace {

const Reflection::PropertyDescriptor& prop(Instance& instance, const char* name) {
    auto it = instance.getDescriptor().properties.findDescriptor(name);
    // A function that returns a reference cannot use a fatal assertion, so a wrong name is
    // reported here and the lookup's result is still used. No lock is taken: callers hold it when
    // they read or write a value.
    EXPECT_NE(it, instance.getDescriptor().properties.end()) << name;
    return **it;
}

void setText(Game& game, Instance& instance, const char* name, const char* text) {
    DataModel::Lock lock(game.model);
    if (std::string(name) == "BrickColor")  // no text form: its number
        prop(instance, name).typed<BrickColor>().setValue(&instance, BrickColor(std::atoi(text)));
    else
        EXPECT_TRUE(prop(instance, name).fromString(&instance, text)) << name << " = " << text;
}

std::string getText(Game& game, Instance& instance, const char* name) {
    DataModel::Lock lock(game.model);
    // This is the property's own text form, which can differ from the row's: a Transparency of
    // 1.23456 is shown as 1.23.
    return prop(instance, name).toString(&instance);
}

template <class T>
T getValue(Game& game, Instance& instance, const char* name) {
    DataModel::Lock lock(game.model);
    return prop(instance, name).typed<T>().getValue(&instance);
}

TEST(PropGrid, NothingShowsWithoutASelectionOrWithAnEmptyOne) {
    Game game;
    Pane<> pane;
    ASSERT_TRUE(pane.made);
    // First with no document at all, then below with a document whose selection is empty.
    pane.grid.onActiveDocChanged(nullptr, nullptr);
    pane.pump();
    EXPECT_TRUE(pane.categories().empty());
    pane.show(game);
    EXPECT_TRUE(pane.categories().empty());
    EXPECT_FALSE(pane.grid.items().empty()) << "the rows are made at the first update";
    // The rows exist but stay hidden, so an empty selection hides them and does not remove them.
    for (CPropGrid::Item* item : pane.grid.items())
        EXPECT_TRUE(dynamic_cast<CSTKPropertyGridItem*>(item)->IsHidden());
}

TEST(PropGrid, CategoriesAndRowsFollowTheClassWalkAndTheCaptions) {
    PropGridProbeChild::registerClass();
    Game game;
    auto child = Creatable<Instance>::createInstance<PropGridProbeChild>();
    {
        DataModel::Lock lock(game.model);
        child->setParent(game.model->getWorkspace());
    }
    Pane<> pane;
    pane.showSelected(game, {child});
    const std::vector<std::string> shown = pane.categories();
    // Gives the place of a category in the shown order, or the list's size when it is not shown.
    auto at = [&](const char* name) { return std::find(shown.begin(), shown.end(), name) - shown.begin(); };
    // The derived class's category is met before its base's.
    EXPECT_LT(at("Alpha"), at("Zeta"));
    // The bound proves that Zeta is shown at all. Together with the check above it proves the same
    // for Alpha.
    EXPECT_LT(at("Zeta"), static_cast<long>(shown.size()));
    // Case-sensitive caption order inside a category; a property not
    // flagged for editors has no row.
    CSTKPropertyGridItem* order = pane.grid.FindItem("Order");
    ASSERT_NE(order, nullptr);
    std::vector<std::string> captions;
    for (int i = 0; i < order->GetChilds()->GetCount(); ++i)
        captions.push_back(order->GetChilds()->GetAt(i)->GetCaption().str());
    // By character code B is 66, a is 97 and b is 98, so the capital comes first. The property
    // named Hidden is absent.
    EXPECT_EQ(captions, (std::vector<std::string>{"B", "a", "b"}));
    EXPECT_TRUE(order->IsExpanded());
}

TEST(PropGrid, APartShowsExactlyItsEditableProperties) {
    Game game;
    auto part = game.add("Part", "Brick");
    Pane<> pane;
    pane.showSelected(game, {part});
    std::set<std::string> shown;
    for (CPropGrid::Item* item : pane.grid.items()) {
        auto* row = dynamic_cast<CSTKPropertyGridItem*>(item);
        if (!row->IsHidden())
            shown.insert(row->GetCaption().str());
    }
    std::set<std::string> expected;
    // The expected set is taken from the class's own descriptor, so it follows the class when
    // properties are added. itemFor gives null for a property without a row.
    for (const Reflection::PropertyDescriptor* d : part->getDescriptor().properties)
        if (d->isPublic() && pane.grid.itemFor(d))
            expected.insert(d->getName().toString());
    EXPECT_EQ(shown, expected);
    // Guards against the two sets agreeing while both lack rows that a part must have.
    EXPECT_TRUE(shown.count("Name") && shown.count("Transparency") && shown.count("Position"));
    // Inside every shown category the rows ascend.
    CSTKPropertyGridItems* categories = pane.grid.GetCategories();
    for (int i = 0; i < categories->GetCount(); ++i) {
        CSTKPropertyGridItems* rows = categories->GetAt(i)->GetChilds();
        // Starts at the second row, so a category with one row or none passes.
        for (int k = 1; k < rows->GetCount(); ++k)
            EXPECT_LE(rows->GetAt(k - 1)->GetCaption().str(), rows->GetAt(k)->GetCaption().str());
    }
    // An inherited property has one row serving every class.
    auto script = game.add("Script", "S");
    game.select({script});
    pane.pump();
    // Name is inherited by both classes, and the same item object must serve it for each.
    EXPECT_EQ(pane.grid.itemFor(&prop(*part, "Name")), pane.grid.itemFor(&prop(*script, "Name")));
    EXPECT_EQ(pane.text("Name"), "S");
    // A script has no Transparency. The row is hidden by now, and row passes over hidden items.
    EXPECT_EQ(pane.row("Transparency"), nullptr);
}

TEST(PropGrid, ValueTextsPerType) {
    struct Case {
        const char* className;
        const char* property;
        const char* value;  // set through the property's text form
        const char* shown;
    };
    // Some texts are not the stored value: 1.23456 is shortened to 1.23, the brick colour number
    // 21 is shown by its name, and a component of 0.5 gives 127.5 when multiplied by 255 and is
    // shown as 127. A script's source is never shown itself, only a fixed text.
    const Case cases[] = {
        {"Part", "Transparency", "0.5", "0.5"},
        {"Part", "Transparency", "1.23456", "1.23"},
        {"Part", "Name", "Door", "Door"},
        {"Part", "Position", "1, 2.5, -3", "1, 2.5, -3"},
        {"Part", "BrickColor", "21", "Bright red"},
        {"Part", "Anchored", "true", "True"},
        {"Part", "Shape", "Ball", "Ball"},
        {"Part", "Parent", nullptr, "Workspace"},
        {"Script", "Source", "print(1)", "(Script)"},
        {"Lighting", "ShadowColor", "1, 0.5, 0", "255; 127; 0"},
        {"Sound", "SoundId", "vntasset://sounds/a.wav", "vntasset://sounds/a.wav"},
    };
    for (const Case& c : cases) {
        Game game;
        std::shared_ptr<Instance> instance;
        // Lighting comes from the model's service provider, so it is not made and put into the
        // workspace by add.
        if (std::string(c.className) == "Lighting") {
            DataModel::Lock lock(game.model);
            instance = shared_from(game.model->ServiceProvider::create<Lighting>());
        } else {
            instance = game.add(c.className, "Thing");
        }
        // With no value the instance stays as add left it, which is how Parent comes to show
        // Workspace.
        if (c.value)
            setText(game, *instance, c.property, c.value);
        // Made after the value is set, so the first display already has it.
        Pane<> pane;
        pane.showSelected(game, {instance});
        EXPECT_EQ(pane.text(c.property), c.shown) << c.className << "." << c.property;
    }
}

TEST(PropGrid, SeveralInstancesShowTheCommonValueOrNothing) {
    struct Case {
        const char* name;
        std::vector<const char*> classes;
        std::vector<std::pair<const char*, std::vector<const char*>>> values;  // per instance
        std::vector<std::pair<std::string, std::string>> rows;                 // "parent/caption" -> text
    };
    // Components are compared one by one: "1, 2, 3" and "1, 5, 3" agree in x and z, so those show
    // while y and the whole vector are empty. A property that only one of the instances has is
    // shown with that one's value, as Transparency is for a part and a model.
    const Case cases[] = {
        {"equal floats", {"Part", "Part"}, {{"Transparency", {"0.5", "0.5"}}}, {{"Transparency", "0.5"}}},
        {"different floats", {"Part", "Part"}, {{"Transparency", {"0.5", "0.25"}}}, {{"Transparency", ""}}},
        {"vector differing in y",
         {"Part", "Part"},
         {{"Position", {"1, 2, 3", "1, 5, 3"}}},
         {{"Position", ""}, {"Position/x", "1"}, {"Position/y", ""}, {"Position/z", "3"}}},
        {"bricks differing", {"Part", "Part"}, {{"BrickColor", {"21", "23"}}}, {{"BrickColor", ""}}},
        {"a part and a model", {"Part", "Model"}, {}, {{"Name", "Thing"}, {"Transparency", "0"}}},
        {"a part and a script", {"Part", "Script"}, {}, {{"Source", "(Script)"}, {"Transparency", "0"}}},
    };
    for (const Case& c : cases) {
        Game game;
        std::vector<std::shared_ptr<Instance>> instances;
        for (const char* cls : c.classes)
            instances.push_back(game.add(cls, "Thing"));
        // The texts of a property are matched to instances by index, so a case may not list more
        // texts than classes.
        for (const auto& [property, texts] : c.values)
            for (std::size_t i = 0; i < texts.size(); ++i)
                setText(game, *instances[i], property, texts[i]);
        Pane<> pane;
        pane.showSelected(game, instances);
        for (const auto& [path, expected] : c.rows) {
            // A slash names a component row: "Position/y" is read as caption y under parent
            // Position.
            const std::size_t slash = path.find('/');
            const std::string text = slash == std::string::npos
                                         ? pane.text(path.c_str())
                                         : pane.text(path.substr(slash + 1).c_str(), path.substr(0, slash).c_str());
            EXPECT_EQ(text, expected) << c.name << ": " << path;
        }
    }
}

TEST(PropGrid, AReferenceRowComparesTheReferencedInstancesNotTheirNames) {
    Game game;
    auto a = game.add("Part", "Same");
    auto b = game.add("Part", "Same");
    auto first = game.add("ObjectValue", "V1");
    auto second = game.add("ObjectValue", "V2");
    auto empty = game.add("ObjectValue", "V3");
    {
        DataModel::Lock lock(game.model);
        // The cast is unchecked and right only because Value is a reference property on this
        // class. The references are set before the pane exists.
        static_cast<const Reflection::RefPropertyDescriptor&>(prop(*first, "Value")).setRefValue(first.get(), a.get());
        static_cast<const Reflection::RefPropertyDescriptor&>(prop(*second, "Value"))
            .setRefValue(second.get(), b.get());
    }
    Pane<> pane;
    pane.showSelected(game, {first});
    EXPECT_EQ(pane.text("Value"), "Same");
    EXPECT_TRUE(pane.row("Value")->GetReadOnly());
    game.select({first, second});
    pane.pump();
    // Both targets are called "Same", so a comparison of names would have shown that text. Being
    // different instances they count as mixed.
    EXPECT_EQ(pane.text("Value"), "");
    game.select({empty});
    pane.pump();
    // A reference to nothing also shows an empty text, the same as a mixed one.
    EXPECT_EQ(pane.text("Value"), "");
    // Nothing typed reaches the reference.
    game.select({first});
    pane.pump();
    // Calls the handler directly, without the OnAfterEdit question that commit asks first, so the
    // row itself must ignore the text.
    pane.row("Value")->OnValueChanged("Other");
    // The instance's own name must not take the typed text by mistake.
    EXPECT_EQ(getText(game, *first, "Name"), "V1");
    // At most the base waypoint may be there.
    EXPECT_TRUE(game.waypoints().size() <= 1);
}

// For a component row, property is the row's caption while before and after hold the parent's
// whole text. Typing 1.5 into x turns "4, 5, 6" into "1.5, 5, 6", leaving the other components of
// each instance alone.
struct EditCase {
    const char* name;
    const char* property;
    const char* parent;  // a component row's parent, else null
    std::vector<const char*> before;
    const char* typed;
    std::vector<const char*> after;  // texts of the property per instance
    bool waypoint;
};

TEST(PropGrid, EditsReachEveryShownInstanceWithOneWaypoint) {
    // Not every odd text is refused: "abc" is written as 0, and "Pyramid", which matches no shape,
    // still counts as an edit and leaves both parts as Ball. "1 2 3" without separators is
    // dropped, so it changes nothing and leaves no waypoint.
    const EditCase cases[] = {
        {"mixed floats", "Transparency", nullptr, {"0.5", "0.25"}, "0.75", {"0.75", "0.75"}, true},
        {"a word without digits is 0", "Transparency", nullptr, {"0.5", "0.5"}, "abc", {"0", "0"}, true},
        {"one component", "x", "Position", {"1, 2, 3", "4, 5, 6"}, "1.5", {"1.5, 2, 3", "1.5, 5, 6"}, true},
        {"semicolons separate", "Position", nullptr, {"0, 0, 0"}, "1;2;3", {"1, 2, 3"}, true},
        {"spaces alone are refused", "Position", nullptr, {"0, 0, 0"}, "1 2 3", {"0, 0, 0"}, false},
        {"an enum caption in other case", "Shape", nullptr, {"Block", "Block"}, "ball", {"Ball", "Ball"}, true},
        {"an unknown caption writes the first value",
         "Shape",
         nullptr,
         {"Ball", "Cylinder"},
         "Pyramid",
         {"Ball", "Ball"},
         true},
        {"a name", "Name", nullptr, {"A", "B"}, "Door", {"Door", "Door"}, true},
    };
    for (const EditCase& c : cases) {
        Game game;
        std::vector<std::shared_ptr<Instance>> parts;
        // The property the instances really hold. It also names the waypoint, so an edit of x is
        // recorded as Position.
        const char* property = c.parent ? c.parent : c.property;
        for (const char* text : c.before) {
            parts.push_back(game.add("Part", "P"));
            setText(game, *parts.back(), property, text);
        }
        {
            DataModel::Lock lock(game.model);
            // Done after the set-up writes, so that neither the history nor the modified flag
            // carries anything from them into the check.
            game.history->resetToBase();
            game.model->setDirty(false);
        }
        const std::vector<std::string> waypoints = game.waypoints();
        Pane<> pane;
        pane.showSelected(game, parts);
        pane.commit(c.property, c.typed, c.parent);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            std::string text = getText(game, *parts[i], property);
            EXPECT_EQ(text, c.after[i]) << c.name << " #" << i;
        }
        // One name is added however many parts the edit reached, and none for a refused text.
        std::vector<std::string> expected = waypoints;
        if (c.waypoint)
            expected.push_back(property);
        EXPECT_EQ(game.waypoints(), expected) << c.name;
        // The flag is read under the lock; the helpers that take the lock for themselves have all
        // run by now.
        DataModel::Lock lock(game.model);
        EXPECT_EQ(game.model->isDirty(), c.waypoint) << c.name;
    }
}

TEST(PropGrid, InfinityIsTypedAndTheRowShowsWhatTheInstancesHold) {
    Game game;
    auto part = game.add("Part", "P");
    Pane<> pane;
    pane.showSelected(game, {part});
    pane.commit("Reflectance", "INF");
    EXPECT_TRUE(std::isinf(getValue<float>(game, *part, "Reflectance")));
    pane.commit("Transparency", "1.23456");
    // The text is made again from the stored value, so it is the short form and not the 1.23456
    // that was typed.
    EXPECT_EQ(pane.text("Transparency"), "1.23");
}

TEST(PropGrid, OneClickOnAMixedCheckBoxSetsTrueOnAll) {
    Game game;
    auto a = game.add("Part", "A");
    auto b = game.add("Part", "B");
    setText(game, *a, "Anchored", "true");
    setText(game, *b, "Anchored", "false");
    Pane<> pane;
    pane.showSelected(game, {a, b});
    CSTKPropertyGridItem* row = pane.row("Anchored");
    ASSERT_NE(row, nullptr);
    // One part is anchored and the other is not, so neither True nor False is shown.
    EXPECT_EQ(row->GetValue().str(), "");
    // Stands for the click. From the mixed state it goes to True for both; flipping each part
    // would only have swapped them.
    row->SelectNextConstraint();
    pane.pump();
    EXPECT_TRUE(getValue<bool>(game, *a, "Anchored"));
    EXPECT_TRUE(getValue<bool>(game, *b, "Anchored"));
    EXPECT_EQ(pane.text("Anchored"), "True");
}

// An edit that one instance refuses changes none and records no waypoint.
TEST(PropGrid, AnEditIsWrittenToAllOrNone) {
    PropGridProbe::registerClass();
    Game game;
    std::vector<std::shared_ptr<Instance>> probes;
    for (int i = 0; i < 3; ++i) {
        auto probe = Creatable<Instance>::createInstance<PropGridProbe>();
        DataModel::Lock lock(game.model);
        probe->setParent(game.model->getWorkspace());
        probes.push_back(probe);
    }
    // The last of the three refuses, so a value already written to the first two would be seen if
    // it were not taken back.
    static_cast<PropGridProbe&>(*probes[2]).refuse = true;
    {
        DataModel::Lock lock(game.model);
        game.history->resetToBase();
        game.model->setDirty(false);
    }
    Pane<> pane;
    pane.showSelected(game, probes);
    // Queued before the commit, because the refusal brings up a message box that needs an answer.
    pane.screen.backend().answerNextMessageBox(win::IDOK);
    pane.commit("Count", "7");
    for (const auto& probe : probes)
        EXPECT_EQ(static_cast<PropGridProbe&>(*probe).count, 0);
    EXPECT_EQ(game.waypoints().size(), 1u) << "only the base waypoint";
    ASSERT_EQ(pane.screen.backend().messageBoxesShown().size(), 1u);
    // The text of the setter's exception must reach the user.
    EXPECT_NE(pane.screen.backend().messageBoxesShown()[0].find("Count refused"), std::string::npos);
    // The row returns to the value the instances hold and does not keep the typed 7.
    EXPECT_EQ(pane.text("Count"), "0");
    DataModel::Lock lock(game.model);
    EXPECT_FALSE(game.model->isDirty());
}

// The edit box's text typed, then the instances change before it commits.
TEST(PropGrid, ACommitAfterTheShownInstancesChangedIsDropped) {
    enum class Change { Document, Deselected, DeselectedByAnotherThread };
    for (Change change : {Change::Document, Change::Deselected, Change::DeselectedByAnotherThread}) {
        Game first, second;
        auto a = first.add("Part", "A");
        auto b = second.add("Part", "B");
        // The second game already has a part selected, so after the document change a late commit
        // would have an instance to hit.
        second.select({b});
        Pane<> pane;
        pane.showSelected(first, {a});
        CSTKPropertyGridItem* row = pane.row("Transparency");
        ASSERT_NE(row, nullptr);
        // The order matters: the row is selected, its edit box gets the focus, and only after the
        // pump do typed characters arrive there.
        row->Select();
        row->SetFocusToInplaceControl();
        pane.pump();
        pane.screen.script().chars("0.5");
        pane.pump();
        // Makes sure that the edit is really open with uncommitted text; otherwise the checks at
        // the end would pass for nothing.
        ASSERT_EQ(pane.grid.GetInplaceEdit().GetItem(), row);
        ASSERT_EQ(pane.grid.GetInplaceEdit().GetEditText().str(), "0.5");
        // The change and the edit's end in one turn, as a click into
        // another document brings them.
        if (change == Change::Document) {
            pane.grid.onActiveDocChanged(second.model, first.model);
        } else if (change == Change::Deselected) {
            first.select({});
        } else {
            // The join makes the deselection complete before the test goes on. The pump then lets
            // the grid react on its own thread, which must close the edit.
            std::thread([&] { first.select({}); }).join();
            pane.pump();
            EXPECT_EQ(pane.grid.GetInplaceEdit().GetItem(), nullptr) << "the edit ends on the grid's thread";
        }
        // Ends the edit as losing the focus would, with the text typed for instances that are no
        // longer shown.
        row->OnValidateEdit();
        pane.pump();
        // The typed 0.5 must reach neither the part it was meant for nor the one in the other
        // document.
        EXPECT_EQ(getValue<float>(first, *a, "Transparency"), 0.0f);
        EXPECT_EQ(getValue<float>(second, *b, "Transparency"), 0.0f);
    }
}

TEST(PropGrid, ChangesBetweenTwoPassesCostOneUpdate) {
    Game game;
    auto part = game.add("Part", "P");
    Pane<> pane;
    pane.showSelected(game, {part});
    const int before = pane.grid.updateCount();
    std::thread runner([&] {
        // The lock is taken anew for each step, so these are 100 separate changes. The last one
        // writes 100 / 200 = 0.5.
        for (int i = 1; i <= 100; ++i) {
            DataModel::Lock lock(game.model);
            prop(*part, "Transparency").typed<float>().setValue(part.get(), static_cast<float>(i) / 200.0f);
        }
    });
    // All changes are over before the row is read, so the old text below is due to the missing
    // pump and not to timing.
    runner.join();
    EXPECT_EQ(pane.text("Transparency"), "0") << "nothing shows before the loop's next pass";
    pane.pump();
    // One update covers all 100 changes, and the row shows only the last value.
    EXPECT_EQ(pane.grid.updateCount(), before + 1);
    EXPECT_EQ(pane.text("Transparency"), "0.5");
    // A change to an instance that is not shown posts nothing.
    auto other = game.add("Part", "Q");
    setText(game, *other, "Transparency", "0.9");
    pane.pump();
    // The count stays where it was, since Q is not in the selection.
    EXPECT_EQ(pane.grid.updateCount(), before + 1);
}

// The settings dialog's form: no data model, so no lock, no waypoint, no
// modified document; Instance's own properties are left out.
TEST(PropGrid, TheSettingsFormWritesPlainlyAndLeavesInstancesPropertiesOut) {
    // Never given to the pane: it is here so that its history and modified flag can be seen to
    // stay untouched.
    Game game;
    auto part = game.add("Part", "P");
    {
        DataModel::Lock lock(game.model);
        game.history->resetToBase();
        game.model->setDirty(false);
    }
    // Has no parent and belongs to no model, like the separate selection made next.
    auto settings = Creatable<Instance>::createInstance<PropGridProbe>();
    auto own = Creatable<Instance>::createInstance<Selection>();
    own->setSelection(settings.get());
    Pane<CSettingsPropGrid> pane;
    // The selection is handed over directly, without an active document, so the grid has no model
    // to lock or to record an edit in.
    pane.grid.SetSelection(own.get());
    pane.pump();
    // Name belongs to Instance, so it has no row here, though the probe inherits it.
    EXPECT_EQ(pane.row("Name"), nullptr);
    EXPECT_EQ(pane.grid.dataModel(), nullptr);
    pane.commit("Count", "3");
    // The write still reaches the object, by the same commit as with a document.
    EXPECT_EQ(static_cast<PropGridProbe&>(*settings).count, 3);
    EXPECT_EQ(pane.text("Count"), "3");
    EXPECT_EQ(game.waypoints().size(), 1u);
    DataModel::Lock lock(game.model);
    EXPECT_FALSE(game.model->isDirty());
}

}  // namespace
}  // namespace propgridtest
}  // namespace VNT
