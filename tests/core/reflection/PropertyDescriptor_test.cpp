/*
 * Checks the reflected enum and property descriptors against small classes declared here. The enum
 * and property objects are namespace-scope statics or singletons that register a name, a type and
 * accessors; the tests then read and write instances through them as boxed values, typed values,
 * text or enum indices. A changed value is stored first and then announced, to a per-class
 * callback, to listeners on the instance and to the ancestors in the tree, where TreeTop records
 * it. Several tests clear that record after building the tree, since building it may announce
 * changes too.
 */
#include "core/DescribedCreatable.h"
#include "core/Instance.h"
#include "core/InstanceSignals.h"
#include "core/ObjectValue.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"

#include "V3D/Vector3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace VNT;
using namespace VNT::Reflection;

namespace {

// The values leave out 5, so value and index part ways after Inlet: Hinge has value 6 but index 5,
// and SteppingMotor value 8 but index 7. The tests use 5 as the value that belongs to no item.
enum TestSurface { Smooth = 0, Glue = 1, Weld = 2, Studs = 3, Inlet = 4, Hinge = 6, Motor = 7, SteppingMotor = 8 };
enum TestNormal { Right = 0, Top = 1, Back = 2, Left = 3, Bottom = 4, Front = 5 };

}  // namespace

// This specialization fills the descriptor that EnumDesc<TestSurface>::singleton() returns. It has
// to be declared before anything uses that descriptor, or the program is ill-formed.
template <>
EnumDesc<TestSurface>::EnumDesc() : EnumDescriptor("ReflTestSurfaceType", typeid(TestSurface)) {
    addPair(Smooth, "Smooth");
    addPair(Glue, "Glue");
    addPair(Weld, "Weld");
    addPair(Studs, "Studs");
    addPair(Inlet, "Inlet");
    addPair(Hinge, "Hinge");
    addPair(Motor, "Motor");
    addPair(SteppingMotor, "SteppingMotor");
    // A legacy name is accepted when reading but is not given back: "Spawn" parses to 0, and 0 is
    // then named "Smooth". It adds no item, so the count stays at 8.
    addLegacyName(Smooth, "Spawn");
    addLegacyName(Glue, "Bumps");
}

// The order of the addPair calls, not the enum values, decides the indices. Top is added first and
// gets index 0 although its value is 1; Right has value 0 but is added fifth and gets index 4.
// Reordering these lines changes the indices the test expects.
template <>
EnumDesc<TestNormal>::EnumDesc() : EnumDescriptor("ReflTestNormalId", typeid(TestNormal)) {
    addPair(Top, "Top");
    addPair(Bottom, "Bottom");
    addPair(Back, "Back");
    addPair(Front, "Front");
    addPair(Right, "Right");
    addPair(Left, "Left");
}

namespace {

// A string literal cannot be a template argument itself, so the class name is a named array whose
// address is passed to the base template.
extern const char sTestPart[] = "ReflTestPart";

// Its fields are public so that bound properties can point straight at them and the tests can
// compare the stored value with what an accessor reports.
class TestPart : public DescribedNonCreatable<TestPart, Instance, sTestPart> {
public:
    TestSurface getSurface() const { return surface; }
    // Defined further down because its body names propSurface, whose declaration in turn needs
    // this class complete.
    void setSurface(TestSurface value);
    // Counts calls of onSizeChanged, which is how the tests tell a real change of size from a
    // write of an equal value.
    int callbacks = 0;
    void onSizeChanged(const PropertyDescriptor&) { ++callbacks; }

