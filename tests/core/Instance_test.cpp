/*
 * Exercises the Instance tree: moves and their refusal, removal, queries, identities and
 * associations, and above all the order in which hooks, native listeners and reflected signals are
 * told of a change. TraceNode and TraceListener write each call they get into one shared list of
 * texts, and the tests compare that list with an expected one, so a notification that is missing,
 * doubled or out of turn fails alike. Building a tree writes to the list too, so it is cleared
 * right before the step under test.
 */
#include "core/Instance.h"
#include "core/InstanceSignals.h"
#include "core/reflection/SignalDescriptor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using VNT::Instance;

namespace {

// Hooks write "owner.hook(child)" and listeners write "owner Event(...)", so the character after
// the name tells the two apart. The list outlives every test, and nodes that die at a test's end
// can still write to it, so a test must not count on finding it empty.
std::vector<std::string> trace;

// A null pointer has to be printable, since a detached instance reports its new parent as null: "X
// AncestorChanged(X, A1 -> null)".
std::string nameOf(const Instance* i) { return i ? i->getName() : "null"; }

// Passed to FactoryProduct as a template argument, which must name an object with static storage;
// a string literal is not allowed there.
extern const char sTraceNode[] = "TraceNode";

// Records every hook of the tree.
class TraceNode : public VNT::FactoryProduct<TraceNode, Instance, sTraceNode> {
public:
    void onChildAdded(Instance* c) override { record("onChildAdded", c); }
    void onChildRemoving(Instance* c) override { record("onChildRemoving", c); }
    void onChildRemoved(Instance* c) override { record("onChildRemoved", c); }
    void onLastChildRemoved() override { trace.push_back(getName() + ".onLastChildRemoved"); }
    void onDescendantChanged(Instance* d, const VNT::PropertyChanged& e) override {
        record("onDescendantChanged", d);
        // Called after the record, so whatever the base version sets off lands behind this node's
        // own line in the trace.
        Instance::onDescendantChanged(d, e);
    }

private:
    void record(const char* hook, Instance* i) { trace.push_back(getName() + "." + hook + "(" + nameOf(i) + ")"); }
};

const TraceNode::Creator traceNodeCreator;

// Listens to all six events of the instances it is attached to.
class TraceListener : public VNT::Listener<Instance, VNT::ChildAdded>,
                      public VNT::Listener<Instance, VNT::ChildRemoved>,
                      public VNT::Listener<Instance, VNT::DescendantAdded>,
                      public VNT::Listener<Instance, VNT::DescendantRemoving>,
                      public VNT::Listener<Instance, VNT::AncestorChanged>,
                      public VNT::Listener<Instance, VNT::PropertyChanged> {
public:
    // The casts choose one of the six Listener bases; a bare "this" would convert to each of them
    // equally well and be ambiguous. Attaching to an instance that already has children writes to
    // the trace at once, because the ChildAdded and DescendantAdded listeners are told of the tree
    // as it stands.
    void attach(Instance* i) {
        i->addListener(static_cast<VNT::Listener<Instance, VNT::ChildAdded>*>(this));
        i->addListener(static_cast<VNT::Listener<Instance, VNT::ChildRemoved>*>(this));
        i->addListener(static_cast<VNT::Listener<Instance, VNT::DescendantAdded>*>(this));
        i->addListener(static_cast<VNT::Listener<Instance, VNT::DescendantRemoving>*>(this));
        i->addListener(static_cast<VNT::Listener<Instance, VNT::AncestorChanged>*>(this));
        i->addListener(static_cast<VNT::Listener<Instance, VNT::PropertyChanged>*>(this));
    }
    void onEvent(Instance* s, const VNT::ChildAdded& e) override {
        trace.push_back(s->getName() + " ChildAdded(" + nameOf(e.child.get()) + ")");
    }
    void onEvent(Instance* s, const VNT::ChildRemoved& e) override {
        trace.push_back(s->getName() + " ChildRemoved(" + nameOf(e.child.get()) + ")");
    }
    // The parent in the event is the descendant's own, not the listening instance: when X arrives
    // under B with its child Y, B hears "Y in X".
    void onEvent(Instance* s, const VNT::DescendantAdded& e) override {
        trace.push_back(s->getName() + " DescendantAdded(" + nameOf(e.descendant.get()) + " in " +
                        nameOf(e.parent.get()) + ")");
    }
    void onEvent(Instance* s, const VNT::DescendantRemoving& e) override {
        trace.push_back(s->getName() + " DescendantRemoving(" + nameOf(e.descendant.get()) + " in " +
                        nameOf(e.parent.get()) + ")");
    }
    void onEvent(Instance* s, const VNT::AncestorChanged& e) override {
        trace.push_back(s->getName() + " AncestorChanged(" + nameOf(e.instance) + ", " + nameOf(e.oldParent) + " -> " +
                        nameOf(e.newParent) + ")");
    }
    void onEvent(Instance* s, const VNT::PropertyChanged& e) override {
        EXPECT_EQ(e.object, s);
        trace.push_back(s->getName() + " PropertyChanged");
    }
};

// The name is set before the parent, so the lines that setParent causes already carry it. A parent
// keeps its children alive, so a caller may drop the result of a call that gives a parent. A child
// does not keep its parent alive, so the caller must hold the root.
std::shared_ptr<TraceNode> node(const char* name, Instance* parent = nullptr) {
    auto n = VNT::Creatable<Instance>::createInstance<TraceNode>();
    n->setName(name);
    n->setParent(parent);
    return n;
}

typedef std::vector<std::string> Trace;

// Root R with A (holding A1, which holds X with its child Y) and B.
struct Tree {
    // Declared first: it outlives the nodes, which still notify it when they go.
    TraceListener listener;
    // Members are built in the order they are declared, and each node takes the plain pointer of
    // its parent, so a parent has to stand before its children in this list.
    std::shared_ptr<TraceNode> R = node("R"), A = node("A", R.get()), B = node("B", R.get()), A1 = node("A1", A.get()),
                               X = node("X", A1.get()), Y = node("Y", X.get());
    Tree() {
        for (Instance* i : {R.get(), A.get(), B.get(), A1.get(), X.get(), Y.get()})
            listener.attach(i);
        // Both the building of the nodes and the attaching above have written lines by now; the
        // tests expect to see only what their own move causes.
        trace.clear();
    }
    ~Tree() { trace.clear(); }
};

}  // namespace

