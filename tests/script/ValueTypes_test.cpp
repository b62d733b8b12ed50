/*
 * Checks the value types and enums that scripts see, entirely from the script side. Short Lua
 * sources go through the line and error helpers of the shared fixture, and the printed line or the
 * error message is compared with the expected text. That also pins how numbers are written, such
 * as NAN, INF and -0. The enum test builds its sources from the names in the C++ enum registry, so
 * both sides must agree.
 */
#include "script/ValueTypes.h"

#include "LuaTestSupport.h"

#include <gtest/gtest.h>

using namespace VNT;

namespace {

// Adds nothing to the shared fixture and only gives these tests a suite name of their own.
class ValueTypesTest : public ScriptTest::LuaTest {};

}  // namespace

// Members, arithmetic, text forms and constructors, each checked by what a
// script prints.
TEST_F(ValueTypesTest, MembersArithmeticAndConstructors) {
    // Missing components count as 0 and surplus ones are ignored: Vector3.new(1) is 1, 0, 0.
    // Values of different types compare unequal without an error, even with equal numbers. An
    // unknown colour name or number falls back to 194.
    struct Case {
        const char* source;
        // print puts one space between its arguments, so "2, 2, 3 2, 3, 4" is two vectors.
        const char* expected;
    } cases[] = {
        {"print(Vector3.new())", "0, 0, 0"},
        {"print(Vector3.new(1))", "1, 0, 0"},
        {"print(Vector3.new(1, 2, 3, 4))", "1, 2, 3"},
        {"print(Vector3.new(0, 0, 0).unit)", "NAN, NAN, NAN"},
        {"print(Vector3.new(3, 4, 0).magnitude)", "5"},
        {"local v = Vector3.new(1, -2, 0.5) print(v.x, v.y, v.z)", "1 -2 0.5"},
        {"print(Vector3.new(1, 2, 3) * 2 == 2 * Vector3.new(1, 2, 3))", "true"},
        {"print(1 / Vector3.new(2, 4, 0))", "0.5, 0.25, INF"},
        {"print(Vector3.new(1, -2, 3) / 0)", "INF, INF, INF"},
        {"print(Vector3.new(1, 2, 3) * Vector3.new(2, 2, 2))", "2, 4, 6"},
        {"print(-Vector3.new(1, 2, 3) + Vector3.new(1, 1, 1) - Vector3.new(0, 0, 1))", "0, -1, -3"},
        {"print(Vector3.new(0, 0, 0):lerp(Vector3.new(10, 20, 30), 0.5))", "5, 10, 15"},
        {"print(Vector3.new(1, 2, 3) == Vector3.new(1, 2, 3), Vector3.new(1, 2, 3) == Color3.new(1, 2, 3))",
         "true false"},
        {"print(Color3.new(0.5, 2).g, Color3.new(0.5, 2).b)", "2 0"},
        {"print(BrickColor.new('no such colour').Number, BrickColor.new(-5).number)", "194 194"},
        {"print(BrickColor.new(1, 1, 1).Number, BrickColor.White().Name)", "1 White"},
        {"print(BrickColor.new(21) == BrickColor.Red(), BrickColor.new('21').Number)", "true 21"},
        {"print(BrickColor.new(Color3.new(1, 1, 1)).Number)", "1"},
        {"print(BrickColor.Blue().number, BrickColor.Gray().number, BrickColor.DarkGray().number)", "23 194 199"},
        {"print(CFrame.new(1, 2, 3).p, CFrame.new(1, 2, 3).y)", "1, 2, 3 2"},
        {"print(CFrame.new(Vector3.new(1, 2, 3)))", "1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1"},
        {"local cf = CFrame.new(1, 2, 3) print(cf:toWorldSpace() == cf, select('#', cf:toWorldSpace()))", "true 1"},
        {"local cf = CFrame.new(1, 2, 3) print(select('#', cf:pointToWorldSpace(Vector3.new(), Vector3.new(1, 1, 1))))",
         "2"},
        {"print(CFrame.new(1, 2, 3):pointToWorldSpace(Vector3.new(1, 1, 1)))", "2, 3, 4"},
        {"print(CFrame.new(1, 2, 3):pointToObjectSpace())", "-1, -2, -3"},
        {"print(CFrame.new(1, 2, 3).inverse(CFrame.new(1, 2, 3)).p)", "-1, -2, -3"},
        {"print(CFrame.new(1, 2, 3) * Vector3.new(1, 0, 0), (CFrame.new(1, 2, 3) + Vector3.new(1, 1, 1)).p)",
         "2, 2, 3 2, 3, 4"},
        {"print(select('#', CFrame.new():components()), CFrame.new(0, 0, 0, 0, 0, 0, 1).lookVector)", "12 -0, -0, -1"},
        {"print((CFrame.new(1, 0, 0) * CFrame.new(0, 2, 0)).p)", "1, 2, 0"},
        {"print(CFrame.fromEulerAnglesXYZ(0, 0, 0) == CFrame.new())", "true"},
        {"print(CFrame.fromAxisAngle(Vector3.new(0, 1, 0), 0) == CFrame.new())", "true"},
        {"print(CFrame.new(Vector3.new(0, 0, 0), Vector3.new(0, 0, -5)).lookVector)", "0, 0, -1"},
    };
    // Among the CFrame cases, pointToWorldSpace gives one result for each argument, while
    // toWorldSpace and pointToObjectSpace called without any still give one, as if handed the
    // identity or the origin: for a frame at 1, 2, 3 the latter is -1, -2, -3.
    for (const Case& c : cases)
        EXPECT_EQ(line(c.source), c.expected) << c.source;
}

