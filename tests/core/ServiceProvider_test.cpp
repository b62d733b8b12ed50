/*
 * Checks how a provider finds, makes and keeps its services, which are children held in a map with
 * one slot per class. Typed access goes through find and create, access by text through
 * getService, which needs a declared name and, for a service not yet present, a creator. The small
 * classes below differ in whether they are services and whether they have a creator. Instances and
 * listeners append to one shared trace as they hear of changes, and the tests compare it whole, so
 * the order of the notifications is part of what is fixed here.
 */
#include "core/ServiceProvider.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/Service.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace service_provider_test {

using VNT::Creatable;
using VNT::Instance;
using VNT::Name;
using VNT::ServiceProvider;

namespace {

// Shared by all tests of the file, so a test clears it right before the step whose notifications
// it wants to compare.
std::vector<std::string> trace;

// Records which provider it belongs to.
class Tracked : public Instance {
public:
    // Uses the name held at the moment of the change. Services that a test never names appear as
    // "Instance" in the expected traces.
    void onServiceProviderChanged(ServiceProvider* oldProvider, ServiceProvider* newProvider) override {
        trace.push_back(getName() + " provider " + (oldProvider ? oldProvider->getName() : "none") + " -> " +
                        (newProvider ? newProvider->getName() : "none"));
    }
};

// The class name is a template argument, and a string literal is not allowed there, so it needs a
// named array.
extern const char sSpLighting[] = "SpLighting";
class SpLighting : public VNT::FactoryProduct<SpLighting, Tracked, sSpLighting>, public VNT::Service {};
// This object is what lets getService make the class from its name; SpHidden has none and cannot
// be made that way.
const SpLighting::Creator spLightingCreator;

extern const char sSpTeams[] = "SpTeams";
class SpTeams : public VNT::FactoryProduct<SpTeams, Tracked, sSpTeams>, public VNT::Service {};
const SpTeams::Creator spTeamsCreator;

extern const char sSpDebris[] = "SpDebris";
class SpDebris : public VNT::FactoryProduct<SpDebris, Tracked, sSpDebris>, public VNT::Service {};
const SpDebris::Creator spDebrisCreator;

extern const char sSpPart[] = "SpPart";
// Without the Service base this class can be created by name but gets no slot in the provider's
// map.
class SpPart : public VNT::FactoryProduct<SpPart, Tracked, sSpPart> {};
const SpPart::Creator spPartCreator;

// A service class without a creator: only typed accessors make it.
extern const char sSpHidden[] = "SpHidden";
class SpHidden : public VNT::FactoryProduct<SpHidden, Tracked, sSpHidden>, public VNT::Service {};

class ProviderTrace : public VNT::Listener<ServiceProvider, VNT::ServiceAdded>,
                      public VNT::Listener<ServiceProvider, VNT::ServiceRemoving>,
                      public VNT::Listener<Instance, VNT::ChildAdded>,
                      public VNT::Listener<Instance, VNT::DescendantAdded>,
                      public VNT::Listener<Instance, VNT::DescendantRemoving> {
public:
    void attach(ServiceProvider* p) {
        // This object is a listener in five ways, so the cast picks the base, and with it the kind
        // of event, that is subscribed to.
        p->addListener(static_cast<VNT::Listener<ServiceProvider, VNT::ServiceAdded>*>(this));
        p->addListener(static_cast<VNT::Listener<ServiceProvider, VNT::ServiceRemoving>*>(this));
        p->addListener(static_cast<VNT::Listener<Instance, VNT::ChildAdded>*>(this));
        p->addListener(static_cast<VNT::Listener<Instance, VNT::DescendantAdded>*>(this));
        p->addListener(static_cast<VNT::Listener<Instance, VNT::DescendantRemoving>*>(this));
    }
    void onEvent(ServiceProvider*, const VNT::ServiceAdded& e) override {
        trace.push_back("ServiceAdded " + e.service->getName());
    }
    void onEvent(ServiceProvider*, const VNT::ServiceRemoving& e) override {
        trace.push_back("ServiceRemoving " + e.service->getName());
    }
    void onEvent(Instance*, const VNT::ChildAdded& e) override { trace.push_back("ChildAdded " + e.child->getName()); }
    void onEvent(Instance*, const VNT::DescendantAdded& e) override {
        trace.push_back("DescendantAdded " + e.descendant->getName());
    }
    void onEvent(Instance*, const VNT::DescendantRemoving& e) override {
        trace.push_back("DescendantRemoving " + e.descendant->getName());
    }
};

struct Fixture {
    std::shared_ptr<ServiceProvider> provider = Creatable<Instance>::createInstance<ServiceProvider>();
    ProviderTrace listener;
    Fixture() {
        provider->setName("Game");
        listener.attach(provider.get());
        // Cleared last, so that whatever naming, attaching or the end of an earlier fixture wrote
        // is gone when the test begins.
        trace.clear();
    }
    ~Fixture() { trace.clear(); }
};

}  // namespace