TEST(Instance, MoveBetweenTwoSubtreesAnnouncesInTheFixedOrder) {
    Tree t;
    // R is above X both before and after the move, so its listener hears neither a removal nor an
    // addition. Only A1 and A lose the subtree and only B gains it. The property change then
    // climbs the new line of ancestors, B and R, and no longer reaches A1 or A.
    t.X->setParent(t.B.get());
    const Trace expected = {
        // The losing ancestors, nearest first, for X and then its subtree; R keeps X.
        "A1 DescendantRemoving(X in A1)",
        "A DescendantRemoving(X in A1)",
        "A1 DescendantRemoving(Y in X)",
        "A DescendantRemoving(Y in X)",
        "A1.onChildRemoving(X)",
        "A1 ChildRemoved(X)",
        "A1.onChildRemoved(X)",
        "A1.onLastChildRemoved",
        "B.onChildAdded(X)",
        "B DescendantAdded(X in B)",
        "B DescendantAdded(Y in X)",
        "B ChildAdded(X)",
        // Deepest first, always naming the moved instance.
        "Y AncestorChanged(X, A1 -> B)",
        "X AncestorChanged(X, A1 -> B)",
        "X PropertyChanged",
        "B.onDescendantChanged(X)",
        "R.onDescendantChanged(X)",
    };
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(t.X->getParent(), t.B.get());
    EXPECT_EQ(t.A1->numChildren(), 0u);
    // Once the last child is gone getChildren() tests as false instead of giving an empty list, so
    // a caller has to check the result before walking it.
    EXPECT_FALSE(t.A1->getChildren());
    // The root's own name is left out of a full name, hence "B.X" and not "R.B.X".
    EXPECT_EQ(t.X->getFullName(), "B.X");
}

