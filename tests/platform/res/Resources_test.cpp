// Finding, reading and enumerating resources across modules.
#include "ResourceTest.h"

#include "platform/res/ResourceTable.h"

#include <vector>

using namespace win;

namespace {

class Resources : public rt::ResourceTest {};

TEST_F(Resources, ModulesHaveHandlesOfTheirOwn)
{
    EXPECT_EQ(registerToolkitResources(), toolkit) << "registering twice answers the same handle";
    EXPECT_NE(toolkit, studio);
    EXPECT_NE(toolkit, test);
    EXPECT_EQ(studio, reinterpret_cast<HINSTANCE>(GetModuleHandle(nullptr)));
    EXPECT_EQ(applicationResourceModule(), studio);
    EXPECT_EQ(GetResourceModule("TOOLKIT"), toolkit);
    EXPECT_EQ(GetResourceModule("nothing"), nullptr);
    static const ResourceEntry none[] = {{6, nullptr, 1, nullptr, 1033, nullptr, 0}};
    EXPECT_EQ(registerResourceModule("another application", true, none, 1), nullptr);
    EXPECT_EQ(applicationResourceModule(), studio);
}

TEST_F(Resources, FindLooksOnlyInTheGivenModuleAndTheLoadersGoOnToTheApplication)
{
    EXPECT_NE(FindResource(studio, MAKEINTRESOURCE(128), RT_MENU), nullptr);
    EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(128), RT_MENU), nullptr) << "null is the application";
    EXPECT_EQ(FindResource(toolkit, MAKEINTRESOURCE(128), RT_MENU), nullptr);
    EXPECT_EQ(resourceModuleFor(toolkit, MAKEINTRESOURCE(128), RT_MENU), studio);
    EXPECT_EQ(resourceModuleFor(toolkit, MAKEINTRESOURCE(9455), RT_BITMAP), toolkit);
    EXPECT_EQ(resourceModuleFor(studio, MAKEINTRESOURCE(9455), RT_BITMAP), nullptr);
    EXPECT_NE(FindResourceEx(toolkit, RT_BITMAP, MAKEINTRESOURCE(9455), 1033), nullptr);
    EXPECT_EQ(FindResourceEx(toolkit, RT_BITMAP, MAKEINTRESOURCE(9455), 1031), nullptr);
    // A handle is read only with the module that holds it.
    const HRSRC guide = FindResource(toolkit, MAKEINTRESOURCE(9455), RT_BITMAP);
    EXPECT_EQ(LoadResource(studio, guide), nullptr);
    EXPECT_EQ(SizeofResource(studio, guide), 0u);
    EXPECT_GT(SizeofResource(toolkit, guide), 161u * 122u / 2) << "a 16-colour image";
}

TEST_F(Resources, NamedTextResourcesKeepTheirBytes)
{
    EXPECT_EQ(bytes(test, "colours_ini", "textfile"), "[SECTION]\r\nKEY=VALUE\r\n") << "names ignore case";
    EXPECT_EQ(bytes(test, "#302", RT_HTML), "<html><body>hello</body></html>\n");
}

TEST_F(Resources, PngResourcesKeepTheirQuotedNamesAndSignature)
{
    const std::string png = bytes(test, "\"SAVE_16\"", "PNG");
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 4), "\x89PNG");
    EXPECT_EQ(std::string("\"SAVE_16\"").size(), 9u);
    EXPECT_EQ(FindResource(test, "SAVE_16", "PNG"), nullptr) << "the quotes are part of the name";
    // The studio's tool-bar icons are 8-bit RGBA images of their size.
    for (const char* name : {"\"SAVE_16\"", "\"SAVE_32_H\"", "\"GROUP_16\""}) {
        const std::string icon = bytes(studio, name, "PNG");
        ASSERT_GE(icon.size(), 26u) << name;
        const int width = (std::uint8_t(icon[18]) << 8) | std::uint8_t(icon[19]);
        EXPECT_EQ(width, std::string(name).find("_32") != std::string::npos ? 32 : 16) << name;
        EXPECT_EQ(icon[24], 8) << name << ": bits per channel";
        EXPECT_EQ(icon[25], 6) << name << ": RGBA";
    }
}

std::vector<std::string> names;

BOOL collectName(HINSTANCE, const char*, char* name, LONG_PTR)
{
    names.push_back(IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<std::uintptr_t>(name)) : name);
    return TRUE;
}

BOOL firstType(HINSTANCE, char* type, LONG_PTR out)
{
    *reinterpret_cast<const char**>(out) = type;
    return FALSE;
}

TEST_F(Resources, EnumerationListsNamesOnceInTableOrder)
{
    names.clear();
    EXPECT_TRUE(EnumResourceNames(test, "TEXTFILE", &collectName, 0));
    EXPECT_EQ(names, std::vector<std::string>{"COLOURS_INI"});
    names.clear();
    EXPECT_TRUE(EnumResourceNames(studio, RT_TOOLBAR, &collectName, 0));
    EXPECT_EQ(names, (std::vector<std::string>{"128", "135", "137", "145", "150", "147"}));
    EXPECT_FALSE(EnumResourceNames(toolkit, "TEXTFILE", &collectName, 0)) << "a type the module lacks";
    const char* first = nullptr;
    EXPECT_TRUE(EnumResourceTypes(test, &firstType, reinterpret_cast<LONG_PTR>(&first)));
    EXPECT_EQ(first, RT_MENU) << "the enumeration stops at FALSE";
}

}  // namespace