TEST(ServiceProvider, CreateMakesParentsAndCachesOnce) {
    Fixture f;
    // find must not create: the provider still has no children afterwards.
    EXPECT_EQ(f.provider->find<SpLighting>(), nullptr);
    EXPECT_EQ(f.provider->numChildren(), 0u);

    SpLighting* lighting = f.provider->create<SpLighting>();
    ASSERT_NE(lighting, nullptr);
    EXPECT_EQ(lighting->getParent(), f.provider.get());
    // The order matters to listeners: ServiceAdded comes while the service has not yet been told
    // of its provider, and ChildAdded comes last, when it has.
    const std::vector<std::string> expected = {"ServiceAdded Instance", "DescendantAdded Instance",
                                               "Instance provider none -> Game", "ChildAdded Instance"};
    EXPECT_EQ(trace, expected);

    trace.clear();
    EXPECT_EQ(f.provider->create<SpLighting>(), lighting);
    EXPECT_EQ(f.provider->find<SpLighting>(), lighting);
    EXPECT_EQ(ServiceProvider::find<SpLighting>(lighting), lighting);
    // Repeated access finds the cached object and raises nothing.
    EXPECT_EQ(trace, std::vector<std::string>{});
    EXPECT_EQ(f.provider->findServiceByName(SpLighting::className()).get(), lighting);
}

