/*
 * Checks the conversion of LDraw text into a Lua script that builds the same bricks. A small XML
 * map is read into an LDraw2VantorMapRoot, which turns LDraw colours and part files into the
 * studio's own; LDrawParser then reads the model line by line and looks each brick up there. The
 * helper converted() runs this path on strings, and its result is compared with text put together
 * from kHeader, kModel and brickBlock(). The last tests use the shipped map and a file that does
 * not exist.
 */
#include "studio/frame/LDraw2Lua.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace VNT {
namespace LDraw2Lua {
namespace {

// Written whatever the input holds, even without a map. The file name is the one converted() gives
// its parser, so the two must change together.
const char* const kHeader = "-- Vantor LDraw2Lua Conversion\n-- FileName: brick.ldr\n\n";
// Comes once, after the header, when the input has a brick line, even if that brick is unmapped.
// Comments and other line types alone do not bring it.
const char* const kModel = "-- Get the current workspace\n"
                           "local w = game:service(\"Workspace\")\n"
                           "\n"
                           "-- Create a new model\n"
                           "m = Instance.new(\"Model\")\n"
                           "m.Name = \"LDrawModel\"\n"
                           "m.Parent = w\n"
                           "\n";

// A small map: one block, one ball with a brick form factor (written as
// symmetric), one entry whose only part lacks its y offset, one cylinder.
const char* const kMap = R"(<?xml version="1.0"?>
<LDraw2VantorMap>
  <schema_version>7</schema_version>
  <color_map>
    <color><name>Red</name><ldraw_code>4</ldraw_code><vantor_code>21</vantor_code></color>
    <color><name>Half</name><ldraw_code>5</ldraw_code></color>
    <color><name>Red again</name><ldraw_code>4</ldraw_code><vantor_code>1004</vantor_code></color>
  </color_map>
  <part_map>
    <part><name>Brick</name><description>Brick 2x4</description><ldraw_filename>3001.dat</ldraw_filename>
      <mapping_fidelity>EXACT</mapping_fidelity>
      <vantor_part><shape>Block</shape><form_factor>brick</form_factor><size_vect3>4,1.2,2</size_vect3><y_offset>0.6</y_offset></vantor_part>
    </part>
    <part><name>Ball</name><description>d</description><ldraw_filename>ball.dat</ldraw_filename>
      <mapping_fidelity>close</mapping_fidelity>
      <vantor_part><shape>ball</shape><form_factor>brick</form_factor><size_vect3>1,1,1</size_vect3><y_offset>0</y_offset></vantor_part>
    </part>
    <part><name>Odd</name><description>d</description><ldraw_filename>odd.dat</ldraw_filename>
      <mapping_fidelity>x</mapping_fidelity>
      <vantor_part><shape>wedge</shape><form_factor>other</form_factor><size_vect3>1,1,1</size_vect3><y_offset>0</y_offset></vantor_part>
    </part>
    <part><name>Half</name><description>d</description><ldraw_filename>half.dat</ldraw_filename>
      <mapping_fidelity>exact</mapping_fidelity>
      <vantor_part><shape>block</shape><form_factor>brick</form_factor><size_vect3>1,1,1</size_vect3></vantor_part>
    </part>
    <part><name>Evil</name><description>d</description><ldraw_filename>evil.dat</ldraw_filename>
      <mapping_fidelity>exact</mapping_fidelity>
      <vantor_part><shape>block</shape><form_factor>brick</form_factor><size_vect3>1,1,1) os.exit(</size_vect3><y_offset>0</y_offset></vantor_part>
    </part>
  </part_map>
</LDraw2VantorMap>
)";

// Parses the map anew on each call, so no test sees another's map.
std::shared_ptr<const LDraw2VantorMapRoot> testMap() {
    std::istringstream in(kMap);
    return LDraw2VantorMapRoot::read(in, "map.xml");
}

// Leaving the map out gives the test map, while passing nullptr means converting with no map at
// all. A given warnings vector is overwritten, not added to.
std::string converted(const std::string& ldraw, std::shared_ptr<const LDraw2VantorMapRoot> map = testMap(),
                      std::vector<std::string>* warnings = nullptr) {
    LDrawParser parser("brick.ldr", std::move(map));
    std::istringstream in(ldraw);
    std::ostringstream out;
    parser.convert(in, out);
    if (warnings)
        *warnings = parser.warnings();
    return out.str();
}

// The size and the frame are passed as finished text, so the tests fix the exact number format,
// down to a "-0". shapeAndForm holds whole lines because a ball's form factor line ends in a Lua
// comment.
std::string brickBlock(const char* name, const char* shapeAndForm, const char* size, int color, const char* cframe) {
    return std::string("-- Part Description -------------------------------------\n"
                       "part = Instance.new(\"Part\")\n"
                       "part.Name = \"") +
           name + "\"\n" + shapeAndForm + "part.Size = Vector3.new(" + size + ")\n" +
           "part.BrickColor = BrickColor.new( " + std::to_string(color) + " )\n" + "part.CFrame = CFrame.new(" +
           cframe + ")\n" + "part.Parent = m\npart:MakeJoints()\n\n";
}

const char* const kBlock = "part.Shape = 1\npart.FormFactor = 1\n";

TEST(LDraw2Lua, MapEntriesFollowTheirRules) {
    const auto map = testMap();
    EXPECT_EQ(map->schemaVersion(), "7");
    EXPECT_EQ(map->colorFor(4), 1004);  // the later entry replaced the first
    EXPECT_EQ(map->colorFor(5), 1);     // no brick colour: no entry
    EXPECT_EQ(map->colorFor(99), 1);
    // The map spells it 3001.dat; the lookup ignores case.
    ASSERT_NE(map->partFor("3001.DAT"), nullptr);
    // The fidelity word becomes a number, again ignoring case: EXACT gives 0, close gives 1, and
    // another word such as x gives 2.
    EXPECT_EQ(map->partFor("3001.dat")->mappingFidelity, 0);
    EXPECT_EQ(map->partFor("ball.dat")->mappingFidelity, 1);
    EXPECT_EQ(map->partFor("odd.dat")->mappingFidelity, 2);
    // A shape the reader does not know, here wedge, becomes 999 instead of dropping the part;
    // likewise the form factor "other" becomes 2.
    EXPECT_EQ(map->partFor("odd.dat")->parts.at(0).shape, 999);
    EXPECT_EQ(map->partFor("odd.dat")->parts.at(0).formFactor, 2);
    // Registered without a complete part; a size that is not three
    // numbers does not make a part either.
    ASSERT_NE(map->partFor("half.dat"), nullptr);
    EXPECT_TRUE(map->partFor("half.dat")->parts.empty());
    // Written into the script, this size text would end the Vector3 call early and add a call of
    // its own. The entry stays known by name but holds no part.
    ASSERT_NE(map->partFor("evil.dat"), nullptr);
    EXPECT_TRUE(map->partFor("evil.dat")->parts.empty());
    EXPECT_EQ(map->partFor("nothing.dat"), nullptr);
}

TEST(LDraw2Lua, LinesBecomeLuaText) {
    struct Case {
        const char* name;
        std::string ldraw;
        std::string body;  // after the header; "" means the header alone
    };
    // A brick at the origin with the map's y offset of 0.6. The y and z axes are negated, so the
    // offset shows as -0.6 and a zero z as -0.
    const std::string blockCFrame = "0,-0.6,-0,1,0,0,0,1,0,0,0,1";
    // Positions are divided by 20, y and z change sign, and the y offset is subtracted. For 20 -24
    // 40 that gives 20/20 = 1, 24/20 - 0.6 = 0.6 and -40/20 = -2. With six digits, 1234567/20 =
    // 61728.35 is written as 61728.4. Colour 0 is not in the map and falls back to 1.
    const Case cases[] = {
        {"comments only", "0 a model\n0 // author\n", ""},
        {"other line types", "2 24 0 0 0 1 1 1\n3 16 0 0 0 1 0 0 0 1 0\n4 16 0 0 0 1 0 0 1 1 0 0 1 0\n", ""},
        {"one brick, upper-case file name", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.DAT\n",
         std::string(kModel) + brickBlock("3001", kBlock, "4,1.2,2", 1004, blockCFrame.c_str())},
        {"units, turned axes and rotation as given", "1 0 20 -24 40 0 0 -1 0 1 0 1 0 0 3001.dat\r\n",
         std::string(kModel) + brickBlock("3001", kBlock, "4,1.2,2", 1, "1,0.6,-2,0,0,-1,0,1,0,1,0,0")},
        {"six significant digits", "1 0 1234567 0.000001 3 1 0 0 0 1 0 0 0 1 3001.dat\n",
         std::string(kModel) + brickBlock("3001", kBlock, "4,1.2,2", 1, "61728.4,-0.6,-0.15,1,0,0,0,1,0,0,0,1")},
        {"a ball is symmetric whatever the map says", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 ball.dat\n",
         std::string(kModel) + brickBlock("ball", "part.Shape = 0\npart.FormFactor = 0  -- symmetric\n", "1,1,1", 1004,
                                          "0,-0,-0,1,0,0,0,1,0,0,0,1")},
        {"other shapes write their form factor", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 odd.dat\n",
         std::string(kModel) +
             brickBlock("odd", "part.Shape = 999\npart.FormFactor = 2\n", "1,1,1", 1004, "0,-0,-0,1,0,0,0,1,0,0,0,1")},
        {"unmapped and incomplete bricks write nothing",
         "1 4 0 0 0 1 0 0 0 1 0 0 0 1 9999.dat\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 half.dat\n", kModel},
        {"bad lines are skipped, the next ones read",
         "x 1 2\n1 4 0 0 zero 1 0 0 0 1 0 0 0 1 3001.dat\n1 4 0 0 0 1 0 0 0 1 0 0 0\n"
         "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n",
         std::string(kModel) + brickBlock("3001", kBlock, "4,1.2,2", 1004, blockCFrame.c_str())},
    };
    // The whole output is compared, so a stray line or a missing blank one fails the case too.
    for (const Case& c : cases)
        EXPECT_EQ(converted(c.ldraw), std::string(kHeader) + c.body) << c.name;
}

TEST(LDraw2Lua, BadLinesAreSkippedWithAWarningEach) {
    std::vector<std::string> warnings;
    // Has all the fields of a brick line; what sets it apart is a file name of over 3000
    // characters.
    const std::string longLine = "1 4 0 0 0 1 0 0 0 1 0 0 0 1 " + std::string(3000, 'a') + ".dat\n";
    // The first line has no line type, the second has a number too large to hold, and the third is
    // the long one. The fourth is good and must add no warning.
    const std::string text =
        converted("nan\n1 4 0 0 0 1 0 0 0 1 0 0 0 1e999 3001.dat\n" + longLine + "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat",
                  testMap(), &warnings);
    ASSERT_EQ(warnings.size(), 3u);
    // Line numbers in warnings count from 1.
    EXPECT_EQ(warnings[0].rfind("line 1:", 0), 0u);
    EXPECT_EQ(warnings[1].rfind("line 2:", 0), 0u);
    EXPECT_EQ(warnings[2].rfind("line 3:", 0), 0u);
    // The last line, without a final line break, is still read.
    EXPECT_NE(text.find("part.Name = \"3001\""), std::string::npos);
}

// With no map no brick can be looked up, so even the lines that create the model are left out, and
// one warning tells why.
TEST(LDraw2Lua, WithoutAMapOnlyTheHeaderIsWritten) {
    std::vector<std::string> warnings;
    EXPECT_EQ(converted("1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n", nullptr, &warnings), kHeader);
    EXPECT_EQ(warnings.size(), 1u);
}

TEST(LDraw2Lua, TheFileNameCannotEndTheComment) {
    // The name lands in a Lua line comment, which ends at a line break; what follows would then
    // run as code. Each break is therefore written as a question mark.
    LDrawParser parser("a\nos.exit()\n.ldr", testMap());
    std::istringstream in("");
    std::ostringstream out;
    parser.convert(in, out);
    EXPECT_EQ(out.str(), "-- Vantor LDraw2Lua Conversion\n-- FileName: a?os.exit()?.ldr\n\n");
}

TEST(LDraw2Lua, TheShippedMapNamesTheCommonBricks) {
    // The path climbs two folders from the fixtures to reach the content folder, so moving either
    // one breaks it.
    std::ifstream file(std::string(VANTOR_FIXTURES) + "/../../content/fonts/LDraw2VantorMap.xml", std::ios::binary);
    ASSERT_TRUE(file);
    std::shared_ptr<const LDraw2VantorMapRoot> map = LDraw2VantorMapRoot::read(file, "shipped");
    // The shipped map gives 21 for red, not the 1004 of the test map, so the colour line below
    // also shows which map was used.
    EXPECT_EQ(map->colorFor(4), 21);
    const std::string text = converted("1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n", map);
    EXPECT_NE(text.find("part.Name = \"3001\"\n"), std::string::npos);
    EXPECT_NE(text.find("part.BrickColor = BrickColor.new( 21 )\n"), std::string::npos);
}

TEST(LDraw2Lua, AMissingFileIsAnError) {
    // The one-argument convert opens the file named here itself. The form with an input stream
    // uses the name just for the header, which is why the other tests need no such file.
    LDrawParser parser("/nonexistent/brick.ldr", testMap());
    std::ostringstream out;
    EXPECT_THROW(parser.convert(out), std::runtime_error);
}

}  // namespace
}  // namespace LDraw2Lua
}  // namespace VNT
