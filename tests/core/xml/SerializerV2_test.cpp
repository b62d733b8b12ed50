/*
 * Tests saving, loading and cloning of instance trees as XML, with small classes registered here
 * in place of the real ones. Helpers write instances to text through an element tree or straight
 * to a writer, and read text back through a parsed tree or a stream; most tests compare these
 * paths with each other, with a fixture file or with expected fields. References are written as
 * referent texts and are resolved only after the whole document is read. Later tests build
 * compound files byte by byte and check that a failed load leaves no content behind.
 */
#include "core/content/ContentId.h"
#include "core/content/IContentProvider.h"
#include "core/DescribedCreatable.h"
#include "core/IDataState.h"
#include "core/Instance.h"
#include "core/ObjectValue.h"
#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/Service.h"
#include "core/ServiceProvider.h"
#include "core/settings/DebugSettings.h"
#include "core/StandardOut.h"
#include "core/xml/Base64.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlParser.h"
#include "core/xml/TextXmlWriter.h"
#include "core/xml/TextXmlWriterWithEmbeddedContent.h"
#include "core/xml/XmlElement.h"

#include "V3D/Log.h"

#include "core/xml/MemoryContent.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace VNT {
namespace {
// Ball is zero and TestPart starts as Block, so a shape read as zero can be told from a shape that
// was not read at all.
enum TestShape { Ball = 0, Block = 1, Cylinder = 2 };
}  // namespace

namespace Reflection {
// The names given here are the texts of token elements. The specialisation has to come before the
// first use of EnumDesc<TestShape>, here the Shape property below, or the program is ill-formed.
template <>
EnumDesc<TestShape>::EnumDesc() : EnumDescriptor("TestShape", typeid(TestShape)) {
    addPair(Ball, "Ball");
    addPair(Block, "Block");
    addPair(Cylinder, "Cylinder");
}
}  // namespace Reflection

namespace {

// Small classes standing in for the world's models and parts, with one
// property of every kind that documents carry.
extern const char sTestModel[] = "Model";
// The class name a document uses in its class attribute. A string literal cannot be a template
// argument, so each name is an array with linkage that the class template can take.
extern const char sTestPart[] = "Part";
extern const char sTestService[] = "TestService";
extern const char sTestDataModel[] = "TestDataModel";

// Holds its primary part weakly, so the reference neither keeps the part alive nor forms an
// ownership cycle with a child. The getter gives null once the part is gone.
class TestModel : public DescribedCreatable<TestModel, Instance, sTestModel> {
public:
    Instance* getPrimaryPart() const { return primaryPart.lock().get(); }
    void setPrimaryPart(Instance* part) { primaryPart = shared_from(part); }

private:
    std::weak_ptr<Instance> primaryPart;
};

// Plain public fields serve the bound properties, while Shape and Target go through methods. The
// starting values matter to the tests: a value that cannot be read must leave them as they are, so
// most of them differ from zero.
class TestPart : public DescribedCreatable<TestPart, Instance, sTestPart> {
public:
    Instance* getTarget() const { return target.lock().get(); }
    void setTarget(Instance* value) {
        target = shared_from(value);
        // Counts null assignments too, which tells a reference that was assigned as no instance
        // from one that was never assigned.
        ++targetAssignments;
    }
    TestShape getShape() const { return shape; }
    void setShape(TestShape value) { shape = value; }