TEST_F(ValueTypesTest, Errors) {
    // Member names match exactly and by case: x exists, X does not. The doubled backslash reaches
    // Lua as an escape, so the key holds a real zero byte, which the message shows as a backslash
    // and a 0. Comparing keys as C strings would stop at that byte and wrongly find x.
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        {"local x = Vector3.new().w", "w is not a valid member"},
        {"local x = Vector3.new().X", "X is not a valid member"},
        {"local x = Vector3.new().xy", "xy is not a valid member"},
        {"local x = Vector3.new()[1]", "1 is not a valid member"},
        // A key with a zero byte inside names no member, however it begins.
        {"local x = Vector3.new()['x\\0']", "x\\0 is not a valid member"},
        {"local x = Vector3.new()['unit\\0z']", "unit\\0z is not a valid member"},
        {"local x = Color3.new()['r\\0']", "r\\0 is not a valid member"},
        {"local x = BrickColor.new()['Name\\0']", "Name\\0 is not a valid member"},
        {"local x = CFrame.new()['p\\0']", "p\\0 is not a valid member"},
        {"local x = CFrame.new()['inverse\\0']", "inverse\\0 is not a valid member"},
        {"local x = Color3.new().x", "x is not a valid member"},
        {"local x = BrickColor.new().q", "q is not a valid member"},
        {"local x = CFrame.new().q", "q is not a valid member"},
        {"local cf = CFrame.new() cf.x = 5", "x cannot be assigned to"},
        {"local v = Vector3.new() v.x = 5", "x cannot be assigned to"},
        {"local x = CFrame.new(1, 2, 3, 4)", "Invalid number of arguments: 4"},
        {"local x = Enum.NoSuchEnum", "NoSuchEnum is not a valid EnumItem"},
        {"Enum.x = 1", "Enums cannot be modified"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error(c.source), c.expected) << c.source;
    // Lua's argument error has more wording around the number, so it is searched, not compared
    // whole. The text 'a' is the right operand, hence argument 2.
    EXPECT_NE(error("local x = Vector3.new() + 'a'").find("bad argument #2"), std::string::npos);
}

TEST_F(ValueTypesTest, EnumsAreCachedAndNamed) {
    // Takes whichever enum is registered first, so the test depends on no particular name but
    // needs at least one enum to be registered.
    const Reflection::EnumDescriptor* e = Reflection::EnumDescriptor::allEnums().front();
    ASSERT_FALSE(e->getItems().empty());
    const std::string enumName = e->name.toString();
    const std::string itemName = e->getItems().front()->name.toString();
    const std::string item = "Enum." + enumName + "." + itemName;
    EXPECT_EQ(line("print(" + item + ")"), item);
    // rawequal bypasses metamethods, so two lookups of an item must give the very same object. The
    // enum itself prints as its bare name, unlike an item, which prints its full path.
    EXPECT_EQ(line("print(rawequal(" + item + ", " + item + "), Enum." + enumName + ")"), "true " + enumName);
    EXPECT_EQ(line("print(" + item + ".Name, " + item + ".Value)"),
              itemName + " " + std::to_string(e->getItems().front()->value));
    EXPECT_EQ(error("local x = Enum." + enumName + ".NoSuchItem"), "NoSuchItem is not a valid EnumItem");
    // The enum and its items each refuse assignment with a message of their own, which tells the
    // levels apart.
    EXPECT_EQ(error("Enum." + enumName + ".x = 1"), "Enum cannot be modified");
    EXPECT_EQ(error(item + ".Name = 1"), "EnumItem cannot be modified");
    EXPECT_EQ(error("local x = " + item + ".Foo"), "Foo is not a valid member");
}