    V3D::Vector3 size = V3D::Vector3(4, 1.2f, 2);
    float transparency = 0;
    V3D::CoordinateFrame frame;
    BrickColor color;
    TestSurface surface = Smooth;
};

// The number is a set of flags, as the table in FlagsAndAccessors shows: 1 makes a property public
// and 4 makes it streaming, so 5 is both, 4 is streaming only and 0 is neither. The member
// function at the end is called after a change.
BoundProp<TestPart, V3D::Vector3> propSize("size", "Part", &TestPart::size, 4, &TestPart::onSizeChanged);
BoundProp<TestPart, float> propTransparency("Transparency", "Appearance", &TestPart::transparency, 5);
BoundProp<TestPart, V3D::CoordinateFrame> propFrame("CFrame", "Data", &TestPart::frame, 1);
BoundProp<TestPart, BrickColor> propColor("BrickColor", "Appearance", &TestPart::color, 0);
// Works through the getter and setter instead of the field, so announcing a change is left to
// setSurface.
EnumPropDescriptor<TestPart, TestSurface> propSurface("TopSurface", "Surface", &TestPart::getSurface,
                                                      &TestPart::setSurface, 5);
// A null setter makes the property read-only. It reads the same field as propTransparency, so a
// value written there shows up here.
PropDescriptor<TestPart, float> propReadOnly(
    "ReadOnly", "Data", [](const TestPart* p) { return p->transparency; }, nullptr, 5);
// A null getter makes the property write-only. The lambda stores directly and raises nothing,
// unlike a bound property.
PropDescriptor<TestPart, float> propWriteOnly(
    "WriteOnly", "Data", nullptr, [](TestPart* p, const float& v) { p->transparency = v; }, 5);

// Returns early on an equal value so that a repeated write is not announced. The field is stored
// before raising, so a listener that reads the property sees the new value.
void TestPart::setSurface(TestSurface value) {
    if (value == surface)
        return;
    surface = value;
    raisePropertyChanged(&propSurface);
}

// Declares a member without a class descriptor of its own: the member joins
// TestPart's list, though a TestPart is no PlainPart.
class PlainPart : public TestPart {
public:
    // Starts at a value other than zero and differs from those the tests write, 3 and 8, so a
    // write that did nothing would show.
    float extra = 7;
};

// The lambdas take a PlainPart, so the object must really be one. Belonging to TestPart's member
// list does not prove that, which is why access to this property needs a check of the C++ type.
PropDescriptor<PlainPart, float> propExtra(
    "ReflTestExtra", "Data", [](const PlainPart* p) { return p->extra; },
    [](PlainPart* p, const float& v) { p->extra = v; }, 0);

// Stands in for the data model: records what reaches the top of the tree.
class TreeTop : public Instance {
public:
    std::vector<std::string> changes;
    // Joins the name of the changed instance and of the property, so a write to size on the part
    // named "p" is recorded as "p.size". The order of the entries is the order of the
    // announcements.
    void onDescendantChanged(Instance* descendant, const PropertyChanged& event) override {
        changes.push_back(descendant->getName() + "." + event.descriptor->name.toString());
    }
};

TEST(EnumDescriptor, ItemsValuesAndIndices) {
    const EnumDescriptor& surface = EnumDesc<TestSurface>::singleton();
    EXPECT_EQ(std::string("token"), surface.tag.toString());
    // Value 5 lies in the gap between Inlet and Hinge. Lookups by value answer with null, -1 or an
    // empty name instead of failing, and the same goes for names of values below and above the
    // range.
    EXPECT_EQ(nullptr, surface.itemOfValue(5));
    EXPECT_EQ(-1, surface.indexOfValue(5));
    EXPECT_EQ("", surface.nameOfValue(5));
    EXPECT_EQ("", surface.nameOfValue(-1));
    EXPECT_EQ("", surface.nameOfValue(99));
    EXPECT_FALSE(surface.isValidValue(5));
    EXPECT_EQ(8u, surface.getItemCount());
    EXPECT_EQ(3u, surface.getIndexBitWidth());

    const struct {
        const char* text;
        int value;
        const char* name;
    } parses[] = {{"Spawn", 0, "Smooth"}, {"Bumps", 1, "Glue"}, {"Hinge", 6, "Hinge"}};
    for (const auto& row : parses) {
        // Starts at -1, which no item uses, so a conversion that reported success without writing
        // would be caught.
        int value = -1;
        EXPECT_TRUE(surface.convertToValue(Name::declare(row.text), value)) << row.text;
        EXPECT_EQ(row.value, value) << row.text;
        EXPECT_EQ(row.name, surface.nameOfValue(value));
        EXPECT_EQ(row.name, surface.itemFromName(row.text)->name.toString());
    }
    // A failed conversion must leave the output argument as it was; 42 is no item's value, so any
    // write would be seen.
    int untouched = 42;
    EXPECT_FALSE(surface.convertToValue(Name::declare("Bogus"), untouched));
    EXPECT_EQ(42, untouched);

    const EnumDescriptor& normal = EnumDesc<TestNormal>::singleton();
    EXPECT_EQ(2u, normal.getIndexBitWidth());
    // Index and value are separate numberings here: index 0 is Top, whose value is 1, while value
    // 0 is Right at index 4.
    EXPECT_EQ(0, normal.indexOfValue(Top));
    EXPECT_EQ(1, normal.valueOfIndex(0));
    EXPECT_EQ(4, normal.indexOfValue(Right));
    EXPECT_EQ(&normal, EnumDescriptor::findEnum("ReflTestNormalId"));
    EXPECT_EQ(nullptr, EnumDescriptor::findEnum("NoSuchEnum"));
}

TEST(EnumDescriptor, DestroyedEnumsLeaveTheListAndTheMap) {
    enum Short { One };
    {
        // Construction alone registers the enum, and the end of the block destroys it. It needs no
        // items, since only the registration by name is tested.
        const EnumDescriptor shortLived("ReflTestShortLived", typeid(Short));
        EXPECT_EQ(&shortLived, EnumDescriptor::findEnum("ReflTestShortLived"));
    }
    EXPECT_EQ(nullptr, EnumDescriptor::findEnum("ReflTestShortLived"));
    // Walks the full list as well as asking the map, because an entry left behind in the list
    // would be a pointer to a destroyed descriptor.
    for (const EnumDescriptor* e : EnumDescriptor::allEnums())
        EXPECT_NE(std::string("ReflTestShortLived"), e->name.toString());
}

TEST(PropertyDescriptor, FlagsAndAccessors) {
    const struct {
        // Held by reference, so each row checks the global descriptor itself through its base
        // class. The virtual accessors therefore answer as they would for generic callers.
        const PropertyDescriptor& property;
        bool isPublic, streaming, readOnly, writeOnly, hasText;
        const char* type;
    } rows[] = {
        {propSize, false, true, false, false, true, "Vector3"},
        {propTransparency, true, true, false, false, true, "float"},
        {propFrame, true, false, false, false, false, "CoordinateFrame"},
        {propColor, false, false, false, false, false, "BrickColor"},
        {propSurface, true, true, false, false, true, "ReflTestSurfaceType"},
        {propReadOnly, true, true, true, false, true, "float"},
        {propWriteOnly, true, true, false, true, true, "float"},
    };
    for (const auto& row : rows) {
        // The name is appended to every check in the loop, since otherwise a failure would not
        // tell which row caused it.
        const char* name = row.property.name.c_str();
        EXPECT_EQ(row.isPublic, row.property.isPublic()) << name;
        EXPECT_EQ(row.streaming, row.property.isStreaming()) << name;
        EXPECT_EQ(row.readOnly, row.property.isReadOnly()) << name;
        EXPECT_EQ(row.writeOnly, row.property.isWriteOnly()) << name;
        EXPECT_EQ(row.hasText, row.property.hasStringValue()) << name;
        EXPECT_EQ(row.type, row.property.type.name.toString()) << name;
    }
    auto part = Creatable<Instance>::createInstance<TestPart>();
    // Types without a text form give an empty string and refuse parsing with false; they do not
    // throw, even where the text looks well formed.
    EXPECT_EQ("", propFrame.toString(part.get()));
    EXPECT_FALSE(propFrame.fromString(part.get(), "0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1"));
    EXPECT_EQ("", propColor.toString(part.get()));
    EXPECT_FALSE(propColor.fromString(part.get(), "Bright red"));
    try {
        propReadOnly.setValue(part.get(), Value(1.0f));
        // Reached only if the write above did not throw, so a missing exception counts as a
        // failure. The catch then checks the message, which separates this refusal from other
        // runtime errors.
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("can't set value", e.what());
    }
    try {
        Value v;
        propWriteOnly.getValue(part.get(), v);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("can't get value", e.what());
    }
}

TEST(PropertyDescriptor, ValuesTextAndChangeNotification) {
    // Outlives the instances, whose last announcements reach it too.
    std::vector<std::string> changed;
    auto top = Creatable<Instance>::createInstance<TreeTop>();
    auto part = Creatable<Instance>::createInstance<TestPart>();
    part->setName("p");
    part->setParent(top.get());
    // Drops what attaching the part may have recorded, so the comparison below covers the property
    // writes alone.
    top->changes.clear();
    InstanceSignals::changed().connect(part.get(),
                                       [&](const PropertyDescriptor* p) { changed.push_back(p->name.toString()); });

    propSize.setValue(part.get(), Value(V3D::Vector3(4, 1.2f, 2)));  // equal: nothing
    EXPECT_EQ(0, part->callbacks);
    // A boxed string is converted to the property's type by parsing it, so the text becomes the
    // vector (1, 2, 3). The value differs from the old one and the callback runs once.
    propSize.setValue(part.get(), Value("1, 2, 3"));
    EXPECT_EQ(V3D::Vector3(1, 2, 3), part->size);
    EXPECT_EQ(1, part->callbacks);
    EXPECT_TRUE(propTransparency.fromString(part.get(), "0.5"));
    // Text that is no number is refused with false and leaves the value at 0.5, whereas a boxed
    // value of an unsuitable type throws. Neither adds an entry to the lists compared below.
    EXPECT_FALSE(propTransparency.fromString(part.get(), "half"));
    EXPECT_EQ("0.5", propTransparency.toString(part.get()));
    EXPECT_THROW(propTransparency.setValue(part.get(), Value(V3D::Vector3())), std::runtime_error);
    EXPECT_EQ(0.5f, part->transparency);
    // Two entries for six attempted writes: the equal size, the bad text and the vector given to a
    // float announce nothing. Listeners on the instance and the tree top hear the same changes in
    // the same order.
    EXPECT_EQ((std::vector<std::string>{"size", "Transparency"}), changed);
    EXPECT_EQ((std::vector<std::string>{"p.size", "p.Transparency"}), top->changes);

    auto other = Creatable<Instance>::createInstance<TestPart>();
    // The first part's size is now (1, 2, 3) while a new part has (4, 1.2, 2). Both surfaces are
    // still Smooth, so that property compares equal.
    EXPECT_FALSE(propSize.equalValues(part.get(), other.get()));
    EXPECT_TRUE(propSurface.equalValues(part.get(), other.get()));
    auto plain = Creatable<Instance>::createInstance<Instance>();
    // The object is a plain Instance, not a TestPart, so the write is refused before it could
    // touch a field that does not exist there.
    EXPECT_THROW(propSize.setValue(plain.get(), Value(V3D::Vector3())), std::bad_cast);
}

TEST(PropertyDescriptor, EnumProperties) {
    auto part = Creatable<Instance>::createInstance<TestPart>();
    Value value;
    propSurface.setValue(part.get(), Value(6));
    propSurface.getValue(part.get(), value);
    // An enum property is boxed as a plain int that carries the enum's value; the index is
    // available only through getIndex.
    EXPECT_EQ(std::string("int"), value.getType().name.toString());
    EXPECT_EQ(6, value.read<int>());
    EXPECT_EQ(5, propSurface.getIndex(part.get()));
    EXPECT_EQ("Hinge", propSurface.toString(part.get()));

    propSurface.setValue(part.get(), Value(5));  // no item: ignored
    EXPECT_EQ(Hinge, part->surface);
    // Valid indices run from 0 to 7 for the eight items, so 8 is refused although it is a valid
    // value. Index 7 is accepted and stores value 8, SteppingMotor.
    EXPECT_FALSE(propSurface.setIndex(part.get(), 8));
    EXPECT_TRUE(propSurface.setIndex(part.get(), 7));
    EXPECT_EQ(SteppingMotor, part->surface);
    EXPECT_FALSE(propSurface.fromString(part.get(), "Nothing"));
    // The legacy name selects the item, and writing it out again gives the current name.
    EXPECT_TRUE(propSurface.fromString(part.get(), "Bumps"));
    EXPECT_EQ("Glue", propSurface.toString(part.get()));

    // Text of a "token" element.
    const struct {
        const char* text;
        bool accepted;
        // The surface expected after the attempt. For a refused token that is the value from
        // before it, Studs, which shows that a refusal changes nothing.
        TestSurface result;
    } tokens[] = {
        {"Weld", true, Weld}, {"", true, Smooth},        {"3", true, Studs},      {"5", false, Studs},
        {"-1", false, Studs}, {"Nothing", false, Studs}, {"Spawn", true, Smooth},
    };
    for (const auto& row : tokens) {
        // The std::string on the right makes this a comparison of text; two bare character
        // pointers would compare addresses.
        if (row.text == std::string("5"))
            part->surface = Studs;
        EXPECT_EQ(row.accepted, propSurface.readToken(part.get(), row.text)) << row.text;
        EXPECT_EQ(row.result, part->surface) << row.text;
        if (!row.accepted)
            part->surface = Studs;
    }
}

TEST(ObjectValue, HoldsAndAnnouncesReferences) {
    // Created by its registered class name, which yields a base pointer. The cast down is
    // unchecked and relies on that name creating an ObjectValue.
    auto value = std::static_pointer_cast<ObjectValue>(Creatable<Instance>::create(&Name::lookup("ObjectValue")));
    ASSERT_TRUE(value);
    EXPECT_EQ("Value", value->getName());
    EXPECT_EQ(nullptr, value->getValue());

    std::vector<Instance*> heard;
    // The class's own "Changed" stands before the inherited one.
    const auto& signals = ObjectValue::classDescriptor().signals;
    // The search stops at the first match, so the order of the list matters: the inherited signal
    // of the same name carries a property, not an instance.
    auto own = std::find_if(signals.begin(), signals.end(),
                            [](const SignalDescriptor* s) { return s->name.toString() == "Changed"; });
    ASSERT_NE(signals.end(), own);
    EXPECT_EQ(&ObjectValue::classDescriptor(), &(*own)->owner);
    // The static cast is valid only for a signal with exactly this argument type, which is why the
    // owner is checked first.
    const auto& changed = static_cast<const TSignalDesc<std::shared_ptr<Instance>>&>(**own);
    changed.connect(value.get(), [&](std::shared_ptr<Instance> i) { heard.push_back(i.get()); });

    // Observes the target without keeping it alive, so the test can tell whether the ObjectValue
    // owns what it refers to.
    std::weak_ptr<Instance> watch;
    {
        auto target = Creatable<Instance>::createInstance<Instance>();
        watch = target;
        // The search gives an iterator over descriptor pointers, so one dereference yields the
        // pointer and the second the descriptor.
        const PropertyDescriptor& property = **value->getDescriptor().properties.findDescriptor("Value");
        property.setValue(value.get(), Value(target));
        // Sets the same target again, which must not be announced: two entries are expected in
        // total, one for the target and one for the null that follows.
        property.setValue(value.get(), Value(target));
        Value read;
        property.getValue(value.get(), read);
        // The reference comes back boxed as a pointer to the common base, so it must be read as
        // that type; the addresses are then compared.
        EXPECT_EQ(target.get(), read.read<std::shared_ptr<DescribedBase>>().get());
    }
    // Both target and read have gone out of scope here, so the ObjectValue holds the last strong
    // reference. Setting null releases it and the target is destroyed.
    EXPECT_FALSE(watch.expired());
    value->setValue(nullptr);
    EXPECT_TRUE(watch.expired());
    ASSERT_EQ(2u, heard.size());
    // The target no longer exists at this point, so the recorded pointer is only compared with
    // null and must not be dereferenced.
    EXPECT_NE(nullptr, heard[0]);
    EXPECT_EQ(nullptr, heard[1]);
}

}  // namespace