// The reflected "ChildRemoved" fires before the native ChildRemoved
// listeners hear, and the native ChildAdded listeners hear before the
// reflected "ChildAdded" fires.
TEST(Instance, ReparentingInterleavesNativeListenersAndReflectedSignals) {
    Tree t;
    std::vector<VNT::Reflection::Connection> connections;
    const std::pair<const VNT::InstanceSignals::TreeSignal*, const char*> signals[] = {
        {&VNT::InstanceSignals::childAdded(), "ChildAdded"}, {&VNT::InstanceSignals::childRemoved(), "ChildRemoved"}};
    for (const auto& [signal, name] : signals) {
        // The lambda below copies name through an init capture, because C++17 does not let a
        // lambda capture a structured binding directly. It keeps i as a plain pointer, so the slot
        // is usable only while the tree lives.
        for (Instance* i : {t.A1.get(), t.B.get()})
            connections.push_back(signal->connect(i, [i, name = name](std::shared_ptr<Instance> child) {
                trace.push_back(i->getName() + " signal " + name + "(" + nameOf(child.get()) + ")");
            }));
    }
    t.X->setParent(t.B.get());
    Trace heard;
    // Keeps the four lines of interest. Looking for "Child" drops the Descendant, Ancestor and
    // Property events, and refusing ".on" drops hooks such as "A1.onChildRemoved(X)".
    for (const std::string& line : trace)
        if (line.find("Child") != std::string::npos && line.find(".on") == std::string::npos)
            heard.push_back(line);
    EXPECT_EQ(heard,
              (Trace{"A1 signal ChildRemoved(X)", "A1 ChildRemoved(X)", "B ChildAdded(X)", "B signal ChildAdded(X)"}));
    // Disconnected while the tree is still alive, so that its teardown, which takes children away
    // too, does not run these slots.
    for (auto& connection : connections)
        connection.disconnect();
}

// The typed descriptors native code uses are the ones scripts reach by name.
TEST(Instance, TypedSignalsAreTheReflectedOnes) {
    const auto& signals = Instance::classDescriptor().signals;
    const std::pair<const VNT::Reflection::SignalDescriptor*, const char*> cases[] = {
        {&VNT::InstanceSignals::childAdded(), "ChildAdded"},
        {&VNT::InstanceSignals::childRemoved(), "ChildRemoved"},
        {&VNT::InstanceSignals::descendantAdded(), "DescendantAdded"},
        {&VNT::InstanceSignals::descendantRemoving(), "DescendantRemoving"},
        {&VNT::InstanceSignals::ancestryChanged(), "AncestryChanged"},
        {&VNT::InstanceSignals::changed(), "Changed"},
        {&VNT::InstanceSignals::itemChanged(), "ItemChanged"}};
    for (const auto& [typed, name] : cases) {
        auto it = signals.findDescriptor(name);
        // The assertion ends the test before end() could be dereferenced. The comparison after it
        // is one of addresses: the entry found by name must be the very descriptor the typed
        // accessor returns, not an equal copy.
        ASSERT_NE(it, signals.end()) << name;
        EXPECT_EQ(*it, typed) << name;
    }
}

TEST(Instance, MovesWithinOneLineOfAncestors) {
    struct Case {
        const char* what;
        std::function<void(Tree&)> move;
        Trace expected;
    };
    // One rule explains the lists. An ancestor hears DescendantRemoving only if it is not above
    // the new place, and DescendantAdded only if it was not above the old one, while the two
    // direct parents hear ChildRemoved and ChildAdded in either case. Moving X up from A1 to A
    // therefore gives "A ChildAdded(X)" without any DescendantAdded, as A had X below it all
    // along.
    const Case cases[] = {
        {"down from A1 to X's sibling Z: A1 and above neither lose nor gain, Z gains the subtree",
         [](Tree& t) {
             // A1 keeps Z alive after this local handle is gone. Because Z stays in A1, the
             // departure of X does not empty it, and onLastChildRemoved is absent from the
             // expected list.
             auto Z = node("Z", t.A1.get());
             t.listener.attach(Z.get());
             trace.clear();
             t.X->setParent(Z.get());
         },
         {"A1.onChildRemoving(X)", "A1 ChildRemoved(X)", "A1.onChildRemoved(X)", "Z.onChildAdded(X)",
          "Z DescendantAdded(X in Z)", "Z DescendantAdded(Y in X)", "Z ChildAdded(X)", "Y AncestorChanged(X, A1 -> Z)",
          "X AncestorChanged(X, A1 -> Z)", "X PropertyChanged", "Z.onDescendantChanged(X)", "A1.onDescendantChanged(X)",
          "A.onDescendantChanged(X)", "R.onDescendantChanged(X)"}},
        {"up from A1 to A: A1 loses the subtree, nobody gains",
         [](Tree& t) { t.X->setParent(t.A.get()); },
         {"A1 DescendantRemoving(X in A1)", "A1 DescendantRemoving(Y in X)", "A1.onChildRemoving(X)",
          "A1 ChildRemoved(X)", "A1.onChildRemoved(X)", "A1.onLastChildRemoved", "A.onChildAdded(X)", "A ChildAdded(X)",
          "Y AncestorChanged(X, A1 -> A)", "X AncestorChanged(X, A1 -> A)", "X PropertyChanged",
          "A.onDescendantChanged(X)", "R.onDescendantChanged(X)"}},
        {"detached: every ancestor loses the subtree before the list changes",
         [](Tree& t) { t.X->setParent(nullptr); },
         {"A1 DescendantRemoving(X in A1)", "A DescendantRemoving(X in A1)", "R DescendantRemoving(X in A1)",
          "A1 DescendantRemoving(Y in X)", "A DescendantRemoving(Y in X)", "R DescendantRemoving(Y in X)",
          "A1.onChildRemoving(X)", "A1 ChildRemoved(X)", "A1.onChildRemoved(X)", "A1.onLastChildRemoved",
          "Y AncestorChanged(X, A1 -> null)", "X AncestorChanged(X, A1 -> null)", "X PropertyChanged"}},
        {"to the current parent: nothing at all", [](Tree& t) { t.X->setParent(t.A1.get()); }, {}},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that no move starts from the shape an earlier one left
        // behind.
        Tree t;
        c.move(t);
        EXPECT_EQ(trace, c.expected) << c.what;
    }
}

