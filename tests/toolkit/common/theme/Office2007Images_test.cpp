/*
 * Tests a theme image set from its INI text down to the drawn pixels. Parsing, part rectangles and
 * border sizes are checked as plain functions. The rest goes through the one shared
 * CSTKOffice2007Images instance: a module or folder is bound to it, pictures are looked up by
 * name, kept, and drawn onto memory surfaces. Since that instance outlives each test, the tests
 * that bind a set unbind it at their end, either with SetHandle(nullptr) or through BoundTestSet.
 * The test that expects nothing bound depends on this.
 */
#include "toolkit/common/theme/Office2007Images.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/window/CDC.h"
#include "platform/res/ResourceTable.h"
#include "platform/uitest/Screen.h"
#include "toolkit/common/ImageSetArt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <string>
#include <unistd.h>
#include <vector>

using namespace win;
using namespace VNT;

namespace {

// Passes the text as a begin and an end pointer; the end is one past the last character.
std::string iniValue(const std::string& text, const char* section, const char* key) {
    return STKImageSetIniValue(text.data(), text.data() + text.size(), section, key);
}

TEST(ThemeImageSet, ColoursFromValues) {
    struct Case {
        const char* value;
        COLORREF expect;
    };
    // Each number's prefix sets its base: 0x15 and octal 025 are both 21. Numbers out of range
    // keep their low 8 bits: 300 - 256 = 44, -1 gives 255 and 256 gives 0. Only an empty value
    // means "no colour"; text without a number is black.
    const Case cases[] = {
        {"21 66 139", RGB(21, 66, 139)},
        {"0x15 0x42 0x8B", RGB(21, 66, 139)},
        {"025 0102 0213", RGB(21, 66, 139)},  // octal
        {"255", RGB(255, 0, 0)},              // missing numbers are 0
        {"300 0 0", RGB(44, 0, 0)},           // cut to the low 8 bits
        {"-1 256 511", RGB(255, 0, 255)},
        {"", CLR_NONE},
        {"GARBAGE", RGB(0, 0, 0)},
        {"99999999999999999999 1 2", RGB(255, 1, 2)},  // clamps, never overflows
    };
    for (const Case& c : cases)
        EXPECT_EQ(STKImageSetParseColor(c.value), c.expect) << c.value;
}

TEST(ThemeImageSet, IniLookups) {
    struct Case {
        const char* text;
        const char* section;
        const char* key;
        const char* expect;
    };
    // Section and key match in any case. A value ends at a semicolon or the line's end and loses
    // its outer blanks, while the blanks between its numbers stay.
    const Case cases[] = {
        {"[Window]\r\nButtonFace = 1 2 3\r\n", "window", "buttonface", "1 2 3"},
        {"[Window]\r\nkey=abc\r\n", "WINDOW", "KEY", "ABC"},                  // values upper-cased
        {"[Window]\nKey=1\n", "Window", "Key", "1"},                          // LF alone ends a line
        {"[Window]\r\nKey=1", "Window", "Key", "1"},                          // the last line without CR
        {"[Window]\r\n[Window]\r\nKey=1\r\n", "Window", "Key", ""},           // only the first section
        {"[Window]\r\nA=1\r\n[Window]\r\nKey=1\r\n", "Window", "Key", ""},    //
        {"[Window] \r\nKey=1\r\n", "Window", "Key", ""},                      // blank after ']'
        {"Key=1\r\n[Window]\r\n", "Window", "Key", ""},                       // before any section
        {"[Window]\r\n  ; Key=1\r\nKey=2 ; note\r\n", "Window", "Key", "2"},  // comments
        {"[Window]\r\n=1\r\nKey  =  7 8 9  \r\n", "Window", "Key", "7 8 9"},  // no key; blanks trimmed
        {"[Other]\r\nKey=1\r\n[Window]\r\nKey=2\r\n", "Window", "Key", "2"},
        {"", "Window", "Key", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(iniValue(c.text, c.section, c.key), c.expect) << c.text;
}

TEST(ThemeImageSet, IniBounds) {
    // A line past 256 characters is cut there: its key survives, the tail
    // does not reach the value.
    std::string text = "[W]\r\nK=" + std::string(300, '1') + "\r\n";
    // The line is "K=" and 300 digits, 302 characters in all. Cut at 256 it keeps the two of "K="
    // and 254 digits.
    EXPECT_EQ(iniValue(text, "W", "K").size(), 256u - 2u);
    // Keys past the 4,096th are not read.
    std::string many = "[W]\r\n";
    // A100 is the 101st key and is found; A4999 is the 5,000th and lies past the limit.
    for (int i = 0; i < 5000; ++i)
        many += "A" + std::to_string(i) + "=1\r\n";
    EXPECT_EQ(iniValue(many, "W", "A100"), "1");
    EXPECT_EQ(iniValue(many, "W", "A4999"), "");
    // Nothing past the given end is read, even without a terminator.
    const std::string cut = "[W]\r\nK=12345";
    // The end is moved back over "345", so the value stops at "12" although the memory goes on.
    EXPECT_EQ(STKImageSetIniValue(cut.data(), cut.data() + cut.size() - 3, "W", "K"), "12");
}

TEST(ThemeImageSet, PartsOfStackedPictures) {
    struct Case {
        int height, index, count;
        RECT expect;
    };
    // Parts have equal whole heights: 30 / 4 = 7, so part 2 covers rows 14 to 21 and the last two
    // rows belong to no part. An index outside the count, or a count of 0, gives an empty
    // rectangle and no division by zero.
    const Case cases[] = {
        {30, 2, 4, {0, 14, 10, 21}},
        {30, 0, 1, {0, 0, 10, 30}},
        {30, 4, 4, {}},   // outside the parts
        {30, -1, 4, {}},  //
        {30, 0, 0, {}},   //
        {0, 0, 1, {}},
    };
    for (const Case& c : cases) {
        const RECT r = STKImageSetPartRect(10, c.height, c.index, c.count);
        EXPECT_TRUE(r.left == c.expect.left && r.top == c.expect.top && r.right == c.expect.right &&
                    r.bottom == c.expect.bottom)
            << c.height << " " << c.index << "/" << c.count << ": " << r.top << ".." << r.bottom;
    }
}

TEST(ThemeImageSet, NinePartBorders) {
    struct Case {
        int sw, sh;
        RECT margins;
        int dw, dh;
        RECT expect;
    };
    // Borders stay as given while they fit. A height of 4 cannot hold 3 + 3, so it is halved to 2,
    // and the bottom's odd margin makes that 3. A width of 4 is halved to 2 and 2 without the
    // parity step. With a source of 6 rows there is no middle to stretch, so the 40 rows are
    // shared as 20 and 21.
    const Case cases[] = {
        {10, 21, {3, 3, 3, 3}, 40, 4, {3, 2, 3, 3}},    // short: the bottom keeps the margin's parity
        {10, 21, {3, 3, 3, 3}, 10, 21, {0, 0, 0, 0}},   // the source's size: one part
        {10, 21, {3, 3, 3, 3}, 40, 40, {3, 3, 3, 3}},   // room for the middle
        {10, 21, {3, 3, 3, 3}, 4, 40, {2, 3, 2, 3}},    // narrow: split by integer division
        {10, 6, {3, 3, 3, 3}, 40, 40, {3, 20, 3, 21}},  // source all border: shared out, parity kept
        {10, 21, {0, 0, 0, 0}, 40, 4, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const RECT b = STKImageSetNinePartBorders(c.sw, c.sh, c.margins, c.dw, c.dh);
        EXPECT_TRUE(b.left == c.expect.left && b.top == c.expect.top && b.right == c.expect.right &&
                    b.bottom == c.expect.bottom)
            << c.dw << "x" << c.dh << ": " << b.left << "," << b.top << "," << b.right << "," << b.bottom;
    }
}

// A module registered from resources kept for the whole run: (type,
// name, bytes) each.
struct SetResource {
    const char* type;
    const char* name;
    std::vector<std::uint8_t> bytes;
};

// A name that is already registered gives back its module and the new resources are ignored, so
// each set needs a name of its own. This also lets the tests run repeatedly in one process.
HINSTANCE registerSet(const char* moduleName, const std::vector<SetResource>& resources) {
    if (HINSTANCE known = GetResourceModule(moduleName))
        return known;
    // Lists, because adding to a list does not move its earlier elements: the pointers in modules
    // registered before stay valid for the whole run.
    static std::list<std::vector<SetResource>> kept;
    static std::list<std::vector<ResourceEntry>> tables;
    kept.push_back(resources);
    tables.emplace_back();
    // The pointers are taken from the kept copy, not from the argument, which is usually a
    // temporary that dies after the call. Type and name go in as strings, with 0 in the numeric
    // fields.
    for (const SetResource& r : kept.back())
        tables.back().push_back(
            ResourceEntry{0, r.type, 0, r.name, LANG_ENGLISH_US, r.bytes.data(), DWORD(r.bytes.size())});
    return registerResourceModule(moduleName, false, tables.back().data(), tables.back().size());
}

// Copies the characters without a terminating zero, as a resource carries its size.
std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The test set written into a folder of its own and bound.
struct BoundTestSet {
    // The process id in the folder's name keeps test runs at the same time apart. The folder is
    // bound only if it was written; tests check the bound flag before they go on.
    BoundTestSet() {
        folder = std::filesystem::temp_directory_path() / ("vantor-imageset-" + std::to_string(getpid()));
        written = imagesetart::writeFolder(folder);
        std::string error;
        bound = written && CSTKOffice2007Images::Instance().SetFolder(folder.string().c_str(), &error);
        EXPECT_TRUE(bound) << error;
    }
    // Unbinds first, so the shared instance does not stay on this set after its test. Removal
    // reports through an error code, since an exception must not leave a destructor.
    ~BoundTestSet() {
        CSTKOffice2007Images::Instance().SetHandle(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
    bool written = false;
    bool bound = false;
};

// A memory surface filled with one colour, drawn into through a CDC.
struct Surface {
    Surface(int w, int h, COLORREF background) {
        HDC screen = GetDC(nullptr);
        hdc = CreateCompatibleDC(screen);
        // Made compatible with the screen, not the memory DC: a new memory DC holds a one-pixel
        // monochrome bitmap and would give a monochrome surface.
        bitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        old = SelectObject(hdc, bitmap);
        const RECT all{0, 0, w, h};
        dc()->FillSolidRect(&all, background);
    }
    ~Surface() {
        // The old bitmap goes back first, because a bitmap cannot be deleted while it is selected
        // into a DC.
        SelectObject(hdc, old);
        DeleteDC(hdc);
        DeleteObject(bitmap);
    }
    // FromHandle only wraps the handle; the surface keeps ownership and deletes the DC itself.
    CDC* dc() { return CDC::FromHandle(hdc); }
    // Drops the top byte, so the result compares equal to an RGB value.
    COLORREF at(int x, int y) const { return GetPixel(hdc, x, y) & 0xFFFFFF; }
    HDC hdc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// The background of most surfaces; a pixel that still has this colour counts as not drawn on.
constexpr COLORREF kGreen = RGB(0, 255, 0);

TEST(ThemeImageSet, NothingIsBoundUntilACallerBindsASet) {
    // With nothing bound, look-ups answer with "no colour" and a null picture, so callers can fall
    // back without asking IsValid first.
    CSTKOffice2007Images& images = CSTKOffice2007Images::Instance();
    EXPECT_FALSE(images.IsValid());
    EXPECT_EQ(images.GetImageColor("TabManager", "FrameBorder"), CLR_NONE);
    EXPECT_EQ(images.LoadImage("RibbonTab"), nullptr);
    // A null module is no module, never the application's.
    EXPECT_FALSE(images.SetHandle(nullptr));
    EXPECT_FALSE(images.IsValid());
}

TEST(ThemeImageSet, BindingFindsTheText) {
    // The default text is listed second on purpose: finding K=2 shows that it is chosen by name
    // and not by position.
    const HINSTANCE named =
        registerSet("imageset-tests-named", {{"TEXTFILE", "LOOK_BLACK_INI", bytesOf("[W]\r\nK=1\r\n")},
                                             {"TEXTFILE", "OFFICE2007BLUE_INI", bytesOf("[W]\r\nK=2\r\n")}});
    const HINSTANCE other = registerSet("imageset-tests-other", {{"TEXTFILE", "ZZZ_INI", bytesOf("[W]\r\nK=3\r\n")}});
    const HINSTANCE none = registerSet("imageset-tests-none", {{"PNG", "P", bytesOf("x")}});
    struct Case {
        HINSTANCE module;
        const char* ini;
        BOOL found;
        const char* value;
    };
    const Case cases[] = {
        {named, nullptr, TRUE, "2"},           // the default name first
        {named, "Look.Black.ini", TRUE, "1"},  // full stops read as underscores
        {other, nullptr, TRUE, "3"},           // else the first text the module lists
        {other, "Missing.ini", FALSE, ""},     // a named text the module lacks
        {none, nullptr, FALSE, ""},
    };
    CSTKOffice2007Images& images = CSTKOffice2007Images::Instance();
    // All cases share one instance, so each binding must drop the text of the one before:
    // "Missing.ini" gives an empty value, not the 3 just read from the same module.
    for (const Case& c : cases) {
        EXPECT_EQ(images.SetHandle(c.module, c.ini), c.found) << (c.ini ? c.ini : "(default)");
        EXPECT_EQ(images.IsValid(), c.found);
        EXPECT_EQ(images.GetHandle(), c.module) << "the module stays bound without its text";
        EXPECT_EQ(images.GetIniValue("W", "K"), c.value);
    }
    images.SetHandle(nullptr);
}

TEST(ThemeImageSet, FolderBindingAndItsFailures) {
    std::string error;
    EXPECT_EQ(STKImageSetRegisterFolder("/no/such/folder", &error), nullptr);
    EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
    const std::filesystem::path empty =
        std::filesystem::temp_directory_path() / ("vantor-imageset-empty-" + std::to_string(getpid()));
    // A folder with a picture but no INI text. Binding fails for the missing text, so the
    // picture's false content plays no part.
    std::filesystem::create_directories(empty / "Tabs");
    {
        std::FILE* f = std::fopen((empty / "Tabs" / "A.png").string().c_str(), "wb");
        std::fputs("not a picture", f);
        std::fclose(f);
    }
    // Emptied so that the message of the first failure cannot satisfy the next check.
    error.clear();
    EXPECT_FALSE(CSTKOffice2007Images::Instance().SetFolder(empty.string().c_str(), &error));
    EXPECT_NE(error.find("no INI text"), std::string::npos) << error;
    std::filesystem::remove_all(empty);

    BoundTestSet set;
    ASSERT_TRUE(set.bound);
    CSTKOffice2007Images& images = CSTKOffice2007Images::Instance();
    EXPECT_EQ(images.GetImageColor("TabManager", "DarkShadow"), RGB(0x2A, 0x50, 0x8C));
    // The same folder bound again answers the module it registered.
    const HINSTANCE first = images.GetHandle();
    // Must run while the set is still bound and its folder exists; the same path leads to the
    // handle already registered.
    EXPECT_EQ(STKImageSetRegisterFolder(set.folder.string().c_str(), &error), first);
    // Slashes and full stops become underscores and letters become capitals, which is the form the
    // INI's picture names are looked up in.
    EXPECT_EQ(STKImageSetResourceName("Tabs/RibbonTab.png"), "TABS_RIBBONTAB_PNG");
}

TEST(ThemeImageSet, FolderFilesPastTheLimitsAreLeftOut) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantor-imageset-big-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "Deep" / "Deeper");
    // The lambda returns nothing because ASSERT_NE leaves its function with a plain return. A
    // failure there ends only this call, not the test.
    auto write = [](const std::filesystem::path& path, size_t size, char fill) {
        std::FILE* f = std::fopen(path.string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string bytes(size, fill);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    // A text that is too long is cut and kept, whereas a picture just one byte over its limit is
    // left out entirely, since part of a picture is of no use.
    write(dir / "Look.ini", STK_IMAGESET_MAX_TEXT + 100, ';');
    write(dir / "Small.png", 100, 'x');
    write(dir / "Big.png", STK_IMAGESET_MAX_PICTURE + 1, 'x');
    write(dir / "Deep" / "Below.png", 100, 'x');
    write(dir / "Deep" / "Deeper" / "TooDeep.png", 100, 'x');
    write(dir / "Notes.txt", 100, 'x');
    std::string error;
    const HINSTANCE module = STKImageSetRegisterFolder(dir.string().c_str(), &error);
    // The files are gone before the look-ups below, so whatever is found was read into memory at
    // registration.
    std::filesystem::remove_all(dir);
    ASSERT_NE(module, nullptr) << error;
    struct Case {
        const char* name;
        const char* type;
        DWORD size;  // 0: left out
    };
    const Case cases[] = {
        {"LOOK_INI", "TEXTFILE", DWORD(STK_IMAGESET_MAX_TEXT)},  // cut at the reader's limit
        {"SMALL_PNG", "PNG", 100},
        {"BIG_PNG", "PNG", 0},
        {"DEEP_BELOW_PNG", "PNG", 100},         // a direct subfolder
        {"DEEP_DEEPER_TOODEEP_PNG", "PNG", 0},  // no deeper
        {"NOTES_TXT", "TEXTFILE", 0},
    };
    for (const Case& c : cases) {
        HRSRC found = FindResource(module, c.name, c.type);
        // A resource that is not found counts as size 0, which no file written here has.
        EXPECT_EQ(found ? SizeofResource(module, found) : 0, c.size) << c.name;
    }
}

TEST(ThemeImageSet, PicturesLoadOncePerNameAndMissingOnesAreNotCached) {
    uitest::Screen screen;
    // Declared after the screen and so destroyed before it: the set is unbound while the screen
    // still exists.
    BoundTestSet set;
    ASSERT_TRUE(set.bound);
    CSTKOffice2007Images& images = CSTKOffice2007Images::Instance();
    // The set's text maps this name to a file in a subfolder. A name without a mapping is used
    // itself, with full stops and backslashes turned into underscores.
    EXPECT_EQ(images.GetImageName("RibbonTab"), "TABS_RIBBONTAB_PNG");
    EXPECT_EQ(images.GetImageName("Plain.Name\\Here"), "Plain_Name_Here") << "an unmapped name keeps its case";
    CSTKOffice2007Image* tab = images.LoadImage("RibbonTab");
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(images.LoadImage("RibbonTab"), tab) << "the same name loads once";
    EXPECT_EQ(tab->GetWidth(), 24);
    EXPECT_EQ(tab->GetHeight(), 6 * 22);
    EXPECT_FALSE(tab->IsAlphaImage());
    // 132 rows in 6 parts are 22 each, so part 3 runs from row 66 to 88.
    const RECT part = tab->GetSource(3, 6);
    EXPECT_TRUE(part.left == 0 && part.top == 66 && part.right == 24 && part.bottom == 88);
    EXPECT_TRUE(images.LoadImage("RibbonGroups")->IsAlphaImage());
    EXPECT_EQ(images.LoadImage("NoSuchPicture"), nullptr);
    // Asked twice, so a failed first load must not leave something behind that the second one
    // returns.
    EXPECT_EQ(images.LoadImage("NoSuchPicture"), nullptr);
    EXPECT_EQ(images.LoadImage(nullptr), nullptr);
    // Binding again empties the cache.
    images.SetHandle(images.GetHandle());
    CSTKOffice2007Image* again = images.LoadImage("RibbonTab");
    ASSERT_NE(again, nullptr);
}

TEST(ThemeImageSet, APictureThatDoesNotDecodeIsAbsent) {
    uitest::Screen screen;
    std::vector<std::uint8_t> cut = imagesetart::png(imagesetart::ribbonTab());
    // Keeps the real beginning of a PNG but loses its end, so decoding can start and then runs out
    // of data.
    cut.resize(cut.size() / 2);
    // Only the PNG signature is right, so a check of the first bytes alone would accept it.
    std::vector<std::uint8_t> garbage = bytesOf("\x89PNG\r\n\x1a\nnothing more");
    const HINSTANCE module =
        registerSet("imageset-tests-bad", {{"TEXTFILE", "OFFICE2007BLUE_INI", bytesOf("[Images]\r\nB=Bad.png\r\n")},
                                           {"PNG", "BAD_PNG", cut},
                                           {"PNG", "G", garbage}});
    CSTKOffice2007Images& images = CSTKOffice2007Images::Instance();
    // Binding needs only the text; broken pictures show up when they are loaded. B reaches its
    // resource through the [Images] section and G by its own name.
    ASSERT_TRUE(images.SetHandle(module));
    EXPECT_EQ(images.LoadImage("B"), nullptr);
    EXPECT_EQ(images.LoadImage("G"), nullptr);
    images.SetHandle(nullptr);
}

TEST(ThemeImageSet, FixedBorderDrawingPlainKeyedAndAlpha) {
    uitest::Screen screen;
    BoundTestSet set;
    ASSERT_TRUE(set.bound);
    CSTKOffice2007Images& images = CSTKOffice2007Images::Instance();
    CSTKOffice2007Image* tab = images.LoadImage("RibbonTab");
    CSTKOffice2007Image* groups = images.LoadImage("RibbonGroups");
    ASSERT_TRUE(tab && groups);
    using imagesetart::colorOf;
    const COLORREF fill = colorOf(imagesetart::kTabFill[3]);
    const COLORREF border = colorOf(imagesetart::kTabBorder);
    const COLORREF key = colorOf(imagesetart::kKey);
    const RECT margins{5, 5, 5, 5};
    // Margins of 5 leave a middle of 14 by 12 in the source and 70 by 20 here. Only the middle and
    // the edges along it stretch; the corners keep their size.
    const RECT dest{10, 10, 90, 40};  // 80 x 30 from a 24 x 22 part
    struct Case {
        const char* what;
        int mode;  // 0 DrawImage, 1 DrawImageState, 2 DrawImageWithFlags bit 0
        COLORREF corner;
    };
    // The part's outermost corner pixels have the key colour. Plain drawing copies them as they
    // are, while both keyed ways leave the green background there.
    const Case cases[] = {
        {"plain", 0, key},
        {"key colour", 1, kGreen},
        {"key colour through alpha", 2, kGreen},
    };
    for (const Case& c : cases) {
        // A fresh surface for each case, so one way of drawing cannot pass on the pixels of
        // another.
        Surface s(100, 50, kGreen);
        const RECT src = tab->GetSource(3, 6);
        if (c.mode == 0)
            tab->DrawImage(s.dc(), dest, src, margins);
        else if (c.mode == 1)
            tab->DrawImageState(s.dc(), dest, src, margins, key);
        else
            tab->DrawImageWithFlags(s.dc(), dest, src, margins, key, 1);
        EXPECT_EQ(s.at(50, 25), fill) << c.what << ": the centre stretched";
        EXPECT_EQ(s.at(10, 25), border) << c.what << ": the left edge";
        // Right and bottom edges are exclusive: column 89 and row 39 are the last ones drawn, and
        // row 40 below must still be green.
        EXPECT_EQ(s.at(89, 25), border) << c.what << ": the right edge";
        EXPECT_EQ(s.at(50, 39), border) << c.what << ": the bottom edge";
        EXPECT_EQ(s.at(10, 10), c.corner) << c.what << ": a corner at its size";
        // Two pixels in from the corner the border is already there, which shows that the corner
        // was not stretched along with the width.
        EXPECT_EQ(s.at(12, 10), border) << c.what;
        EXPECT_EQ(s.at(9, 25), kGreen) << c.what << ": nothing outside";
        EXPECT_EQ(s.at(50, 40), kGreen) << c.what;
    }
    {
        // Alpha: the clear corners leave the background, the half
        // transparent ring blends, the face covers.
        Surface s(100, 50, RGB(0, 0, 0));
        groups->DrawImage(s.dc(), RECT{0, 0, 64, 40}, groups->GetSource(), RECT{8, 8, 8, 8});
        EXPECT_EQ(s.at(0, 0), RGB(0, 0, 0));
        EXPECT_EQ(s.at(32, 20), colorOf(imagesetart::kGroupsFill));
        const COLORREF ring = s.at(32, 0);
        // Half of 0xC8 (200) over black is about 100; the tolerance of 2 leaves room for rounding
        // in the blend.
        EXPECT_NEAR(GetBValue(ring), 0xC8 / 2, 2);
        EXPECT_EQ(s.at(32, 1), colorOf(imagesetart::kGroupsBorder));
        EXPECT_EQ(s.at(64, 20), RGB(0, 0, 0));
    }
    {
        // Nothing for an empty destination or a source lower than its
        // margins.
        Surface s(40, 40, kGreen);
        // Left and right are both 5, so the width is 0. The two calls after it use a source of 9
        // rows, less than the 5 + 5 of its margins.
        tab->DrawImage(s.dc(), RECT{5, 5, 5, 30}, tab->GetSource(0, 6), margins);
        tab->DrawImageState(s.dc(), RECT{0, 0, 40, 40}, RECT{0, 0, 24, 9}, margins, key);
        tab->DrawImageWithFlags(s.dc(), RECT{0, 0, 40, 40}, RECT{0, 0, 24, 9}, margins, key, 1);
        // Every third pixel in both directions is enough to notice a drawn area.
        for (int y = 0; y < 40; y += 3)
            for (int x = 0; x < 40; x += 3)
                ASSERT_EQ(s.at(x, y), kGreen) << x << "," << y;
    }
}

TEST(ThemeImageSet, DestinationOfTheSourcesSizeIsOnePart) {
    uitest::Screen screen;
    BoundTestSet set;
    ASSERT_TRUE(set.bound);
    CSTKOffice2007Image* tab = CSTKOffice2007Images::Instance().LoadImage("RibbonTab");
    ASSERT_NE(tab, nullptr);
    // Margins wider than half the source would cross over if they were
    // applied; at the source's size the part is copied as it is.
    Surface s(24, 22, kGreen);
    // The margins add up to 40 in a width of 24. Part 5 is the last one and starts at row 5 * 22 =
    // 110, the offset used in the comparison below.
    tab->DrawImage(s.dc(), RECT{0, 0, 24, 22}, tab->GetSource(5, 6), RECT{20, 0, 20, 0});
    for (int y = 0; y < 22; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(s.at(x, y), imagesetart::colorOf(imagesetart::ribbonTab().at(x, 5 * 22 + y))) << x << "," << y;
}

TEST(ThemeImageSet, AlphaPicturesFlaggedForRightToLeftAreMirrored) {
    uitest::Screen screen;
    // Left half red, right half blue, with alpha.
    imagesetart::Picture p(8, 4, imagesetart::rgba(255, 0, 0), true);
    p.rect(4, 0, 8, 4, imagesetart::rgba(0, 0, 255));
    const HINSTANCE module =
        registerSet("imageset-tests-mirror", {{"TEXTFILE", "OFFICE2007BLUE_INI", bytesOf("[Images]\r\n")},
                                              {"PNG", "HALVES", imagesetart::png(p)}});
    CSTKOffice2007Images& images = CSTKOffice2007Images::Instance();
    ASSERT_TRUE(images.SetHandle(module));
    CSTKOffice2007Image* halves = images.LoadImage("Halves");
    ASSERT_NE(halves, nullptr);
    struct Case {
        BOOL flagged;
        DWORD layout;
        BOOL mirrored;
        COLORREF left;
    };
    // The cases run in this order on one picture, which keeps its mirrored state between draws:
    // the third must not turn it a second time, and the fourth must turn it back. Without the
    // flag, red stays at the visible left even in a right-to-left DC.
    const Case cases[] = {
        {FALSE, LAYOUT_RTL, FALSE, RGB(255, 0, 0)},
        {TRUE, LAYOUT_RTL, TRUE, RGB(0, 0, 255)},
        {TRUE, LAYOUT_RTL, TRUE, RGB(0, 0, 255)},  // stays mirrored
        {TRUE, 0, FALSE, RGB(255, 0, 0)},          // and turns back
    };
    for (const Case& c : cases) {
        halves->m_bMirrorInRightToLeft = c.flagged;
        Surface s(8, 4, kGreen);
        // Set after the surface was filled and before drawing, as the layout of the DC is what the
        // picture goes by.
        SetLayout(s.hdc, c.layout);
        // Empty margins mean no borders, so the picture is drawn as a whole at its own size.
        halves->DrawImage(s.dc(), RECT{0, 0, 8, 4}, halves->GetSource(), RECT{});
        EXPECT_EQ(halves->IsMirrored(), c.mirrored);
        // The leftmost pixel as it shows (a mirrored DC's logical 0 is its
        // rightmost pixel).
        SetLayout(s.hdc, 0);
        EXPECT_EQ(s.at(0, 0), c.left);
    }
    images.SetHandle(nullptr);
}

}  // namespace
