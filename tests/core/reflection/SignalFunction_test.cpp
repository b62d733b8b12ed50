/*
 * Exercises reflected signals and functions by looking up their descriptors by name and using them
 * on live objects. Signals are connected with typed handlers, generic wrappers or owned value
 * slots, then fired by changing names, flags or parents, and what was heard is compared in order.
 * Functions are called with arguments drawn from a list, which leaves its result in the argument
 * object. The last tests cover the security check, direct calls that skip boxing, and parameters
 * not listed at registration.
 */
#include "core/Instance.h"
#include "core/ObjectValue.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/Security.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace VNT;
using namespace VNT::Reflection;

namespace {

// Finds a member by name and returns the descriptor itself, not a copy. The container stores
// pointers, hence the double dereference. The name must exist in the container, since the end
// iterator cannot be dereferenced.
template <class D>
const D& member(const MemberDescriptorContainer<D>& container, const char* name) {
    auto it = container.findDescriptor(name);
    EXPECT_NE(container.end(), it) << name;
    return **it;
}

// Arguments from a fixed list; missing ones keep their defaults.
class ListArguments : public FunctionDescriptor::Arguments {
public:
    explicit ListArguments(std::vector<Value> values) : values(std::move(values)) {}
    // Indices count from 1, so index 1 reads values[0]. With one value in the list, index 2
    // returns false and leaves the output untouched, which lets the default set by the caller
    // stand.
    bool getArgument(int index, Value& value) override {
        if (index > static_cast<int>(values.size()))
            return false;
        value = values[static_cast<std::size_t>(index - 1)];
        return true;
    }
    std::vector<Value> values;
};

// The exact type behind the tree signals used below. Casting a descriptor to it is unchecked, so
// it fits only signals that carry a single instance.
typedef TSignalDesc<std::shared_ptr<Instance>> InstanceSignal;

TEST(SignalDescriptor, ConnectFireDisconnect) {
    std::vector<Instance*> heard;
    auto parent = Creatable<Instance>::createInstance<Instance>();
    auto child = Creatable<Instance>::createInstance<Instance>();
    const auto& added = static_cast<const InstanceSignal&>(member(Instance::classDescriptor().signals, "ChildAdded"));

    // Nothing is created by firing before a connection.
    child->setParent(parent.get());
    // The per-object signal state is made on demand: the child was added, yet with no listener
    // nothing has been allocated for the parent.
    EXPECT_EQ(nullptr, added.findSignalInstance(parent.get()));

    auto connection = added.connect(parent.get(), [&](std::shared_ptr<Instance> c) { heard.push_back(c.get()); });
    auto second = Creatable<Instance>::createInstance<Instance>();
    second->setParent(parent.get());
    // Only the second child is heard, because the first was added before the connection was made.
    EXPECT_EQ(std::vector<Instance*>{second.get()}, heard);

    connection.disconnect();
    Creatable<Instance>::createInstance<Instance>()->setParent(parent.get());
    // Disconnecting removes the handler but not the signal state, which stays on the object once a
    // connection has created it. The count below shows that the third child went unheard.
    EXPECT_NE(nullptr, added.findSignalInstance(parent.get()));
    EXPECT_EQ(1u, heard.size());
    // Connecting to a null object yields an unconnected connection instead of an error.
    EXPECT_FALSE(added.connect(nullptr, [](std::shared_ptr<Instance>) {}).connected());
}

TEST(SignalDescriptor, GenericHandlersGetValues) {
    std::vector<std::string> heard;
    auto instance = Creatable<Instance>::createInstance<Instance>();
    const SignalDescriptor& changed = member(Instance::classDescriptor().signals, "Changed");
    ASSERT_EQ(1u, changed.signature.arguments.size());
    EXPECT_EQ(std::string("property"), changed.signature.arguments[0].name->toString());
    EXPECT_EQ(std::string("Property"), changed.signature.arguments[0].type->name.toString());

    Reflection::Connection connection;
    // Generic handlers get their arguments as a list of boxed values in signature order. "Changed"
    // has a single argument, the descriptor of the property that changed, so at(0) is the whole
    // event.
    auto handler = [&](const std::vector<Value>& values) {
        heard.push_back(values.at(0).read<const PropertyDescriptor*>()->name.toString());
    };
    // The wrapper adapts the lambda to the generic slot interface, and the connection is handed
    // back through the last parameter.
    changed.connectGeneric(instance.get(), std::make_shared<TGenericSlotWrapper<decltype(handler)>>(handler),
                           connection);
    instance->setName("other");
    // The name is already "other", so this write announces nothing and the list holds "Name" once.
    instance->setName("other");
    instance->setArchivable(false);
    EXPECT_EQ((std::vector<std::string>{"Name", "archivable"}), heard);
}

// A slot of its own that takes the values is owned by the handler list: it
// hears each firing until it is disconnected, and goes then.
TEST(SignalDescriptor, ValueSlotsGetValuesAndGoWhenDisconnected) {
    // Kept outside the listener because the flag is set by the listener's destructor and read
    // after the listener is gone.
    struct Heard {
        std::vector<std::string> names;
        bool gone = false;
    } heard;
    class Listener : public ValueSlot {
    public:
        explicit Listener(Heard& heard) : heard(heard) {}
        ~Listener() override { heard.gone = true; }
        void execute(const std::vector<Value>& values) override {
            heard.names.push_back(values.at(0).read<const PropertyDescriptor*>()->name.toString());
        }

    private:
        // Refers to the test's record, which is declared before the instance and therefore
        // outlives it and any slot still attached to it.
        Heard& heard;
    };
    auto instance = Creatable<Instance>::createInstance<Instance>();
    const SignalDescriptor& changed = member(Instance::classDescriptor().signals, "Changed");
    // Ownership of the listener moves to the signal here, so the test can follow its lifetime only
    // through the record.
    const Reflection::Connection connection = changed.connectValues(instance.get(), std::make_unique<Listener>(heard));
    instance->setName("other");
    instance->setArchivable(false);
    EXPECT_FALSE(heard.gone);
    connection.disconnect();
    EXPECT_TRUE(heard.gone);
    // Fired after the disconnect: the name does change, but it must not reach the destroyed
    // listener, so the list stays at two entries.
    instance->setName("again");
    EXPECT_EQ((std::vector<std::string>{"Name", "archivable"}), heard.names);
    EXPECT_FALSE(changed.connectValues(nullptr, std::make_unique<Listener>(heard)).connected());
}

TEST(SignalDescriptor, TreeEventsReachReflectedSignals) {
    // Outlives the instances, whose last announcements reach it too.
    std::vector<std::string> heard;
    auto root = Creatable<Instance>::createInstance<Instance>();
    auto middle = Creatable<Instance>::createInstance<Instance>();
    auto leaf = Creatable<Instance>::createInstance<Instance>();
    // Attached before anyone listens, so that moving middle later carries a subtree of two and
    // shows that descendants are reported one by one.
    leaf->setParent(middle.get());
    const auto& signals = Instance::classDescriptor().signals;
    // The name is captured by value because it is a parameter that ends with this call, while the
    // handler lives on; the list is captured by reference since it outlives the instances.
    auto listen = [&](Instance* source, const char* name) {
        static_cast<const InstanceSignal&>(member(signals, name))
            .connect(source, [&heard, name](std::shared_ptr<Instance> i) {
                heard.push_back(std::string(name) + ":" + i->getName());
            });
    };
    root->setName("root");
    middle->setName("middle");
    leaf->setName("leaf");
    listen(root.get(), "DescendantAdded");
    listen(root.get(), "DescendantRemoving");
    listen(root.get(), "ChildRemoved");
    listen(leaf.get(), "AncestryChanged");
    middle->setParent(root.get());
    middle->setParent(nullptr);
    // Adding reports middle before leaf, then the ancestry change. Removing reports both
    // descendants before ChildRemoved. The leaf's AncestryChanged names middle, the instance whose
    // parent changed, not the leaf itself.
    EXPECT_EQ((std::vector<std::string>{"DescendantAdded:middle", "DescendantAdded:leaf", "AncestryChanged:middle",
                                        "DescendantRemoving:middle", "DescendantRemoving:leaf", "ChildRemoved:middle",
                                        "AncestryChanged:middle"}),
              heard);
}

TEST(FunctionDescriptor, CallsWithDefaults) {
    auto root = Creatable<Instance>::createInstance<Instance>();
    auto child = Creatable<Instance>::createInstance<Instance>();
    auto grandchild = Creatable<Instance>::createInstance<Instance>();
    child->setParent(root.get());
    grandchild->setParent(child.get());
    grandchild->setName("deep");
    const auto& functions = Instance::classDescriptor().functions;
    const FunctionDescriptor& find = member(functions, "FindFirstChild");
    EXPECT_EQ(std::string("recursive"), find.signature.arguments[1].name->toString());
    EXPECT_FALSE(find.signature.arguments[1].defaultValue.read<bool>());

    // Without the second argument the default false applies, so only root's direct children are
    // searched and the grandchild "deep" is not found. Passing true makes the search descend to
    // it.
    ListArguments one({Value("deep")});
    find.call(root.get(), one);
    EXPECT_EQ(nullptr, one.result.read<std::shared_ptr<Instance>>());
    ListArguments two({Value("deep"), Value(true)});
    find.call(root.get(), two);
    EXPECT_EQ(grandchild, two.result.read<std::shared_ptr<Instance>>());

    // The name has no default, so leaving it out is an error, unlike leaving out the recursive
    // flag.
    ListArguments none({});
    EXPECT_THROW(find.call(root.get(), none), std::runtime_error);

    ListArguments children({});
    member(functions, "GetChildren").call(root.get(), children);
    // Only direct children are returned: root holds child, and the grandchild is not counted.
    EXPECT_EQ(1u, children.result.getInstances()->size());

    // A void value stands for no instance. Everything counts as a descendant of it, yet no
    // instance is an ancestor of it, so the two functions answer differently for the same
    // argument.
    const struct {
        const char* function;
        Value argument;
        bool result;
    } rows[] = {
        {"IsDescendantOf", Value(root), true},
        {"IsDescendantOf", Value(), true},
        {"IsAncestorOf", Value(root), false},
        {"IsAncestorOf", Value(), false},
    };
    for (const auto& row : rows) {
        ListArguments arguments({row.argument});
        member(functions, row.function).call(grandchild.get(), arguments);
        EXPECT_EQ(row.result, arguments.result.read<bool>()) << row.function;
    }
    ListArguments remove({});
    member(functions, "Remove").call(child.get(), remove);
    // A function without a result leaves void in the arguments, so its effect has to be checked on
    // the object.
    EXPECT_TRUE(remove.result.isVoid());
    EXPECT_EQ(nullptr, child->getParent());
}

extern const char sPlainObject[] = "ReflTestPlainObject";
// Described but not an Instance, which makes it a valid target for its own functions and a wrong
// one for Instance's.
class PlainObject : public Described<PlainObject, sPlainObject> {
public:
    int twice(int n) { return 2 * n; }
};
// The last number is the security level. A call has to pass that check as well as the type check.
BoundFuncDesc<PlainObject, int(int)> privileged(&PlainObject::twice, "Twice", {{"n"}}, 1);

TEST(FunctionDescriptor, BadCastAndSecurity) {
    PlainObject object;
    ListArguments arguments({Value(1)});
    try {
        // The object is not an Instance, so the call is refused with a bad cast before the
        // function runs.
        member(Instance::classDescriptor().functions, "GetChildren").call(&object, arguments);
        ADD_FAILURE() << "no error";
    } catch (const std::bad_cast& e) {
        EXPECT_STREQ("bad cast", e.what());
    }
    {
        // Identity 2 is refused by security 1 while identity 4 below is allowed, so the level is
        // not simply a minimum compared with the identity. The block ends this identity before the
        // next one begins.
        Security::Impersonator script(2);
        EXPECT_THROW(privileged.call(&object, arguments), std::runtime_error);
        // Security 0: every identity.
        auto instance = Creatable<Instance>::createInstance<Instance>();
        EXPECT_NO_THROW(member(Instance::classDescriptor().functions, "GetChildren").call(instance.get(), arguments));
    }
    Security::Impersonator plugin(4);
    privileged.call(&object, arguments);
    EXPECT_EQ(2, arguments.result.read<int>());
}

// Functions without arguments whose result is a number or a truth value
// can be called directly, with the same result the boxed call gives; any
// other function (arguments, text, objects, nothing) cannot.
BoundFuncDesc<PlainObject, int()> answerInt([](PlainObject*) { return -3; }, "Int", {});
// The value 0.1 has no exact float form, so widening it to double gives a number slightly
// different from the double 0.1. That makes the conversion visible in the test.
BoundFuncDesc<PlainObject, float()> answerFloat([](PlainObject*) { return 0.1f; }, "Float", {});
// Far beyond the range of a float, so a direct result that passed through float would not survive.
BoundFuncDesc<PlainObject, double()> answerDouble([](PlainObject*) { return 1e300; }, "Double", {});
BoundFuncDesc<PlainObject, bool()> answerTrue([](PlainObject*) { return true; }, "True", {});
BoundFuncDesc<PlainObject, bool()> answerFalse([](PlainObject*) { return false; }, "False", {});
BoundFuncDesc<PlainObject, std::string()> answerText([](PlainObject*) { return std::string("t"); }, "Text", {});
BoundFuncDesc<PlainObject, void()> answerNothing([](PlainObject*) {}, "Nothing", {});

TEST(FunctionDescriptor, DirectCallsGiveTheBoxedResult) {
    typedef FunctionDescriptor::DirectResult Kind;
    const struct {
        const FunctionDescriptor* function;
        Kind kind;
    } rows[] = {
        {&answerInt, Kind::Number},   {&answerFloat, Kind::Number}, {&answerDouble, Kind::Number},
        {&answerTrue, Kind::Truth},   {&answerFalse, Kind::Truth},  {&answerText, Kind::None},
        {&answerNothing, Kind::None}, {&privileged, Kind::None},
    };
    PlainObject object;
    for (const auto& row : rows) {
        const std::string name = row.function->name.toString();
        // The kind follows from the signature: a number or truth result without parameters
        // qualifies. The function privileged returns an int but takes an argument, so it is None.
        EXPECT_EQ(row.function->direct(), row.kind) << name;
        // Direct calls are made only for the kinds that support them; the others end after the
        // check of the kind.
        if (row.kind == Kind::None)
            continue;
        ListArguments boxed({});
        row.function->call(&object, boxed);
        const double direct = row.function->callDirect(&object);
        // A truth value travels as a double, where zero means false and anything else true, so it
        // is compared as a condition and not as a number.
        if (row.kind == Kind::Truth)
            EXPECT_EQ(direct != 0.0, boxed.result.read<bool>()) << name;
        else
            EXPECT_EQ(direct, boxed.result.read<double>()) << name;
    }
    // The expected value is the float widened to double, not the literal 0.1, since the function
    // returns a float.
    EXPECT_EQ(answerFloat.callDirect(&object), static_cast<double>(0.1f));
}

// A free function can serve as a member when it takes the object pointer first; that parameter is
// not part of the reflected signature.
int addTwo(PlainObject*, int a, int b) { return a + b; }
// Only the first parameter is listed at registration.
BoundFuncDesc<PlainObject, int(int, int)> partlyListed(&addTwo, "AddTwo", {{"a"}});

TEST(FunctionDescriptor, UnlistedParametersAreRequiredArguments) {
    // The signature has both parameters although one name was given: the count and the types come
    // from the C++ function type. The unlisted one has a void default, which marks it as required.
    ASSERT_EQ(2u, partlyListed.signature.arguments.size());
    EXPECT_TRUE(partlyListed.signature.arguments[1].defaultValue.isVoid());
    EXPECT_EQ(std::string("int"), partlyListed.signature.arguments[1].type->name.toString());
    PlainObject object;
    ListArguments both({Value(2), Value(3)});
    partlyListed.call(&object, both);
    EXPECT_EQ(5, both.result.read<int>());
    // The second argument is missing and keeps its void default. Converting that to int fails, and
    // the message names both types.
    ListArguments one({Value(2)});
    try {
        partlyListed.call(&object, one);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Unable to cast void to int", e.what());
    }
}

}  // namespace