TEST(Instance, CircularParentsAreRefusedWithoutChange) {
    Tree t;
    struct Case {
        Instance* child;
        Instance* parent;
        std::string message;
    };
    // The messages use full names, which omit the root. R itself therefore appears as an empty
    // text, which accounts for the two spaces in "parent of  to A".
    const Case cases[] = {
        {t.X.get(), t.X.get(), "Attempt to set A.A1.X as its own parent"},
        {t.A.get(), t.Y.get(), "Attempt to set parent of A to A.A1.X.Y results in circular reference"},
        {t.R.get(), t.A.get(), "Attempt to set parent of  to A results in circular reference"},
    };
    for (const Case& c : cases) {
        Instance* before = c.child->getParent();
        try {
            c.child->setParent(c.parent);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(c.child->getParent(), before) << c.message;
    }
    // A refusal has to come before the first hook or event, or listeners would have heard of a
    // move that never took place. After three refused moves the trace is still empty.
    EXPECT_EQ(trace, Trace{});
    EXPECT_EQ(t.Y->getFullName(), "A.A1.X.Y");
}

// No instance lies more than MAX_TREE_DEPTH levels below its root, however
// the tree is built: a move that would put one deeper is refused with
// nothing changed.
TEST(Instance, TreesAreNoDeeperThanTheLimit) {
    auto root = node("root");
    // A chain from the root down to the deepest level allowed.
    std::vector<std::shared_ptr<TraceNode>> chain{root};
    // chain[i] lies i levels below the root, so the last element, chain[MAX_TREE_DEPTH], is at the
    // deepest level allowed.
    for (int i = 1; i <= VNT::MAX_TREE_DEPTH; ++i)
        chain.push_back(node("c", chain.back().get()));
    auto extra = node("extra");
    auto pair = node("pair");
    // Makes pair two levels tall, so a move has to count the height of the moved subtree and not
    // just the level of its top. The result can be dropped because pair holds the node.
    node("under", pair.get());
    auto high = node("high", root.get());
    // The cases run in order on one tree, and accepted moves stay in place. With a limit of 512,
    // pair below chain[511] would put "under" at 513 and is refused, while below chain[510] it
    // ends at exactly 512. The last case lifts chain[2] from level 2 to 1, which leaves the end of
    // the chain at 511. Its full name is then 511 times "c" with 510 dots, or 1021 characters, as
    // the final check computes.
    struct Case {
        const char* what;
        Instance* child;
        Instance* parent;
        bool refused;
    } cases[] = {
        {"a leaf below the deepest", extra.get(), chain[VNT::MAX_TREE_DEPTH].get(), true},
        {"a leaf beside the deepest", extra.get(), chain[VNT::MAX_TREE_DEPTH - 1].get(), false},
        {"two levels below the level above the deepest", pair.get(), chain[VNT::MAX_TREE_DEPTH - 1].get(), true},
        {"two levels at the deepest", pair.get(), chain[VNT::MAX_TREE_DEPTH - 2].get(), false},
        // The chain's subtree moved one level down, under a sibling.
        {"a deepest chain moved down", chain[1].get(), high.get(), true},
        {"a deepest chain moved up", chain[2].get(), root.get(), false},
    };
    trace.clear();
    for (const Case& c : cases) {
        Instance* before = c.child->getParent();
        bool refused = false;
        try {
            c.child->setParent(c.parent);
        } catch (const VNT::TreeDepthError& e) {
            refused = true;
            EXPECT_NE(std::string(e.what()).find("deeper than 512 levels"), std::string::npos) << e.what();
        }
        EXPECT_EQ(refused, c.refused) << c.what;
        EXPECT_EQ(c.child->getParent(), refused ? before : c.parent) << c.what;
    }
    // The full name of the deepest is built without recursion.
    EXPECT_EQ(chain.back()->getFullName().size(), 2u * (VNT::MAX_TREE_DEPTH - 2) + 1) << "c.c...";
}

TEST(Instance, AncestryChangedReachesTheDeepestFirst) {
    // Outlives the nodes, which still notify it when they go.
    TraceListener listener;
    auto root = node("root");
    auto a = node("a", root.get());
    auto b = node("b", a.get());
    auto c1 = node("c1", b.get());
    auto c2 = node("c2", b.get());
    auto d = node("d", c1.get());
    // The listener joins for this one event and not on the root, so the root shows up in the trace
    // through its hooks alone.
    for (Instance* i : {a.get(), b.get(), c1.get(), c2.get(), d.get()})
        i->addListener(static_cast<VNT::Listener<Instance, VNT::AncestorChanged>*>(&listener));
    trace.clear();
    a->setParent(nullptr);
    // A node hears after everything below it: d comes before c1, and both c1 and c2 come before b.
    // Siblings keep the order of their list, and a, the instance that was moved, is last.
    const Trace expected = {"root.onChildRemoving(a)",
                            "root.onChildRemoved(a)",
                            "root.onLastChildRemoved",
                            "d AncestorChanged(a, root -> null)",
                            "c1 AncestorChanged(a, root -> null)",
                            "c2 AncestorChanged(a, root -> null)",
                            "b AncestorChanged(a, root -> null)",
                            "a AncestorChanged(a, root -> null)"};
    EXPECT_EQ(trace, expected);
    trace.clear();
}

TEST(Instance, RemoveDetachesThenEmptiesTheRemovedInstance) {
    TraceListener listener;  // Outlives the nodes, which still notify it.
    auto root = node("root");
    auto p = node("P", root.get());
    auto c1 = node("c1", p.get());
    auto c2 = node("c2", p.get());
    auto g = node("g", c1.get());
    listener.attach(p.get());
    trace.clear();
    // P is first cut from root, and then everything below it is taken apart. P hears that g is
    // leaving along with c1, but nothing when g later leaves c1, since c1 is no longer below P by
    // then. c1 is emptied before c2 has its turn.
    p->remove();
    const Trace expected = {"root.onChildRemoving(P)", "root.onChildRemoved(P)", "root.onLastChildRemoved",
                            "P AncestorChanged(P, root -> null)", "P PropertyChanged",
                            // then each former child leaves P in turn
                            "P DescendantRemoving(c1 in P)", "P DescendantRemoving(g in c1)", "P.onChildRemoving(c1)",
                            "P ChildRemoved(c1)", "P.onChildRemoved(c1)", "c1.onChildRemoving(g)",
                            "c1.onChildRemoved(g)", "c1.onLastChildRemoved", "P DescendantRemoving(c2 in P)",
                            "P.onChildRemoving(c2)", "P ChildRemoved(c2)", "P.onChildRemoved(c2)",
                            "P.onLastChildRemoved"};
    EXPECT_EQ(trace, expected);
    // The local handles keep the nodes alive after the tree has let go of them, so each can still
    // be asked about its parent and children.
    for (Instance* i : {p.get(), c1.get(), c2.get(), g.get()}) {
        EXPECT_EQ(i->getParent(), nullptr) << i->getName();
        EXPECT_EQ(i->numChildren(), 0u) << i->getName();
    }
    trace.clear();
}

TEST(Instance, RemoveAllChildrenAndPromoteChildren) {
    auto root = node("root");
    auto g = node("g", root.get());
    auto a = node("a", g.get());
    auto b = node("b", g.get());
    auto c = node("c", g.get());
    // root held only g at index 0; its children a, b and c are appended behind it in their old
    // order and get the indices 1, 2 and 3.
    g->promoteChildren();
    ASSERT_EQ(root->numChildren(), 4u);
    EXPECT_EQ(root->indexOfChild(a.get()), 1u);
    EXPECT_EQ(root->indexOfChild(c.get()), 3u);
    // An instance that is not a child gives the number of children, here 4, which is one past the
    // last valid index. A caller must compare with numChildren() before using the result.
    EXPECT_EQ(root->indexOfChild(root.get()), 4u);
    EXPECT_EQ(g->numChildren(), 0u);

    // Only a and b go back under g; c stays in root, so that removeAllChildren() further down has
    // a child to detach.
    a->setParent(g.get());
    b->setParent(g.get());
    g->setParent(nullptr);
    g->promoteChildren();  // a root's children are detached
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->getParent(), nullptr);

    root->removeAllChildren();
    EXPECT_FALSE(root->getChildren());
    EXPECT_EQ(c->getParent(), nullptr);
    trace.clear();
}

