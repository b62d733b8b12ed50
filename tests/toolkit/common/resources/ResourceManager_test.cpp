// The resource manager: strings by block and index from a resource module
// or the framework's search, the language of a module with the fall-back
// to 1033, the other resource kinds, and the text conversions.
#include "platform/mfc/window/CGdiObject.h"
#include "platform/res/ResourceTable.h"
#include "platform/res/Resources.h"
#include "platform/res/layouts/StringBlock.h"
#include "platform/uitest/Screen.h"
#include "platform/window/Input.h"
#include "platform/window/Menus.h"
#include "platform/window/WindowConstants.h"
#include "toolkit/common/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <vector>

using namespace win;
using namespace VNT;

namespace {

// An RT_STRING block of 16 counted UTF-16 strings, entry `index` set.
std::vector<unsigned char> stringBlock(int index, const char16_t* text) {
    // Each entry is a 16-bit length followed by that many UTF-16 units, low byte first, with no
    // terminator. An empty entry is still two zero bytes, because a reader can only reach entry 9
    // by stepping over the nine entries before it.
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 16; ++i) {
        std::u16string s = i == index ? text : u"";
        bytes.push_back(static_cast<unsigned char>(s.size() & 0xFF));
        bytes.push_back(static_cast<unsigned char>(s.size() >> 8));
        for (char16_t c : s) {
            bytes.push_back(static_cast<unsigned char>(c & 0xFF));
            bytes.push_back(static_cast<unsigned char>(c >> 8));
        }
    }
    return bytes;
}

// The tests' own application module (one string, id 4001) and two
// resource modules: one in Russian, one in English only.
struct Modules {
    // The byte vectors and entry tables are static, so the pointers handed over at registration
    // stay valid after the constructor returns.
    Modules() {
        // 4001 = 250 * 16 + 1, so the text is entry 1 of its block. stringBlockOf gives the
        // block's number below, which counts from 1.
        static const std::vector<unsigned char> app = stringBlock(4001 % 16, u"The application's own");
        static const std::vector<unsigned char> russian = stringBlock(9, u"\u0422\u0435\u043a\u0441\u0442");
        static const std::vector<unsigned char> english = stringBlock(9, u"From the module");
        static const ResourceEntry appEntries[] = {
            {6, nullptr, static_cast<WORD>(stringBlockOf(4001)), nullptr, 1033, app.data(), DWORD(app.size())}};
        // Block 574 at index 9 is string 9177. Both resource modules carry the same id and differ
        // in text and language (1049 here, 1033 below), so a test can tell which one answered.
        static const ResourceEntry russianEntries[] = {
            {6, nullptr, 574, nullptr, 1049, russian.data(), DWORD(russian.size())}};
        static const ResourceEntry englishEntries[] = {
            {6, nullptr, 574, nullptr, 1033, english.data(), DWORD(english.size())}};
        // Only this module is registered with true, as the application's own; the other two are
        // reached by binding them to a manager.
        application = registerResourceModule("toolkit-tests", true, appEntries, 1);
        russianModule = registerResourceModule("toolkit-tests-ru", false, russianEntries, 1);
        englishModule = registerResourceModule("toolkit-tests-en", false, englishEntries, 1);
    }
    HINSTANCE application, russianModule, englishModule;
};

// Registers the three modules on the first call and gives the same handles after that, so tests
// can run in any order or alone.
Modules& modules() {
    static Modules m;
    return m;
}

}  // namespace

TEST(ResourceManager, StringNineOneSevenSevenLiesInBlockFiveSevenFourAtIndexNine) {
    // 9177 = 573 * 16 + 9; blocks count from 1, so the block is 573 + 1 = 574 and the index is 9.
    EXPECT_EQ(stringBlockOf(9177), 574u);
    EXPECT_EQ(stringIndexOf(9177), 9u);
    CSTKResourceManager manager;
    manager.SetResourceModule(modules().englishModule);
    EXPECT_EQ(manager.LoadString(9177).str(), "From the module");
    BOOL failed = TRUE;
    // 9176 is entry 8 of the block that does exist, but its length is 0. A found block is
    // therefore not enough for success.
    EXPECT_EQ(manager.LoadString(9176, &failed).str(), "") << "an empty entry counts as absent";
    EXPECT_TRUE(failed);
}