// The owned accessors serve callers that found the member in the object's
// own class list: they read, write, refuse and announce as the checked ones,
// and keep the checked cast where the class list does not prove the type.
// The checked accessors take an object described as the member's class or
// one derived from it, and refuse any other object; a member of a class
// without a descriptor of its own is checked by type, not by descriptor.
TEST(PropertyDescriptor, CheckedAccessorsTakeOnlyObjectsOfTheClass) {
    auto part = Creatable<Instance>::createInstance<TestPart>();
    auto plain = Creatable<Instance>::createInstance<PlainPart>();
    auto top = Creatable<Instance>::createInstance<TreeTop>();
    propTransparency.setValue(part.get(), 0.5f);
    EXPECT_EQ(0.5f, part->transparency);
    // PlainPart has no descriptor of its own and is described as TestPart, so TestPart's
    // properties accept it.
    propTransparency.setValue(plain.get(), 0.25f);
    EXPECT_EQ(0.25f, propTransparency.getValue(plain.get()));
    // TreeTop is described as an Instance, which is TestPart's base and not derived from it, so
    // both directions are refused.
    EXPECT_THROW(propTransparency.setValue(top.get(), 1.0f), std::bad_cast);
    EXPECT_THROW(propTransparency.getValue(top.get()), std::bad_cast);
    // The part passes as a TestPart by descriptor, but its C++ type is not PlainPart, so the cast
    // has to refuse it.
    EXPECT_THROW(propExtra.setValue(part.get(), 1.0f), std::bad_cast);
    propExtra.setValue(plain.get(), 3.0f);
    EXPECT_EQ(3.0f, plain->extra);
}

