// The reflected surface of "Camera": its four saved properties and the
// CameraType items with their stored values.
#include "world/camera/Camera.h"

#include "core/reflection/PropertyDescriptor.h"

#include <gtest/gtest.h>

#include <string>

using namespace VNT;
using namespace VNT::Reflection;

namespace {

// Each row is looked up by name in the class descriptor, so the order of the properties does not
// matter here, unlike that of the enum items further down.
TEST(CameraMembers, PropertiesAndCameraTypes) {
    const ClassDescriptor& cls = Camera::classDescriptor();
    const struct {
        const char* name;
        const char* category;
        bool shown;
    } rows[] = {
        {"CameraType", "Camera", true},
        {"CoordinateFrame", "Data", false},
        {"Focus", "Data", false},
        {"CameraSubject", "Camera", true},
    };
    for (const auto& r : rows) {
        auto it = cls.properties.findDescriptor(r.name);
        // This has to be an assertion that stops the test, because the next lines dereference the
        // iterator.
        ASSERT_NE(cls.properties.end(), it) << r.name;
        EXPECT_EQ(r.category, (*it)->category.toString()) << r.name;
        EXPECT_EQ(r.shown, (*it)->isPublic()) << r.name;
        EXPECT_TRUE((*it)->isStreaming()) << r.name;
    }

    const EnumDescriptor& types = EnumDesc<Camera::CameraType>::singleton();
    EXPECT_EQ("CameraType", types.name.toString());
    // The rows follow the order of registration, not of value: Watch (2) comes before Attach (1).
    const struct {
        const char* item;
        int value;
    } items[] = {{"Fixed", 0}, {"Watch", 2}, {"Attach", 1}, {"Track", 3}, {"Follow", 4}, {"Custom", 5}};
    // A different count ends the test here, before the loop indexes six items.
    ASSERT_EQ(6u, types.getItems().size());
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(items[i].item, types.getItems()[i]->name.toString()) << "registration order";
        EXPECT_EQ(items[i].value, types.getItems()[i]->value) << items[i].item;
    }
}

}  // namespace
