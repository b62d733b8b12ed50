/*
 * Checks joint instances that refer to two parts: their references and settings survive saving and
 * loading, a part left loose by its holder is queued, and references of the wrong class are not
 * taken. The instance and its kernel joint are checked side by side, because setting a part must
 * also set the joint's primitive. For the save test a model goes through XML text and back, its
 * references must point at the loaded copies, and the copy is then put in a workspace so that its
 * joint finds a world.
 */
#include "world/joints/JointInstance.h"

#include "core/reflection/PropertyDescriptor.h"
#include "core/xml/SerializerV2.h"
#include "core/xml/TextXmlParser.h"
#include "core/xml/TextXmlWriter.h"
#include "core/xml/XmlElement.h"
#include "physics/Primitive.h"
#include "physics/World.h"
#include "world/joints/Motor.h"
#include "world/joints/Weld.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

using namespace VNT;
using namespace VNT::test;

namespace {

// Writes the instance under a fresh root element as text, then parses and loads that text. The
// result is a separate tree, or null if the load gives anything but exactly one top-level
// instance.
std::shared_ptr<Instance> roundTrip(const std::shared_ptr<Instance>& instance) {
    std::unique_ptr<XmlElement> root = SerializerV2::newRootElement();
    root->addChild(instance->writeXml());
    std::ostringstream out;
    TextXmlWriter writer(out);
    writer.serialize(*root);
    std::istringstream in(out.str());
    std::unique_ptr<XmlElement> parsed = TextXmlParser(in.rdbuf()).parse();
    Instances instances;
    SerializerV2::loadInstances(*parsed, instances);
    return instances.size() == 1 ? instances[0] : nullptr;
}

// Looks at direct children only and gives the first match. The child list can be null, hence the
// check before the loop.
std::shared_ptr<Instance> childNamed(Instance* parent, const std::string& name) {
    if (parent->getChildren())
        for (const auto& c : *parent->getChildren())
            if (c->getName() == name)
                return c;
    return nullptr;
}

TEST(JointInstance, JointsAreSavedAndLoadedWithTheirPlace) {
    auto model = make<ModelInstance>();
    auto a = partAt(V3D::Vector3(0, 10, 0), model.get());
    a->setName("A");
    auto b = partAt(V3D::Vector3(0, 11.2f, 0.05f), model.get());
    b->setName("B");
    auto weld = make<Weld>();
    weld->setPart0(a.get());
    weld->setPart1(b.get());
    const V3D::CoordinateFrame c0(V3D::Vector3(0, 0.6f, 0.05f));
    weld->setC0(c0);
    weld->setParent(a.get());
    auto motor = make<Motor>();
    // The motor names the parts the other way round from the weld and sits in the other part, so
    // references that were swapped or tied to the parent would show.
    motor->setPart0(b.get());
    motor->setPart1(a.get());
    motor->setMaxVelocity(0.25f);
    motor->setDesiredAngle(2.0f);
    motor->setParent(b.get());

    auto copy = std::dynamic_pointer_cast<ModelInstance>(roundTrip(model));
    ASSERT_TRUE(copy);
    auto a2 = std::dynamic_pointer_cast<PartInstance>(childNamed(copy.get(), "A"));
    auto b2 = std::dynamic_pointer_cast<PartInstance>(childNamed(copy.get(), "B"));
    ASSERT_TRUE(a2 && b2);
    // Neither joint was given a name above, so this lookup and the one for the motor rely on their
    // default names.
    auto weld2 = std::dynamic_pointer_cast<Weld>(childNamed(a2.get(), "Weld"));
    ASSERT_TRUE(weld2);
    EXPECT_EQ(a2.get(), weld2->getPart0());
    EXPECT_EQ(b2.get(), weld2->getPart1());
    EXPECT_EQ(c0, weld2->getC0());
    EXPECT_EQ(Joint::WELD_JOINT, weld2->getJoint()->getJointType());
    auto motor2 = std::dynamic_pointer_cast<Motor>(childNamed(b2.get(), "Motor"));
    ASSERT_TRUE(motor2);
    EXPECT_EQ(b2.get(), motor2->getPart0());
    EXPECT_EQ(a2.get(), motor2->getPart1());
    EXPECT_FLOAT_EQ(0.25f, motor2->getMaxVelocity());
    EXPECT_FLOAT_EQ(2.0f, motor2->getDesiredAngle());

    // In a workspace the loaded weld holds the parts together.
    OpenDataModel dm;
    copy->setParent(dm.workspace());
    EXPECT_EQ(dm.workspace()->getWorld(), weld2->getJoint()->findWorld());
    EXPECT_EQ(a2->getPrimitive(), weld2->getJoint()->getPrimitive(0));
}

// A part its holder no longer holds waits for the awake bound as a new loose
// part does, however the holder goes: the weld's other part removed, the
// weld removed, or a model holding the weld moved out of the workspace.
// While the bound is not reached, the part stays in the world.
TEST(JointInstance, PartsLeftLooseByTheirHolderWaitForTheAwakeBound) {
    enum Holder { OtherPartRemoved, WeldRemoved, ModelMovedOut };
    for (Holder holder : {OtherPartRemoved, WeldRemoved, ModelMovedOut}) {
        for (bool reached : {true, false}) {
            SCOPED_TRACE(testing::Message() << "holder " << holder << ", bound reached " << reached);
            OpenDataModel game;
            World* world = game.workspace()->getWorld();
            world->setAwakeForEntry(3);
            world->setAwakeBound(true);
            auto model = make<ModelInstance>();
            model->setParent(game.workspace());
            auto post = partAt(V3D::Vector3(0, 10, 0));
            // Anchored before it enters the workspace, so the post is at no time a loose part
            // there.
            post->setAnchored(true);
            post->setParent(game.workspace());
            auto held = partAt(V3D::Vector3(0, 11.2f, 0), game.workspace());
            auto weld = make<Weld>();
            weld->setPart0(post.get());
            weld->setPart1(held.get());
            weld->setC0(V3D::CoordinateFrame(V3D::Vector3(0, 1.2f, 0)));
            // In the model case the weld sits in the model while both parts stay directly in the
            // workspace, so moving the model out takes away the weld alone.
            weld->setParent(holder == ModelMovedOut ? static_cast<Instance*>(model.get()) : held.get());
            ASSERT_EQ(held->getPrimitive()->getWorld(), world);
            ASSERT_NE(Primitive::getJoint(post->getPrimitive(), held->getPrimitive()), nullptr);
            // Loose parts at one spot away from the post reach the bound.
            std::vector<std::shared_ptr<PartInstance>> crowd;
            // With reached false the condition fails at once and the crowd stays empty. Otherwise
            // five parts stand at heights 20.6, 21.8, 23.0, 24.2 and 25.4.
            for (int i = 0; reached && i < 5; ++i)
                crowd.push_back(partAt(V3D::Vector3(30, 20.6f + 1.2f * float(i), 0), game.workspace()));
            // Confirms the set-up before the holder goes: parts are already waiting exactly when
            // the crowd was added. Without this, the checks below could pass or fail for another
            // reason.
            ASSERT_EQ(world->getNumWaiting() > 0, reached);
            if (holder == OtherPartRemoved)
                post->setParent(nullptr);
            else if (holder == WeldRemoved)
                weld->setParent(nullptr);
            else
                model->setParent(nullptr);
            EXPECT_EQ(Primitive::getJoint(post->getPrimitive(), held->getPrimitive()), nullptr);
            EXPECT_EQ(world->isWaiting(held->getPrimitive()), reached);
            // A waiting part has no world yet, although its instance is still in the workspace.
            EXPECT_EQ(held->getPrimitive()->getWorld(), reached ? nullptr : world);
        }
    }
}

TEST(JointInstance, SettingAPartAgainStillAnnouncesIt) {
    struct Log : Listener<Instance, PropertyChanged> {
        int count = 0;
        void onEvent(Instance*, const PropertyChanged& e) override {
            // The comparison adds 1 for Part0 and 0 for another property, so other changes
            // announced by the same call do not disturb the count.
            count += e.descriptor->name.toString() == "Part0";
        }
    } log;
    auto weld = make<Weld>();
    auto part = make<PartInstance>();
    weld->addListener(&log);
    weld->setPart0(part.get());
    weld->setPart0(part.get());
    weld->removeListener(&log);
    EXPECT_EQ(2, log.count);
    EXPECT_EQ(part->getPrimitive(), weld->getJoint()->getPrimitive(0));
}

}  // namespace

