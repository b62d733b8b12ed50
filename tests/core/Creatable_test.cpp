/*
 * Exercises the registry that makes instances from a class name, using small classes defined here.
 * A creator object registered under a Name lets create() build that class, while createInstance()
 * builds a type directly without needing a registration. The last test follows what happens to a
 * child when the only owner of its parent lets go.
 */
#include "core/Creatable.h"

#include "core/Instance.h"

#include <gtest/gtest.h>

#include <stdexcept>

using VNT::Creatable;
using VNT::Instance;
using VNT::Name;

namespace {

// A named array is needed because a string literal cannot be a template argument.
extern const char sFactoryWidget[] = "FactoryWidget";
class FactoryWidget : public VNT::FactoryProduct<FactoryWidget, Instance, sFactoryWidget> {
public:
    // Sets a name unlike the class name, so a test can tell that the constructor ran.
    FactoryWidget() { setName("Widget"); }
};
const FactoryWidget::Creator factoryWidgetCreator;

int brokenConstructions = 0;
extern const char sFactoryBroken[] = "FactoryBroken";
class FactoryBroken : public VNT::FactoryProduct<FactoryBroken, Instance, sFactoryBroken> {
public:
    FactoryBroken() {
        // Counted before the throw, so the count shows that construction was attempted.
        ++brokenConstructions;
        throw std::runtime_error("cannot make it");
    }
};
const FactoryBroken::Creator factoryBrokenCreator;

extern const char sFactoryHidden[] = "FactoryHidden";
// Has no creator object, so its name is known but create() yields an empty pointer for it.
class FactoryHidden : public VNT::NonFactoryProduct<Instance, sFactoryHidden> {};

class FactoryNameless : public VNT::NonFactoryProduct<Instance, nullptr> {};

}  // namespace

TEST(Creatable, CreatesRegisteredClassesByName) {
    const std::shared_ptr<Instance> a = Creatable<Instance>::create(&Name::lookup("FactoryWidget"));
    const std::shared_ptr<Instance> b = Creatable<Instance>::create(&FactoryWidget::className());
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(dynamic_cast<FactoryWidget*>(a.get()));
    // Compares addresses: equal text has to lead to the same Name object.
    EXPECT_EQ(&a->getClassName(), &Name::lookup("FactoryWidget"));
    EXPECT_EQ(a->getName(), "Widget");
    EXPECT_EQ(a->getParent(), nullptr);
    // Holds only while no other instance is made between a and b.
    EXPECT_EQ(b->getGuid().getSerial(), a->getGuid().getSerial() + 1);
    EXPECT_EQ(VNT::shared_from(a.get()), a);
    EXPECT_EQ(VNT::shared_from(nullptr), nullptr);
}

TEST(Creatable, UnregisteredNamesGiveNothing) {
    const Name* cases[] = {&Name::getNullName(), &Name::declare("Instance"), &Name::declare("DataModel"),
                           &FactoryHidden::className(), nullptr};
    for (const Name* name : cases)
        EXPECT_FALSE(Creatable<Instance>::create(name)) << (name ? name->toString() : "(null)");
}

TEST(Creatable, ClassNamesOfProducts) {
    auto hidden = Creatable<Instance>::createInstance<FactoryHidden>();
    auto nameless = Creatable<Instance>::createInstance<FactoryNameless>();
    EXPECT_EQ(hidden->getClassName().toString(), "FactoryHidden");
    EXPECT_TRUE(nameless->getClassName().isNull());
}

TEST(Creatable, AThrowingConstructorLeavesNothingBehind) {
    // The alias test constructs this class too, so only the difference is independent of test
    // order.
    const int before = brokenConstructions;
    EXPECT_THROW(Creatable<Instance>::create(&FactoryBroken::className()), std::runtime_error);
    EXPECT_EQ(brokenConstructions, before + 1);  // the sanitizer would report a leaked block
}

TEST(Creatable, ALaterRegistrationReplacesAndAnAliasMayBeAdded) {
    const Name& alias = Name::declare("FactoryWidgetAlias");
    EXPECT_FALSE(Creatable<Instance>::create(&alias));
    Creatable<Instance>::registerCreator(alias, &factoryWidgetCreator);
    auto made = Creatable<Instance>::create(&alias);
    EXPECT_TRUE(dynamic_cast<FactoryWidget*>(made.get()));
    // Replaces the widget creator under the alias; the throw below proves which one ran.
    Creatable<Instance>::registerCreator(alias, &factoryBrokenCreator);
    EXPECT_THROW(Creatable<Instance>::create(&alias), std::runtime_error);
    // Only the creator that is registered under the name takes it away.
    Creatable<Instance>::unregisterCreator(alias, &factoryWidgetCreator);
    EXPECT_THROW(Creatable<Instance>::create(&alias), std::runtime_error);
    // Also leaves the alias unregistered, so the test's first check holds again on a repeated run.
    Creatable<Instance>::unregisterCreator(alias, &factoryBrokenCreator);
    EXPECT_FALSE(Creatable<Instance>::create(&alias));
}

namespace {

struct AncestryLog : VNT::Listener<Instance, VNT::AncestorChanged> {
    std::vector<std::string> seen;
    void onEvent(Instance* s, const VNT::AncestorChanged& e) override {
        seen.push_back(s->getName() + (e.newParent ? " moved" : " detached"));
    }
};

}  // namespace

TEST(Creatable, ReleasingTheOnlyPointerDetachesChildrenFirst) {
    // Declared before child and so destroyed after it, which keeps the listener alive as long as
    // the child that refers to it.
    AncestryLog log;
    std::shared_ptr<Instance> child;
    std::weak_ptr<Instance> parentAlive;
    {
        auto parent = Creatable<Instance>::createInstance<FactoryWidget>();
        parentAlive = parent;
        child = Creatable<Instance>::createInstance<FactoryWidget>();
        child->setName("child");
        child->setParent(parent.get());
        // Added after setParent, so the log holds the detachment but not the earlier move.
        child->addListener(&log);
    }
    EXPECT_TRUE(parentAlive.expired());
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(log.seen, std::vector<std::string>{"child detached"});
}
