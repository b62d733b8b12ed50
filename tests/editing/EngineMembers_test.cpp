// Members of engine classes that the studio reaches by name: the
// appearance and spawn properties as saved, the script's linked source, the
// physics factory products and the character camera's look-at.
#include "characters/appearance/BodyColors.h"
#include "characters/appearance/Clothing.h"
#include "characters/appearance/Pants.h"
#include "characters/appearance/Shirt.h"
#include "characters/appearance/ShirtGraphic.h"
#include "characters/appearance/Skin.h"
#include "core/content/ContentId.h"
#include "core/Name.h"
#include "core/reflection/PropertyDescriptor.h"
#include "editing/EditingTestSupport.h"
#include "script/Script.h"
#include "world/camera/ICharacterSubject.h"
#include "world/gameplay/SpawnLocation.h"

#include "support/InstanceDocuments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

// Searches the descriptor of the instance's actual class, so a plain Instance pointer is enough.
// Returns null for an unknown name, which callers assert on before they use the result.
const Reflection::PropertyDescriptor* propertyOf(const Instance* instance, const char* name) {
    const auto& properties = instance->getDescriptor().properties;
    auto it = properties.findDescriptor(name);
    return it == properties.end() ? nullptr : *it;
}

std::string save(const std::shared_ptr<Instance>& instance) { return writeDocument({instance}); }

// Returns the first root of the document, or null if nothing was read, so a failed load shows up
// as a failed assertion and not as a bad access.
std::shared_ptr<Instance> load(const std::string& text) {
    Instances instances = readDocument(text);
    return instances.empty() ? nullptr : instances.front();
}

// Each row goes through the same path: set the properties from text, check that they differ from a
// new instance, write the document, read it back and compare the copy with the original.
TEST(EngineMembers, SavedAppearanceAndSpawnPropertiesComeBack) {
    struct Row {
        std::shared_ptr<Instance> instance;
        std::vector<std::pair<const char*, const char*>> values;
    };
    const std::vector<Row> rows = {
        {make<SpawnLocation>("Spawn"), {{"Duration", "30"}, {"Neutral", "false"}, {"AllowTeamChangeOnTouch", "true"}}},
        {make<Skin>("Skin"), {{"SkinColor", "Bright red"}}},
        {make<BodyColors>("Colors"),
         {{"HeadColor", "Bright red"},
          {"LeftArmColor", "Bright blue"},
          {"RightArmColor", "Bright yellow"},
          {"TorsoColor", "Black"},
          {"LeftLegColor", "Dark green"},
          {"RightLegColor", "White"}}},
        {make<ShirtGraphic>("Graphic"), {{"Graphic", "vntasset://shirt.png"}}},
    };
    for (const Row& row : rows) {
        const std::string cls = row.instance->getClassName().toString();
        // A second instance of the same class, left untouched, supplies the default values.
        std::shared_ptr<Instance> fresh = Creatable<Instance>::create(&row.instance->getClassName());
        for (const auto& [name, text] : row.values) {
            const Reflection::PropertyDescriptor* p = propertyOf(row.instance.get(), name);
            ASSERT_NE(nullptr, p) << cls << "." << name;
            EXPECT_TRUE(p->isPublic() && p->isStreaming()) << cls << "." << name;
            // The value is handed over as a string for every property, whether it holds a number,
            // a flag, a colour or a content address, so the conversion from text is tested as
            // well.
            p->setValue(row.instance.get(), Reflection::Value(std::string(text)));
            // A value equal to the default would come back even if it were never saved, so the
            // round trip proves something only when the two differ.
            EXPECT_FALSE(p->equalValues(row.instance.get(), fresh.get())) << cls << "." << name << " was set";
        }
        std::shared_ptr<Instance> copy = load(save(row.instance));
        ASSERT_NE(nullptr, copy) << cls;
        for (const auto& [name, text] : row.values)
            EXPECT_TRUE(propertyOf(row.instance.get(), name)->equalValues(row.instance.get(), copy.get()))
                << cls << "." << name;
    }
}

