// Finding, reading and enumerating resources across modules.
#include "ResourceTest.h"

#include "platform/res/ResourceTable.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace win;

namespace {

class Resources : public rt::ResourceTest {};

TEST_F(Resources, ModulesHaveHandlesOfTheirOwn) {
    EXPECT_EQ(registerToolkitResources(), toolkit) << "registering twice answers the same handle";
    EXPECT_NE(toolkit, studio);
    EXPECT_NE(toolkit, test);
    EXPECT_EQ(studio, reinterpret_cast<HINSTANCE>(GetModuleHandle(nullptr)));
    EXPECT_EQ(applicationResourceModule(), studio);
    EXPECT_EQ(GetResourceModule("TOOLKIT"), toolkit);
    EXPECT_EQ(GetResourceModule("nothing"), nullptr);
    static const ResourceEntry none[] = {{6, nullptr, 1, nullptr, 1033, nullptr, 0}};
    // The application's place is already taken by the studio, so a second application module gets
    // null, and the next line checks that the first one stays.
    EXPECT_EQ(registerResourceModule("another application", true, none, 1), nullptr);
    EXPECT_EQ(applicationResourceModule(), studio);
}

TEST_F(Resources, FindLooksOnlyInTheGivenModuleAndTheLoadersGoOnToTheApplication) {
    EXPECT_NE(FindResource(studio, MAKEINTRESOURCE(128), RT_MENU), nullptr);
    EXPECT_NE(FindResource(nullptr, MAKEINTRESOURCE(128), RT_MENU), nullptr) << "null is the application";
    EXPECT_EQ(FindResource(toolkit, MAKEINTRESOURCE(128), RT_MENU), nullptr);
    // The search starts in the given module and goes on to the application, so the answer is the
    // module that really holds the menu.
    EXPECT_EQ(resourceModuleFor(toolkit, MAKEINTRESOURCE(128), RT_MENU), studio);
    EXPECT_EQ(resourceModuleFor(toolkit, MAKEINTRESOURCE(9455), RT_BITMAP), toolkit);
    // It does not go the other way: from the application's module the toolkit's bitmap is not
    // found.
    EXPECT_EQ(resourceModuleFor(studio, MAKEINTRESOURCE(9455), RT_BITMAP), nullptr);
    // The type comes before the name here, the reverse of FindResource. The language has to match:
    // 1033 is found and 1031 is not.
    EXPECT_NE(FindResourceEx(toolkit, RT_BITMAP, MAKEINTRESOURCE(9455), 1033), nullptr);
    EXPECT_EQ(FindResourceEx(toolkit, RT_BITMAP, MAKEINTRESOURCE(9455), 1031), nullptr);
    // A handle is read only with the module that holds it.
    const HRSRC guide = FindResource(toolkit, MAKEINTRESOURCE(9455), RT_BITMAP);
    EXPECT_EQ(LoadResource(studio, guide), nullptr);
    EXPECT_EQ(SizeofResource(studio, guide), 0u);
    // Sixteen colours take four bits a pixel, so the pixels alone need at least 161 * 122 / 2 =
    // 9821 bytes.
    EXPECT_GT(SizeofResource(toolkit, guide), 161u * 122u / 2) << "a 16-colour image";
}

TEST_F(Resources, NamedTextResourcesKeepTheirBytes) {
    EXPECT_EQ(bytes(test, "colours_ini", "textfile"), "[SECTION]\r\nKEY=VALUE\r\n") << "names ignore case";
    // A name written as "#302" stands for the integer id 302.
    EXPECT_EQ(bytes(test, "#302", RT_HTML), "<html><body>hello</body></html>\n");
}

TEST_F(Resources, PngResourcesKeepTheirQuotedNamesAndSignature) {
    const std::string png = bytes(test, "\"SAVE_16\"", "PNG");
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 4), "\x89PNG");
    EXPECT_EQ(std::string("\"SAVE_16\"").size(), 9u);
    EXPECT_EQ(FindResource(test, "SAVE_16", "PNG"), nullptr) << "the quotes are part of the name";
    // The studio's tool-bar icons are 8-bit RGBA images of their size.
    for (const char* name : {"\"SAVE_16\"", "\"SAVE_32_H\"", "\"GROUP_16\""}) {
        const std::string icon = bytes(studio, name, "PNG");
        // The checks below read up to byte 25, so at least 26 bytes must be there.
        ASSERT_GE(icon.size(), 26u) << name;
        // A PNG keeps its width big-endian in bytes 16 to 19, and the last two are enough for
        // sizes this small. The casts stop a byte above 127 from being taken as negative.
        const int width = (std::uint8_t(icon[18]) << 8) | std::uint8_t(icon[19]);
        EXPECT_EQ(width, std::string(name).find("_32") != std::string::npos ? 32 : 16) << name;
        EXPECT_EQ(icon[24], 8) << name << ": bits per channel";
        EXPECT_EQ(icon[25], 6) << name << ": RGBA";
    }
}

