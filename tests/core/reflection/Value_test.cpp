/*
 * Checks Value, which holds a value together with its Type, and the conversions between types:
 * read leaves the Value as it was, get converts it in place, and a conversion that does not exist
 * throws with a message naming what failed. The tests go from plain numbers and texts to object
 * references, tables and content addresses. The last part binds properties to the members of a
 * small test class and passes Values and texts through them, showing that four address types share
 * a single reflected type.
 */
#include "core/BrickColor.h"
#include "core/Instance.h"
#include "core/reflection/Value.h"

#include "V3D/Color3.h"
#include "V3D/CoordinateFrame.h"
#include "V3D/Vector3.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace VNT;
using namespace VNT::Reflection;

namespace {

// Turns the outcome into a string so that tests compare the exact message; a read that wrongly
// succeeds shows up as the text "no error". Exceptions not derived from std::runtime_error pass
// through and fail the test.
std::string castError(const std::function<void()>& read) {
    try {
        read();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no error";
}

TEST(Value, TypeNamesAndTags) {
    // The name and the tag are separate and mostly equal. They part for BrickColor, tagged int,
    // and for RefType, which is named Object but tagged Ref.
    const struct {
        const Type& type;
        const char* name;
        const char* tag;
    } rows[] = {
        {Type::singleton<void>(), "void", "void"},
        {Type::singleton<std::shared_ptr<DescribedBase>>(), "Object", "Object"},
        {Type::singleton<std::shared_ptr<Instance>>(), "Instance", "Instance"},
        {Type::singleton<std::shared_ptr<const Instances>>(), "Objects", "Objects"},
        {Type::singleton<int>(), "int", "int"},
        {Type::singleton<bool>(), "bool", "bool"},
        {Type::singleton<float>(), "float", "float"},
        {Type::singleton<double>(), "double", "double"},
        {Type::singleton<std::string>(), "string", "string"},
        {Type::content(), "Content", "Content"},
        {Type::singleton<V3D::Vector3>(), "Vector3", "Vector3"},
        {Type::singleton<V3D::Vector2int16>(), "Vector2int16", "Vector2int16"},
        {Type::singleton<V3D::Color3>(), "Color3", "Color3"},
        {Type::singleton<V3D::CoordinateFrame>(), "CoordinateFrame", "CoordinateFrame"},
        {Type::singleton<BrickColor>(), "BrickColor", "int"},
        {Type::singleton<ValueArray>(), "Table", "Table"},
        {Type::singleton<Tuple>(), "Tuple", "Tuple"},
        {Type::singleton<const PropertyDescriptor*>(), "Property", "Property"},
        {RefType::singleton(), "Object", "Ref"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.name, row.type.name.toString());
        EXPECT_EQ(row.tag, row.type.tag.toString()) << row.name;
    }
    // Both are named Object, so the name does not identify a type. Its address does, and the
    // content tests below compare types that way.
    EXPECT_NE(&RefType::singleton(), &Type::singleton<std::shared_ptr<DescribedBase>>());
    EXPECT_TRUE(Value().isVoid());
}

TEST(Value, NumericConversions) {
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Truncation
    // would make 3 of 3.5, and rounding away from zero would make 3 of 2.5.
    const struct {
        Value value;
        int asInt;
    } ints[] = {
        {Value(2.5f), 2}, {Value(3.5f), 4}, {Value(-2.5f), -2}, {Value(2.5), 2}, {Value(true), 1}, {Value(7), 7},
    };
    for (const auto& row : ints)
        EXPECT_EQ(row.asInt, row.value.read<int>()) << row.value.getType().name.toString();

    // Whatever is not zero is true. -0.001 shows that the number is tested directly, since going
    // through int would round it to 0 and give false.
    const struct {
        Value value;
        bool asBool;
    } bools[] = {{Value(0.0), false}, {Value(-0.001), true}, {Value(0), false}, {Value(3), true}, {Value(0.0f), false}};
    for (const auto& row : bools)
        EXPECT_EQ(row.asBool, row.value.read<bool>()) << row.value.getType().name.toString();

    EXPECT_EQ(3.0f, Value(3).read<float>());
    EXPECT_EQ(1.0f, Value(true).read<float>());
    EXPECT_EQ(0.25, Value(0.25f).read<double>());
    EXPECT_EQ(5.0, Value(5).read<double>());
}

TEST(Value, TextReadsConvertInPlace) {
    Value text("12");
    // get replaces the held string by the int it converts to, so the type changes with it.
    EXPECT_EQ(12, text.get<int>());
    EXPECT_EQ(std::string("int"), text.getType().name.toString());

    Value bad("12ab");
    // The conversion fails before anything is replaced, so the Value still holds its string
    // afterwards.
    EXPECT_EQ("Unable to cast string to int", castError([&] { bad.get<int>(); }));
    EXPECT_EQ(std::string("string"), bad.getType().name.toString());

    // read works on a copy.
    const Value constant("1.5, 2, 3");
    EXPECT_EQ(V3D::Vector3(1.5f, 2, 3), constant.read<V3D::Vector3>());
    EXPECT_EQ(std::string("string"), constant.getType().name.toString());

    // The twelve numbers are in the layout a frame is written in, yet the cast fails, because the
    // string converter refuses every frame text the tests give it.
    EXPECT_EQ("Unable to cast string to CoordinateFrame",
              castError([] { Value("1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1").get<V3D::CoordinateFrame>(); }));
    EXPECT_EQ("Unable to cast int to Vector3", castError([] { Value(1).read<V3D::Vector3>(); }));
    EXPECT_EQ("Unable to cast void to bool", castError([] { Value().read<bool>(); }));
}

TEST(Value, ConversionsToString) {
    const struct {
        Value value;
        const char* text;
    } rows[] = {
        {Value(true), "true"},
        {Value(-3), "-3"},
        {Value(0.5f), "0.5"},
        {Value(0.5), "0.5"},
        {Value(V3D::Vector3(1, 2, 3)), "1, 2, 3"},
        {Value("x"), "x"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.text, row.value.read<std::string>());
    // A Color3 does have a text form in StringConverter, but Value does not offer it; neither does
    // it turn an empty Value into a string.
    EXPECT_EQ("Unable to cast value to std::string",
              castError([] { Value(V3D::Color3(1, 0, 0)).read<std::string>(); }));
    EXPECT_EQ("Unable to cast value to std::string", castError([] { Value().read<std::string>(); }));
}

// The name is passed as a template argument, which a string literal cannot be, so it needs an
// array of its own.
extern const char sPlain[] = "ReflTestPlain";
// A described class that is not an Instance, for the cases where an object reference exists but
// must not convert.
class Plain : public Described<Plain, sPlain> {};

TEST(Value, ReferenceConversions) {
    // An empty Value reads as a null reference of either kind, whereas reading it as a bool or a
    // string throws.
    EXPECT_EQ(nullptr, Value().read<std::shared_ptr<Instance>>());
    EXPECT_EQ(nullptr, Value().read<std::shared_ptr<DescribedBase>>());

    auto instance = Creatable<Instance>::createInstance<Instance>();
    Value asInstance(instance);
    // The reference converts both ways and stays on the same object: up to DescribedBase here, and
    // back down to Instance below. A null reference passes through as null.
    EXPECT_EQ(instance.get(), asInstance.read<std::shared_ptr<DescribedBase>>().get());
    Value asObject{std::shared_ptr<DescribedBase>(instance)};
    EXPECT_EQ(instance, asObject.read<std::shared_ptr<Instance>>());
    EXPECT_EQ(nullptr, Value(std::shared_ptr<DescribedBase>()).read<std::shared_ptr<Instance>>());

    Value plain{std::shared_ptr<DescribedBase>(std::make_shared<Plain>())};
    // An object of the wrong class throws; it does not quietly come back as null, which would look
    // like an empty reference.
    EXPECT_EQ("Unable to cast value to Object", castError([&] { plain.read<std::shared_ptr<Instance>>(); }));
    EXPECT_EQ("Unable to cast value to Object", castError([] { Value(3).read<std::shared_ptr<DescribedBase>>(); }));

    EXPECT_EQ("Unable to cast value to Objects", castError([] { Value(3).getInstances(); }));
    auto list = std::make_shared<const Instances>(Instances{instance});
    // Compares the shared pointers, not the contents, so the very list that was put in has to come
    // out.
    EXPECT_EQ(list, Value(list).getInstances());
}

// A table of instances (as scripts pass lists) reads as an instance list
// in order; a table holding anything else does not.
TEST(Value, TablesOfInstancesReadAsInstanceLists) {
    typedef std::shared_ptr<const Instances> List;
    auto a = Creatable<Instance>::createInstance<Instance>();
    auto b = Creatable<Instance>::createInstance<Instance>();
    // The same kind of object as b, but held under the general object type. It has to count as an
    // instance by what it is, not by the type it was stored under.
    const Value asObject{std::shared_ptr<DescribedBase>(b)};
    const Value plain{std::shared_ptr<DescribedBase>(std::make_shared<Plain>())};
    // In failing rows the expected list is unused. A single bad entry refuses the whole table, and
    // null is stricter here than alone: a null object reads as a null Instance by itself but is an
    // error as an entry.
    const struct {
        const char* name;
        ValueArray table;
        Instances expected;
        bool fails;
    } cases[] = {
        {"instances in order", {Value(b), Value(a)}, {b, a}, false},
        {"objects that are instances", {Value(a), asObject}, {a, b}, false},
        {"empty", {}, {}, false},
        {"a number among them", {Value(a), Value(3)}, {}, true},
        {"a nested table", {Value(a), Value(ValueArray())}, {}, true},
        {"an empty entry", {Value(a), Value()}, {}, true},
        {"an object that is no instance", {plain}, {}, true},
        {"a null object", {Value(std::shared_ptr<DescribedBase>())}, {}, true},
    };
    for (const auto& c : cases) {
        const Value table(c.table);
        if (c.fails) {
            EXPECT_EQ("Unable to cast Table to Objects", castError([&] { table.read<List>(); })) << c.name;
            continue;
        }
        const List list = table.read<List>();
        ASSERT_NE(list, nullptr) << c.name;
        // The elements are shared pointers, so this checks for the same objects in the same order,
        // not for equal copies.
        EXPECT_EQ(*list, c.expected) << c.name;
    }
}

}  // namespace

#include "core/content/ContentId.h"
#include "core/DescribedCreatable.h"
#include "core/Name.h"
#include "core/reflection/PropertyDescriptor.h"

namespace {

extern const char sAddressHolder[] = "ValueTestAddressHolder";

// Has one member of each address type, so the properties below can be run through the same steps.
class AddressHolder : public DescribedNonCreatable<AddressHolder, Instance, sAddressHolder> {
public:
    ContentId content;
    MeshId mesh;
    TextureId texture;
    Soundscape::SoundId sound;
};

// Each property is tied to its member by a member pointer and holds no object itself, so the calls
// below pass the holder along. Being at namespace scope, all four exist before the tests use them.
BoundProp<AddressHolder, ContentId> propContent("Content", "Data", &AddressHolder::content, 5);
BoundProp<AddressHolder, MeshId> propMesh("MeshId", "Data", &AddressHolder::mesh, 5);
BoundProp<AddressHolder, TextureId> propTexture("Texture", "Data", &AddressHolder::texture, 5);
BoundProp<AddressHolder, Soundscape::SoundId> propSound("SoundId", "Data", &AddressHolder::sound, 5);

TEST(Value, ContentAddresses) {
    // A text becomes an address with no mime type, in place.
    Value text("vntasset://a.png");
    // The reference points into text itself, so it is valid only as long as text lives and keeps
    // this value.
    ContentId& id = text.get<ContentId>();
    EXPECT_EQ("vntasset://a.png", id.toString());
    EXPECT_TRUE(id.getMimeType().isNull());
    EXPECT_EQ(&Type::content(), &text.getType());
    EXPECT_EQ(&Type::content(), &Value(ContentId("x")).getType());
    EXPECT_EQ("Unable to cast int to Content", castError([] { Value(3).read<ContentId>(); }));
    // The conversion goes one way: a string becomes an address, but an address does not read as a
    // string. The property test below gets its text from the descriptor's toString instead.
    EXPECT_EQ("Unable to cast value to std::string", castError([] { Value(ContentId("x")).read<std::string>(); }));
}

TEST(PropertyDescriptor, ContentAddressKinds) {
    auto holder = Creatable<Instance>::createInstance<AddressHolder>();
    // Working through the base class shows that callers need not know which of the four address
    // types a property has.
    const PropertyDescriptor* properties[] = {&propContent, &propMesh, &propTexture, &propSound};
    for (const PropertyDescriptor* p : properties) {
        EXPECT_EQ(&Type::content(), &p->type) << p->name.toString();
        EXPECT_TRUE(p->hasStringValue()) << p->name.toString();
        // The Value holds a plain string here, so the property has to convert it to its own
        // address type on the way in.
        p->setValue(holder.get(), Value("http://example.com/x"));
        EXPECT_EQ("http://example.com/x", p->toString(holder.get())) << p->name.toString();
        EXPECT_TRUE(p->fromString(holder.get(), "vntasset://y.mesh")) << p->name.toString();
        Value value;
        p->getValue(holder.get(), value);
        EXPECT_EQ(&Type::content(), &value.getType()) << p->name.toString();
        // ASSERT, because the next line follows the pointer, and tryGet yields null when the held
        // type is another.
        ASSERT_TRUE(value.tryGet<ContentId>()) << p->name.toString();
        EXPECT_EQ("vntasset://y.mesh", value.tryGet<ContentId>()->toString());
        // The mime type has to survive the way into the member and back, even where the member is
        // a MeshId, TextureId or SoundId and not a plain ContentId.
        p->setValue(holder.get(), Value(ContentId("abc", Name::declare("image/png"))));
        p->getValue(holder.get(), value);
        EXPECT_EQ("image/png", value.tryGet<ContentId>()->getMimeType().toString());
    }
    // Reads the members directly, which proves that the last setValue in the loop reached the
    // object's own fields.
    EXPECT_EQ("abc", holder->mesh.toString());
    EXPECT_EQ("abc", holder->sound.toString());
}

}  // namespace