TEST(Instance, ReleasingAParentLeavesHeldChildrenAsRoots) {
    TraceListener listener;  // Outlives the nodes, which still notify it.
    auto parent = node("parent");
    auto held = node("held", parent.get());
    auto grandchild = node("grandchild", held.get());
    // Kept as a weak pointer, so the parent is the only owner and the node has to die with it.
    std::weak_ptr<Instance> dropped = node("dropped", parent.get());
    listener.attach(held.get());
    listener.attach(grandchild.get());
    trace.clear();
    // Gives up the last owner of the parent, as its children don't own it. held survives through
    // its own handle and becomes a root, and its subtree stays whole: grandchild is still below
    // it.
    parent.reset();
    EXPECT_TRUE(dropped.expired());
    EXPECT_EQ(held->getParent(), nullptr);
    EXPECT_EQ(grandchild->getParent(), held.get());
    // Children leave from the last; the dying parent's own hooks for the
    // removal of its last child are not called.
    const Trace expected = {"parent.onChildRemoving(dropped)", "parent.onChildRemoving(held)",
                            "grandchild AncestorChanged(held, parent -> null)",
                            "held AncestorChanged(held, parent -> null)", "held PropertyChanged"};
    EXPECT_EQ(trace, expected);
    trace.clear();
}

