// The reflected surface of "Humanoid" that files, replication and scripts
// see: each property's category and whether it is shown and saved, the
// functions and the signals.
#include "characters/humanoid/Humanoid.h"

#include "core/reflection/FunctionDescriptor.h"
#include "core/reflection/PropertyDescriptor.h"
#include "core/reflection/SignalDescriptor.h"

#include <gtest/gtest.h>

using namespace VNT;
using namespace VNT::Reflection;

namespace {

// Looks up each property by name in the class descriptor and compares its category and flags with
// a fixed table. A changed flag alters what files hold or what users see, so it has to be changed
// here too.
TEST(HumanoidMembers, PropertiesWithCategoriesAndFlags) {
    const ClassDescriptor& cls = Humanoid::classDescriptor();
    // Three patterns: the body parts are shown but not saved, the control values are saved but not
    // shown, and the two health values are both.
    const struct {
        const char* name;
        const char* category;
        bool shown, saved;
    } rows[] = {
        {"Torso", "Data", true, false},
        {"LeftLeg", "Data", true, false},
        {"RightLeg", "Data", true, false},
        {"WalkToPart", "Control", false, true},
        {"WalkToPoint", "Control", false, true},
        {"WalkDirection", "Control", false, true},
        {"WalkRotationalVelocity", "Control", false, true},
        {"Jump", "Control", false, true},
        {"TargetPoint", "Control", false, true},
        {"Sit", "Control", false, true},
        {"Strafe", "Control", false, true},
        {"Health", "Game", true, true},
        {"MaxHealth", "Game", true, true},
    };
    for (const auto& r : rows) {
        auto it = cls.properties.findDescriptor(r.name);
        // Fatal, because the checks below dereference the iterator and the end iterator may not be
        // dereferenced.
        ASSERT_NE(cls.properties.end(), it) << r.name;
        EXPECT_EQ(r.category, (*it)->category.toString()) << r.name;
        // isPublic answers for the "shown" column and isStreaming for the "saved" one.
        EXPECT_EQ(r.shown, (*it)->isPublic()) << r.name;
        EXPECT_EQ(r.saved, (*it)->isStreaming()) << r.name;
        // Holds for the body part references too: they are not saved, yet they can be written.
        EXPECT_FALSE((*it)->isReadOnly()) << r.name;
    }
    for (const char* name : {"TakeDamage", "MoveTo"})
        EXPECT_NE(cls.functions.end(), cls.functions.findDescriptor(name)) << name;
    for (const char* name :
         {"Died", "Running", "Climbing", "Jumping", "FreeFalling", "GettingUp", "Strafing", "FallingDown", "Seated"})
        EXPECT_NE(cls.signals.end(), cls.signals.findDescriptor(name)) << name;
}

}  // namespace
