/*
 * Checks the reflection tables of the core classes: which classes are registered under which base,
 * and which properties, signals and functions each one holds, in what order and from which owner.
 * Most member tests build expected rows and pass them to one comparison helper that walks the
 * sorted containers in step with them. Lists for derived classes usually start as a copy of the
 * Instance lists, with the extra members inserted at their sorted position, so a new Instance
 * member can shift those positions. The last test builds classes of its own and declares signals
 * between their constructions. Descriptors are shared by the whole process, so what a test
 * declares stays there for whatever runs after it.
 */
#include "core/Instance.h"
#include "core/ObjectValue.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"
#include "core/registerCore.h"
#include "core/ServiceProvider.h"
#include "core/settings/DebugSettings.h"
#include "core/settings/GlobalSettings.h"
#include "core/stats/ProfilingItem.h"
#include "core/stats/StatsItem.h"
#include "core/stats/StatsService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace VNT;
using namespace VNT::Reflection;

namespace {

// One expected property or function. Signals need no row, as they are compared as "name@owner"
// strings.
struct MemberRow {
    std::string name;
    // The class that declared the member; inherited entries keep the base class here, so "Name" in
    // ObjectValue still has the owner "Instance".
    std::string owner;
    std::string type;     // property type, or "" for signals and functions
    int flagsOrSecurity;  // properties: public 1 | streaming 4; functions: security
    // Compared for properties only; function rows just carry false.
    bool readOnly;
};

// Keeps the container's order, so comparing the result with a literal list checks sorting as well
// as content. The owner after the "@" tells apart two members of the same name from different
// classes.
template <class D>
std::vector<std::string> namesOf(const MemberDescriptorContainer<D>& container) {
    std::vector<std::string> names;
    for (const D* d : container)
        names.push_back(d->name.toString() + "@" + d->owner.name.toString());
    return names;
}

TEST(ClassDescriptor, RegisteredClassesAndBases) {
    registerCore();
    ServiceProvider::classDescriptor();
    const struct {
        const ClassDescriptor* descriptor;
        const char* name;
        const char* base;
    } rows[] = {
        {&ClassDescriptor::rootDescriptor(), "<<<ROOT>>>", nullptr},
        {&Instance::classDescriptor(), "Instance", "<<<ROOT>>>"},
        {&ObjectValue::classDescriptor(), "ObjectValue", "Instance"},
        {&ServiceProvider::classDescriptor(), "ServiceProvider", "Instance"},
        {&Stats::StatsService::classDescriptor(), "Stats", "Instance"},
        {&Stats::Item::classDescriptor(), "StatsItem", "Instance"},
        {&Stats::ProfilingItem::classDescriptor(), "ProfilingItem", "StatsItem"},
        {&GlobalSettings::classDescriptor(), "GlobalSettings", "ServiceProvider"},
        {&DebugSettings::classDescriptor(), "DebugSettings", "Instance"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.name, row.descriptor->name.toString());
        // The fatal check keeps the base from being dereferenced when it is null. It stands in its
        // own block because only the root row expects no base.
        if (row.base) {
            ASSERT_NE(nullptr, row.descriptor->getBase()) << row.name;
        }
        // A missing base becomes an empty string on both sides, so the root row also fails if the
        // root unexpectedly has a base.
        EXPECT_EQ(row.base ? std::string(row.base) : std::string(),
                  row.descriptor->getBase() ? row.descriptor->getBase()->name.toString() : std::string())
            << row.name;
        // Membership in the class list is checked only for rows with a base; nothing is asserted
        // about the root here.
        if (row.base) {
            EXPECT_NE(ClassDescriptor::allClassesEnd(),
                      std::find(ClassDescriptor::allClassesBegin(), ClassDescriptor::allClassesEnd(), row.descriptor))
                << row.name;
        }
    }
    // The class list is sorted by name.
    for (auto it = ClassDescriptor::allClassesBegin(); it + 1 < ClassDescriptor::allClassesEnd(); ++it)
        EXPECT_LE(Name::compare(&(*it)->name, &(*(it + 1))->name), 0);
    // Objects know their most-derived class.
    auto value = Creatable<Instance>::create(&Name::lookup("ObjectValue"));
    ASSERT_TRUE(value);
    // Addresses are compared, not names: the object must return the very descriptor that the
    // static accessor returns.
    EXPECT_EQ(&ObjectValue::classDescriptor(), &value->getDescriptor());
    auto provider = Creatable<Instance>::createInstance<ServiceProvider>();
    EXPECT_EQ(&ServiceProvider::classDescriptor(), &provider->getDescriptor());
}

// Compares position by position, so a missing, extra or misplaced member fails. The ASSERT checks
// leave only this function, so a calling test still goes on to its next call.
void expectMembers(const ClassDescriptor& cls, const std::vector<MemberRow>& properties,
                   const std::vector<std::string>& signals, const std::vector<MemberRow>& functions) {
    // Must be fatal: the loop below indexes the expected rows by the container's position and
    // would run past their end if the container were longer.
    ASSERT_EQ(properties.size(), cls.properties.size()) << cls.name.toString();
    std::size_t i = 0;
    for (const PropertyDescriptor* p : cls.properties) {
        const MemberRow& row = properties[i++];
        EXPECT_EQ(row.name, p->name.toString());
        EXPECT_EQ(row.owner, p->owner.name.toString()) << row.name;
        EXPECT_EQ(row.type, p->type.name.toString()) << row.name;
        // Packs the two flags into one number: 5 is public and streaming, 1 is public only (such
        // as "Parent"), 4 is streaming only (such as "ioEnabled").
        EXPECT_EQ(row.flagsOrSecurity, (p->isPublic() ? 1 : 0) | (p->isStreaming() ? 4 : 0)) << row.name;
        EXPECT_EQ(row.readOnly, p->isReadOnly()) << row.name;
    }
    EXPECT_EQ(signals, namesOf(cls.signals)) << cls.name.toString();
    ASSERT_EQ(functions.size(), cls.functions.size()) << cls.name.toString();
    // The index is shared with the property loop and has to start again for the functions.
    i = 0;
    for (const FunctionDescriptor* f : cls.functions) {
        const MemberRow& row = functions[i++];
        EXPECT_EQ(row.name, f->name.toString());
        EXPECT_EQ(row.owner, f->owner.name.toString()) << row.name;
        // For functions the row's type is the name of the result type, with "void" for those that
        // return nothing.
        EXPECT_EQ(row.type, f->signature.resultType->name.toString()) << row.name;
        EXPECT_EQ(row.flagsOrSecurity, f->security) << row.name;
        EXPECT_EQ(std::string("Function"), f->category.toString());
    }
}

// In byte-wise order, so "archivable" and "className" follow the capitalised names. Other lists
// are built from this one by position.
const std::vector<MemberRow> instanceProperties = {
    {"Name", "Instance", "string", 5, false},
    {"Parent", "Instance", "Object", 1, false},
    {"archivable", "Instance", "bool", 5, false},
    {"className", "Instance", "string", 1, true},
};
const std::vector<std::string> instanceSignals = {
    "AncestryChanged@Instance", "Changed@Instance",         "ChildAdded@Instance",
    "ChildRemoved@Instance",    "DescendantAdded@Instance", "DescendantRemoving@Instance",
    "ItemChanged@Instance",
};
const std::vector<MemberRow> instanceFunctions = {
    {"Clone", "Instance", "Instance", 0, false},      {"FindFirstChild", "Instance", "Instance", 0, false},
    {"GetChildren", "Instance", "Objects", 0, false}, {"IsAncestorOf", "Instance", "bool", 0, false},
    {"IsDescendantOf", "Instance", "bool", 0, false}, {"Remove", "Instance", "void", 0, false},
    {"children", "Instance", "Objects", 0, false},
};

// A service provider's functions: the instance's and "GetService" with its
// older name "service".
std::vector<MemberRow> providerFunctions() {
    std::vector<MemberRow> functions = instanceFunctions;
    // Position 3 lies just after "GetChildren" and before "IsAncestorOf", where "GetService"
    // sorts.
    functions.insert(functions.begin() + 3, MemberRow{"GetService", "ServiceProvider", "Instance", 0, false});
    // Lower case sorts after upper case and "service" after "children", so this one belongs at the
    // end.
    functions.push_back(MemberRow{"service", "ServiceProvider", "Instance", 0, false});
    return functions;
}

TEST(ClassDescriptor, InstanceMembers) {
    expectMembers(Instance::classDescriptor(), instanceProperties, instanceSignals, instanceFunctions);
    EXPECT_EQ(std::string("Data"),
              (*Instance::classDescriptor().properties.findDescriptor("Name"))->category.toString());
    EXPECT_EQ(std::string("Behavior"),
              (*Instance::classDescriptor().properties.findDescriptor("archivable"))->category.toString());
    for (const SignalDescriptor* s : Instance::classDescriptor().signals)
        EXPECT_EQ(std::string("Signals"), s->category.toString());
}

TEST(ClassDescriptor, ObjectValueMembers) {
    std::vector<MemberRow> properties = instanceProperties;
    // Position 2 puts "Value" after "Parent" and before the lower-case "archivable".
    properties.insert(properties.begin() + 2, MemberRow{"Value", "ObjectValue", "Object", 5, false});
    std::vector<std::string> signals = instanceSignals;
    // Declared under the inherited name: stands before the inherited entry.
    signals.insert(signals.begin() + 1, "Changed@ObjectValue");
    expectMembers(ObjectValue::classDescriptor(), properties, signals, instanceFunctions);
    expectMembers(ServiceProvider::classDescriptor(), instanceProperties, instanceSignals, providerFunctions());
}

TEST(ClassDescriptor, StatisticsMembers) {
    expectMembers(Stats::StatsService::classDescriptor(), instanceProperties, instanceSignals, instanceFunctions);
    std::vector<MemberRow> itemFunctions = instanceFunctions;
    // Both names sort between "GetChildren" and "IsAncestorOf". Their security is 1, while the
    // inherited functions have 0.
    itemFunctions.insert(itemFunctions.begin() + 3, {{"GetValue", "StatsItem", "double", 1, false},
                                                     {"GetValueString", "StatsItem", "string", 1, false}});
    expectMembers(Stats::Item::classDescriptor(), instanceProperties, instanceSignals, itemFunctions);
    std::vector<MemberRow> profilingFunctions = itemFunctions;
    // "GetTimes" sorts before "GetValue", so it takes position 3 and moves the two inherited
    // StatsItem functions back by one.
    profilingFunctions.insert(profilingFunctions.begin() + 3,
                              MemberRow{"GetTimes", "ProfilingItem", "Tuple", 1, false});
    expectMembers(Stats::ProfilingItem::classDescriptor(), instanceProperties, instanceSignals, profilingFunctions);
}

TEST(ClassDescriptor, SettingsMembers) {
    expectMembers(GlobalSettings::classDescriptor(), instanceProperties, instanceSignals, providerFunctions());
    // Byte-wise order: digits, then upper case, then lower case.
    const std::vector<MemberRow> own = {
        {"30FpsThrottle", "DebugSettings", "bool", 5, false},
        {"AssertAction", "DebugSettings", "AssertAction", 5, false},
        {"CPU", "DebugSettings", "string", 5, true},
        {"CpuCount", "DebugSettings", "int", 5, true},
        {"CpuSpeed", "DebugSettings", "int", 5, true},
        {"DistributedPhysics", "DebugSettings", "bool", 5, false},
        {"GfxCard", "DebugSettings", "string", 5, true},
        {"GfxCardOverride", "DebugSettings", "string", 5, false},
        {"GlVendor", "DebugSettings", "string", 5, true},
        {"Name", "Instance", "string", 5, false},
        {"OsPlatformId", "DebugSettings", "int", 5, true},
        {"OsVer", "DebugSettings", "string", 5, true},
        {"Parent", "Instance", "Object", 1, false},
        {"PhysicsEnviromentalThrottle", "DebugSettings", "EnviromentalPhysicsThrottle", 5, false},
        {"ProfilerBucketTimeSpan", "DebugSettings", "double", 5, false},
        {"ProfilerWindow", "DebugSettings", "double", 5, false},
        {"RAM", "DebugSettings", "int", 5, true},
        {"Resolution", "DebugSettings", "string", 5, true},
        {"ShaderModel", "DebugSettings", "float", 5, true},
        {"ShowAnchors", "DebugSettings", "bool", 5, false},
        {"ShowModelCoords", "DebugSettings", "bool", 5, false},
        {"ShowPartCoords", "DebugSettings", "bool", 5, false},
        {"ShowUnalignedParts", "DebugSettings", "bool", 5, false},
        {"ShowWorldCoords", "DebugSettings", "bool", 5, false},
        {"SoundWarnings", "DebugSettings", "bool", 5, false},
        {"SystemProductName", "DebugSettings", "string", 5, true},
        {"ValidatingDebug", "DebugSettings", "bool", 5, false},
        {"VideoMemory", "DebugSettings", "int", 5, true},
        {"VideoMemoryOverride", "DebugSettings", "int", 5, false},
        {"archivable", "Instance", "bool", 5, false},
        {"className", "Instance", "string", 1, true},
        {"errorReporting", "DebugSettings", "ErrorReporting", 5, false},
        {"ioEnabled", "DebugSettings", "bool", 4, false},
        {"scriptMemoryLimit", "DebugSettings", "int", 5, false},
        {"scriptTimeout", "DebugSettings", "int", 5, false},
        {"stackTracingEnabled", "DebugSettings", "bool", 5, false},
    };
    // The rows include the four Instance properties at their sorted places, because a class's
    // container holds inherited members too. Signals and functions are exactly those of Instance.
    expectMembers(DebugSettings::classDescriptor(), own, instanceSignals, instanceFunctions);
}

TEST(ClassDescriptor, LookupAndMembership) {
    const ClassDescriptor& value = ObjectValue::classDescriptor();
    auto name = value.properties.findDescriptor("Name");
    // A failed lookup returns end(), so this has to be fatal before the iterator is dereferenced.
    ASSERT_NE(value.properties.end(), name);
    EXPECT_EQ(&Instance::classDescriptor(), &(*name)->owner);
    EXPECT_EQ(value.properties.end(), value.properties.findDescriptor("NoSuchMember"));
    // Lookup is case-sensitive: "Name" exists, "name" does not.
    EXPECT_EQ(value.properties.end(), value.properties.findDescriptor("name"));

    EXPECT_TRUE((*name)->isMemberOf(value));
    auto own = value.properties.findDescriptor("Value");
    // Membership runs down the hierarchy only: a base's member belongs to the derived class, but a
    // derived class's member does not belong to the base.
    EXPECT_FALSE((*own)->isMemberOf(Instance::classDescriptor()));
    EXPECT_TRUE((*own)->isMemberOf(value));
    EXPECT_TRUE(value != Instance::classDescriptor());
    EXPECT_TRUE(value == ObjectValue::classDescriptor());
}

// Classes built here, before and after their members, to show the order of
// static initialisation never loses a member.
extern const char sBaseClass[] = "ReflTestBase";
extern const char sLateClass[] = "ReflTestLate";
extern const char sDerivedClass[] = "ReflTestDerived";
// The class names are named arrays because a string literal cannot be a template argument.
class BaseClass : public Described<BaseClass, sBaseClass> {};
class DerivedClass : public Described<DerivedClass, sDerivedClass, BaseClass> {};

TEST(ClassDescriptor, MembersReachClassesBuiltEarlierAndLater) {
    // Derived exists before its base has members.
    const ClassDescriptor& derived = DerivedClass::classDescriptor();
    // Constructing the descriptor is enough to declare the signal. The three are static so that
    // they outlive the test, since the containers hand out pointers to them. They are declared out
    // of order to show that the containers sort.
    static SignalDesc<BaseClass, void(int)> zeta("zeta", {"n"});
    static SignalDesc<BaseClass, void(int)> alpha("alpha", {"n"});
    static SignalDesc<BaseClass, void(int)> upper("Alpha", {"n"});
    EXPECT_EQ((std::vector<std::string>{"Alpha@ReflTestBase", "alpha@ReflTestBase", "zeta@ReflTestBase"}),
              namesOf(derived.signals));

    // Registering the same descriptor again keeps one entry.
    const_cast<ClassDescriptor&>(BaseClass::classDescriptor()).signals.declare(&alpha);
    // Still three in the derived class too, so the repeated declaration did not reach it as a
    // duplicate.
    EXPECT_EQ(3u, derived.signals.size());
    EXPECT_EQ(3u, BaseClass::classDescriptor().signals.size());

    EXPECT_EQ(&alpha, *derived.signals.findDescriptor("alpha"));

    // A member declared under an inherited name stands first (and lookups
    // find it from then on); a class built later still sees each entry once.
    static SignalDesc<DerivedClass, void(int)> shadow("alpha", {"n"});
    EXPECT_EQ(&shadow, *derived.signals.findDescriptor("alpha"));
    // The new signal changes lookups in the derived class only; the base still finds its own.
    EXPECT_EQ(&alpha, *BaseClass::classDescriptor().signals.findDescriptor("alpha"));
    EXPECT_EQ(&upper, *derived.signals.findDescriptor("Alpha"));
    // Shadowing hides the inherited entry from lookup but does not remove it, so there are now
    // four entries.
    EXPECT_EQ((std::vector<std::string>{"Alpha@ReflTestBase", "alpha@ReflTestDerived", "alpha@ReflTestBase",
                                        "zeta@ReflTestBase"}),
              namesOf(derived.signals));
    static ClassDescriptor late(const_cast<ClassDescriptor&>(derived), sLateClass);
    // One level further down, so that entries passed on through two constructions are checked for
    // duplicates as well.
    static ClassDescriptor later(late, "ReflTestLater");
    EXPECT_EQ(4u, late.signals.size());
    EXPECT_EQ(4u, later.signals.size());

    // The derived-class list of a class is sorted by name.
    const ClassDescriptor& root = ClassDescriptor::rootDescriptor();
    // Neighbours are compared, so the loop stops one short of the end. The strict comparison also
    // rules out a class being listed twice.
    for (auto it = root.derivedBegin(); it + 1 < root.derivedEnd(); ++it)
        EXPECT_LT((*it)->name.toString(), (*(it + 1))->name.toString());

    // The process-wide list: by member name, then by owner name; listed once.
    const auto& all = MemberDescriptorContainer<SignalDescriptor>::allDescriptors();
    auto first = std::find(all.begin(), all.end(), &alpha);
    auto second = std::find(all.begin(), all.end(), &shadow);
    ASSERT_NE(all.end(), first);
    ASSERT_NE(all.end(), second);
    // Here "ReflTestBase" sorts before "ReflTestDerived", so the base's signal comes first, the
    // reverse of the order inside the derived class's own container.
    EXPECT_EQ(second, first + 1);
    // This signal was declared twice above and is still listed once.
    EXPECT_EQ(1, std::count(all.begin(), all.end(), &alpha));
}

}  // namespace
