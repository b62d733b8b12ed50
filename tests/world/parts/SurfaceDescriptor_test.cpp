/*
 * Checks how the surface data of a part's faces loads from older XML, and that this data has no
 * way back out through the same property. The first test feeds a face element through the text
 * parser and the serializer, then reads the resulting part. The second calls the "Top" descriptor
 * directly, expects both directions to throw, and searches the saved tree for that name. The last
 * test covers the static lookups from a face number to its descriptors, and the rule about an
 * inlet bottom and smooth sides.
 */
#include "world/parts/SurfaceDescriptor.h"

#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlParser.h"
#include "core/xml/XmlElement.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

using namespace VNT;
using namespace VNT::test;

namespace {

// A part from an older file whose Top face is the given element body.
std::shared_ptr<PartInstance> loadWithTop(const std::string& children) {
    // The xsi namespace is declared on the root because one row below puts an xsi:nil attribute
    // into the children.
    const std::string text = "<vantor xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"4\">"
                             "<Item class=\"Part\" referent=\"VNT0\"><Properties>"
                             "<Complex name=\"Top\">" +
                             children + "</Complex></Properties></Item></vantor>";
    std::istringstream in(text);
    // The parser reads straight from the stream's buffer, so the stream has to stay alive until
    // parse returns.
    std::unique_ptr<XmlElement> root = TextXmlParser(in.rdbuf()).parse();
    Instances instances;
    SerializerV2::loadInstances(*root, instances);
    // Anything other than exactly one loaded instance, or one that is not a part, comes back as
    // null, which the caller asserts on.
    return instances.size() == 1 ? std::dynamic_pointer_cast<PartInstance>(instances[0]) : nullptr;
}

TEST(SurfaceDescriptor, OlderFaceElementsLoadToTheirSurfaces) {
    struct Row {
        const char* name;
        // Pasted unescaped into the face element, so the order of the tokens is kept. That order
        // matters: Hinge followed by a Weld constraint must end as WELD.
        std::string children;
        SurfaceType type;
        Controller::InputType input;
        // Rows that give no parameters expect -0.5 and 0.5, just as rows that leave the type alone
        // expect STUDS: these are the values a top face has before anything is read into it.
        float paramA, paramB;
    } rows[] = {
        {"a type", "<token name=\"Type\">Hinge</token>", HINGE, Controller::NoInput, -0.5f, 0.5f},
        {"a constraint after the type wins",
         "<token name=\"Type\">Hinge</token><token name=\"Constraint\">Weld</token>", WELD, Controller::NoInput, -0.5f,
         0.5f},
        {"an unknown type is smooth", "<token name=\"Type\">Velcro</token>", SMOOTH, Controller::NoInput, -0.5f, 0.5f},
        {"the alias Bumps is glue", "<token name=\"Type\">Bumps</token>", GLUE, Controller::NoInput, -0.5f, 0.5f},
        {"a smooth constraint changes nothing", "<token name=\"Constraint\">Spawn</token>", STUDS, Controller::NoInput,
         -0.5f, 0.5f},
        {"an unknown input changes nothing", "<token name=\"SurfaceInput\">Pedal</token>", STUDS, Controller::NoInput,
         -0.5f, 0.5f},
        {"input and parameters",
         "<token name=\"Type\">Motor</token><token name=\"SurfaceInput\">Constant</token>"
         "<float name=\"ParamA\">2</float><float name=\"ParamB\">0.25</float>",
         MOTOR, Controller::Constant, 2.0f, 0.25f},
        {"nil and nameless children are skipped",
         "<token name=\"Type\" xsi:nil=\"true\">Weld</token><token>Weld</token>", STUDS, Controller::NoInput, -0.5f,
         0.5f},
    };
    for (const Row& row : rows) {
        auto part = loadWithTop(row.children);
        // A failed load ends the whole test here, not just this row, because the checks below
        // dereference the part.
        ASSERT_TRUE(part) << row.name;
        EXPECT_EQ(row.type, part->getSurfaceType(FaceTop)) << row.name;
        EXPECT_EQ(row.input, part->getSurfaceData(FaceTop).input) << row.name;
        EXPECT_FLOAT_EQ(row.paramA, part->getSurfaceData(FaceTop).paramA) << row.name;
        EXPECT_FLOAT_EQ(row.paramB, part->getSurfaceData(FaceTop).paramB) << row.name;
        // The file text never mentions the bottom face, so it must still hold its default; a
        // loader that wrote to the wrong face could show up here.
        EXPECT_EQ(INLET, part->getSurfaceType(FaceBottom)) << row.name;
    }
}

// The descriptor is only a way in for old files: get and set throw with fixed messages, and a
// saved part holds no element called "Top" at any depth.
TEST(SurfaceDescriptor, IsNeitherReadNorSetNorSaved) {
    auto part = make<PartInstance>();
    const Reflection::PropertyDescriptor* top = *PartInstance::classDescriptor().properties.findDescriptor("Top");
    ASSERT_TRUE(top);
    Reflection::Value value;
    try {
        top->getValue(part.get(), value);
        // Reached only if getValue did not throw. FAIL records a fatal failure and leaves the
        // test, so the write and save checks are then skipped.
        FAIL() << "read";
    } catch (const std::runtime_error& e) {
        // The message is compared as text; EXPECT_EQ on two char pointers would compare addresses
        // instead.
        EXPECT_STREQ("SurfaceDescriptor::get not implemented", e.what());
    }
    try {
        // The value left over from the failed read is good enough, since the setter is expected to
        // throw whatever it is given.
        top->setValue(part.get(), value);
        FAIL() << "written";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("SurfaceDescriptor::set not implemented", e.what());
    }
    std::unique_ptr<XmlElement> saved = part->writeXml();
    // A depth-first search. It is a std::function rather than an auto lambda because the body
    // calls itself by name, and it captures itself by reference, so it must not outlive this
    // scope. The element passed in is not tested itself, only what lies below it.
    std::function<bool(const XmlElement*)> hasTop = [&](const XmlElement* e) {
        for (const XmlElement* c = e->getFirstChild(); c; c = c->getNextSibling()) {
            const XmlAttribute* name = c->findAttribute(Name::declare("name"));
            std::string text;
            // An element without a name attribute, or whose name does not read as a string, is not
            // a match, but its children are still searched.
            if ((name && name->value.getString(text) && text == "Top") || hasTop(c))
                return true;
        }
        return false;
    };
    EXPECT_FALSE(hasTop(saved.get()));
}

}  // namespace