namespace {

// Reflection values carry an object reference as a pointer to this base class, so a wrong class
// can only be noticed at run time, when the value is set.
std::shared_ptr<Reflection::DescribedBase> described(const std::shared_ptr<Instance>& instance) {
    return std::static_pointer_cast<Reflection::DescribedBase>(instance);
}

TEST(JointInstance, AReferenceOfAnotherClassIsRefusedThroughReflection) {
    auto a = partAt(V3D::Vector3(0, 10, 0));
    auto b = partAt(V3D::Vector3(0, 11.2f, 0));
    auto model = make<ModelInstance>();
    auto weld = make<Weld>();
    weld->setPart0(a.get());
    weld->setPart1(b.get());
    struct Row {
        const char* property;
        PartInstance* before;
        // A pointer to the getter lets one loop body read either side of the weld.
        PartInstance* (JointInstance::*get)() const;
    } rows[] = {{"Part0", a.get(), &JointInstance::getPart0}, {"Part1", b.get(), &JointInstance::getPart1}};
    for (const Row& row : rows) {
        const Reflection::PropertyDescriptor* d = *Weld::classDescriptor().properties.findDescriptor(row.property);
        try {
            d->setValue(weld.get(), Reflection::Value(described(model)));
            // Reached only when setValue returns without throwing; a refusal jumps past it to the
            // handler.
            ADD_FAILURE() << row.property << ": a model was taken";
        } catch (const std::bad_cast& e) {
            EXPECT_STREQ("bad cast", e.what()) << row.property;
        }
        // Nothing changed: the part and the kernel joint's primitive stay.
        EXPECT_EQ(row.before, ((*weld).*row.get)()) << row.property;
        // A part and null are taken.
        d->setValue(weld.get(), Reflection::Value(described(b)));
        EXPECT_EQ(b.get(), ((*weld).*row.get)()) << row.property;
        d->setValue(weld.get(), Reflection::Value(std::shared_ptr<Reflection::DescribedBase>()));
        EXPECT_EQ(nullptr, ((*weld).*row.get)()) << row.property;
    }
    // Each row ended by setting null, and this confirms that the null also reached the kernel
    // joint.
    EXPECT_EQ(nullptr, weld->getJoint()->getPrimitive(0));
}

TEST(JointInstance, AFileReferenceOfAnotherClassLoadsAsNull) {
    // Part0 names VNT0, the Model around the weld, while Part1 names VNT1, a real Part. The
    // unsuitable reference must neither stop the load nor cost the weld its other one.
    const std::string text = "<vantor xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"4\">"
                             "<Item class=\"Model\" referent=\"VNT0\"><Properties></Properties>"
                             "<Item class=\"Part\" referent=\"VNT1\"><Properties></Properties></Item>"
                             "<Item class=\"Weld\" referent=\"VNT2\"><Properties>"
                             "<Ref name=\"Part0\">VNT0</Ref><Ref name=\"Part1\">VNT1</Ref></Properties></Item>"
                             "</Item></vantor>";
    std::istringstream in(text);
    std::unique_ptr<XmlElement> root = TextXmlParser(in.rdbuf()).parse();
    Instances instances;
    ASSERT_NO_THROW(SerializerV2::loadInstances(*root, instances));
    // Only the top-level Model is listed; the part and the weld hang below it.
    ASSERT_EQ(1u, instances.size());
    auto weld = std::dynamic_pointer_cast<Weld>(childNamed(instances[0].get(), "Weld"));
    ASSERT_TRUE(weld);
    EXPECT_EQ(nullptr, weld->getPart0());
    ASSERT_NE(nullptr, weld->getPart1());
    EXPECT_EQ("Part", weld->getPart1()->getClassName().toString());
}

}  // namespace