TEST(PropertyDescriptor, OwnedAccessors) {
    // The call stands inside decltype and is never evaluated, so the null pointer serves only to
    // select an overload and the answer is known at compile time.
    static_assert(decltype(Accessors::ownsDescriptor<TestPart>(static_cast<TestPart*>(nullptr)))::value,
                  "TestPart declares its own descriptor");
    static_assert(!decltype(Accessors::ownsDescriptor<PlainPart>(static_cast<PlainPart*>(nullptr)))::value,
                  "PlainPart uses TestPart's descriptor");
    auto top = Creatable<Instance>::createInstance<TreeTop>();
    auto part = Creatable<Instance>::createInstance<TestPart>();
    part->setName("p");
    part->setParent(top.get());
    top->changes.clear();

    propTransparency.setOwnedValue(part.get(), 0.25f);
    propTransparency.setOwnedValue(part.get(), 0.25f);  // equal: nothing
    EXPECT_EQ(0.25f, propTransparency.getOwnedValue(part.get()));
    propSize.setOwnedValue(part.get(), V3D::Vector3(1, 2, 3));
    EXPECT_EQ(V3D::Vector3(1, 2, 3), propSize.getOwnedValue(part.get()));
    EXPECT_EQ(1, part->callbacks);
    // Transparency appears once despite two writes, and size follows it, so owned writes compare,
    // store and announce just as the checked ones do.
    EXPECT_EQ((std::vector<std::string>{"p.Transparency", "p.size"}), top->changes);
    EXPECT_EQ(0.25f, propReadOnly.getOwnedValue(part.get()));
    propWriteOnly.setOwnedValue(part.get(), 0.75f);
    EXPECT_EQ(0.75f, part->transparency);
    try {
        propReadOnly.setOwnedValue(part.get(), 1.0f);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("can't set value", e.what());
    }
    try {
        propWriteOnly.getOwnedValue(part.get());
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("can't get value", e.what());
    }

    // Proves that propExtra is in TestPart's list. Without this the exceptions below could not
    // show that list membership alone is not enough.
    ASSERT_NE(TestPart::classDescriptor().properties.findDescriptor("ReflTestExtra"),
              TestPart::classDescriptor().properties.end());
    EXPECT_THROW(propExtra.getOwnedValue(part.get()), std::bad_cast);
    EXPECT_THROW(propExtra.setOwnedValue(part.get(), 1.0f), std::bad_cast);
    auto plain = Creatable<Instance>::createInstance<PlainPart>();
    propExtra.setOwnedValue(plain.get(), 8.0f);
    EXPECT_EQ(8.0f, propExtra.getOwnedValue(plain.get()));
}