TEST(ResourceManager, WithoutAResourceModuleStringsComeFromTheToolkitAndTheApplication) {
    // Called for its effect alone: string 4001 can be found only once the application module is
    // registered.
    modules();
    CSTKResourceManager manager;
    ASSERT_EQ(manager.GetResourceModule(), nullptr);
    // Starts as TRUE so that the FALSE below shows the call writes the flag on success too.
    BOOL failed = TRUE;
    EXPECT_EQ(manager.LoadString(4001, &failed).str(), "The application's own");
    EXPECT_FALSE(failed);
    // The application module holds only the block of 4001, so this text comes from the toolkit's
    // own resources.
    EXPECT_EQ(manager.LoadString(9177).Left(22).str(), "Due to a software upda");
    CString text("kept");
    // 4002 is an empty entry beside 4001. A failed load leaves the caller's string as it was.
    EXPECT_FALSE(manager.LoadString(&text, 4002));
    EXPECT_EQ(text.str(), "kept");
    // 0x10000 is the first number that does not fit 16 bits; cutting it would turn it into id 0.
    EXPECT_FALSE(manager.LoadString(&text, 0x10000)) << "ids are 16-bit";
}

TEST(ResourceManager, TheModulesLanguageIsTakenWithTheEnglishFallBack) {
    CSTKResourceManager manager;
    EXPECT_EQ(manager.GetResourcesLangID(), 1033);
    // The language comes from the entries of the bound module. It also selects the language
    // record, and with it the font character set checked below.
    manager.SetResourceModule(modules().russianModule);
    EXPECT_EQ(manager.GetResourcesLangID(), 1049);
    EXPECT_EQ(manager.GetLanguageInfo().nFontCharSet, 204);
    EXPECT_EQ(manager.LoadString(9177).str(), "\u0422\u0435\u043a\u0441\u0442");
    manager.SetResourceModule(modules().englishModule);
    EXPECT_EQ(manager.GetResourcesLangID(), 1033);
    // Close unbinds the module, so the same id is answered by the toolkit's text again.
    manager.Close();
    EXPECT_EQ(manager.LoadString(9177).Left(6).str(), "Due to");

    // A language without a record gets the one for 1033, so callers always have a record to read.
    EXPECT_EQ(STKLanguageRecordOf(9999).wLanguage, 1033) << "an unknown language";
    EXPECT_EQ(STKLanguageRecordOf(0).wLanguage, 1033);
    // The blank at the end belongs to the caption in the table.
    EXPECT_STREQ(STKLanguageRecordOf(1058).lpszCaption, "Ukrainian ");
    std::size_t count = 0;
    STKLanguageRecords(&count);
    EXPECT_EQ(count, 34u);
}

TEST(ResourceManager, MenusBitmapsCursorsAndDialogsComeThroughTheSearch) {
    CSTKResourceManager manager;
    HMENU menu = nullptr;
    ASSERT_TRUE(manager.LoadMenu(&menu, 9121));
    EXPECT_GT(GetMenuItemCount(menu), 0);
    DestroyMenu(menu);
    // The variable still holds the handle destroyed above, so a failed load has to set it to null,
    // or the caller would go on with a dead menu.
    EXPECT_FALSE(manager.LoadMenu(&menu, 4321));
    EXPECT_EQ(menu, nullptr);

    CBitmap bitmap;
    ASSERT_TRUE(manager.LoadBitmap(&bitmap, 9102));
    BITMAP info;
    bitmap.GetObject(sizeof info, &info);
    EXPECT_GT(info.bmWidth, 0);
    EXPECT_FALSE(manager.LoadBitmap(&bitmap, 4321));

    EXPECT_NE(manager.LoadCursor(9105), nullptr);
    EXPECT_EQ(manager.LoadCursor(4321), nullptr);
    DWORD size = 0;
    // The size comes back through the second argument, as the template pointer alone does not tell
    // where the data ends.
    EXPECT_NE(manager.LoadDialogTemplate(9115, &size), nullptr);
    EXPECT_GT(size, 0u);
    CString html;
    EXPECT_FALSE(manager.LoadHTML(&html, 4321));
}

TEST(ResourceManager, TextConversionsRoundTrip) {
    // UTF-8 bytes: 11 of them make 7 UTF-16 units. The letter e is written \x65 because a hex
    // escape takes in every hex digit that follows, so a plain e would become part of \x9f.
    const char* text = "Gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac";
    const CSTKMultiByteToWide wide(text);
    EXPECT_EQ(wide.str(), u"Grüße €");
    const CSTKWideToMultiByte narrow(wide);
    EXPECT_STREQ(static_cast<const char*>(narrow), text);
    // A null pointer converts to an empty text.
    EXPECT_EQ(CSTKMultiByteToWide(nullptr).str(), u"");
}

namespace {

// Records where a tool bar load was asked to look.
class ToolBarTarget : public ISTKToolBarResourceTarget {
public:
    // The scope has to be read during this call, as it is gone once LoadToolBar returns. Answering
    // TRUE lets the load count as done.
    BOOL LoadToolBarFrom(HINSTANCE module, UINT id, BOOL loadIcons) override {
        from = module;
        scope = CSTKResourceManager::ModuleScope::Current();
        loaded = id;
        icons = loadIcons;
        return TRUE;
    }
    HINSTANCE from = nullptr;
    HINSTANCE scope = nullptr;
    UINT loaded = 0;
    BOOL icons = FALSE;
};

}  // namespace