    bool anchored = false;
    BrickColor brickColor;
    V3D::CoordinateFrame cframe;
    V3D::Color3 color = V3D::Color3(0.5f, 0.5f, 0.5f);
    double density = 1;
    float friction = 0.5f;
    std::string label;
    V3D::Vector2int16 offset;
    TextureId texture;
    V3D::Vector3 size = V3D::Vector3(4, 1.2f, 2);
    // Bound to a property that is shown but not written, so it must come back from a document with
    // its starting value.
    V3D::Vector3 shownSize;
    TestShape shape = Block;
    std::weak_ptr<Instance> target;
    int targetAssignments = 0;
};

class TestService : public DescribedCreatable<TestService, Instance, sTestService>, public Service {
public:
    int count = 0;
};

// The root that whole documents are loaded into. It starts out dirty, so a test can see that a
// successful load clears the flag and a failed one leaves it set.
class TestDataModel : public DescribedNonCreatable<TestDataModel, ServiceProvider, sTestDataModel>, public IDataState {
public:
    void setDirty(bool value) override { dirty = value; }
    bool isDirty() const override { return dirty; }
    bool dirty = true;
};

using namespace Reflection;

// Objects at namespace scope, so they are built before the tests run; nothing else here refers to
// them by name.
const TestModel::Creator testModelCreator;
const TestPart::Creator testPartCreator;
const TestService::Creator testServiceCreator;

// The flags for an ordinary property. STREAMING is the one that decides writing: size has it alone
// and is written, Size has only PUBLIC and is not.
const int saved = PropertyDescriptor::PUBLIC | PropertyDescriptor::STREAMING;

RefPropDescriptor<TestModel, Instance> propPrimaryPart("PrimaryPart", "Data", &TestModel::getPrimaryPart,
                                                       &TestModel::setPrimaryPart, saved);
BoundProp<TestPart, bool> propAnchored("Anchored", "Behavior", &TestPart::anchored, saved);
BoundProp<TestPart, BrickColor> propBrickColor("BrickColor", "Appearance", &TestPart::brickColor, saved);
BoundProp<TestPart, V3D::CoordinateFrame> propCFrame("CFrame", "Data", &TestPart::cframe, saved);
BoundProp<TestPart, V3D::Color3> propColor("Color", "Appearance", &TestPart::color, saved);
BoundProp<TestPart, double> propDensity("Density", "Part", &TestPart::density, saved);
BoundProp<TestPart, float> propFriction("Friction", "Part", &TestPart::friction, saved);
BoundProp<TestPart, std::string> propLabel("Label", "Data", &TestPart::label, saved);
BoundProp<TestPart, V3D::Vector2int16> propOffset("Offset", "Data", &TestPart::offset, saved);
EnumPropDescriptor<TestPart, TestShape> propShape("Shape", "Part", &TestPart::getShape, &TestPart::setShape, saved);
RefPropDescriptor<TestPart, Instance> propTarget("Target", "Data", &TestPart::getTarget, &TestPart::setTarget, saved);
BoundProp<TestPart, TextureId> propTexture("Texture", "Appearance", &TestPart::texture, saved);
// Written to files but not shown, and shown but not written.
BoundProp<TestPart, V3D::Vector3> propSize("size", "Part", &TestPart::size, PropertyDescriptor::STREAMING);
// The name differs from the one above only in the case of its first letter. Property names must
// therefore be matched with case, or a size element could fill the wrong field.
BoundProp<TestPart, V3D::Vector3> propShownSize("Size", "Part", &TestPart::shownSize, PropertyDescriptor::PUBLIC);
// The null setter makes the property read-only, although its flags ask for saving. It is left out
// of documents unless its element is forced, and a document that supplies it fails to load.
PropDescriptor<TestPart, int> propReadOnly(
    "Volume", "Part", [](const TestPart*) { return 8; }, nullptr, saved);
BoundProp<TestService, int> propCount("Count", "Data", &TestService::count, saved);

// The whole fixture file as bytes. Binary mode keeps line ends as they are stored, since the tests
// compare byte for byte. A file that cannot be opened gives an empty string, which then shows up
// as a failed comparison.
std::string fixture(const char* name) {
    std::ifstream in(std::string(VANTOR_FIXTURES) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Goes through createInstance so that the object is owned by a shared pointer from the start, and
// gives it the name that will stand in the document.
template <class T>
std::shared_ptr<T> make(const char* name) {
    auto instance = Creatable<Instance>::createInstance<T>();
    instance->setName(name);
    return instance;
}

// Saves by way of an element tree. An instance that is not to be saved gives no element and is
// passed over, so the null is never added to the root.
std::string writeDocument(const std::vector<std::shared_ptr<Instance>>& instances) {
    std::unique_ptr<XmlElement> root = SerializerV2::newRootElement();
    for (const auto& instance : instances)
        if (auto element = instance->writeXml())
            root->addChild(std::move(element));
    std::ostringstream out;
    TextXmlWriter writer(out);
    writer.serialize(*root);
    return out.str();
}

// The stream and the parser both end with this function, while the tree is handed to the caller;
// the parser reads from the stream's buffer, so the stream has to be declared first.
std::unique_ptr<XmlElement> parse(const std::string& text) {
    std::istringstream in(text);
    TextXmlParser parser(in.rdbuf());
    return parser.parse();
}

// Loads by way of the parsed tree. The tree is destroyed on return, so the instances must not
// depend on it.
Instances loadInstances(const std::string& text) {
    auto root = parse(text);
    Instances instances;
    SerializerV2::loadInstances(*root, instances);
    return instances;
}

// A model holding one part, as the studio would save it.
struct ModelWithPart {
    // Shared pointers held beside the tree, so a test can reach each object directly and still
    // compare its address after the model has been saved or copied.
    std::shared_ptr<TestModel> model = make<TestModel>("Model");
    std::shared_ptr<TestPart> part = make<TestPart>("Part");
    std::shared_ptr<ObjectValue> scratch = make<ObjectValue>("Scratch");

    ModelWithPart() {
        part->anchored = true;
        part->cframe = V3D::CoordinateFrame(V3D::Vector3(0, 0.6f, 0));
        // Colours are saved with one byte for each channel, so this 0.5 does not survive exactly:
        // it becomes byte 128 and reads back as 128 / 255, about 0.502.
        part->color = V3D::Color3(1, 0.5f, 0);
        part->density = 0.1;
        part->friction = 0.3f;
        // Holds the characters that have to be escaped in XML and a letter of two bytes in UTF-8,
        // so escaping and byte handling both show in the fixture.
        part->label = "a<b & \"c\"' \xC3\xA9";
        part->offset = V3D::Vector2int16(-3, 7);
        part->shape = Cylinder;
        part->texture = TextureId(ContentId("vntasset://textures/studs.png"));
        // Set to something other than the default so that its absence from the saved document can
        // be noticed after loading.
        part->shownSize = V3D::Vector3(9, 9, 9);
        // Together with the primary part set below this makes references in both directions: the
        // model names a part whose item comes later, and the part names the model that encloses
        // it.
        part->setTarget(model.get());
        part->setParent(model.get());
        // Not archivable: written as a reference only.
        scratch->setArchivable(false);
        scratch->setValue(model.get());
        scratch->setParent(part.get());
        model->setPrimaryPart(part.get());
    }
    // The value object holds its model strongly: the cycle is broken here.
    ~ModelWithPart() { scratch->setValue(nullptr); }
};

TEST(SerializerV2, WritesAModelWithAPartByteForByte) {
    ModelWithPart m;
    // This pins the format itself: indentation, property order, number texts and referent
    // numbering all have to stay as they are in the fixture.
    EXPECT_EQ(fixture("model_with_part.vntm"), writeDocument({m.model}));
}

// Saves without building an element tree first. With a provider given, the writer that embeds
// content is used; without one, the plain writer.
std::string writeStraight(const Instances& instances, IContentProvider* embedding = nullptr) {
    std::ostringstream out;
    if (embedding) {
        TextXmlWriterWithEmbeddedContent writer(*embedding, out);
        SerializerV2::writeInstances(instances, writer);
    } else {
        TextXmlWriter writer(out);
        SerializerV2::writeInstances(instances, writer);
    }
    return out.str();
}

// The same job by way of element trees, with the same choice of writer. Its output is the
// yardstick for writeStraight, so the two functions must treat their arguments alike, including
// instances that give no element.
std::string writeTrees(const Instances& instances, IContentProvider* embedding = nullptr) {
    std::unique_ptr<XmlElement> root = SerializerV2::newRootElement();
    for (const auto& instance : instances)
        if (auto element = instance->writeXml())
            root->addChild(std::move(element));
    std::ostringstream out;
    if (embedding)
        TextXmlWriterWithEmbeddedContent(*embedding, out).serialize(*root);
    else
        TextXmlWriter(out).serialize(*root);
    return out.str();
}

TEST(SerializerV2, WritingStraightGivesTheBytesOfTheTrees) {
    ModelWithPart m;
    EXPECT_EQ(fixture("model_with_part.vntm"), writeStraight({m.model}));

    // A nested model of parts with the texts that need care: entities,
    // bytes outside ASCII, text that looks like markup or a CDATA section,
    // a zero byte (the text ends there), non-finite and extreme numbers.
    auto inner = make<TestModel>("Inner <model> & 'more'");
    auto odd = make<TestPart>("Odd");
    const float inf = std::numeric_limits<float>::infinity();
    // A tiny number, a negative zero and a number with more digits than a float holds, to catch
    // any difference in how the two ways print numbers.
    odd->cframe = V3D::CoordinateFrame(V3D::Vector3(1e-5f, -0.0f, 123456.789f));
    odd->cframe.rotation[0][0] = std::numeric_limits<float>::quiet_NaN();
    odd->cframe.rotation[0][1] = inf;
    odd->cframe.rotation[0][2] = -inf;
    // The kind of near-zero that a rotation by a right angle leaves in a float matrix, and below
    // it a value that needs all of its digits.
    odd->cframe.rotation[1][0] = -8.74227766e-08f;
    odd->cframe.rotation[2][2] = 999999936.0f;
    odd->color = V3D::Color3(2, -1, 0.5f);
    odd->density = 1.0 / 3.0;
    // The smallest positive float, which a printing routine could easily round to zero.
    odd->friction = std::numeric_limits<float>::denorm_min();
    // The zero byte is appended as a single character because a string built from a literal would
    // end at the zero and drop the rest. What follows it must not appear in the saved text.
    odd->label = std::string("<![CDATA[ if a < b and c > d then ]]> &amp; \x01\x7f\xff\ttab\nline\rcr") + '\0' +
                 "after the zero";
    // The two ends of the 16-bit range.
    odd->offset = V3D::Vector2int16(-32768, 32767);
    odd->shape = Ball;
    // Content of the local cache, which the embedding writer writes whole.
    odd->texture = TextureId(ContentId("0123456789abcdef0123456789abcdef"));
    odd->size = V3D::Vector3(1e20f, -2.5f, 0.333333343f);
    // References into the document, to itself and to an instance outside.
    auto outside = make<TestPart>("Outside");
    // Whether this target is part of the document depends on the list being written: it stands in
    // the third world below but not in the fourth.
    odd->setTarget(outside.get());
    auto self = make<TestPart>("Self");
    self->setTarget(self.get());
    inner->setPrimaryPart(odd.get());
    odd->setParent(inner.get());
    self->setParent(inner.get());
    // The inner model now hangs below the fixture's model, so it is written both as a nested item
    // and, in the last world, as the root of a document although it has a parent.
    inner->setParent(m.model.get());
    // An instance that is not archivable stands in the list itself.
    auto hidden = make<TestPart>("Hidden");
    // The list itself names an instance that must not be saved, so both ways have to pass it over
    // without leaving a gap or an empty element.
    hidden->setArchivable(false);
    auto service = make<TestService>("Service");
    service->count = -7;

    MemoryContent store;
    // The length is given because the bytes include a zero, at which the string would otherwise
    // end. Six bytes make eight characters of base64, the ones looked for at the end of this test.
    store.contents["0123456789abcdef0123456789abcdef"] = std::string("\x89PNG\0\x01", 6);
    // From nothing at all to a mixed list. The empty world leaves only the root element, whose
    // opening and closing must agree as well.
    const std::vector<Instances> worlds = {{}, {m.model}, {m.model, hidden, service, outside}, {inner}};
    for (std::size_t i = 0; i < worlds.size(); ++i) {
        EXPECT_EQ(writeTrees(worlds[i]), writeStraight(worlds[i])) << "world " << i;
        // Both runs read from the same store, so they find the same bytes under the texture's
        // address.
        EXPECT_EQ(writeTrees(worlds[i], &store), writeStraight(worlds[i], &store)) << "world " << i << " embedded";
    }
    // The odd texts are there.
    const std::string text = writeStraight(worlds[2]);
    // The closing angle bracket in the search text matters: it shows that the label ends right at
    // the zero byte. Control characters and bytes above ASCII become numeric entities, while tab,
    // line feed and carriage return stay as they are.
    EXPECT_NE(text.find("&lt;![CDATA[ if a &lt; b and c &gt; d then ]]&gt; &amp;amp; &#1;&#127;&#255;\ttab\nline\rcr<"),
              std::string::npos);
    EXPECT_NE(text.find("<R00>NAN</R00>"), std::string::npos);
    EXPECT_NE(text.find("<External>VNT"), std::string::npos);
    // Searched in the second world, where the odd part is nested two models deep, so embedding
    // reaches content below the top level.
    EXPECT_NE(writeStraight(worlds[1], &store).find("<binary>iVBORwAB</binary>"), std::string::npos);
}

TEST(SerializerV2, LoadsTheModelBackWithItsReferences) {
    Instances instances = loadInstances(fixture("model_with_part.vntm"));
    // Only the model stands in the list; the part is reached through it. An ASSERT stops the test
    // here, before the element is used.
    ASSERT_EQ(1u, instances.size());
    auto* model = dynamic_cast<TestModel*>(instances[0].get());
    ASSERT_TRUE(model);
    // Loaded this way the top instance belongs to nobody but the list; attaching it somewhere is
    // left to the caller.
    EXPECT_EQ(nullptr, model->getParent());
    EXPECT_EQ("Model", model->getName());
    ASSERT_EQ(1u, model->numChildren());
    auto* part = dynamic_cast<TestPart*>(model->getChildren()->front().get());
    ASSERT_TRUE(part);
    // The reference written before the part's item resolves to it.
    EXPECT_EQ(part, model->getPrimaryPart());
    EXPECT_EQ(model, part->getTarget());
    EXPECT_EQ(0u, part->numChildren()) << "an External element makes nothing";

    EXPECT_EQ("Part", part->getName());
    EXPECT_TRUE(part->anchored);
    // The fixture's part never sets its colour number, so this is the default, the same number
    // that unreadable values lead to in ValueForms.
    EXPECT_EQ(194, part->brickColor.number());
    EXPECT_EQ(V3D::CoordinateFrame(V3D::Vector3(0, 0.6f, 0)), part->cframe);
    // Not the 0.5 that was saved: the channel went through one byte, 128 of 255.
    EXPECT_EQ(V3D::Color3(1, 128 / 255.0f, 0), part->color);
    EXPECT_EQ(0.1, part->density);
    EXPECT_EQ(0.3f, part->friction);
    EXPECT_EQ("a<b & \"c\"' \xC3\xA9", part->label);
    EXPECT_EQ(V3D::Vector2int16(-3, 7), part->offset);
    EXPECT_EQ(Cylinder, part->shape);
    EXPECT_EQ("vntasset://textures/studs.png", part->texture.toString());
    EXPECT_EQ(V3D::Vector3(4, 1.2f, 2), part->size);
    // The saved part had 9, 9, 9 here. The value is not streamed, so the loaded part shows the
    // default.
    EXPECT_EQ(V3D::Vector3(0, 0, 0), part->shownSize);

    // Written again, the document is the same but for the reference to the
    // instance that was not archivable.
    std::string expected = fixture("model_with_part.vntm");
    // The line for the scratch value, with its line break and indentation, so that removing it
    // leaves no blank line.
    const std::string external = "\n\t\t\t<External>VNT2</External>";
    // Has to stop the test when the line is missing: erase with npos as its position would throw
    // std::out_of_range and hide the real cause.
    ASSERT_NE(std::string::npos, expected.find(external));
    expected.erase(expected.find(external), external.size());
    // With that one line gone the rest must match exactly, so loading may lose no value and may
    // not change the order of properties or the numbering of the remaining referents.
    EXPECT_EQ(expected, writeDocument(instances));
}

TEST(SerializerV2, ReadOnlyAndUnstreamedPropertiesAreNotWritten) {
    auto part = make<TestPart>("P");
    const std::string text = writeDocument({part});
    // The attributes are searched for rather than the values, since the reader finds a property by
    // its name. The lower-case size in the last check shows that the part was written at all.
    EXPECT_EQ(std::string::npos, text.find("name=\"Volume\""));
    EXPECT_EQ(std::string::npos, text.find("name=\"Size\""));
    EXPECT_EQ(std::string::npos, text.find("name=\"className\""));
    EXPECT_EQ(std::string::npos, text.find("name=\"Parent\""));
    EXPECT_NE(std::string::npos, text.find("<Vector3 name=\"size\">"));
    // Forced, a read-only property gives its element.
    auto element = propReadOnly.writeXml(part.get(), true);
    ASSERT_TRUE(element);
    int value = 0;
    ASSERT_TRUE(element->value.getValue(value));
    EXPECT_EQ(8, value);
    // Without force there is no element, and the result is null instead of an empty element.
    EXPECT_FALSE(propReadOnly.writeXml(part.get(), false));
}

// One part's properties read from hand-written elements.
std::shared_ptr<TestPart> readPart(const std::string& properties) {
    // The properties are put into a complete document of one item, so they pass through the same
    // parser and loader as a real file.
    Instances instances = loadInstances("<vantor version=\"4\"><Item class=\"Part\" referent=\"VNT0\"><Properties>" +
                                        properties + "</Properties></Item></vantor>");
    EXPECT_EQ(1u, instances.size());
    // at throws when the load gave nothing, which the check above reports but does not stop. The
    // cast gives null if the item is no TestPart, so callers test the result.
    return std::dynamic_pointer_cast<TestPart>(instances.at(0));
}

TEST(SerializerV2, ValueForms) {
    // An untouched part, for the rows in which an unreadable value has to leave the property
    // alone. Those checks capture it by reference, so it must outlive the loop.
    TestPart defaults;
    // Each row gives one element and what it must do to a fresh part. A Vector3 with only Y is
    // rejected, yet one whose X is good and whose Z is unreadable is taken as 1, 0, 0; a Color3 or
    // CoordinateFrame takes its missing members as defaults. The Offset of 70000 wraps at 16 bits:
    // 70000 - 65536 = 4464. A token may be an item's name or its number, an empty one gives the
    // item of value zero, and the name Cube or the number 7 leaves Block.
    const struct {
        const char* element;
        // Returns whether the part is as expected. Row and check stay together, and the failure
        // message prints the element, so a failing form can be found without a line number.
        std::function<bool(const TestPart&)> check;
    } rows[] = {
        {"<Color3 name=\"Color\">4294967295</Color3>",
         [](const TestPart& p) { return p.color == V3D::Color3(1, 1, 1); }},
        {"<Color3 name=\"Color\"><R>1</R><G>0</G><B>0</B></Color3>",
         [](const TestPart& p) { return p.color == V3D::Color3(1, 0, 0); }},
        {"<Color3 name=\"Color\"><G>0.25</G></Color3>",
         [](const TestPart& p) { return p.color == V3D::Color3(0, 0.25f, 0); }},
        {"<Color3 name=\"Color\">red</Color3>", [&](const TestPart& p) { return p.color == defaults.color; }},
        {"<Vector3 name=\"size\"><Y>5</Y></Vector3>", [&](const TestPart& p) { return p.size == defaults.size; }},
        {"<Vector3 name=\"size\"><X>1</X><Z>x</Z></Vector3>",
         [](const TestPart& p) { return p.size == V3D::Vector3(1, 0, 0); }},
        {"<Vector3 name=\"size\" xsi:nil=\"true\"><X>1</X></Vector3>",
         [&](const TestPart& p) { return p.size == defaults.size; }},
        {"<Vector2int16 name=\"Offset\"><X>70000</X><Y>-1</Y></Vector2int16>",
         [](const TestPart& p) { return p.offset == V3D::Vector2int16(4464, -1); }},
        {"<CoordinateFrame name=\"CFrame\"><Y>2</Y><R00>-1</R00></CoordinateFrame>",
         [](const TestPart& p) {
             // The expected frame starts from the default rotation, and only R00 is changed.
             // Members missing from the element must therefore keep the values of an unrotated
             // frame, not become zero.
             V3D::CoordinateFrame f(V3D::Vector3(0, 2, 0));
             f.rotation[0][0] = -1;
             return p.cframe == f;
         }},
        {"<bool name=\"Anchored\">1</bool>", [](const TestPart& p) { return !p.anchored; }},
        {"<bool name=\"Anchored\">TRUE</bool>", [](const TestPart& p) { return p.anchored; }},
        {"<bool name=\"Anchored\" xsi:nil=\"true\">true</bool>", [](const TestPart& p) { return !p.anchored; }},
        // The tag is not consulted: the name chooses the property.
        {"<float name=\"Anchored\">true</float>", [](const TestPart& p) { return p.anchored; }},
        {"<int name=\"BrickColor\">21</int>", [](const TestPart& p) { return p.brickColor.number() == 21; }},
        {"<int name=\"BrickColor\">9999</int>", [](const TestPart& p) { return p.brickColor.number() == 194; }},
        {"<int name=\"BrickColor\">red</int>", [](const TestPart& p) { return p.brickColor.number() == 194; }},
        {"<double name=\"Density\">INF</double>", [](const TestPart& p) { return std::isinf(p.density); }},
        {"<double name=\"Density\">x</double>", [](const TestPart& p) { return p.density == 1; }},
        {"<float name=\"Friction\">-0.25</float>", [](const TestPart& p) { return p.friction == -0.25f; }},
        {"<string name=\"Label\">  two  words  </string>", [](const TestPart& p) { return p.label == "two  words  "; }},
        {"<token name=\"Shape\">Ball</token>", [](const TestPart& p) { return p.shape == Ball; }},
        {"<token name=\"Shape\"></token>", [](const TestPart& p) { return p.shape == Ball; }},
        {"<token name=\"Shape\">2</token>", [](const TestPart& p) { return p.shape == Cylinder; }},
        {"<token name=\"Shape\">Cube</token>", [](const TestPart& p) { return p.shape == Block; }},
        // A number that is no item's value is not stored.
        {"<token name=\"Shape\">7</token>", [](const TestPart& p) { return p.shape == Block; }},
        // A text body instead of an inner tag gives no value.
        {"<Content name=\"Texture\">http://example.com/a.png</Content>",
         [](const TestPart& p) { return p.texture.isNull(); }},
        {"<Content name=\"Texture\"><url>vntasset://b.png</url></Content>",
         [](const TestPart& p) { return p.texture.toString() == "vntasset://b.png"; }},
        {"<Content name=\"Texture\" xsi:nil=\"true\"></Content>", [](const TestPart& p) { return p.texture.isNull(); }},
        {"<Ref name=\"Target\">null</Ref>", [](const TestPart& p) { return !p.getTarget(); }},
        {"<string name=\"NoSuchProperty\">x</string><string>no name</string>",
         [&](const TestPart& p) { return p.label == defaults.label; }},
    };
    for (const auto& row : rows) {
        auto part = readPart(row.element);
        // The check below dereferences the part, so a row that gave none must stop here.
        ASSERT_TRUE(part) << row.element;
        EXPECT_TRUE(row.check(*part)) << row.element;
    }
}

TEST(SerializerV2, ColoursKeepTheirBytesAcrossSaves) {
    // The packed number has the alpha byte on top, then red, green and blue. The first row is
    // 0xFFFF8000: red 1 gives 255, green 0.5 gives 128, blue 0 gives 0. The last row shows the
    // limits: -1 is held at 0, 2 at 255, and a value that is no number becomes 0, which gives
    // 0xFF00FF00.
    const struct {
        V3D::Color3 color;
        const char* packed;
    } rows[] = {
        {V3D::Color3(1, 0.5f, 0), "4294934528"},
        {V3D::Color3(128 / 255.0f, 200 / 255.0f, 254 / 255.0f), "4286630142"},
        {V3D::Color3(0.2f, 0.4f, 0.6f), "4281558681"},
        {V3D::Color3(-1, 2, std::nanf("")), "4278255360"},
    };
    for (const auto& row : rows) {
        auto part = make<TestPart>("P");
        part->color = row.color;
        // Written through the property alone, without a document around it, which gives the
        // element's value directly.
        auto element = propColor.writeXml(part.get(), false);
        std::string text;
        std::ostringstream out;
        TextXmlWriter writer(out);
        EXPECT_EQ(row.packed, element->value.toString(writer));
        // Read back and written again: the same bytes.
        auto copy = readPart(std::string("<Color3 name=\"Color\">") + row.packed + "</Color3>");
        auto again = propColor.writeXml(copy.get(), false);
        // Saving must settle after the first time. The byte 128 reads back as 128 / 255 and has to
        // give 128 again; a rounding that drifted by one would change a colour with each save.
        EXPECT_EQ(row.packed, again->value.toString(writer));
    }
}

TEST(SerializerV2, ReadingAReadOnlyPropertyFails) {
    // The failure is an exception out of the load, not a warning, so such a document gives the
    // caller no result here.
    EXPECT_THROW(readPart("<int name=\"Volume\">3</int>"), std::runtime_error);
}

TEST(SerializerV2, ReferencesResolveAfterTheWholeDocument) {
    // Targets before, after and inside; a referent announced twice; a
    // referent that nobody announces; the referent of an unknown class.
    Instances instances = loadInstances(
        "<vantor version=\"4\">"
        "<Item class=\"Part\" referent=\"VNT0\"><Properties><Ref name=\"Target\">VNT2</Ref>"
        "<string name=\"Name\">first</string></Properties></Item>"
        "<Item class=\"Part\" referent=\"VNT1\"><Properties><Ref name=\"Target\">VNT5</Ref>"
        "<string name=\"Name\">second</string></Properties>"
        "<Item class=\"Part\" referent=\"VNT2\"><Properties><string name=\"Name\">child</string>"
        "<Ref name=\"Target\">VNT9</Ref></Properties></Item></Item>"
        "<Item class=\"Part\" referent=\"VNT5\"><Properties><string name=\"Name\">early</string></Properties></Item>"
        "<Item class=\"Part\" referent=\"VNT5\"><Properties><string name=\"Name\">late</string>"
        "<Ref name=\"Target\">VNT7</Ref></Properties></Item>"
        "<Item class=\"Unknown\" referent=\"VNT7\"></Item>"
        "</vantor>");
    // Two parts, then both items announced as VNT5. The nested part is reached through its parent,
    // and the item of the unknown class makes no instance.
    ASSERT_EQ(4u, instances.size());
    auto first = std::dynamic_pointer_cast<TestPart>(instances[0]);
    auto second = std::dynamic_pointer_cast<TestPart>(instances[1]);
    auto late = std::dynamic_pointer_cast<TestPart>(instances[3]);
    ASSERT_EQ(1u, second->numChildren());
    auto child = std::dynamic_pointer_cast<TestPart>(second->getChildren()->front());
    EXPECT_EQ(child.get(), first->getTarget());
    // VNT5 is announced twice after the reference to it was read. The lookup happens at the end,
    // by when the later instance has replaced the earlier one.
    EXPECT_EQ("late", second->getTarget()->getName());
    EXPECT_EQ(late.get(), second->getTarget());
    // Dangling: assigned as no instance.
    EXPECT_EQ(nullptr, child->getTarget());
    // One assignment, of null: an unknown referent is settled and not merely skipped. Without the
    // counter this would look the same as never having been touched.
    EXPECT_EQ(1, child->targetAssignments);
    // VNT7 belongs to an item that made no instance, and the reference to it ends up empty in the
    // same way.
    EXPECT_EQ(nullptr, late->getTarget());
}

// A whole document read into a parent gives the items it has read back to
// the document's memory as it goes: references to items read earlier (gone
// from the tree by then) and later still resolve by their referent texts.
TEST(SerializerV2, ReferencesResolveWhileReadItemsAreGivenBack) {
    // The parent of what is read, so this load takes the path that attaches items as it goes,
    // unlike the list that loadInstances fills.
    auto top = make<TestPart>("top");
    std::istringstream in(
        "<vantor version=\"4\">"
        "<Item class=\"Part\" referent=\"VNT0\"><Properties><Ref name=\"Target\">VNT3</Ref>"
        "<string name=\"Name\">first</string></Properties></Item>"
        "<Item class=\"Part\" referent=\"VNT1\"><Properties><string name=\"Name\">second</string></Properties>"
        "<Item class=\"Part\" referent=\"VNT2\"><Properties><string name=\"Name\">child</string>"
        "<Ref name=\"Target\">VNT0</Ref></Properties></Item></Item>"
        "<Item class=\"Part\" referent=\"VNT3\"><Properties><string name=\"Name\">last</string>"
        "<Ref name=\"Target\">VNT2</Ref></Properties></Item>"
        "</vantor>");
    // The three references run in different directions: VNT0 names the last item, the nested VNT2
    // names the first one, already read, and VNT3 names a nested item of an earlier sibling.
    SerializerV2().loadXML(in, top.get());
    ASSERT_EQ(3u, top->numChildren());
    const auto& children = *top->getChildren();
    auto first = std::dynamic_pointer_cast<TestPart>(children[0]);
    auto second = std::dynamic_pointer_cast<TestPart>(children[1]);
    auto last = std::dynamic_pointer_cast<TestPart>(children[2]);
    ASSERT_EQ(1u, second->numChildren());
    auto child = std::dynamic_pointer_cast<TestPart>(second->getChildren()->front());
    EXPECT_EQ(last.get(), first->getTarget());
    EXPECT_EQ(first.get(), child->getTarget());
    EXPECT_EQ(child.get(), last->getTarget());
    // The last item's own text is checked too, since it is read after the memory of the earlier
    // ones has been handed back.
    EXPECT_EQ("last", last->getName());
}

TEST(SerializerV2, ObjectValuesKeepTheirReferences) {
    auto value = make<ObjectValue>("Pointer");
    auto part = make<TestPart>("Target");
    // An ObjectValue is a reference by itself, of a class outside this file, so this also covers a
    // property that is not one of the test classes' own.
    value->setValue(part.get());
    auto empty = make<ObjectValue>("Empty");
    const std::string text = writeDocument({value, part, empty});
    EXPECT_NE(std::string::npos, text.find("<Ref name=\"Value\">VNT1</Ref>"));
    // An empty reference is written as the word null and not left out, so that loading it sets the
    // property to nothing.
    EXPECT_NE(std::string::npos, text.find("<Ref name=\"Value\">null</Ref>"));
    Instances instances = loadInstances(text);
    ASSERT_EQ(3u, instances.size());
    auto* pointer = dynamic_cast<ObjectValue*>(instances[0].get());
    ASSERT_TRUE(pointer);
    // The pointer must lead to the newly loaded part, the second item of the list, and not to the
    // one that was saved.
    EXPECT_EQ(instances[1].get(), pointer->getValue());
    EXPECT_EQ(nullptr, dynamic_cast<ObjectValue*>(instances[2].get())->getValue());
}

// Collects what is printed to the standard output channel for as long as it lives. It has to be
// made before the load under test. Leaving the scope removes the listener, so the channel is not
// left with a pointer to a dead object, even when a test returns early.
struct Messages : Listener<StandardOut, StandardOutMessage> {
    std::vector<StandardOutMessage> list;
    Messages() { StandardOut::singleton()->addListener(this); }
    ~Messages() { StandardOut::singleton()->removeListener(this); }
    void onEvent(StandardOut*, const StandardOutMessage& m) override { list.push_back(m); }
};

TEST(SerializerV2, LoadInstancesWarnsOfUnknownClasses) {
    Messages messages;
    Instances instances =
        loadInstances("<vantor version=\"5\"><Item class=\"NoSuchClass\"></Item><Item class=\"Part\"></Item>"
                      "<Item></Item><Other class=\"Part\"></Other></vantor>");
    ASSERT_EQ(1u, instances.size());
    EXPECT_TRUE(dynamic_cast<TestPart*>(instances[0].get()));
    // Four elements, one message: only the item with an unknown class name is worth a warning. The
    // item without a class and the element of another tag are passed over silently.
    ASSERT_EQ(1u, messages.list.size());
    EXPECT_EQ(MessageType::Warning, messages.list[0].type);
    EXPECT_EQ("Unknown object class \"NoSuchClass\" while reading XML", messages.list[0].message);
}

// Everything in the common log so far, read afresh from its file on each call, so that a test can
// compare the state before and after a load.
std::string libraryLog() {
    std::ifstream in(V3D::Log::common()->getFilename(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SerializerV2, LoadInstancesRefusesOldVersionsWithALogLine) {
    // The library's common log: this one when no other was made before.
    testing_support::TempFolder folder;
    // Declared after the folder, so it is destroyed before it and the log file is closed by the
    // time the folder goes.
    V3D::Log log(folder.path + "/log.txt");
    const char* documents[] = {
        "<vantor version=\"3\"><Item class=\"Part\"></Item></vantor>",
        "<vantor><Item class=\"Part\"></Item></vantor>",
        // A foreign root, whatever its version, is refused the same way.
        "<scene version=\"4\"><Item class=\"Part\"></Item></scene>",
    };
    const std::string line = "Version 1.0 - 3.0 model files not supported - all future version will be supported";
    for (const char* document : documents) {
        // Each document produces the same line, so the search has to begin after what was there
        // before. Otherwise the line of the first document would satisfy the checks for the
        // others.
        const std::size_t before = libraryLog().size();
        Instances instances = loadInstances(document);
        // Here an unusable document gives an empty list and a log line. loadXML treats the same
        // documents as errors and throws, as LoadXmlFailures shows.
        EXPECT_TRUE(instances.empty()) << document;
        EXPECT_NE(std::string::npos, libraryLog().find(line, before)) << document;
    }
}

TEST(SerializerV2, LoadXmlFillsServicesAndClearsTheDirtyFlag) {
    auto dataModel = Creatable<Instance>::createInstance<TestDataModel>();
    // The service exists before the load, so the document's item of the same class has to find it
    // instead of making a second one.
    TestService* service = dataModel->create<TestService>();
    std::istringstream in(
        "<vantor version=\"4\">"
        "<External>null</External><External>nil</External>"
        "<Item class=\"TestService\" referent=\"VNT0\"><Properties><int name=\"Count\">5</int></Properties></Item>"
        "<Item class=\"Part\" referent=\"VNT1\"><Properties><Ref name=\"Target\">VNT0</Ref></Properties></Item>"
        "</vantor>");
    SerializerV2 serializer;
    serializer.loadXML(in, dataModel.get());
    // Taken from the document's root, and readable after the load.
    EXPECT_EQ(4, serializer.getSchemaVersion());
    EXPECT_FALSE(dataModel->isDirty());
    // The existing service was filled, not doubled.
    ASSERT_EQ(2u, dataModel->numChildren());
    EXPECT_EQ(5, service->count);
    auto part = std::dynamic_pointer_cast<TestPart>(dataModel->getChildren()->at(1));
    ASSERT_TRUE(part);
    // The part's reference to VNT0 leads to the service that was there before: an existing
    // instance is announced under the document's referent just like a new one.
    EXPECT_EQ(service, part->getTarget());
}

// Settings items belong to the process: a document's settings item (with
// what it holds) is skipped with a warning, whether the process has made
// that item yet or not, and the rest of the document loads.
TEST(SerializerV2, SettingsItemsInDocumentsAreSkipped) {
    const std::string document =
        "<vantor version=\"4\">"
        "<Item class=\"DebugSettings\"><Properties><bool name=\"30FpsThrottle\">false</bool></Properties>"
        "<Item class=\"Part\"/></Item>"
        "<Item class=\"Model\"><Item class=\"DebugSettings\"/><Item class=\"Part\"/></Item>"
        "</vantor>";
    // The state without the item has to come first, since the item stays once it has been made.
    for (const bool itemExists : {false, true}) {
        const std::string what = itemExists ? "with the settings item made" : "before the settings item is made";
        if (itemExists)
            DebugSettings::singleton();
        // Made after the settings item, so that only what the load prints is collected.
        Messages messages;
        auto dataModel = Creatable<Instance>::createInstance<TestDataModel>();
        std::istringstream in(document);
        ASSERT_NO_THROW(SerializerV2().loadXML(in, dataModel.get())) << what;
        ASSERT_EQ(1u, dataModel->numChildren()) << what;
        Instance* model = dataModel->getChildren()->at(0).get();
        EXPECT_EQ("Model", model->getClassName().toString());
        ASSERT_EQ(1u, model->numChildren()) << what;
        EXPECT_EQ("Part", model->getChildren()->at(0)->getClassName().toString());
        // The document asks for false. The value staying true shows that the skipped item's
        // properties were not applied to the process's settings.
        EXPECT_TRUE(DebugSettings::fpsThrottle()) << what;
        // One warning for the item at the top and one for the item inside the model. The part held
        // by the first item goes with it and prints nothing of its own.
        ASSERT_EQ(2u, messages.list.size()) << what;
        EXPECT_EQ(MessageType::Warning, messages.list[0].type);
        EXPECT_EQ("The settings item \"DebugSettings\" was skipped: settings are not read from documents",
                  messages.list[0].message);

        // The same document through the parsed tree and into a list: the settings item at the top
        // must not take a place there, which leaves the model alone.
        Instances instances = loadInstances(document);
        EXPECT_EQ(1u, instances.size()) << what << ": models and copies skip them too";
    }
}

// Wherever settings items stand among their siblings (first, between, last,
// after items that hold items of their own), exactly they go, with one
// warning each, and every other item loads with what it holds.
TEST(SerializerV2, SettingsItemsGoWhereverTheyStand) {
    // Holds a part that must vanish with it. If the item alone were removed and its child moved
    // up, the count of parts would be too high.
    const std::string settings = "<Item class=\"DebugSettings\"><Item class=\"Part\"/></Item>";
    const std::string model =
        "<Item class=\"Model\"><Item class=\"Part\"/><Item class=\"Model\"><Item class=\"Part\"/></Item></Item>";
    const std::string part = "<Item class=\"Part\"/>";
    // The parts add up from the pieces: a model has two, a plain part is one, a settings item adds
    // none. So model, settings, model, settings makes 2 + 0 + 2 + 0 = 4 parts and two warnings.
    const struct {
        std::string items;
        int parts;  // parts loaded anywhere
        int warnings;
    } cases[] = {
        {settings + model + part, 3, 1},
        {model + settings + part, 3, 1},
        {model + part + settings, 3, 1},
        {model + settings + model + settings, 4, 2},
        {"<Item class=\"Model\">" + model + settings + "</Item>" + settings, 2, 2},
        {model + part, 3, 0},
        // The class is compared after its entities are replaced.
        {"<Item class=\"Model\"><Item class=\"Debug&#83;ettings\"><Item class=\"Part\"/></Item></Item>" + part, 1, 1},
        {"<Item class=\"Model\"><Item class=\"Part\"/><Item class=\"Debug&#83;ettings\"/></Item>", 1, 1},
    };
    // A std::function and not a plain lambda variable, because the body calls itself through the
    // captured name.
    std::function<int(const Instance*)> countParts = [&](const Instance* instance) {
        int n = instance->getClassName().toString() == "Part" ? 1 : 0;
        // The child list may be null for an instance without children, so it is tested before the
        // walk goes down.
        if (auto children = instance->getChildren())
            for (const auto& child : *children)
                n += countParts(child.get());
        return n;
    };
    for (const auto& c : cases) {
        Messages messages;
        auto dataModel = Creatable<Instance>::createInstance<TestDataModel>();
        std::istringstream in("<vantor version=\"4\">" + c.items + "</vantor>");
        ASSERT_NO_THROW(SerializerV2().loadXML(in, dataModel.get())) << c.items;
        EXPECT_EQ(countParts(dataModel.get()), c.parts) << c.items;
        EXPECT_EQ(static_cast<int>(messages.list.size()), c.warnings) << c.items;
    }
}

// A parsed document without settings items is not searched for them; one
// that gains an item after parsing is searched again.
TEST(SerializerV2, SettingsItemsAddedAfterParsingAreStillSkipped) {
    std::istringstream in("<vantor version=\"4\"><Item class=\"Part\"/></vantor>");
    TextXmlParser parser(in.rdbuf());
    std::unique_ptr<XmlElement> root = parser.parse();
    // The parser has seen each tag and can vouch for the tree, which saves the loader a search.
    EXPECT_TRUE(root->isWithoutSettingsItems());
    XmlElement* settings = root->addChild(Name::declare("Item"));
    settings->addAttribute(Name::declare("class"), "DebugSettings");
    // Adding a child and its attribute by hand takes the assurance back. Were it kept, the loader
    // would trust it and read the settings item that was just added.
    EXPECT_FALSE(root->isWithoutSettingsItems());
    Messages messages;
    Instances instances;
    SerializerV2::loadInstances(*root, instances);
    ASSERT_EQ(1u, instances.size());
    EXPECT_EQ("Part", instances[0]->getClassName().toString());
    EXPECT_EQ(1u, messages.list.size());

    std::istringstream withSettings(
        "<vantor version=\"4\"><Item class=\"Model\"><Item class=\"DebugSettings\"/></Item></vantor>");
    // The item stands inside a model, so the answer of the root covers the whole tree and not just
    // its direct children.
    EXPECT_FALSE(TextXmlParser(withSettings.rdbuf()).parse()->isWithoutSettingsItems());
}

// A document may not move a service of the data model, neither out of it
// nor elsewhere: the service's "Parent" is ignored with a warning.
TEST(SerializerV2, DocumentsDoNotMoveServices) {
    // The first value would take the service out of the data model, the second would move it below
    // a model of the same document.
    for (const char* parent : {"null", "VNT1"}) {
        auto dataModel = Creatable<Instance>::createInstance<TestDataModel>();
        TestService* service = dataModel->create<TestService>();
        Messages messages;
        std::istringstream in(std::string("<vantor version=\"4\">"
                                          "<Item class=\"TestService\" referent=\"VNT0\"><Properties>"
                                          "<Ref name=\"Parent\">") +
                              parent +
                              "</Ref><int name=\"Count\">3</int></Properties></Item>"
                              "<Item class=\"Model\" referent=\"VNT1\"><Properties>"
                              "<Ref name=\"Parent\">VNT0</Ref></Properties></Item>"
                              "</vantor>");
        SerializerV2().loadXML(in, dataModel.get());
        // Neither form may change the parent, and the check is on the original object, so a
        // replacement service would not pass.
        EXPECT_EQ(dataModel.get(), service->getParent()) << parent;
        EXPECT_EQ(3, service->count) << "the other properties are read";
        // One message for the service and none for the model, whose own Parent also comes from the
        // document: the rule concerns services only.
        ASSERT_EQ(1u, messages.list.size()) << parent;
        EXPECT_EQ("The Parent of the service \"TestService\" in a document was ignored", messages.list[0].message);
    }
}

TEST(SerializerV2, LoadXmlFailures) {
    const struct {
        const char* document;
        const char* message;
    } rows[] = {
        {"<model version=\"4\"></model>", "SerializerV2::loadXML ill-formed XML. No Vantor tag"},
        {"<vantor></vantor>", "SerializerV2::loadXML no version number"},
        {"<vantor version=\"four\"></vantor>", "SerializerV2::loadXML no version number"},
        {"<vantor version=\"3\"></vantor>", "SerializerV2::loadXML schemaVersionLoading<4"},
        {"", "TextXmlParser::parse empty file"},
    };
    for (const auto& row : rows) {
        auto dataModel = Creatable<Instance>::createInstance<TestDataModel>();
        std::istringstream in(row.document);
        SerializerV2 serializer;
        // Caught by hand rather than with EXPECT_THROW, because the text of the error is what
        // tells the rows apart.
        try {
            serializer.loadXML(in, dataModel.get());
            ADD_FAILURE() << row.document;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(row.message, e.what()) << row.document;
        }
        // The flag is cleared only at the end of a successful load, so a failure must leave the
        // document marked as changed.
        EXPECT_TRUE(dataModel->isDirty()) << row.document;
    }
}

TEST(SerializerV2, NewRootElement) {
    // The two External children belong to each new root, so the words null and nil appear in saved
    // documents even when no reference uses them. The version here is the lowest that loading
    // accepts.
    auto root = SerializerV2::newRootElement();
    std::ostringstream out;
    TextXmlWriter writer(out);
    writer.serialize(*root);
    EXPECT_EQ("<vantor xmlns:xmime=\"http://www.w3.org/2005/05/xmlmime\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xsi:noNamespaceSchemaLocation=\"http://www.vantor.com/vantor4.xsd\" version=\"4\">\n"
              "\t<External>null</External>\n"
              "\t<External>nil</External>\n"
              "</vantor>",
              out.str());
}

// Clone.

TEST(Clone, ReferencesIntoTheSubtreeAreDroppedAndOutsideOnesKept) {
    ModelWithPart m;
    auto outside = make<TestPart>("Outside");
    // Replaces the reference to the model set by the fixture class. The part now points outside
    // what is copied, while the model's primary part still points inside.
    m.part->setTarget(outside.get());
    auto holder = make<Instance>("Holder");
    // Gives the original a parent, so the test can tell that the copy starts without one and that
    // the original keeps its own.
    m.model->setParent(holder.get());

    std::shared_ptr<Instance> copy = m.model->clone();
    ASSERT_TRUE(copy);
    EXPECT_NE(m.model, copy);
    EXPECT_EQ(nullptr, copy->getParent());
    auto* model = dynamic_cast<TestModel*>(copy.get());
    ASSERT_TRUE(model);
    EXPECT_EQ("Model", model->getName());
    ASSERT_EQ(1u, model->numChildren()) << "the non-archivable child is not copied";
    auto* part = dynamic_cast<TestPart*>(model->getChildren()->front().get());
    ASSERT_TRUE(part);
    // The copy holds a new part and does not share the original's.
    EXPECT_NE(m.part.get(), part);
    EXPECT_EQ(nullptr, model->getPrimaryPart()) << "a reference into the copied subtree reads back empty";
    // A target outside the copied subtree is kept as the same object; it is not copied along.
    EXPECT_EQ(outside.get(), part->getTarget());
    EXPECT_EQ(m.part->cframe, part->cframe);
    EXPECT_EQ(m.part->label, part->label);
    EXPECT_EQ(m.part->shape, part->shape);
    // The original is untouched.
    EXPECT_EQ(m.part.get(), m.model->getPrimaryPart());
    EXPECT_EQ(holder.get(), m.model->getParent());
}

TEST(Clone, NotArchivableGivesNothing) {
    auto part = make<TestPart>("P");
    part->setArchivable(false);
    // An empty pointer, not an exception, so callers have to test the result.
    EXPECT_FALSE(part->clone());
}

TEST(Clone, ThroughTheReflectedFunction) {
    auto part = make<TestPart>("Original");
    part->friction = 0.75f;
    const auto& functions = part->getDescriptor().functions;
    auto it = functions.findDescriptor("Clone");
    // Stops before the iterator is dereferenced if the function is not registered under this name.
    ASSERT_NE(functions.end(), it);
    // Answers that no argument is present, whichever index is asked for. The result of the call
    // comes back in the same object, so it must live until the copy has been read from it.
    struct NoArguments : FunctionDescriptor::Arguments {
        bool getArgument(int, Value&) override { return false; }
    } arguments;
    (*it)->call(part.get(), arguments);
    auto copy = std::dynamic_pointer_cast<TestPart>(arguments.result.read<std::shared_ptr<Instance>>());
    ASSERT_TRUE(copy);
    EXPECT_NE(part, copy);
    EXPECT_EQ("Original", copy->getName());
    EXPECT_EQ(0.75f, copy->friction);
}

TEST(SerializerV2, DetachInternalReferences) {
    ModelWithPart m;
    auto outside = make<Instance>("Outside");
    auto root = SerializerV2::newRootElement();
    // The root takes ownership of the element and returns a plain pointer to it, which stays
    // usable while the root lives.
    XmlElement* item = root->addChild(m.model->writeXml());
    // A reference to an instance that has no item in the tree, as the counterpart that must come
    // through unchanged.
    item->addChild(std::make_unique<XmlElement>(Name::declare("Ref"), outside));
    SerializerV2::detachInternalReferences(*root);
    // Every reference left in the tree points outside it (the instance
    // written as "External" is no item of the tree).
    std::vector<XmlElement*> pending{root.get()};
    // The walk keeps its own list of elements still to visit instead of recursing, and looks at
    // the element's value as well as at each attribute, since referents are attributes and
    // properties are values.
    int references = 0;
    while (!pending.empty()) {
        XmlElement* e = pending.back();
        pending.pop_back();
        auto check = [&](XmlNameValuePair& value) {
            if (auto* reference = value.getReference()) {
                ++references;
                // A reference may be empty, or lead to one of the two instances without an item.
                // One that still leads to the model or the part fails here.
                EXPECT_TRUE(!*reference || reference->get() == outside.get() || reference->get() == m.scratch.get());
            }
        };
        check(e->value);
        for (XmlAttribute* a = e->getFirstAttribute(); a; a = a->getNext())
            check(a->value);
        for (XmlElement* c = e->getFirstChild(); c; c = c->getNextSibling())
            pending.push_back(c);
    }
    // Two referents, the model's PrimaryPart, the part's Target, the
    // External scratch value and the outside reference.
    EXPECT_EQ(6, references);
}

// The older compound documents.

std::string le32(std::uint32_t v) {
    // Writes the lowest byte first whatever the machine's own order, so le32(1) is the bytes 01 00
    // 00 00.
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

struct Entry {
    std::string name;
    std::string bytes;
    // The byte between an entry's size and its bytes. Zero is the accepted value; a test sets it
    // to 1 to provoke an error.
    char flag = 0;
};

// "VNT_", version, content position, the reserved byte and the XML, then the
// content directory.
std::string compound(const std::string& xml, const std::vector<Entry>& entries, std::uint32_t version = 1,
                     char reserved = 0) {
    std::string file = "VNT_" + le32(version);
    // The header is 4 + 4 + 4 + 1 = 13 bytes long, so the directory begins 13 bytes plus the XML's
    // length into the file. Zero says that there is no directory and the XML runs to the end.
    const std::uint32_t contentPos = entries.empty() ? 0 : static_cast<std::uint32_t>(13 + xml.size());
    file += le32(contentPos);
    file += reserved;
    file += xml;
    if (!entries.empty()) {
        for (const Entry& e : entries) {
            std::string name = e.name;
            // The name field is exactly 32 bytes: a shorter name is padded with zeros and a longer
            // one would be cut.
            name.resize(32, '\0');
            // An entry takes 32 + 4 + 1 = 37 bytes and then its content. The tests that cut or
            // patch a file count on these offsets.
            file += name + le32(static_cast<std::uint32_t>(e.bytes.size())) + e.flag + e.bytes;
        }
        // Stands where the next entry's name would begin and so ends the directory.
        file += '\0';
    }
    return file;
}

// An array and not a pointer, so that sizeof gives its length; the tests subtract 1 for the
// closing zero.
const char placeXml[] =
    "<vantor version=\"4\"><Item class=\"Part\" referent=\"VNT0\"><Properties>"
    "<Content name=\"Texture\"><hash>00112233445566778899aabbccddeeff</hash></Content></Properties></Item></vantor>";

// Loads the file into a new data model and returns the error's text, or a fixed text when there
// was none. The provider comes from the caller, who can then look at what a failed load left in
// it.
std::string loadError(const std::string& file, MemoryContent& content) {
    auto dataModel = Creatable<Instance>::createInstance<TestDataModel>();
    std::istringstream in(file);
    try {
        SerializerV2().load(in, dataModel.get(), content);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(SerializerV2, LoadsCompoundDocuments) {
    const std::string digest = "00112233445566778899aabbccddeeff";
    const std::string other = "ffeeddccbbaa99887766554433221100";
    MemoryContent content;
    auto dataModel = Creatable<Instance>::createInstance<TestDataModel>();
    // A name shorter than 32 bytes is zero-padded and stored without the padding.
    std::istringstream in(compound(placeXml, {{digest, "texture bytes"}, {other, ""}, {"a0f", "short name"}}));
    SerializerV2().load(in, dataModel.get(), content);
    EXPECT_EQ("texture bytes", content.contents[digest]);
    // An entry of size zero is allowed, and the entry after it is still found at the right place.
    EXPECT_EQ("", content.contents[other]);
    EXPECT_EQ("short name", content.contents["a0f"]);
    EXPECT_EQ(3u, content.contents.size());
    ASSERT_EQ(1u, dataModel->numChildren());
    auto part = std::dynamic_pointer_cast<TestPart>(dataModel->getChildren()->front());
    ASSERT_TRUE(part);
    // The hash element in the XML and the name in the directory are the same text, which is how
    // the part finds its content.
    EXPECT_EQ(digest, part->texture.toString());
    EXPECT_FALSE(dataModel->isDirty());

    // Without a content directory the XML starts at offset 13.
    MemoryContent none;
    auto second = Creatable<Instance>::createInstance<TestDataModel>();
    std::istringstream plain(compound(placeXml, {}));
    SerializerV2().load(plain, second.get(), none);
    // The provider is passed all the same, but without a directory nothing may be stored in it.
    EXPECT_EQ(1u, second->numChildren());
    EXPECT_TRUE(none.contents.empty());

    // A stream that does not begin "VNT_" is XML from its first byte.
    auto third = Creatable<Instance>::createInstance<TestDataModel>();
    std::istringstream xml(placeXml);
    SerializerV2().load(xml, third.get(), none);
    EXPECT_EQ(1u, third->numChildren());
}

TEST(SerializerV2, CompoundDocumentFailures) {
    const std::string digest = "00112233445566778899aabbccddeeff";
    const std::string good = compound(placeXml, {{digest, "abc"}});
    // The first 8 bytes only, so that rows can continue with a position of their own or stop in
    // the middle of it.
    const std::string header = "VNT_" + le32(1);
    // The rows go through the reader's steps in order. Cut 20 bytes into the directory, the name
    // is incomplete; at 34 the size field, which spans 32 to 35, is; at 36 the flag byte is
    // missing. Dropping the last 3 bytes of the good file takes the end mark and two of the three
    // content bytes, so the size of 3 reaches past the end.
    const struct {
        std::string file;
        const char* message;
    } rows[] = {
        {"VNT", "SerializerV2::load can't read header"},
        {"VNT_\x01", "SerializerV2::load can't read old fileFormatVersion"},
        {compound(placeXml, {}, 2), "SerializerV2::load canfileFormatVersion!=1"},
        {header + std::string(2, '\0'), "SerializerV2::load can't read contentPos"},
        {header + le32(0), "SerializerV2::load error reading compound file (5)"},
        {compound(placeXml, {}, 1, 7), "SerializerV2::load error reading compound file (6)"},
        {good.substr(0, 13 + sizeof placeXml - 1 + 20), "SerializerV2::load error reading compound file (1)"},
        {good.substr(0, 13 + sizeof placeXml - 1 + 34), "SerializerV2::load error reading compound file (2)"},
        {good.substr(0, 13 + sizeof placeXml - 1 + 36), "SerializerV2::load error reading compound file (3)"},
        {compound(placeXml, {{digest, "abc", 1}}), "SerializerV2::load error reading compound file (4)"},
        // Hostile entries: names that are no digest, sizes past the end.
        {compound(placeXml, {{"../../../../tmp/evil", "abc"}}), "SerializerV2::load bad content name in compound file"},
        {compound(placeXml, {{"0123456789abcdef0123456789abcde/", "abc"}}),
         "SerializerV2::load bad content name in compound file"},
        {compound(placeXml, {{"short", "abc"}}), "SerializerV2::load bad content name in compound file"},
        {compound(placeXml, {{std::string("ab\0cd", 5), "abc"}}),
         "SerializerV2::load bad content name in compound file"},
        {good.substr(0, good.size() - 3), "SerializerV2::load content size beyond the end of the compound file"},
        {header + le32(0xFFFFFFF0u) + '\0' + placeXml, "SerializerV2::load error reading compound file (1)"},
    };
    for (const auto& row : rows) {
        MemoryContent content;
        EXPECT_EQ(row.message, loadError(row.file, content)) << row.message;
        // For these two kinds of failure the provider is checked as well: an entry that is refused
        // must not have been stored.
        if (std::strstr(row.message, "bad content name") || std::strstr(row.message, "beyond the end")) {
            EXPECT_TRUE(content.contents.empty()) << row.message;
        }
    }
    // The content of a file whose document fails stays out of the provider,
    // as does that of a file with a bad entry after good ones.
    const std::string failing[] = {
        compound(std::string(placeXml).substr(0, 60), {{digest, "abc"}}),
        compound("<vantor version=\"3\"></vantor>", {{digest, "abc"}}),
        compound(placeXml, {{digest, "abc"}, {"short", "abc"}}),
    };
    // Content read from the directory may be handed to the provider only once the entries and the
    // document have both proved usable. Cut XML, an old version and a bad second entry each break
    // one of those conditions.
    for (const std::string& file : failing) {
        MemoryContent kept;
        EXPECT_NE("(no error)", loadError(file, kept));
        EXPECT_TRUE(kept.contents.empty()) << file.substr(13, 40);
    }
    // A directory entry with a huge size is refused before anything is read.
    std::string huge = good;
    // Overwrites the size field of the first entry, which follows its 32-byte name. No buffer of
    // that size may be made on the strength of the file's word; the size has to be compared with
    // what is left of the file first.
    huge.replace(13 + sizeof placeXml - 1 + 32, 4, le32(0xFFFFFFFFu));
    MemoryContent content;
    EXPECT_EQ("SerializerV2::load content size beyond the end of the compound file", loadError(huge, content));
}

}  // namespace
}  // namespace VNT

namespace VNT {
namespace {

// A chain of models, each holding the next, so the number given is exactly the depth of the items.
// The tags are balanced, which leaves the depth as the only thing that can be refused.
std::string nestedModels(int depth) {
    std::string text = "<vantor version=\"4\">";
    for (int i = 0; i < depth; ++i)
        text += "<Item class=\"Model\"><Properties></Properties>";
    for (int i = 0; i < depth; ++i)
        text += "</Item>";
    return text + "</vantor>";
}

}  // namespace

// A document nested past any the studio writes fails cleanly instead of
// exhausting the stack while its items are read.
TEST(SerializerV2, ItemsNestedTooDeeplyFail) {
    Instances shallow = loadInstances(nestedModels(100));
    ASSERT_EQ(1u, shallow.size());
    // The top model counts as one. Following the only child until there is none gives the depth
    // that was really read, so a level that was dropped would show.
    int depth = 1;
    for (Instance* i = shallow[0].get(); i->numChildren() == 1; i = (*i->getChildren())[0].get())
        ++depth;
    EXPECT_EQ(100, depth);

    try {
        // Far beyond the limit, so a reader that recursed without counting would run out of stack
        // here instead of giving an error.
        loadInstances(nestedModels(100000));
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Items nested deeper than 512 levels", e.what());
    }
    // The reader recovers for the next document.
    EXPECT_EQ(1u, loadInstances(nestedModels(3)).size());
}

// What a load gave: the instances as a document, the messages printed and
// the failure.
struct LoadOutcome {
    // The instances are compared as saved text, which covers properties, nesting and references at
    // once without comparing objects.
    std::string saved;
    std::vector<std::string> messages;
    std::string failure;
    std::size_t count = 0;
};

// Runs one way of loading and records everything a caller could notice. A failure is caught here
// and not passed on, so items that were in the list when it happened are counted and saved like
// any others.
LoadOutcome loadOutcome(const std::function<void(Instances&)>& load) {
    LoadOutcome outcome;
    // Listening starts before the load and ends with this function, so the messages of two loads
    // never mix.
    Messages messages;
    Instances instances;
    try {
        load(instances);
    } catch (const std::exception& e) {
        outcome.failure = e.what();
    }
    outcome.count = instances.size();
    outcome.saved = writeDocument(instances);
    for (const StandardOutMessage& m : messages.list)
        outcome.messages.push_back(m.message);
    return outcome;
}

// Reading each item as soon as its text is parsed gives what reading the
// whole parsed tree gives: the same instances with the same properties and
// references, the same warnings, and the same failure (a document that
// does not parse yields nothing even when its first items were fine; a
// failure while reading keeps the items read before it).
TEST(SerializerV2, ItemsReadWhileParsingGiveWhatTheParsedTreeGives) {
    testing_support::TempUserFolders folders;
    const std::string part = "<Item class=\"Part\"><Properties><string name=\"Name\">p</string></Properties></Item>";
    const std::string settings = "<Item class=\"DebugSettings\"><Item class=\"Part\"/></Item>";
    // Parses without trouble but fails when it is read, because Volume has no setter. This
    // separates a reading failure from a parse failure.
    const std::string readOnly = "<Item class=\"Part\"><Properties><int name=\"Volume\">3</int></Properties></Item>";
    const std::string embedded = "<Item class=\"Part\" referent=\"VNT7\"><Properties><Content "
                                 "name=\"Texture\"><binary>cGFydA==</binary></Content>"
                                 "<Ref name=\"Target\">VNT0</Ref></Properties></Item>";
    // Covers whole, refused, broken and oddly ordered documents. The two depths at the end lie on
    // both sides of the limit of 512: 512 levels are still read, 600 are not.
    const std::string documents[] = {
        fixture("model_with_part.vntm"),
        // References back, forward, to itself, to a referent announced
        // twice, to an unknown class's referent and to nobody.
        "<vantor version=\"4\">"
        "<Item class=\"Part\" referent=\"VNT0\"><Properties><Ref name=\"Target\">VNT2</Ref></Properties></Item>"
        "<Item class=\"Part\" referent=\"VNT1\"><Properties><Ref name=\"Target\">VNT1</Ref>"
        "<string name=\"Name\">a&amp;b</string></Properties>"
        "<Item class=\"Part\" referent=\"VNT2\"><Properties><Ref name=\"Target\">VNT0</Ref></Properties></Item></Item>"
        "<Item class=\"NoSuchClass\" referent=\"VNT3\"/>"
        "<Item class=\"Part\" referent=\"VNT2\"><Properties><Ref name=\"Target\">VNT3</Ref></Properties></Item>"
        "<Item class=\"Part\"><Properties><Ref name=\"Target\">VNT9</Ref></Properties></Item>"
        "</vantor>",
        // Settings items first, between, last and inside other items.
        "<vantor version=\"4\">" + settings + part + "<Item class=\"Model\">" + part + settings + "</Item>" + settings +
            "</vantor>",
        // Items without a class, of unknown classes, other root children.
        "<vantor version=\"5\"><External>null</External><Item class=\"NoSuchClass\">" + part + "</Item><Item>" + part +
            "</Item><Other class=\"Part\"/>" + part + "</vantor>",
        "<vantor version=\"3\">" + part + "</vantor>",
        "<scene version=\"4\">" + part + "</scene>",
        // Parse failures after good items, before and after one that fails
        // to read.
        "<vantor version=\"4\">" + part + part + "<Item class=\"Part\"><Properties>",
        "<vantor version=\"4\">" + part + readOnly + part + "<Item",
        "<vantor version=\"4\">" + part + part + "</Item></vantor>",
        // A failure while reading, after and before good items.
        "<vantor version=\"4\">" + part + readOnly + part + "</vantor>",
        // Embedded content, and items after it that use its short digest.
        "<vantor version=\"4\">" + part + embedded +
            "<Item class=\"Part\"><Properties><Content name=\"Texture\"><hash>8f9c6e8e4b8f9c6e</hash></Content>"
            "<Ref name=\"Target\">VNT7</Ref></Properties></Item>" +
            part + "</vantor>",
        // A first top element that closes at once, then the one read.
        "<vantor version=\"4\"/><vantor version=\"4\">" + part + "</vantor>",
        "<vantor version=\"4\"><Item class=\"Part\"/><Item class=\"Model\"/></vantor>",
        nestedModels(600),
        nestedModels(512),
    };
    // Documents many times the parser's window: items whose references
    // and texts lie in other windows, and embedded content (itself longer
    // than a window) after them, with items after it that use it.
    auto manyParts = [](int count) {
        // The target i * 7 % count scatters the references over the document. With 3000 items,
        // item 1 names item 7 further on, item 429 names item 3 (3003 - 3000) far back, and item
        // 500 names itself. The entity in each name makes the parser rewrite text in every item.
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "<Item class=\"Part\" referent=\"VNTx" + std::to_string(i) +
                    "\"><Properties><string name=\"Name\">p" + std::to_string(i) +
                    "&amp;</string><Ref name=\"Target\">VNTx" + std::to_string(i * 7 % count) +
                    "</Ref></Properties></Item>\n\t";
        return text;
    };
    // 700000 bytes encode to about 933000 characters, since each three bytes become four
    // characters.
    std::istringstream bytes(std::string(700000, 'q'));
    std::ostringstream encoded;
    base64Encode(bytes, encoded);
    const std::string blob = encoded.str();
    // In the second document the same 1500 referents are announced before and after the large
    // content, so the references must end at the second set. The third is cut off after 2500 good
    // items, none of which may remain in the list.
    const std::string largeDocuments[] = {
        "<vantor version=\"4\">" + manyParts(3000) + "</vantor>",
        "<vantor version=\"4\">" + manyParts(1500) +
            "<Item class=\"Part\" referent=\"VNT7\"><Properties><Content name=\"Texture\"><binary>" + blob +
            "</binary></Content><Ref name=\"Target\">VNTx5</Ref></Properties></Item>" + manyParts(1500) + "</vantor>",
        "<vantor version=\"4\">" + manyParts(2500) + "<Item class=\"Part\"><Properties>",
    };
    std::vector<std::string> all(std::begin(documents), std::end(documents));
    all.insert(all.end(), std::begin(largeDocuments), std::end(largeDocuments));
    for (const std::string& document : all) {
        // The reference result: the whole text is parsed first, so a parse error comes before any
        // item is read.
        const LoadOutcome tree = loadOutcome([&](Instances& out) {
            std::unique_ptr<XmlElement> root = parse(document);
            SerializerV2::loadInstances(*root, out);
        });
        // The same text from a new stream into a new list, read item by item. Nothing carries over
        // from the run before.
        const LoadOutcome streamed = loadOutcome([&](Instances& out) {
            std::istringstream in(document);
            SerializerV2::loadInstances(in, out);
        });
        // Only the beginning of the document goes into failure messages; some are hundreds of
        // thousands of characters long.
        const std::string what = document.substr(0, 160);
        EXPECT_EQ(tree.count, streamed.count) << what;
        EXPECT_EQ(tree.saved, streamed.saved) << what;
        EXPECT_EQ(tree.messages, streamed.messages) << what;
        EXPECT_EQ(tree.failure, streamed.failure) << what;
    }
    // Instances already in the list stay, ahead of those read.
    Instances instances{make<TestPart>("kept")};
    std::istringstream in("<vantor version=\"4\">" + part + "</vantor>");
    // The loader adds to the caller's list and must not clear it, even though it has to take back
    // its own items when a document does not parse.
    SerializerV2::loadInstances(in, instances);
    ASSERT_EQ(2u, instances.size());
    EXPECT_EQ("kept", instances[0]->getName());
    EXPECT_EQ("p", instances[1]->getName());
    // An empty list, with and without room reserved: the items read arrive
    // in their order, each held by the list alone.
    for (const std::size_t room : {std::size_t(0), std::size_t(8)}) {
        Instances read;
        // Reserving changes only the capacity. With none the list may have to move its elements as
        // it grows, with eight there is room for all three, and the result must be the same.
        read.reserve(room);
        std::istringstream three(
            "<vantor version=\"4\">" + part +
            "<Item class=\"Part\"><Properties><string name=\"Name\">q</string></Properties></Item>" + part +
            "</vantor>");
        SerializerV2::loadInstances(three, read);
        ASSERT_EQ(3u, read.size()) << room;
        EXPECT_EQ("p", read[0]->getName());
        EXPECT_EQ("q", read[1]->getName());
        EXPECT_EQ("p", read[2]->getName());
        for (const auto& instance : read)
            EXPECT_EQ(1, instance.use_count()) << room;
    }
}

}  // namespace VNT
