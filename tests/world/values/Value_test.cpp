/*
 * Checks the value objects along three paths: the per-class changed signal, the PropertyChanged
 * event sent to listeners, and the reflected "Value" descriptor. The notification tests let
 * callbacks write into a local vector or counter, so the number and order of entries show what was
 * announced and when. Objects come from make when the class is fixed, and from Creatable by class
 * name when a table drives the checks.
 */
#include "world/values/Value.h"

#include "core/ObjectValue.h"
#include "world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VNT {
namespace {

using test::make;

// Records every PropertyChanged of "Value" into a shared log.
class ChangeLog : public Listener<Instance, PropertyChanged> {
public:
    explicit ChangeLog(std::vector<std::string>& log) : log(log) {}
    void onEvent(Instance*, const PropertyChanged& event) override {
        if (event.descriptor->name.toString() == "Value")
            log.push_back("property");
    }
    // Held by reference, so the vector must outlive the listener.
    std::vector<std::string>& log;
};

TEST(ValueObjects, SettingTheSameValueTwiceAnnouncesOnce) {
    auto v = make<IntValue>();
    std::vector<int> seen;
    Reflection::Connection c = IntValue::getChangedSignal().connect(v.get(), [&](int x) { seen.push_back(x); });
    std::vector<std::string> log;
    ChangeLog listener(log);
    v->addListener(&listener);
    v->setValue(5);
    v->setValue(5);
    // The first call stores 5 and announces it; the second finds 5 already stored, so both logs
    // end with one entry instead of two.
    EXPECT_EQ(seen, std::vector<int>{5});
    EXPECT_EQ(log.size(), 1u);
    // Locals die in reverse order, so the listener goes before v and has to leave v's list first.
    v->removeListener(&listener);
}

TEST(ValueObjects, ChangedSeesTheStoredValueBeforeThePropertyChange) {
    auto v = make<NumberValue>();
    std::vector<std::string> log;
    ChangeLog listener(log);
    v->addListener(&listener);
    Reflection::Connection c = NumberValue::getChangedSignal().connect(v.get(), [&](double x) {
        EXPECT_EQ(v->getValue(), 2.5);
        EXPECT_EQ(x, 2.5);
        log.push_back("changed");
    });
    v->setValue(2.5);
    // The callback already reads 2.5 back from the object, so the store comes before the signal,
    // and the signal before the property event.
    EXPECT_EQ(log, (std::vector<std::string>{"changed", "property"}));
    v->removeListener(&listener);
}

TEST(ValueObjects, ObjectValueAnnouncesThePropertyBeforeChanged) {
    auto v = make<ObjectValue>();
    std::vector<std::string> log;
    ChangeLog listener(log);
    v->addListener(&listener);
    auto target = make<IntValue>();
    Reflection::Connection c = ObjectValue::changedSignal().connect(v.get(), [&](std::shared_ptr<Instance> held) {
        EXPECT_EQ(held, target);
        log.push_back("changed");
    });
    v->setValue(target.get());
    // The order is the reverse of the one for NumberValue above: here the listener has run by the
    // time the signal fires.
    EXPECT_EQ(log, (std::vector<std::string>{"property", "changed"}));
    v->removeListener(&listener);
}

// Values equal to the initial one raise nothing on a new object.
TEST(ValueObjects, EqualValuesOnNewObjectsRaiseNothing) {
    int raised = 0;
    auto vec = make<Vector3Value>();
    Reflection::Connection c1 = Vector3Value::getChangedSignal().connect(vec.get(), [&](V3D::Vector3) { ++raised; });
    // Negative zero compares equal to zero, so a vector differing only in that sign counts as
    // unchanged.
    vec->setValue(V3D::Vector3(0.0f, 0.0f, -0.0f));
    auto text = make<StringValue>();
    Reflection::Connection c2 = StringValue::getChangedSignal().connect(text.get(), [&](std::string) { ++raised; });
    text->setValue("");
    auto frame = make<CFrameValue>();
    Reflection::Connection c3 =
        CFrameValue::getChangedSignal().connect(frame.get(), [&](V3D::CoordinateFrame) { ++raised; });
    frame->setValue(V3D::CoordinateFrame());
    auto flag = make<BoolValue>();
    Reflection::Connection c4 = BoolValue::getChangedSignal().connect(flag.get(), [&](bool) { ++raised; });
    flag->setValue(false);
    EXPECT_EQ(raised, 0);
    flag->setValue(true);
    text->setValue("a");
    // Two real changes, false to true and empty to "a", give 2; the counter would show any
    // announcement left over from the equal values.
    EXPECT_EQ(raised, 2);
}

TEST(ValueObjects, EveryClassIsNamedValueAndGoesAnywhere) {
    const char* classes[] = {"IntValue",     "BoolValue",   "NumberValue", "StringValue",
                             "Vector3Value", "CFrameValue", "Color3Value", "BrickColorValue"};
    auto parent = make<IntValue>();
    for (const char* name : classes) {
        std::shared_ptr<Instance> v = Creatable<Instance>::create(&Name::lookup(name));
        ASSERT_TRUE(v) << name;
        EXPECT_EQ(v->getName(), "Value") << name;
        EXPECT_EQ(v->getClassName().toString(), name);
        EXPECT_TRUE(v->canSetParent(parent.get())) << name;
        const auto& properties = v->getDescriptor().properties;
        auto it = properties.findDescriptor("Value");
        // An assertion rather than an expectation, because the iterator is dereferenced right
        // after it.
        ASSERT_NE(it, properties.end()) << name;
        EXPECT_EQ((*it)->category.toString(), "Data");
        EXPECT_TRUE((*it)->isPublic() && (*it)->isStreaming()) << name;
    }
}

TEST(ValueObjects, BrickColorValuesStartWithTheSameColour) {
    auto a = make<BrickColorValue>();
    auto b = make<BrickColorValue>();
    EXPECT_EQ(a->getValue(), b->getValue());
    EXPECT_EQ(a->getValue(), startupBrickColor());
}

TEST(ValueObjects, ScriptFacingTypesOfValue) {
    // The type name need not match the class name: CFrameValue holds a CoordinateFrame, and
    // NumberValue a double.
    const struct {
        const char* className;
        const char* type;
    } cases[] = {{"IntValue", "int"},         {"BoolValue", "bool"},
                 {"NumberValue", "double"},   {"StringValue", "string"},
                 {"Vector3Value", "Vector3"}, {"CFrameValue", "CoordinateFrame"},
                 {"Color3Value", "Color3"},   {"BrickColorValue", "BrickColor"}};
    for (const auto& c : cases) {
        std::shared_ptr<Instance> v = Creatable<Instance>::create(&Name::lookup(c.className));
        ASSERT_TRUE(v);
        auto it = v->getDescriptor().properties.findDescriptor("Value");
        EXPECT_EQ((*it)->type.name.toString(), c.type) << c.className;
    }
}

}  // namespace
}  // namespace VNT