TEST(ResourceManager, ToolBarsLoadInsideAModuleScope) {
    // The checks look only at where the target was sent, so what matters is that the module has an
    // entry 6001, not what its bytes say.
    static const unsigned char bytes[] = {1, 0, 16, 0, 15, 0, 1, 0, 100, 0};
    static const ResourceEntry entries[] = {{241, nullptr, 6001, nullptr, 1033, bytes, sizeof bytes}};
    static const HINSTANCE barModule = registerResourceModule("toolkit-tests-toolbar", false, entries, 1);
    ASSERT_NE(barModule, nullptr);
    CSTKResourceManager manager;
    struct Case {
        HINSTANCE resourceModule;
        UINT id;
        HINSTANCE from;
        HINSTANCE scope;
    };
    // Without a module the search module is used and no scope is set. A module that has the bar is
    // both source and scope. One that lacks it (6002) hands the load to the search module but
    // stays the scope, so other look-ups during the load still see it.
    const Case cases[] = {
        {nullptr, 6001, manager.GetSearchModule(), nullptr},
        {barModule, 6001, barModule, barModule},
        {barModule, 6002, manager.GetSearchModule(), barModule},
    };
    for (const Case& c : cases) {
        manager.SetResourceModule(c.resourceModule);
        ToolBarTarget target;
        EXPECT_TRUE(manager.LoadToolBar(&target, c.id, FALSE));
        EXPECT_EQ(target.from, c.from) << c.id;
        EXPECT_EQ(target.scope, c.scope) << c.id;
        EXPECT_EQ(target.loaded, c.id);
        EXPECT_FALSE(target.icons);
        // The scope ends with the load.
        EXPECT_EQ(CSTKResourceManager::ModuleScope::Current(), nullptr);
    }
    manager.Close();
    // A null target is refused before anything is loaded.
    EXPECT_FALSE(manager.LoadToolBar(nullptr, 6001));
    // Scopes nest and restore the module before them.
    manager.SetResourceModule(barModule);
    {
        CSTKResourceManager::ModuleScope outer(manager);
        CSTKResourceManager none;
        {
            // A manager without a module does not hide the outer scope: the bar module stays
            // current inside, and is still current after the inner scope ends.
            CSTKResourceManager::ModuleScope inner(none);
            EXPECT_EQ(CSTKResourceManager::ModuleScope::Current(), barModule);
        }
        EXPECT_EQ(CSTKResourceManager::ModuleScope::Current(), barModule);
    }
    EXPECT_EQ(CSTKResourceManager::ModuleScope::Current(), nullptr);
    manager.Close();
}

TEST(ResourceManager, AMessageBoxShowsTheStringOfItsIdAndGivesBackTheAnswer) {
    uitest::Screen screen;
    CSTKResourceManager manager;
    manager.SetResourceModule(modules().englishModule);
    // The answer must be queued before the box is shown, since ShowMessageBox returns with it.
    screen.answerNextMessageBox(IDNO);
    EXPECT_EQ(manager.ShowMessageBox(9177, MB_YESNO), IDNO);
    // Stops the test if no box was recorded, as the next check reads the first element.
    ASSERT_EQ(screen.backend().messageBoxesShown().size(), 1u);
    EXPECT_NE(screen.backend().messageBoxesShown()[0].find("From the module"), std::string::npos)
        << screen.backend().messageBoxesShown()[0];
}

TEST(ResourceManager, MenuStringsAreReadWholeAndMissingItemsGiveAnEmptyText) {
    CSTKResourceManager manager;
    HMENU menu = nullptr;
    ASSERT_TRUE(manager.LoadMenu(&menu, 9121));
    CString first;
    ASSERT_TRUE(manager.GetMenuString(menu, 0, &first, MF_BYPOSITION));
    // With no buffer the call returns the text's length, so equal lengths show that nothing was
    // cut off.
    const int length = GetMenuString(menu, 0, nullptr, 0, MF_BYPOSITION);
    EXPECT_EQ(static_cast<int>(first.str().size()), length);
    EXPECT_GT(length, 0);

    CString missing("left over");
    // Unlike LoadString, which keeps the old text on failure, a missing menu item empties the
    // string.
    EXPECT_FALSE(manager.GetMenuString(menu, 999, &missing, MF_BYPOSITION));
    EXPECT_EQ(missing.str(), "");
    EXPECT_FALSE(manager.GetMenuString(menu, 0, nullptr, MF_BYPOSITION));
    DestroyMenu(menu);
}