TEST(Instance, NamesAndQueries) {
    auto root = node("Game");
    auto ws = node("Workspace", root.get());
    auto model = node("Model", ws.get());
    auto part = node("Part", model.get());
    auto deep = node("Target", model.get());
    // Differs from "Part" only in case, so the lookups below can show that names are matched
    // exactly.
    auto other = node("part", ws.get());
    auto direct = node("Target", ws.get());

    struct NameCase {
        Instance* i;
        const char* full;
    };
    for (const NameCase& c :
         {NameCase{root.get(), ""}, NameCase{ws.get(), "Workspace"}, NameCase{part.get(), "Workspace.Model.Part"}})
        EXPECT_EQ(c.i->getFullName(), c.full);

    EXPECT_EQ(ws->findFirstChildByName("part"), other.get());
    EXPECT_EQ(ws->findFirstChildByName("PART"), nullptr);
    // The plain search looks at direct children alone. "Part" lies one level further down inside
    // Model, and the direct child "part" must not be taken for it.
    EXPECT_EQ(ws->findFirstChild("Part"), nullptr);
    EXPECT_EQ(ws->findFirstChild("Part", true), part);
    // Direct children first, though the subtree of Model comes earlier.
    EXPECT_EQ(ws->findFirstChild("Target", true), direct);
    EXPECT_EQ(model->findFirstChild("Target", true), deep);
    EXPECT_EQ(root->findFirstChild("Target", true), direct);
    EXPECT_EQ(part->findFirstChild("anything", true), nullptr);
    // Every child of ws is a TraceNode, so the first in the list, Model, is the one returned.
    EXPECT_EQ(ws->findFirstChildOfType<TraceNode>(), model.get());

    struct RelationCase {
        Instance* a;
        Instance* b;
        bool ancestor, selfOrAncestor, descendant;
    };
    // The columns after the two instances are ancestor, self or ancestor, and descendant. An
    // instance is neither above nor below itself, and every instance counts as a descendant of
    // null. The last row has two instances that share the ancestor Workspace without either being
    // above the other.
    const RelationCase relations[] = {
        {root.get(), part.get(), true, true, false},    {part.get(), root.get(), false, false, true},
        {part.get(), part.get(), false, true, false},   {ws.get(), nullptr, false, false, true},
        {other.get(), part.get(), false, false, false},
    };
    for (const RelationCase& c : relations) {
        const std::string what = nameOf(c.a) + " / " + nameOf(c.b);
        EXPECT_EQ(c.a->isAncestorOf(c.b), c.ancestor) << what;
        EXPECT_EQ(c.a->isSelfOrAncestorOf(c.b), c.selfOrAncestor) << what;
        EXPECT_EQ(c.a->isDescendantOf(c.b), c.descendant) << what;
    }
    trace.clear();
}