TEST(ServiceProvider, GetServiceByName) {
    Fixture f;
    EXPECT_THROW(
        {
            try {
                // The text must stay undeclared in the whole process, since a declared one would
                // give an empty result and no exception. The inner handler checks the message and
                // throws again, so that EXPECT_THROW sees the exception too.
                f.provider->getService("SpNeverDeclaredAnywhere");
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "'SpNeverDeclaredAnywhere' is not a valid Service name");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_EQ(f.provider->numChildren(), 0u);

    auto teams = f.provider->getService("SpTeams");
    ASSERT_TRUE(teams);
    EXPECT_EQ(teams->getParent(), f.provider.get());
    EXPECT_EQ(f.provider->getService("SpTeams"), teams);
    EXPECT_EQ(f.provider->find<SpTeams>(), teams.get());

    // A declared name without a creator gives nothing.
    Name::declare("SpNoCreator");
    EXPECT_FALSE(f.provider->getService("SpNoCreator"));

    // A creatable class that is no service is made anew on every call.
    auto part1 = f.provider->getService("SpPart");
    auto part2 = f.provider->getService("SpPart");
    ASSERT_TRUE(part1 && part2);
    EXPECT_NE(part1, part2);
    EXPECT_EQ(part2->getParent(), f.provider.get());
    // Being a child is not enough to be found here. The parts never entered the map, which is why
    // the second call made a new one.
    EXPECT_FALSE(f.provider->findServiceByName(SpPart::className()));
}

// Scripts reach services through the reflected "GetService" and its older
// name "service", with the same results and error as getService.
TEST(ServiceProvider, ReflectedGetServiceAndItsOlderName) {
    using VNT::Reflection::FunctionDescriptor;
    using VNT::Reflection::Value;
    // Stands in for a script's argument list holding one string. Arguments count from 1, and false
    // tells the caller that there is none at that index. The outcome of the call is left in the
    // inherited result.
    struct OneName : FunctionDescriptor::Arguments {
        explicit OneName(const char* text) : text(text) {}
        bool getArgument(int index, Value& value) override {
            if (index != 1)
                return false;
            value = Value(std::string(text));
            return true;
        }
        const char* text;
    };
    for (const char* member : {"GetService", "service"}) {
        // A new provider for each member name, so that the second one also has to make the service
        // and does not find the first one's.
        Fixture f;
        const auto& functions = ServiceProvider::classDescriptor().functions;
        auto it = functions.findDescriptor(member);
        ASSERT_NE(it, functions.end()) << member;
        OneName teams("SpTeams");
        (*it)->call(f.provider.get(), teams);
        // tryGet gives a pointer, so it is checked before it is dereferenced in the next line.
        ASSERT_NE(teams.result.tryGet<std::shared_ptr<Instance>>(), nullptr) << member;
        const std::shared_ptr<Instance> service = *teams.result.tryGet<std::shared_ptr<Instance>>();
        EXPECT_EQ(service.get(), f.provider->find<SpTeams>()) << member;
        ASSERT_TRUE(service) << member;
        EXPECT_EQ(service->getParent(), f.provider.get()) << member;
        OneName unknown("SpUndeclaredService");
        try {
            (*it)->call(f.provider.get(), unknown);
            // Reached only if the call returned normally, which would otherwise pass unnoticed.
            ADD_FAILURE() << member << " accepted an undeclared name";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "'SpUndeclaredService' is not a valid Service name") << member;
        }
    }
}

TEST(ServiceProvider, ARemovedServiceComesBackAsTheSameObject) {
    Fixture f;
    SpDebris* debris = f.provider->create<SpDebris>();
    trace.clear();
    debris->setParent(nullptr);
    // On the way out the service first learns that it has no provider, and ServiceRemoving comes
    // last, the reverse of joining.
    EXPECT_EQ(trace, (std::vector<std::string>{"Instance provider Game -> none", "DescendantRemoving Instance",
                                               "ServiceRemoving Instance"}));
    // debris is a raw pointer, so it stays valid here only because the provider holds on to a
    // service that has left the tree. getService puts that same object back under the provider and
    // makes no new one.
    EXPECT_EQ(f.provider->getService("SpDebris").get(), debris);
    EXPECT_EQ(debris->getParent(), f.provider.get());
    EXPECT_EQ(f.provider->create<SpDebris>(), debris);

    // Empties the map but leaves the children alone, so typed find no longer knows a service that
    // is still in the tree.
    f.provider->clearServices();
    EXPECT_EQ(f.provider->find<SpDebris>(), nullptr);
    EXPECT_EQ(debris->getParent(), f.provider.get());  // still a child, alive through it
}

TEST(ServiceProvider, ServicesWithoutCreatorsComeOnlyFromTypedAccess) {
    Fixture f;
    // Called for its side effect of declaring the name. Otherwise getService would throw for an
    // unknown name instead of returning nothing.
    SpHidden::className();
    EXPECT_FALSE(f.provider->getService("SpHidden"));
    SpHidden* hidden = f.provider->create<SpHidden>();
    ASSERT_NE(hidden, nullptr);
    // Once typed access has filled the slot, the text finds the object, as no creator is needed
    // for that.
    EXPECT_EQ(f.provider->getService("SpHidden").get(), hidden);
}

TEST(ServiceProvider, ServiceAddedListenersHearTheExistingServices) {
    Fixture f;
    f.provider->create<SpLighting>()->setName("L");
    f.provider->create<SpTeams>()->setName("T");
    // A child made between the services, to show that the replay below leaves out anything that is
    // not a service.
    auto part = f.provider->getService("SpPart");
    part->setName("P");
    f.provider->create<SpDebris>()->setName("D");
    trace.clear();
    ProviderTrace late;
    // Adding the listener is itself what replays the services, in the order they were made. Each
    // appears once although the fixture's listener is still attached, so the replay goes to the
    // newcomer alone.
    f.provider->addListener(static_cast<VNT::Listener<ServiceProvider, VNT::ServiceAdded>*>(&late));
    EXPECT_EQ(trace, (std::vector<std::string>{"ServiceAdded L", "ServiceAdded T", "ServiceAdded D"}));
}

TEST(ServiceProvider, MembersOfTheSubtreeLearnTheirProvider) {
    Fixture f;
    auto outside = Creatable<Instance>::createInstance<SpPart>();
    outside->setName("Outside");
    auto inner = Creatable<Instance>::createInstance<SpPart>();
    inner->setName("Inner");
    // Joined while no provider is above either of them, so inner later learns of one only through
    // outside.
    inner->setParent(outside.get());
    SpTeams* teams = f.provider->create<SpTeams>();
    trace.clear();

    outside->setParent(teams);
    // Each instance is finished before its child. On joining, listeners hear of an instance before
    // it learns its provider; on leaving, the two steps are swapped.
    EXPECT_EQ(trace, (std::vector<std::string>{"DescendantAdded Outside", "Outside provider none -> Game",
                                               "DescendantAdded Inner", "Inner provider none -> Game"}));
    trace.clear();
    outside->setParent(nullptr);
    EXPECT_EQ(trace, (std::vector<std::string>{"Outside provider Game -> none", "DescendantRemoving Outside",
                                               "Inner provider Game -> none", "DescendantRemoving Inner"}));
    EXPECT_EQ(ServiceProvider::findServiceProvider(inner.get()), nullptr);
    EXPECT_EQ(ServiceProvider::findServiceProvider(teams), f.provider.get());
    // inner is still under outside, but no provider is above them, so there is nowhere to create a
    // service and the result is null.
    EXPECT_EQ(ServiceProvider::findOrCreateService(inner.get(), SpTeams::className()), nullptr);
    EXPECT_EQ(ServiceProvider::findOrCreateService(teams, SpTeams::className()), teams);
}

TEST(ServiceProvider, OnlyServicesAreWelcomeAndSlotsAreShared) {
    Fixture f;
    auto other = Creatable<Instance>::createInstance<ServiceProvider>();
    auto lighting = Creatable<Instance>::createInstance<SpLighting>();
    auto part = Creatable<Instance>::createInstance<SpPart>();
    EXPECT_TRUE(f.provider->canAddChild(lighting.get()));
    EXPECT_FALSE(f.provider->canAddChild(part.get()));
    // A service parented by any code enters the map.
    lighting->setParent(other.get());
    EXPECT_EQ(other->find<SpLighting>(), lighting.get());
    EXPECT_EQ(f.provider->find<SpLighting>(), nullptr);
    EXPECT_EQ(ServiceProvider::className().toString(), "ServiceProvider");
    EXPECT_EQ(&f.provider->getClassName(), &ServiceProvider::className());
    // Each call hands out a fresh number and uses it up, so two calls in a row differ by exactly
    // 1.
    const int next = ServiceProvider::newServiceIndex();
    EXPECT_EQ(ServiceProvider::newServiceIndex(), next + 1);
}

}  // namespace service_provider_test