TEST(EngineMembers, ClothingSavesNoOutfitProperties) {
    // The pointers are converted by hand because a braced list in a range loop needs one common
    // element type.
    for (std::shared_ptr<Instance> clothing :
         {std::shared_ptr<Instance>(make<Shirt>("Shirt")), std::shared_ptr<Instance>(make<Pants>("Pants"))}) {
        for (const char* name : {"Outfit1", "Outfit2"}) {
            const Reflection::PropertyDescriptor* p = propertyOf(clothing.get(), name);
            ASSERT_NE(nullptr, p) << name;
            // Fails if either flag is set: the property must be neither public nor streamed,
            // though it can still be found by name.
            EXPECT_FALSE(p->isPublic() || p->isStreaming()) << name;
        }
        const std::string text = save(clothing);
        EXPECT_EQ(std::string::npos, text.find("Outfit1")) << text;
        EXPECT_EQ(std::string::npos, text.find("Outfit2")) << text;
    }
}

// Setting the file address raises the count to 1, and setting it again with another mime type
// leaves it there, so the address alone decides whether a change is reported.
TEST(EngineMembers, ALinkedSourceOfTheSameAddressIsNoChange) {
    auto script = make<Script>("Script");
    int changes = 0;
    class Count : public Listener<Instance, PropertyChanged> {
    public:
        explicit Count(int& n) : n(n) {}
        // Counts by property name, so that other changes of the script cannot disturb the result.
        void onEvent(Instance*, const PropertyChanged& e) override {
            if (e.descriptor->name.toString() == "LinkedSource")
                ++n;
        }
        int& n;
    } count(changes);
    script->addListener(&count);
    // An address that is never fetched: no content provider is reached.
    script->setLinkedSource(ContentId(""));
    EXPECT_EQ(0, changes);
    script->setLinkedSource(ContentId("file:///no/such/linked.lua"));
    EXPECT_EQ(1, changes);
    script->setLinkedSource(ContentId(std::string("file:///no/such/linked.lua"), Name::declare("text/plain")));
    EXPECT_EQ(1, changes) << "another mime type alone changes nothing";
    script->setLinkedSource(ContentId(""));
    EXPECT_EQ(2, changes);
    EXPECT_TRUE(script->getLinkedSource().toString().empty());
    // The counter is a local object and must be detached before it goes out of scope.
    script->removeListener(&count);
}

TEST(EngineMembers, PhysicsProductsMadeByNameGoThroughTheFactorysDeleter) {
    for (const char* name : {"MotorFeature", "Hole", "VelocityMotor"}) {
        std::shared_ptr<Instance> made = Creatable<Instance>::create(&Name::declare(name));
        ASSERT_NE(nullptr, made) << name;
        EXPECT_EQ(name, made->getClassName().toString());
        // Compares addresses, not text: a name is interned, so equal names are one object and the
        // class name can be recognised by its pointer.
        EXPECT_EQ(&made->getClassName(), &Name::lookup(name)) << "one interned name";
        made.reset();  // the sanitizers check that the memory goes back the way it came
    }
}

// The target lies at (1, 2, -7), ten studs from (1, 2, 3) along negative z, so the look vector
// must be (0, 0, -1). The result comes back through the first argument, and only its rotation
// depends on the target.
TEST(EngineMembers, TheCharacterCameraLooksAtATargetFromWhereItStands) {
    V3D::CoordinateFrame result;
    const V3D::CoordinateFrame at(V3D::Vector3(1, 2, 3));
    EXPECT_EQ(V3D::Vector3(1, 2, 3), at.translation);
    EXPECT_EQ(V3D::Matrix3::identity(), at.rotation);
    ICharacterSubject::frameLookingAt(result, at, V3D::CoordinateFrame(V3D::Vector3(1, 2, -7)));
    EXPECT_EQ(V3D::Vector3(1, 2, 3), result.translation) << "the position stays";
    const V3D::Vector3 look = result.lookVector();
    EXPECT_NEAR(0.0f, look.x, 1e-6f);
    EXPECT_NEAR(0.0f, look.y, 1e-6f);
    EXPECT_NEAR(-1.0f, look.z, 1e-6f);
}

}  // namespace