TEST(Instance, SetNameAnnouncesOnlyAChange) {
    TraceListener listener;  // Outlives the nodes, which still notify it.
    auto root = node("root");
    auto n = node("n", root.get());
    listener.attach(n.get());
    trace.clear();
    n->setName("n");
    EXPECT_EQ(trace, Trace{});
    n->setName("m");
    // The line already says "m", so the new name is stored before the change is announced. The
    // listener is attached to n alone; root learns of the change through its hook.
    EXPECT_EQ(trace, (Trace{"m PropertyChanged", "root.onDescendantChanged(m)"}));
    EXPECT_EQ(n->getName(), "m");
    trace.clear();
}

namespace {

extern const char sPicky[] = "Picky";
// Welcomes TraceNode children; goes only under other Picky instances.
class Picky : public VNT::FactoryProduct<Picky, Instance, sPicky> {
public:
    // The cast gives null for an instance of another type and for a null argument alike, and null
    // turns into false, so neither is welcomed.
    bool askAddChild(const Instance* child) const override { return dynamic_cast<const TraceNode*>(child); }
    bool askSetParent(const Instance* parent) const override { return dynamic_cast<const Picky*>(parent); }
};

}  // namespace

TEST(Instance, PermissionTestsAskBothSides) {
    auto picky = VNT::Creatable<Instance>::createInstance<Picky>();
    auto picky2 = VNT::Creatable<Instance>::createInstance<Picky>();
    auto plain = node("plain");
    auto child = node("child", plain.get());
    struct Case {
        Instance* parent;
        Instance* child;
        bool can;
    };
    // A yes from one side is enough when nothing else forbids the link. picky takes plain because
    // its askAddChild accepts a TraceNode, though plain does not ask for such a parent. picky2
    // would not welcome picky by itself, but picky's askSetParent agrees to another Picky.
    const Case cases[] = {
        {picky.get(), plain.get(), true},   // the parent welcomes it
        {plain.get(), picky.get(), false},  // neither side agrees
        {picky2.get(), picky.get(), true},  // the child welcomes the parent
        {plain.get(), child.get(), false},  // already its child
        {child.get(), plain.get(), false},  // its own ancestor
        {plain.get(), plain.get(), false}, {plain.get(), nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.parent->canAddChild(c.child), c.can) << nameOf(c.parent) << " <- " << nameOf(c.child);
    // Having no parent is permitted even though askSetParent returns false for null, so the
    // question to the class does not decide this case.
    EXPECT_TRUE(picky->canSetParent(nullptr));
    EXPECT_TRUE(picky->canSetParent(picky2.get()));
    EXPECT_FALSE(picky->canSetParent(plain.get()));
    trace.clear();
}

TEST(Instance, ListenersJoiningLateHearTheExistingTree) {
    TraceListener listener;  // Outlives the nodes, which still notify it.
    auto root = node("root");
    auto a = node("a", root.get());
    auto a1 = node("a1", a.get());
    auto a2 = node("a2", a.get());
    auto b = node("b", root.get());
    auto b1 = node("b1", b.get());
    trace.clear();
    // Joining late reports the direct children that are already there, in list order; a1, a2 and
    // b1 lie deeper and are left to DescendantAdded.
    root->addListener(static_cast<VNT::Listener<Instance, VNT::ChildAdded>*>(&listener));
    EXPECT_EQ(trace, (Trace{"root ChildAdded(a)", "root ChildAdded(b)"}));
    trace.clear();
    root->addListener(static_cast<VNT::Listener<Instance, VNT::DescendantAdded>*>(&listener));
    // Added a second time on purpose. The expected list holds each descendant once, so a repeated
    // registration must not replay the tree again. A node is reported ahead of its own children,
    // and a's subtree is finished before b begins.
    root->addListener(static_cast<VNT::Listener<Instance, VNT::DescendantAdded>*>(&listener));
    EXPECT_EQ(trace, (Trace{"root DescendantAdded(a in root)", "root DescendantAdded(a1 in a)",
                            "root DescendantAdded(a2 in a)", "root DescendantAdded(b in root)",
                            "root DescendantAdded(b1 in b)"}));
    trace.clear();
    // The others replay nothing.
    a->addListener(static_cast<VNT::Listener<Instance, VNT::ChildRemoved>*>(&listener));
    a->addListener(static_cast<VNT::Listener<Instance, VNT::AncestorChanged>*>(&listener));
    EXPECT_EQ(trace, Trace{});
}

TEST(Instance, GuidsAreRegisteredOnRequestAndLeaveWithTheInstance) {
    auto a = node("a");
    auto b = node("b");
    EXPECT_NE(a->getGuid(), b->getGuid());
    EXPECT_FALSE(a->isGuidRegistered());
    // An instance has its identity from the start, but lookup() finds it only once it has been
    // registered.
    EXPECT_EQ(Instance::lookup(a->getGuid()), nullptr);
    const std::size_t before = Instance::registeredCount();

    a->registerGuid();
    EXPECT_EQ(Instance::lookup(a->getGuid()), a);
    EXPECT_EQ(Instance::registeredCount(), before + 1);

    const VNT::Guid peer(&VNT::Name::declare("VNTPEER"), 77);
    // Assigning an identity registers the instance as well: b is found under peer without a call
    // to registerGuid().
    b->assignGuid(peer);
    EXPECT_EQ(b->getGuid(), peer);
    EXPECT_EQ(Instance::lookup(peer), b);

    // A peer's identity may displace a registered instance; the displaced
    // one leaves without taking the new entry with it.
    auto c = node("c");
    c->assignGuid(a->getGuid());
    EXPECT_EQ(Instance::lookup(a->getGuid()), c);
    // Taken as a copy because a is destroyed on the next line, and the identity is still needed to
    // look up c, which now holds the entry.
    const VNT::Guid guidOfA = a->getGuid();
    a.reset();
    EXPECT_EQ(Instance::lookup(guidOfA), c);
    c.reset();
    EXPECT_EQ(Instance::lookup(guidOfA), nullptr);
    b.reset();
    EXPECT_EQ(Instance::lookup(peer), nullptr);
    EXPECT_EQ(Instance::registeredCount(), before);
    trace.clear();
}

TEST(Instance, AssociationsAreMadeOnFirstAccessPerType) {
    // The type itself is the key, so two types local to this test give two separate associations
    // on the same instance.
    struct Stamp {
        double time = 0;
    };
    struct Threads {
        std::vector<int> ids;
    };
    auto a = node("a");
    auto b = node("b");
    // findAssociation() only looks and gives null when there is nothing, whereas association()
    // makes a default value. That is why b shows a time of 0 further down while its Threads are
    // still missing.
    EXPECT_EQ(a->findAssociation<Stamp>(), nullptr);
    a->association<Stamp>().time = 2.5;
    a->association<Threads>().ids.push_back(3);
    EXPECT_EQ(a->association<Stamp>().time, 2.5);
    EXPECT_EQ(b->association<Stamp>().time, 0);
    EXPECT_EQ(b->findAssociation<Threads>(), nullptr);
    ASSERT_NE(a->findAssociation<Threads>(), nullptr);
    EXPECT_EQ(a->findAssociation<Threads>()->ids.size(), 1u);
    trace.clear();
}

TEST(Instance, DumpNamesTheRunTimeType) {
    auto a = node("a");
    std::ostringstream out;
    a->dump(out);
    EXPECT_NE(out.str().find("TraceNode"), std::string::npos) << out.str();
    trace.clear();
}

// Removing a model with many children detaches every child (the removal
// is linear: each child leaves from the end of the list).
TEST(Instance, RemovingManyChildrenDetachesEveryOne) {
    // Plain Instance objects are used here, because 80000 TraceNodes would fill the trace with
    // lines nobody reads.
    auto model = std::make_shared<Instance>();
    std::vector<std::shared_ptr<Instance>> children;
    for (int i = 0; i < 80000; ++i) {
        children.push_back(std::make_shared<Instance>());
        children.back()->setParent(model.get());
    }
    model->remove();
    EXPECT_EQ(model->numChildren(), 0u);
    // Stops at the first child that still has a parent instead of reporting up to 80000 failures.
    for (const auto& child : children)
        ASSERT_EQ(child->getParent(), nullptr);
}