namespace {

// Faces 0 to 5 map to their own descriptors, and a number outside that range falls back to Top:
// both 6 and -1 expect "TopSurface". The upright rule then looks at the bottom and the sides but
// not at the top, so a welded top passes while glue on the left face fails.
TEST(Surface, FaceDescriptorsAndTheUprightRule) {
    for (int face : {0, 1, 2, 3, 4, 5, 6, -1}) {
        // The order has to match the numbering of the faces, since the loop uses the face number
        // as the index.
        const char* prefixes[] = {"Right", "Top", "Back", "Left", "Bottom", "Front"};
        const std::string prefix = face >= 0 && face < 6 ? prefixes[face] : "Top";
        EXPECT_EQ(prefix + "Surface", Surface::surfaceTypeDescriptor(face)->name.toString()) << face;
        EXPECT_EQ(prefix + "SurfaceInput", Surface::surfaceInputDescriptor(face)->name.toString()) << face;
        EXPECT_EQ(prefix + "ParamA", Surface::paramADescriptor(face)->name.toString()) << face;
        EXPECT_EQ(prefix + "ParamB", Surface::paramBDescriptor(face)->name.toString()) << face;
        EXPECT_TRUE(Surface::isSurfaceTypeDescriptor(Surface::surfaceTypeDescriptor(face))) << face;
        EXPECT_FALSE(Surface::isSurfaceTypeDescriptor(Surface::paramADescriptor(face))) << face;
    }
    auto part = make<PartInstance>();
    EXPECT_TRUE(Surface::hasInletBottomAndSmoothSides(part.get()));
    part->getSurface(FaceTop).setSurfaceType(WELD);
    EXPECT_TRUE(Surface::hasInletBottomAndSmoothSides(part.get()));
    part->getSurface(FaceLeft).setSurfaceType(GLUE);
    EXPECT_FALSE(Surface::hasInletBottomAndSmoothSides(part.get()));
}

}  // namespace