namespace {

extern const char sKindHolder[] = "ReflTestKindHolder";

// One property of each value type that typed properties exist for.
class KindHolder : public DescribedNonCreatable<KindHolder, Instance, sKindHolder> {
public:
    bool b = false;
    int i = 0;
    float f = 0;
    double d = 0;
    std::string s;
    V3D::Vector3 v;
    V3D::Vector2int16 v16;
    V3D::Color3 c;
    V3D::CoordinateFrame frame;
    BrickColor brick;
    ContentId content;
    MeshId mesh;
    TextureId texture;
    Soundscape::SoundId sound;
    TestSurface surface = Smooth;
    // A raw pointer that owns nothing; it exists so that a property of reference type can be
    // declared.
    Instance* target = nullptr;
};

}  // namespace

// The kind is fixed at declaration from the value type (enum and reference
// properties from their descriptor classes); a descriptor of a type of its
// own has the kind Other.
TEST(PropertyDescriptor, EveryPropertyHasTheKindOfItsValueType) {
    // Static because the local struct below uses it, and a local class cannot use automatic
    // variables of its function. It also has to outlast the test, as the descriptor built on it is
    // kept for the run.
    static const Type customType("ReflTestCustom", nullptr);
    // Derives straight from PropertyDescriptor, bypassing the typed templates that would fix a
    // kind. The overrides do just enough to make the struct instantiable; the checks below never
    // read or write through it.
    struct Custom : PropertyDescriptor {
        Custom() : PropertyDescriptor(KindHolder::classDescriptor(), customType, "Custom", "Data", 0) {}
        bool isReadOnly() const override { return true; }
        bool isWriteOnly() const override { return false; }
        bool equalValues(const DescribedBase*, const DescribedBase*) const override { return true; }
        void getValue(const DescribedBase*, Value&) const override {}
        void setValue(DescribedBase*, const Value&) const override {}
        bool hasStringValue() const override { return false; }
        std::string toString(const DescribedBase*) const override { return std::string(); }
        bool fromString(DescribedBase*, const std::string&) const override { return false; }
        void writeValue(const DescribedBase*, XmlElement&) const override {}
        void readValue(DescribedBase*, XmlElement&, IReferenceBinder&) const override {}
    };
    const struct {
        const PropertyDescriptor& property;
        ValueKind kind;
    } cases[] = {
        {property("Bool", "Data", &KindHolder::b, 5), ValueKind::Bool},
        {property("Int", "Data", &KindHolder::i, 5), ValueKind::Int},
        {property("Float", "Data", &KindHolder::f, 5), ValueKind::Float},
        {property("Double", "Data", &KindHolder::d, 5), ValueKind::Double},
        {property("String", "Data", &KindHolder::s, 5), ValueKind::String},
        {property("Vector3", "Data", &KindHolder::v, 5), ValueKind::Vector3},
        {property("Vector2int16", "Data", &KindHolder::v16, 5), ValueKind::Vector2int16},
        {property("Color3", "Data", &KindHolder::c, 5), ValueKind::Color3},
        {property("CFrame", "Data", &KindHolder::frame, 5), ValueKind::CoordinateFrame},
        {property("BrickColor", "Data", &KindHolder::brick, 5), ValueKind::BrickColor},
        {property("Content", "Data", &KindHolder::content, 5), ValueKind::Content},
        {property("Mesh", "Data", &KindHolder::mesh, 5), ValueKind::MeshContent},
        {property("Texture", "Data", &KindHolder::texture, 5), ValueKind::TextureContent},
        {property("Sound", "Data", &KindHolder::sound, 5), ValueKind::SoundContent},
        {property<KindHolder>(
             "Surface", "Data", [](const KindHolder* h) { return h->surface; },
             [](KindHolder* h, TestSurface v) { h->surface = v; }, 5),
         ValueKind::Enum},
        {property<KindHolder>(
             "Target", "Data", [](const KindHolder* h) { return h->target; },
             [](KindHolder* h, Instance* v) { h->target = v; }, 5),
         ValueKind::Reference},
        {keepForRun(new Custom), ValueKind::Other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.property.getKind(), c.kind) << c.property.name.toString();
        // Declaring a property is enough to make it a member of the class, and this holds for the
        // handwritten descriptor as well.
        EXPECT_TRUE(c.property.isMemberOf(KindHolder::classDescriptor())) << c.property.name.toString();
    }
    // The four content flavours share the reflected type, and no other
    // kind is content.
    for (const auto& c : cases)
        EXPECT_EQ(isContent(c.property.getKind()), &c.property.getType() == &Type::content())
            << c.property.name.toString();
}