// Filled by collectName and shared by the tests below. It is never emptied by the callback, so it
// must be cleared before an enumeration whose result is checked.
std::vector<std::string> names;

BOOL collectName(HINSTANCE, const char*, char* name, LONG_PTR) {
    // An integer id arrives as the pointer's own value and must not be read as text; id 128 is
    // stored as "128". Real names are copied as strings.
    names.push_back(IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<std::uintptr_t>(name)) : name);
    return TRUE;
}

// The last argument carries the address of the caller's pointer, which receives the type.
// Returning FALSE ends the enumeration after one call.
BOOL firstType(HINSTANCE, char* type, LONG_PTR out) {
    *reinterpret_cast<const char**>(out) = type;
    return FALSE;
}

TEST_F(Resources, EnumerationListsNamesOnceInTableOrder) {
    names.clear();
    EXPECT_TRUE(EnumResourceNames(test, "TEXTFILE", &collectName, 0));
    EXPECT_EQ(names, std::vector<std::string>{"COLOURS_INI"});
    names.clear();
    EXPECT_TRUE(EnumResourceNames(studio, RT_TOOLBAR, &collectName, 0));
    // The order is that of the table and not of the numbers: 150 comes before 147.
    EXPECT_EQ(names, (std::vector<std::string>{"128", "135", "137", "145", "150", "147"}));
    EXPECT_FALSE(EnumResourceNames(toolkit, "TEXTFILE", &collectName, 0)) << "a type the module lacks";
    const char* first = nullptr;
    // Stopping early from the callback still counts as success; only a type that the module lacks
    // gave FALSE above.
    EXPECT_TRUE(EnumResourceTypes(test, &firstType, reinterpret_cast<LONG_PTR>(&first)));
    // RT_MENU is an integer id held in a pointer, so this compares pointer values and reads no
    // text.
    EXPECT_EQ(first, RT_MENU) << "the enumeration stops at FALSE";
}

TEST_F(Resources, TheColourSetIsTheApplicationsFirstTextFileWithEveryLineEnded) {
    // The look binds the first TEXTFILE the application's module lists.
    names.clear();
    ASSERT_TRUE(EnumResourceNames(studio, "TEXTFILE", &collectName, 0));
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "THEME_BLUE_INI");
    const std::string text = bytes(studio, "THEME_BLUE_INI", "TEXTFILE");
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "the reader drops text after the last carriage return";
    // Every line ends with a carriage return; read section by section, each
    // value is three numbers of 0 to 255.
    std::map<std::string, std::string> values;  // "SECTION/KEY" -> value
    std::string section;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t cr = text.find('\r', at);
        ASSERT_NE(cr, std::string::npos) << "a line without a carriage return at byte " << at;
        std::string line = text.substr(at, cr - at);
        // Steps over the carriage return and a line feed if one follows. For "A=1\r\nB" cr is 3,
        // so the next line starts at 5. The size test keeps the look ahead inside the text.
        at = cr + 1 + (cr + 1 < text.size() && text[cr + 1] == '\n');
        EXPECT_EQ(line.find('\n'), std::string::npos) << "a line feed without a carriage return: " << line;
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            EXPECT_EQ(line.back(), ']') << "nothing may follow a section's bracket: " << line;
            // Drops both brackets: "[Window]" has 8 characters, and 6 from position 1 give
            // "Window".
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const std::size_t eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << line;
        std::string key = line.substr(0, eq);
        // Cuts the blanks before the equals sign. A key of blanks only becomes empty, because npos
        // + 1 wraps to 0.
        key.erase(key.find_last_not_of(' ') + 1);
        int r = -1, g = -1, b = -1;
        char extra = 0;
        // Exactly three conversions must succeed. The final %c skips blanks and takes one more
        // character, so trailing text makes the result 4. %i also reads a leading 0 as octal and
        // 0x as hexadecimal.
        EXPECT_EQ(std::sscanf(line.c_str() + eq + 1, "%i %i %i %c", &r, &g, &b, &extra), 3) << line;
        // The variables start at -1, so a number that was not read fails the range check as well.
        for (int v : {r, g, b})
            EXPECT_TRUE(v >= 0 && v <= 255) << line;
        // emplace refuses a key that is already there, so a repeated key within one section fails,
        // while the same key in two sections is fine.
        EXPECT_TRUE(values.emplace(section + "/" + key, line.substr(eq + 1)).second) << "twice: " << line;
    }
    // A sample of the colours the painters ask for, across the sections.
    for (const char* wanted :
         {"Window/WindowFrame", "Window/ButtonFace", "Window/HighlightChecked", "Toolbar/MenuPopupBorder",
          "Toolbar/ToolbarFaceLight", "StatusBar/StatusBarText", "Workspace/AppWorkspace",
          "DockingPane/ActiveCaptionDark", "TabManager/FrameBorder", "Ribbon/RibbonFace", "Ribbon/TabSelectedText"})
        EXPECT_EQ(values.count(wanted), 1u) << wanted;
}

}  // namespace
